// The file tray: what it holds and keeps, its activity, its actions and the AirDrop route.
#include "system/SystemTestSupport.h"

#include "core/ActivityTestSupport.h"
#include "support/TestSupport.h"
#include "vesk/core/BackgroundReads.h"
#include "vesk/core/PreferenceKeys.h"
#include "vesk/platform/sim/SimSharing.h"
#include "vesk/system/filetray/ByteCountText.h"
#include "vesk/system/filetray/FileTray.h"
#include "vesk/system/filetray/FileTrayController.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <memory>

namespace vesk::test::file_tray_test {

using namespace vesk;
using namespace vesk::test;

namespace {

// Members are built in the order declared and destroyed in reverse, so the defaults are in place
// before anything else here and go last. The tests declare their trays after the rig, so a tray is
// gone before the settings and the folder it works on.
struct Rig {
    ScopedDefaults defaults;
    QTemporaryDir dir;
    ActivityRig activities;
    SimSharing sharing;
    QList<bool> results;

    // The QFile closes as it leaves scope, so the bytes are on disk by the time the caller has the
    // path. A name with a folder in it, such as "two/x", needs that folder to exist first.
    QString make(const QString& name, qint64 bytes = 3)
    {
        const QString path = dir.path() + "/" + name;
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(QByteArray(bytes, 'x'));
        return path;
    }
    QUrl url(const QString& name) { return QUrl::fromLocalFile(dir.path() + "/" + name); }
    // Reads the list straight from the settings, past the tray, so a test can tell what was stored
    // from what the tray shows. An element is the UTF-8 text of a path.
    QStringList stored() const
    {
        QStringList out;
        for (const QByteArray& b : Defaults::standard().read(Pref::fileTrayBookmarks))
            out << QString::fromUtf8(b);
        return out;
    }
    // Keeps the tray's order, so comparing the result with a list checks the order as well as the
    // content.
    static QStringList paths(const FileTray& tray)
    {
        QStringList out;
        for (const FileTray::Item& i : tray.items().value())
            out << i.url.toLocalFile();
        return out;
    }
};

} // namespace

TEST(FileTray, AddingKeepingAndRestoring)
{
    Rig rig;
    const QString a = rig.make("a.txt");
    const QString b = rig.make("b.txt");
    QDir(rig.dir.path()).mkdir("sub");
    // Set before the tray is built, so the trace check after the block also covers its
    // construction and destruction.
    const TraceMark mark;
    {
        FileTray tray(Defaults::standard());
        EXPECT_TRUE(tray.items().value().isEmpty());
        // Six addresses for two files: the first three all come down to a.txt, the last of them
        // once "sub/.." is folded away. The web address and the file address without an absolute
        // path fall out, which leaves a and b.
        tray.add({QUrl::fromLocalFile(a), QUrl::fromLocalFile(a), QUrl::fromLocalFile(rig.dir.path() + "/sub/../a.txt"),
                  QUrl::fromLocalFile(b), QUrl("https://example.com/x.txt"), QUrl("file:relative.txt")});
        EXPECT_EQ(Rig::paths(tray), (QStringList{a, b})) << "once each, local files only";
        tray.add({});
        EXPECT_EQ(rig.stored(), (QStringList{a, b}));
    }
    // The trace counts what was handed over, not what was kept: 6 for the call that added two
    // items, and 0 for the empty one.
    EXPECT_EQ(mark.lines("file tray:"), (QStringList{"file tray: 6 dropped", "file tray: 0 dropped"}));

    // Restored in order with fresh identifiers; a vanished file and damaged elements are skipped,
    // and reading rewrites nothing.
    QFile::remove(b);
    // Made after b.txt is gone, so that the stored list below can hold a vanished file between
    // ones that exist.
    const QString c = rig.make("c.txt");
    // Of the six elements two can be restored. The others are bytes that are not UTF-8, a relative
    // path, the removed b.txt, and a path with a zero byte inside; that one needs its length of 8
    // spelled out, or the array would end at the zero.
    Defaults::standard().write(Pref::fileTrayBookmarks,
                               {a.toUtf8(), QByteArray("\xff\xfe", 2), QByteArray("relative/c.txt"),
                                b.toUtf8(), QByteArray("/tmp/x\0y", 8), c.toUtf8()});
    FileTray restored(Defaults::standard());
    EXPECT_EQ(Rig::paths(restored), (QStringList{a, c}));
    EXPECT_EQ(Defaults::standard().read(Pref::fileTrayBookmarks).size(), 6);
    // A second tray over the same settings while the first still lives. What is stored is paths
    // alone, so identifiers are made at loading and must not be kept from one run to the next.
    FileTray again(Defaults::standard());
    EXPECT_NE(again.items().value().first().id, restored.items().value().first().id);

    // Removing an unknown identifier changes nothing but stores the list again.
    restored.remove(QUuid::createUuid());
    // Storing writes the tray's own items, so this is the moment the six stored elements shrink to
    // the two that were loaded.
    EXPECT_EQ(rig.stored(), (QStringList{a, c}));
    restored.remove(restored.items().value().first().id);
    EXPECT_EQ(Rig::paths(restored), QStringList{c});
    restored.clear();
    EXPECT_TRUE(rig.stored().isEmpty());
}

TEST(FileTray, AnElementThatIsNotDataCostsOnlyItself)
{
    Rig rig;
    const QString a = rig.make("a.txt");
    // A settings file written by hand or damaged: one element of the list is not data at all.
    Defaults::standard().write(Pref::fileTrayBookmarks, {a.toUtf8()});
    // From here the test edits the settings file directly, because the typed write above can put
    // nothing but byte arrays into the list.
    const QString file = Defaults::standard().filePath();
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QJsonObject root = QJsonDocument::fromJson(f.readAll()).object();
    // The same QFile is opened again for writing below, and QFile refuses to open while it is
    // still open.
    f.close();
    QJsonObject values = root["values"].toObject();
    QJsonObject entry = values["fileTray.bookmarks"].toObject();
    // Guards the test itself: if the list were stored under another key, the damage below would go
    // somewhere nobody reads and the test would pass for nothing.
    ASSERT_TRUE(entry.contains("datas"));
    QJsonArray datas = entry["datas"].toArray();
    // One bad element goes before the good one and one after it, so neither stopping at the first
    // error nor dropping the whole list would pass.
    datas.prepend(12);
    datas.append("***not base64***");
    // QJsonObject and QJsonArray are values, so the edited copies have to be put back from the
    // inside out before the root is written.
    entry["datas"] = datas;
    values["fileTray.bookmarks"] = entry;
    root["values"] = values;
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QJsonDocument(root).toJson());
    f.close();
    // A separate Defaults opened on the edited path, so the tray gets its list from the file as it
    // now stands.
    Defaults reread(file);
    FileTray tray(reread);
    EXPECT_EQ(Rig::paths(tray), QStringList{a});
}

// With the looks off the main thread, the stored items are listed at once, as the last run held
// them, and files added meanwhile join after them (one added again counts once). Once the looks are
// done, a vanished file goes and the rest say what they are; a look that never ends (a share that
// does not answer) keeps the items listed as they were, and the tray works on. A tray gone before
// the answer takes nothing in.
TEST(FileTray, StoredItemsShowAtOnceAndTheirLooksComeOffTheMainThread)
{
    // What happens between the tray asking for its looks and the looks being answered.
    enum class Meanwhile { add, clear, gone, neverAnswered };
    for (const Meanwhile meanwhile : {Meanwhile::add, Meanwhile::clear, Meanwhile::gone, Meanwhile::neverAnswered}) {
        SCOPED_TRACE(int(meanwhile));
        Rig rig;
        const QString a = rig.make("a.txt");
        const QString b = rig.make("b.txt", 1500);
        const QString c = rig.make("c.txt");
        const QString gone = rig.dir.path() + "/gone.txt";
        Defaults::standard().write(Pref::fileTrayBookmarks, QList<QByteArray>{a.toUtf8(), gone.toUtf8(), b.toUtf8()});
        // Collects the pairs instead of running them, so the test decides when a look happens. The
        // first function is the look itself, the second hands its result to the tray.
        QList<std::pair<std::function<void()>, std::function<void()>>> looks;
        auto tray = std::make_unique<FileTray>(Defaults::standard(), [&](std::function<void()> w, std::function<void()> d) {
            looks.append({std::move(w), std::move(d)});
        });
        // One request covers the whole stored list: three items, one pair.
        ASSERT_EQ(looks.size(), 1);
        EXPECT_EQ(Rig::paths(*tray), (QStringList{a, gone, b})) << "listed as the last run held them";
        EXPECT_FALSE(tray->items().value().first().look);
        switch (meanwhile) {
        case Meanwhile::add:
            // a.txt is already listed, so of these two files c.txt alone joins, at the end.
            tray->add({QUrl::fromLocalFile(c), QUrl::fromLocalFile(a)});
            EXPECT_EQ(Rig::paths(*tray), (QStringList{a, gone, b, c}));
            EXPECT_EQ(rig.stored(), (QStringList{a, gone, b, c})) << "nothing the last run held is dropped yet";
            ASSERT_EQ(looks.size(), 2) << "the added file is looked at the same way";
            break;
        case Meanwhile::clear:
            tray->clear();
            EXPECT_TRUE(rig.stored().isEmpty());
            break;
        case Meanwhile::gone:
            tray.reset();
            break;
        case Meanwhile::neverAnswered:
            // Index 1 is gone.txt. Removing works by identifier and does not wait for the look.
            tray->remove(tray->items().value()[1].id);
            EXPECT_EQ(Rig::paths(*tray), (QStringList{a, b}));
            EXPECT_EQ(rig.stored(), (QStringList{a, b}));
            // The pairs are dropped without being run, as with a share that does not answer.
            continue;
        }
        // Runs the requests in the order they were made, work before done. In the "gone" case the
        // tray is already destroyed here, so neither function may reach into it.
        for (auto& [work, done] : looks) {
            work();
            done();
        }
        if (meanwhile == Meanwhile::gone) {
            EXPECT_EQ(rig.stored(), (QStringList{a, gone, b})) << "loading never writes";
            continue;
        }
        if (meanwhile == Meanwhile::clear) {
            // The answers concern items that were cleared in the meantime and must not bring them
            // back.
            EXPECT_TRUE(tray->items().value().isEmpty());
            continue;
        }
        // The first request drops gone.txt; c.txt comes from the second.
        EXPECT_EQ(Rig::paths(*tray), (QStringList{a, b, c}));
        QStringList subtitles;
        for (const FileTray::Item& item : tray->items().value())
            subtitles << item.subtitle();
        // b.txt has 1500 bytes, and kilobytes are rounded to whole numbers, so it reads "2 KB".
        EXPECT_EQ(subtitles, (QStringList{"3 bytes", "2 KB", "3 bytes"}));
        // Adding nothing still stores the list, which shows that the vanished file has left the
        // settings too.
        tray->add({});
        EXPECT_EQ(rig.stored(), (QStringList{a, b, c}));
    }
}

// The tray as the app runs it, its looks on reads of their own: a look that never ends (a held file
// on a share that does not answer) holds neither the tray, which lists and stores its items as
// they were, nor the quit, which gives the look up without waiting. Let go later, it answers nothing.
TEST(FileTray, ALookThatNeverEndsHoldsNeitherTheTrayNorTheQuit)
{
    Rig rig;
    const QString a = rig.make("a.txt");
    const QString b = rig.make("b.txt");
    Defaults::standard().write(Pref::fileTrayBookmarks, QList<QByteArray>{a.toUtf8(), b.toUtf8()});
    std::promise<void> release;
    // Shared with the work function, which may still be finishing on its own thread when the test
    // body ends.
    auto left = std::make_shared<std::promise<void>>();
    auto leftOnce = left->get_future();
    auto reads = std::make_unique<BackgroundReads>("test-tray-check");
    // The runner reaches the reads through a reference to the pointer, so the tray must not ask
    // for a look once the reads are reset. The future is shared because the runner and its work
    // function are copied into std::function, and because more than one look waits for the same
    // release.
    auto tray = std::make_unique<FileTray>(Defaults::standard(), [&, released = release.get_future().share()](
                                                                     std::function<void()> work, std::function<void()> done) {
        reads->run(
            [work, released, left] {
                released.wait(); // stuck in the kernel, as far as the tray can tell
                work();
                left->set_value();
            },
            std::move(done));
    });
    EXPECT_EQ(Rig::paths(*tray), (QStringList{a, b}));
    tray->add({QUrl::fromLocalFile(rig.make("c.txt"))});
    EXPECT_EQ(Rig::paths(*tray), (QStringList{a, b, rig.dir.path() + "/c.txt"}));
    EXPECT_EQ(rig.stored().size(), 3);
    // Gives queued calls their turn first, so an answer delivered too early would show up in the
    // next check.
    ASSERT_TRUE(queuedCallsRan());
    EXPECT_FALSE(tray->items().value().first().look) << "shown as they were";

    // The reads go while the tray still exists, and the release comes after both. A destructor
    // that waited for the stuck look would hang the test here.
    reads.reset(); // the quit: returns with the looks still held
    tray.reset();
    release.set_value();
    // Waits until a held look has run to its end, with the reads and the tray already gone.
    ASSERT_EQ(leftOnce.wait_for(std::chrono::milliseconds(patienceMs)), std::future_status::ready);
    // Drains the queue once more, so that an answer posted for the destroyed tray would run here
    // and not after the test.
    EXPECT_TRUE(queuedCallsRan());
}

TEST(FileTray, Subtitles)
{
    Rig rig;
    QDir root(rig.dir.path());
    // The hidden folder must not count: "two" holds it besides x and y and still reads "2 items".
    root.mkpath("two/.hidden");
    rig.make("two/x");
    rig.make("two/y");
    root.mkpath("one");
    rig.make("one/x");
    root.mkpath("none");
    rig.make("file.bin", 1500);
    const auto subtitle = [&](const QString& name) {
        // Looks at a path directly, with no tray involved. A path with nothing behind it gives no
        // look, shown here as "(none)".
        const auto look = FileTray::Item::lookAt(rig.url(name).toLocalFile());
        return look ? look->subtitle : QStringLiteral("(none)");
    };
    EXPECT_EQ(subtitle("two"), "2 items");
    EXPECT_EQ(subtitle("one"), "1 item");
    EXPECT_EQ(subtitle("none"), "0 items");
    EXPECT_EQ(subtitle("file.bin"), "2 KB");
    EXPECT_EQ(subtitle("gone"), "(none)");
    // An item added for a file that is not there counts as an empty one.
    FileTray tray(Defaults::standard());
    // Adding takes a path that does not exist, while restoring drops one.
    tray.add({rig.url("gone")});
    EXPECT_EQ(tray.items().value().first().subtitle(), "Zero KB");

    struct Case {
        qint64 bytes;
        const char* text;
    };
    // Units step by 1000, with no decimals for KB, up to one for MB and two for GB, trailing zeros
    // dropped. 1499 bytes round down to "1 KB"; 999'999 would round to 1000 KB and so moves up to
    // "1 MB".
    for (const Case& c : {Case{-1, "Zero KB"}, Case{0, "Zero KB"}, Case{1, "1 byte"}, Case{999, "999 bytes"},
                          Case{1000, "1 KB"}, Case{1499, "1 KB"}, Case{999'499, "999 KB"}, Case{999'999, "1 MB"},
                          Case{1'500'000, "1.5 MB"}, Case{12'340'000, "12.3 MB"}, Case{2'250'000'000, "2.25 GB"},
                          Case{1'000'000'000'000, "1 TB"}, Case{std::numeric_limits<qint64>::max(), "9.22 EB"}})
        EXPECT_EQ(byteCountText(c.bytes), c.text) << c.bytes;
}

TEST(FileTrayController, TheTrayActivityFollowsTheItems)
{
    Rig rig;
    const QString a = rig.make("a.txt"), b = rig.make("b.txt"), c = rig.make("c.txt");
    // Stored before the tray is built, so the controller meets a tray that already has items and
    // no change notice has to come first.
    Defaults::standard().write(Pref::fileTrayBookmarks, {a.toUtf8(), b.toUtf8(), c.toUtf8()});
    FileTray tray(Defaults::standard());
    FileTrayController controller(tray, rig.activities.manager, rig.sharing, [&](bool sent) { rig.results << sent; });
    auto live = rig.activities.manager.activity("fileTray");
    ASSERT_TRUE(live) << "a restored tray shows at once";
    EXPECT_EQ(live->state, ActivityState::active);
    EXPECT_EQ(live->title, "File Tray");
    EXPECT_EQ(live->subtitle, "3");
    EXPECT_EQ(live->icon, "tray.full.fill");
    EXPECT_EQ(live->category, ActivityCategory::ambient);

    // The text after the colon has to parse as an identifier; otherwise the action does nothing.
    controller.perform("remove:not-a-uuid", *live);
    EXPECT_EQ(tray.items().value().size(), 3);
    controller.perform("remove:" + tray.items().value().first().id.toString(QUuid::WithoutBraces), *live);
    EXPECT_EQ(rig.activities.manager.activity("fileTray")->subtitle, "2");
    controller.perform("clear", *live);
    // Emptying the tray ends the activity. The add that follows must be able to start it again
    // under the same name.
    EXPECT_EQ(rig.activities.stateOf("fileTray"), "ended dismissed");
    tray.add({QUrl::fromLocalFile(a)});
    EXPECT_EQ(rig.activities.manager.activity("fileTray")->subtitle, "1");
}

TEST(FileTrayController, SendingByAirDrop)
{
    struct Case {
        const char* what;
        QString unavailable;
        std::optional<int> error;
        bool emptyTray;
        // What the callback is told, in order. An empty list means it was not called, as after a
        // cancel.
        QList<bool> results;
        // Counts requests, not files: the two files go out together as one.
        std::size_t offered;
    };
    const QList<Case> cases{
        {"sent", {}, std::nullopt, false, {true}, 1},
        {"failed", {}, 5, false, {false}, 1},
        {"cancelled by the user: nothing", {}, 3072, false, {}, 1},
        {"no service", "AirDrop is not available on Linux", std::nullopt, false, {false}, 0},
        {"an empty tray", {}, std::nullopt, true, {false}, 0},
    };
    for (const Case& c : cases) {
        Rig rig;
        rig.sharing.airDropReason = c.unavailable;
        rig.sharing.airDropError = c.error;
        FileTray tray(Defaults::standard());
        if (!c.emptyTray)
            tray.add({QUrl::fromLocalFile(rig.make("a.txt")), QUrl::fromLocalFile(rig.make("b.txt"))});
        FileTrayController controller(tray, rig.activities.manager, rig.sharing, [&](bool sent) { rig.results << sent; });
        const TraceMark mark;
        // A blank activity is enough, since the action takes its files from the tray.
        controller.perform("airdropAll", Activity{});
        // Lets an answer that comes through the event loop arrive before the results are read.
        QTest::qWait(0);
        QCoreApplication::processEvents();
        EXPECT_EQ(rig.results, c.results) << c.what;
        EXPECT_EQ(rig.sharing.airDropped.size(), c.offered) << c.what;
        // The line is traced before it is known whether sending is possible: with no service it
        // still names 2 files, though nothing is offered.
        EXPECT_EQ(mark.lines("airdrop:"), QStringList{c.emptyTray ? "airdrop: 0 file(s)" : "airdrop: 2 file(s)"}) << c.what;
        EXPECT_EQ(tray.items().value().size(), c.emptyTray ? 0 : 2) << c.what << ": the tray is unchanged";
    }
}

} // namespace vesk::test::file_tray_test
