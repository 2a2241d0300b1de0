// The download batch: folding, completion, hiding, and the batch's actions.
#include "system/SystemTestSupport.h"

#include "core/ActivityTestSupport.h"
#include "vesk/platform/sim/SimFileOpener.h"
#include "vesk/platform/sim/SimFileReveal.h"
#include "vesk/system/downloads/DownloadActivityController.h"
#include "vesk/system/downloads/DownloadTrace.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vesk::test::download_activity_controller_test {

using namespace vesk;
using namespace vesk::test;

namespace {

// Feeds download reports to a controller that folds them into one activity with the id
// "downloads", and checks what the user sees and can do with it. Progress, finish and cancel
// events enter through `handle`, change the list of items and the shown batch, and the batch
// completes when no unfinished item is left. Actions enter through `perform` and end up at a
// recording file opener or folder view, or hide downloads. A download put away by the user is
// remembered by its id until it is reported gone. Real files in a temporary folder decide whether
// there is something to open or show.
struct Rig {
    ActivityRig activities;
    ActivityManager& manager = activities.manager;
    QTemporaryDir dir;
    // Taken from the temporary directory above it, which removes its contents when the rig goes.
    QString folder = dir.path();
    DownloadList list;
    SimFileOpener opener;
    SimFileReveal reveal;
    // Declared last because it is built from the members above, and so it is also the first to be
    // destroyed.
    DownloadActivityController controller{manager, list, opener, reveal, folder};

    DownloadInfo info(const QString& name, qint64 received, std::optional<qint64> expected = std::nullopt,
                      double startedAt = 0) const
    {
        // The id is the path of the partial file, so it depends on the name alone. Two calls with
        // the same name describe the same download, whatever the byte counts.
        return DownloadInfo{folder + "/" + name + ".part", name, received, expected, activities.date(startedAt)};
    }
    void progress(const DownloadInfo& i) { controller.handle(SystemEvent::downloadProgress(i)); }
    void finished(const DownloadInfo& i) { controller.handle(SystemEvent::downloadFinished(i)); }
    void cancelled(const DownloadInfo& i) { controller.handle(SystemEvent::downloadCancelled(i)); }
    // Copies the current batch. There must be one; tests for an absent batch ask the manager
    // directly.
    Activity batch() const { return *manager.activity("downloads"); }
    DownloadInfo payload() const { return std::get<DownloadInfo>(*manager.activity("downloads")->payload); }
    // Creates an empty file; the file object closes it on leaving the scope. Its presence on disk
    // is what matters, not its size.
    void touch(const QString& name)
    {
        QFile f(folder + "/" + name);
        f.open(QIODevice::WriteOnly);
    }
};

} // namespace

TEST(DownloadActivityController, TheFirstReportMakesTheBatch)
{
    Rig rig;
    rig.progress(rig.info("a.zip", 0));
    const Activity a = rig.batch();
    EXPECT_EQ(a.state, ActivityState::active);
    EXPECT_EQ(a.kind, ActivityKind::download);
    EXPECT_EQ(a.category, ActivityCategory::live);
    EXPECT_EQ(a.title, "a.zip");
    EXPECT_EQ(a.icon, "arrow.down.circle");
    EXPECT_FALSE(a.progress.has_value()) << "no size, nothing finished";
    ASSERT_EQ(a.actions.size(), 1);
    EXPECT_EQ(a.actions.first().role, ActivityActionItem::Role::dismiss);
    EXPECT_EQ(a.expiration, ActivityExpiration::untilDismissed);
    EXPECT_TRUE(a.showsInNotch);
    EXPECT_TRUE(rig.controller.batchShown());
}

TEST(DownloadActivityController, FoldingTheBatch)
{
    using Item = DownloadList::Item;
    const QDateTime now(QDate(2024, 1, 1), QTime(0, 0));
    const auto d = [&](qint64 received, std::optional<qint64> expected, int start = 0) {
        return DownloadInfo{"x", "x", received, expected, now.addSecs(start)};
    };
    struct Case {
        const char* what;
        QList<Item> items;
        qint64 received;
        std::optional<qint64> expected;
    };
    // A finished item counts its expected size for both numbers, so 900 of 1000 becomes 1000 of
    // 1000, and without a size it counts what it received. One item with no usable size makes the
    // whole total unknown while the received bytes still add up. An expected size of 0 is treated
    // as no size.
    const QList<Case> cases{
        {"sums", {{d(50, 100, 5), false}, {d(100, 300, 2), false}}, 150, 400},
        {"one size unknown", {{d(50, 100), false}, {d(100, std::nullopt), false}}, 150, std::nullopt},
        {"a finished one counts whole", {{d(900, 1000), true}}, 1000, 1000},
        {"finished without a size counts what it received", {{d(70, std::nullopt), true}}, 70, 70},
        {"finished with nothing makes the total unknown", {{d(0, std::nullopt), true}, {d(5, 10), false}}, 5, std::nullopt},
        {"an expected 0 is unknown", {{d(5, 0), false}}, 5, std::nullopt},
    };
    for (const Case& c : cases) {
        const DownloadInfo b = DownloadActivityController::foldBatch(c.items, now);
        EXPECT_EQ(b.bytesReceived, c.received) << c.what;
        EXPECT_EQ(b.bytesExpected, c.expected) << c.what;
        EXPECT_EQ(b.id, "downloads");
    }
    // The first case has starts at 5 s and 2 s, listed later one first, so the result can't just
    // be the first item's start.
    const DownloadInfo two = DownloadActivityController::foldBatch(cases.first().items, now);
    EXPECT_EQ(two.fileName, "2 downloads");
    EXPECT_EQ(two.startedAt, now.addSecs(2)) << "the earliest start";
}

TEST(DownloadActivityController, ProgressAndCompletion)
{
    Rig rig;
    rig.progress(rig.info("a.zip", 50, 100, 0));
    rig.progress(rig.info("b.pdf", 100, 300, -1));
    EXPECT_EQ(rig.batch().title, "2 downloads");
    // (50 + 100) of (100 + 300) bytes is 150 / 400.
    EXPECT_DOUBLE_EQ(*rig.batch().progress, 0.375);
    EXPECT_EQ(rig.payload().startedAt, rig.activities.date(-1));

    // With one size unknown the share of finished downloads stands in.
    rig.progress(rig.info("b.pdf", 100, std::nullopt, -1));
    // Neither the byte total nor a finished download is there to measure by, so no progress is
    // shown instead of a zero.
    EXPECT_FALSE(rig.batch().progress.has_value());
    rig.finished(rig.info("a.zip", 100, 100, 0));
    // One of two downloads is finished. The bytes can't be used, as b.pdf still has no size.
    EXPECT_DOUBLE_EQ(*rig.batch().progress, 0.5);
    rig.finished(rig.info("b.pdf", 300, 300, -1));
    const Activity done = rig.batch();
    EXPECT_EQ(done.state, ActivityState::completed);
    EXPECT_DOUBLE_EQ(*done.progress, 1.0);
    // With two files there is no single one to open, so the completion offers no action; the lone
    // download at the end of this test offers "open".
    EXPECT_EQ(done.completion, (ActivityCompletion{"2 downloads complete", QStringLiteral("a.zip, b.pdf"), std::nullopt, std::nullopt}));
    // The completed batch stays for about 5 s: it is still there at 4.9 and gone at 5.1.
    rig.activities.at(4.9);
    EXPECT_EQ(rig.activities.stateOf("downloads"), "completed");
    rig.activities.at(5.1);
    EXPECT_EQ(rig.activities.stateOf("downloads"), "ended expired");

    Rig single;
    single.finished(single.info("a.zip", 10, 10));
    EXPECT_EQ(single.batch().completion, (ActivityCompletion{"Download complete", QStringLiteral("a.zip"),
                                                             QStringLiteral("open"), QStringLiteral("arrow.up.forward.app")}));
}

TEST(DownloadActivityController, CancellingAndHiding)
{
    Rig rig;
    const DownloadInfo a = rig.info("a.zip", 5);
    rig.progress(a);
    rig.cancelled(a);
    EXPECT_EQ(rig.activities.stateOf("downloads"), "ended dismissed");
    EXPECT_FALSE(rig.controller.batchShown());
    // A cancelled download is already gone, so there is nothing to remember as hidden.
    EXPECT_TRUE(rig.controller.hidden().isEmpty());

    // The user puts away a batch with an unfinished download: it stays away...
    rig.progress(a);
    // Ends the activity at the manager without telling the controller through an action. The event
    // that follows has nothing to do with downloads, and by the time it has been handled the
    // controller must have hidden the unfinished item and emptied its list.
    rig.manager.end("downloads", ActivityState::dismissed);
    rig.controller.handle(SystemEvent::timerCancelled(TimerInfo{}));
    EXPECT_TRUE(rig.controller.hidden().contains(a.id));
    EXPECT_TRUE(rig.list.items().value().isEmpty());
    rig.progress(rig.info("a.zip", 9));
    // The finish doesn't bring the batch back, but it is the report that the entry is gone and so
    // clears the hidden id.
    rig.finished(rig.info("a.zip", 10));
    EXPECT_FALSE(rig.manager.activity("downloads"));
    // ...until its entry is reported gone: a new download at the same path shows again.
    EXPECT_FALSE(rig.controller.hidden().contains(a.id));
    rig.progress(rig.info("a.zip", 1));
    EXPECT_TRUE(rig.manager.activity("downloads"));

    // "hide:" takes one row away and the rest completes.
    Rig two;
    two.progress(two.info("a.zip", 5));
    two.finished(two.info("b.pdf", 5, 5));
    // The action carries the item's id after the colon. With a.zip out, the finished b.pdf is all
    // that remains, which completes the batch under the singular title.
    two.controller.perform("hide:" + two.info("a.zip", 0).id, two.batch());
    EXPECT_EQ(two.batch().state, ActivityState::completed);
    EXPECT_EQ(two.batch().completion->title, "Download complete");
}

// While a completed batch is on show, a new download must not reopen or retitle it. The new one
// appears with its first report after the old batch has expired, and a.zip is not carried over.
TEST(DownloadActivityController, ADownloadDuringACompletedBatchStartsTheNext)
{
    Rig rig;
    rig.finished(rig.info("a.zip", 10, 10));
    rig.progress(rig.info("b.iso", 1));
    EXPECT_EQ(rig.batch().title, "a.zip") << "a completed batch does not change";
    rig.activities.at(5.1);
    EXPECT_EQ(rig.activities.stateOf("downloads"), "ended expired");
    rig.progress(rig.info("b.iso", 2));
    ASSERT_TRUE(rig.manager.activity("downloads"));
    EXPECT_EQ(rig.batch().title, "b.iso");
    EXPECT_EQ(rig.batch().state, ActivityState::active);
    EXPECT_EQ(rig.payload().bytesReceived, 2);
    // Expiry is not the user putting the batch away, so it hides nothing.
    EXPECT_TRUE(rig.controller.hidden().isEmpty());
}

TEST(DownloadActivityController, Actions)
{
    // Made outside the blocks, so the trace check at the end sees the actions of every rig in
    // order.
    const TraceMark mark;
    {
        // One unfinished download: its partial entry is shown, the batch stays.
        Rig rig;
        rig.touch("a.zip.part");
        rig.progress(rig.info("a.zip", 1));
        rig.controller.perform("click", rig.batch());
        EXPECT_EQ(rig.reveal.requests, QList<QStringList>{{rig.folder + "/a.zip.part"}});
        EXPECT_EQ(rig.batch().state, ActivityState::active);
    }
    {
        // Three unfinished: the detail opens.
        Rig rig;
        for (const char* n : {"a", "b", "c"})
            rig.progress(rig.info(n, 1));
        rig.controller.perform("click", rig.batch());
        // With several unfinished items there is no single file to point at, so nothing is
        // revealed.
        EXPECT_EQ(rig.batch().interaction, ActivityInteraction::detail(0));
        EXPECT_TRUE(rig.reveal.requests.isEmpty());
    }
    {
        // A completed batch of two: one request with both files, and the batch ends.
        Rig rig;
        rig.touch("a.zip");
        rig.touch("b.pdf");
        // Both are reported before either finishes. Otherwise the first finish would complete a
        // batch of one, and the second file would not join it.
        rig.progress(rig.info("a.zip", 0));
        rig.progress(rig.info("b.pdf", 0));
        rig.finished(rig.info("a.zip", 1, 1));
        rig.finished(rig.info("b.pdf", 1, 1));
        rig.controller.perform("reveal", rig.batch());
        EXPECT_EQ(rig.reveal.requests, QList<QStringList>{(QStringList{rig.folder + "/a.zip", rig.folder + "/b.pdf"})});
        EXPECT_EQ(rig.activities.stateOf("downloads"), "ended dismissed");
    }
    {
        // "open": the finished file opens; a guessed finish is only shown; a deleted one shows the folder.
        Rig rig;
        rig.touch("a.zip");
        rig.finished(rig.info("a.zip", 1, 1));
        rig.controller.perform("open", rig.batch());
        EXPECT_EQ(rig.opener.opened, QStringList{rig.folder + "/a.zip"});
        EXPECT_EQ(rig.activities.stateOf("downloads"), "ended dismissed");

        Rig guessed;
        guessed.touch("other.txt");
        DownloadInfo g = guessed.info("other.txt", 1, 1);
        g.finishGuessed = true;
        guessed.finished(g);
        guessed.controller.perform("open", guessed.batch());
        EXPECT_TRUE(guessed.opener.opened.isEmpty());
        EXPECT_EQ(guessed.reveal.requests, QList<QStringList>{{guessed.folder + "/other.txt"}});

        Rig gone;
        // No file was created for this one, so the controller finds it missing and falls back to
        // the folder.
        gone.finished(gone.info("a.zip", 1, 1));
        gone.controller.perform("open", gone.batch());
        EXPECT_EQ(gone.reveal.openedFolders, QStringList{gone.folder});
        EXPECT_EQ(gone.activities.stateOf("downloads"), "ended dismissed");
    }
    {
        Rig rig;
        rig.progress(rig.info("a.zip", 1));
        // A path that belongs to no item of the batch is ignored: not even the folder opens. The
        // action is traced all the same.
        rig.controller.perform("reveal:/nowhere.part", rig.batch());
        EXPECT_TRUE(rig.reveal.requests.isEmpty());
        EXPECT_TRUE(rig.reveal.openedFolders.isEmpty());
        rig.controller.perform("frobnicate", rig.batch());
        rig.controller.perform("dismiss", rig.batch());
        // Dismissing a batch with an unfinished download hides that download, as ending it at the
        // manager does.
        EXPECT_TRUE(rig.controller.hidden().contains(rig.info("a.zip", 0).id));
    }
    // The unknown word leaves no line, and the targeted reveal is written without its path.
    EXPECT_EQ(mark.lines("download:"), (QStringList{"download: click", "download: click", "download: reveal",
                                                    "download: open", "download: open", "download: open",
                                                    "download: reveal", "download: dismiss"}));
}

// The traced word is the first non-empty piece between colons: "reveal:/a/b:c" gives "reveal" and
// "::open" gives "open". An id with no such piece gives an empty word, but a line is still
// written. File paths stay out of the trace this way.
TEST(DownloadActivityController, TheTraceWord)
{
    const TraceMark mark;
    for (const char* id : {"click", "reveal:/a/b:c", "::open", "", ":::"})
        Trace::download(id);
    EXPECT_EQ(mark.lines("download:"), (QStringList{"download: click", "download: reveal", "download: open",
                                                    "download: ", "download: "}));
}

} // namespace vesk::test::download_activity_controller_test
