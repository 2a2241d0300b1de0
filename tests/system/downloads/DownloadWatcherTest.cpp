// The download folder's partial files: names, progress, polling, and how a vanished one ends.
#include "vesk/core/FileLocations.h"
#include "vesk/platform/sim/SimFileEvents.h"
#include "vesk/system/downloads/DownloadWatcher.h"
#include "vesk/system/downloads/SafariProgress.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vesk::test::download_watcher_test {

using namespace vesk;
using namespace vesk::test;

namespace {

// The pinned base for creation dates. The rig's clock starts 100 s later, so the dates the tests
// pin, from t0 - 600 s up to t0 + 20 s, lie in the watcher's past.
const QDateTime t0(QDate(2024, 5, 14), QTime(12, 0));
using Kind = FolderChange::Kind;

// A watcher on a temporary folder, on the manual scheduler, with creation dates pinned per name
// (t0 unless given; "-" names have none).
struct Rig {
    // Member order matters here: `folder` is initialised from `dir`, and `watcher` comes last
    // because its constructor takes the folder and the scheduler. It is also destroyed first,
    // while the objects its callbacks reach through `this` still exist.
    QTemporaryDir dir;
    QString folder = dir.path();
    std::shared_ptr<ManualScheduler> queue = std::make_shared<ManualScheduler>();
    SimFileEvents events;
    // Looked up by bare file name, not by path. A name without an entry gets t0, so the real
    // creation times on disk don't influence a test.
    QHash<QString, QDateTime> dates;
    QList<SystemEvent> emitted;
    DownloadWatcher watcher{folder, [this](const SystemEvent& e) { emitted << e; }, *queue,
                            queue->clockFrom(t0.addSecs(100)),
                            [this](const QFileInfo& fi) { return dates.value(fi.fileName(), t0); }};

    QString path(const QString& name) const { return folder + QLatin1Char('/') + name; }
    // Changes the disk and the pinned date but sends no event. The watcher notices through a later
    // start, delivery, rescan or poll. Writing an existing name truncates it, and leaving out
    // `created` keeps a date pinned earlier.
    void write(const QString& name, qint64 bytes, std::optional<QDateTime> created = std::nullopt)
    {
        QFile f(path(name));
        f.open(QIODevice::WriteOnly);
        f.write(QByteArray(bytes, 'x'));
        if (created)
            dates[name] = *created;
    }
    // The executor runs the work inline, so a scan is complete when start() or deliver() returns
    // and the tests can check `emitted` at once. The backlog test passes its own executor to hold
    // the work back.
    void start() { watcher.start(events, [](std::function<void()> work) { work(); }); }
    void deliver(const QList<FolderChange>& changes) { events.deliver(folder, changes); }
    // The file goes before the event is delivered, so a listing made because of that event already
    // misses the entry.
    void remove(const QString& name)
    {
        QFile::remove(path(name));
        deliver({{Kind::removed, path(name), 0}});
    }
    // Both halves carry the same number, 7, which ties the old path to the new one. The cases that
    // split or lose a half build their changes by hand.
    void rename(const QString& from, const QString& to)
    {
        QFile::rename(path(from), path(to));
        deliver({{Kind::movedFrom, path(from), 7}, {Kind::movedTo, path(to), 7}});
    }
    // "progress REPORT.PDF 10", "finished report.pdf 1000/1000 guessed", "cancelled Download".
    QStringList log() const
    {
        // Dereferences download() on each event, so it relies on the watcher emitting nothing but
        // download events. The kind "downloadFinished" loses its "download" and is lowercased to
        // "finished", which gives for example "finished a.pdf 10/10".
        QStringList out;
        for (const SystemEvent& e : emitted) {
            const DownloadInfo& d = *e.download();
            QString line = toString(e.kind()).remove(QStringLiteral("download")).toLower() + QLatin1Char(' ')
                           + d.fileName + QLatin1Char(' ') + QString::number(d.bytesReceived);
            // Tests whether a total is present, not whether it is nonzero: a known total of 0 is
            // still printed, as in "finished photos 0/0".
            if (d.bytesExpected)
                line += QLatin1Char('/') + QString::number(*d.bytesExpected);
            if (d.finishGuessed)
                line += QStringLiteral(" guessed");
            out << line;
        }
        return out;
    }
};

} // namespace

TEST(DownloadWatcher, PartialNamesAndTheFirstReport)
{
    // Nine entries, four of them reported. The partial extension matches in any case in
    // "REPORT.PDF.PART", and an "Unconfirmed" number is shown as "Download". The hidden names, the
    // plain text file, the folder and the link stay out.
    Rig rig;
    rig.write("REPORT.PDF.PART", 10, t0.addSecs(-30));
    rig.write("Unconfirmed 123456.crdownload", 0);
    rig.write(".hidden.part", 5);
    rig.write(".part", 5);
    rig.write("notes.txt", 5);
    rig.write("movie.mkv.opdownload", 3);
    // A folder with this extension is no download, unlike the ".download" folders used in the
    // bundle tests.
    QDir(rig.folder).mkdir("folder.crdownload");
    // The link points at an existing regular file, so it is left out for being a link and not for
    // a missing target.
    QFile::link(rig.path("notes.txt"), rig.path("link.part"));
    // A line break and bytes that are not valid UTF-8 must not stop the report. The expected
    // string below goes through the same conversion to QString, so both sides hold the same
    // replacement character.
    rig.write("bad\nname\xc3\x28.part", 1);
    rig.start();
    QStringList log = rig.log();
    // The order of a folder listing is not fixed. The sort goes by code unit, which puts
    // "Download" and "REPORT.PDF" before the lowercase names.
    log.sort();
    EXPECT_EQ(log, (QStringList{"progress Download 0", "progress REPORT.PDF 10", "progress bad\nname\xc3\x28 1",
                                "progress movie.mkv 3"}));
    for (const SystemEvent& e : rig.emitted) {
        if (e.download()->fileName == "REPORT.PDF") {
            // The start is the partial's creation date, not the moment the watcher first saw it,
            // which would be t0 + 100 s.
            EXPECT_EQ(e.download()->startedAt, t0.addSecs(-30));
        }
    }
    EXPECT_EQ(rig.emitted.first().download()->id.startsWith(rig.folder + "/"), true) << "keyed by full path";

    // Nothing changed: nothing reported; growth is reported, found by the poll without any event.
    rig.emitted.clear();
    rig.watcher.rescan();
    EXPECT_TRUE(rig.emitted.isEmpty());
    QFile f(rig.path("REPORT.PDF.PART"));
    // Appends 5 bytes to the 10 already there, so the next report says 15. No change is delivered,
    // which leaves the poll within the next second as the one way to notice.
    f.open(QIODevice::Append);
    f.write("12345");
    f.close();
    rig.queue->advance(1.0);
    EXPECT_EQ(rig.log(), QStringList{"progress REPORT.PDF 15"});
}

// A folder slower to list than its changes arrive: a backlog of deliveries lists it once, at the
// last, and the evidence of every delivery is still kept.
TEST(DownloadWatcher, ABacklogOfDeliveriesListsTheFolderOnce)
{
    Rig rig;
    QList<std::function<void()>> queued;
    // Collects the work instead of running it, so the test decides when each delivery is handled.
    rig.watcher.start(rig.events, [&](std::function<void()> work) { queued << std::move(work); });
    rig.write("a.pdf.part", 10, t0);
    rig.deliver({{Kind::changed, rig.path("a.pdf.part"), 0}});
    // Created 10 s after the first download, well clear of the 500 ms pairs that count as started
    // at the same moment in HowAVanishedDownloadEnds.
    rig.write("b.pdf.part", 20, t0.addSecs(10));
    rig.deliver({{Kind::changed, rig.path("b.pdf.part"), 0}});
    ASSERT_EQ(queued.size(), 2);
    queued.takeFirst()();
    EXPECT_TRUE(rig.emitted.isEmpty()) << "a later delivery is queued: it lists the folder";
    queued.takeFirst()();
    QStringList log = rig.log();
    log.sort();
    EXPECT_EQ(log, (QStringList{"progress a.pdf 10", "progress b.pdf 20"}));

    // The removal reported in a delivery that does not list is still known when the entry vanishes.
    rig.emitted.clear();
    // The first piece of work records the removal without listing, and the second lists and finds
    // the partial gone. The decision follows 1.5 s later, when "a.pdf" matches the exact name.
    // "b.pdf.part" is unchanged and adds no event.
    QFile::remove(rig.path("a.pdf.part"));
    rig.write("a.pdf", 10, t0.addSecs(20));
    rig.deliver({{Kind::removed, rig.path("a.pdf.part"), 0}});
    rig.deliver({{Kind::changed, rig.path("a.pdf"), 0}});
    queued.takeFirst()();
    queued.takeFirst()();
    rig.queue->advance(1.5);
    EXPECT_EQ(rig.log(), QStringList{"finished a.pdf 10/10"});
}

TEST(DownloadWatcher, PollsOnlyWhileSomethingIsTracked)
{
    Rig rig;
    rig.start();
    EXPECT_EQ(rig.queue->pendingCount(), 0u) << "an idle folder is not polled";
    rig.write("a.zip.part", 1);
    rig.deliver({{Kind::changed, rig.path("a.zip.part"), 0}});
    EXPECT_EQ(rig.queue->pendingCount(), 1u);
    // Deleted without an event: the poll after 1 s finds the entry missing, and the vanish check
    // 1.5 s later decides. The cancelled event still carries the last known size, 1 byte. With
    // nothing left to track, no task stays pending.
    QFile::remove(rig.path("a.zip.part"));
    rig.queue->advance(1.0);
    rig.queue->advance(1.5);
    EXPECT_EQ(rig.log(), (QStringList{"progress a.zip 1", "cancelled a.zip 1"}));
    EXPECT_EQ(rig.queue->pendingCount(), 0u);

    rig.watcher.stop();
    rig.write("b.part", 1);
    rig.deliver({{Kind::changed, rig.path("b.part"), 0}});
    // The 2 are the progress and cancelled events from above. The new partial exists and its
    // change was delivered, yet nothing is added.
    EXPECT_EQ(rig.emitted.size(), 2) << "a stopped watcher reports nothing";

    Rig refused;
    // Must be set before start(), which is when the watch is requested. "c.part" is already in the
    // folder, so an initial listing would have reported it.
    refused.events.refuse = true;
    refused.write("c.part", 1);
    refused.start();
    EXPECT_TRUE(refused.emitted.isEmpty()) << "without a watch the watcher stays silent";
}

TEST(DownloadWatcher, HowAVanishedDownloadEnds)
{
    struct Case {
        const char* what;
        std::function<void(Rig&)> before; // the folder before the watcher starts
        std::function<void(Rig&)> vanish; // how the partial goes away
        // Counts from after start(), so the first progress reports are not part of it. A case may
        // still have a progress event here, when a rename makes a new partial.
        QStringList tail;                 // the events after the first report(s)
    };
    const QDateTime start = t0;
    // The cases fix an order of evidence: a reported rename, then the exact name, then a numbered
    // or dash copy, then the newest recent file as a guess. A reported deletion rules out the
    // guess but not a copy. Another download begun at the same moment rules out a copy unless
    // events tell more. In these cases the finished size is the larger of partial and final file:
    // 1000 and 900 give 1000, 10 and 20 give 20. A copy may predate the start by 1 s but not by 3
    // s.
    const QList<Case> cases{
        {"exact name, even when older than the download",
         [&](Rig& r) { r.write("report.pdf.part", 1000, start); r.write("report.pdf", 900, start.addSecs(-600)); },
         [](Rig& r) { QFile::remove(r.path("report.pdf.part")); r.watcher.rescan(); },
         {"finished report.pdf 1000/1000"}},
        {"numbered copy",
         [&](Rig& r) { r.write("report.pdf.crdownload", 10, start); r.write("report (1).pdf", 20, start.addSecs(-1)); },
         [](Rig& r) { QFile::remove(r.path("report.pdf.crdownload")); r.watcher.rescan(); },
         {"finished report (1).pdf 20/20"}},
        {"dash copy",
         [&](Rig& r) { r.write("report.pdf.crdownload", 10, start); r.write("report-2.pdf", 5, start); },
         [](Rig& r) { QFile::remove(r.path("report.pdf.crdownload")); r.watcher.rescan(); },
         {"finished report-2.pdf 10/10"}},
        {"extension compared with case: only the newest-file guess finds it",
         [&](Rig& r) { r.write("report.pdf.crdownload", 10, start); r.write("report (1).PDF", 5, start); },
         [](Rig& r) { QFile::remove(r.path("report.pdf.crdownload")); r.watcher.rescan(); },
         {"finished report (1).PDF 10/10 guessed"}},
        {"copy created before start - 2 s is no candidate",
         [&](Rig& r) { r.write("report.pdf.crdownload", 10, start); r.write("report (1).pdf", 5, start.addSecs(-3)); },
         [](Rig& r) { QFile::remove(r.path("report.pdf.crdownload")); r.watcher.rescan(); },
         {"cancelled report.pdf 10"}},
        {"an unpacked zip bundle",
         [&](Rig& r) {
             // Both entries are folders, so write() can't make them and their dates are pinned by
             // hand. The final name is found by dropping ".download" and then ".zip", and the
             // folder counts as 0 bytes.
             QDir(r.folder).mkdir("photos.zip.download");
             r.dates["photos.zip.download"] = start;
             QDir(r.folder).mkdir("photos");
             r.dates["photos"] = start.addSecs(1);
         },
         [](Rig& r) { QDir(r.path("photos.zip.download")).removeRecursively(); r.watcher.rescan(); },
         {"finished photos 0/0"}},
        {"vanished unseen (poll): the newest recent file, marked as a guess",
         [&](Rig& r) { r.write("a.bin.part", 10, start); r.write("other.txt", 50, start.addSecs(5)); r.write("older.txt", 5, start.addSecs(1)); },
         [](Rig& r) { QFile::remove(r.path("a.bin.part")); r.queue->advance(1.0); },
         {"finished other.txt 50/50 guessed"}},
        {"deleted by the user while an unrelated file appeared: cancelled",
         [&](Rig& r) { r.write("a.bin.part", 10, start); r.write("other.txt", 50, start.addSecs(5)); },
         [](Rig& r) { r.remove("a.bin.part"); },
         {"cancelled a.bin 10"}},
        {"deleted, but its numbered copy is there",
         [&](Rig& r) { r.write("a.bin.part", 10, start); r.write("a (1).bin", 50, start.addSecs(5)); },
         [](Rig& r) { r.remove("a.bin.part"); },
         {"finished a (1).bin 50/50"}},
        {"renamed to its final name while another download started at the same moment",
         [&](Rig& r) { r.write("a.pdf.part", 10, start); r.write("b.pdf.part", 10, start.addMSecs(500)); },
         [](Rig& r) { r.rename("a.pdf.part", "a-final.pdf"); },
         {"finished a-final.pdf 10/10"}},
        {"same moment, no evidence: the exact name still wins",
         [&](Rig& r) { r.write("a.pdf.part", 10, start); r.write("b.pdf.part", 10, start.addMSecs(500)); r.write("a.pdf", 10, start); },
         [](Rig& r) { QFile::remove(r.path("a.pdf.part")); r.watcher.rescan(); },
         {"finished a.pdf 10/10"}},
        {"same moment, no evidence, only a copy: cancelled",
         [&](Rig& r) { r.write("a.pdf.part", 10, start); r.write("b.pdf.part", 10, start.addMSecs(500)); r.write("a (1).pdf", 10, start); },
         [](Rig& r) { QFile::remove(r.path("a.pdf.part")); r.watcher.rescan(); },
         {"cancelled a.pdf 10"}},
        {"renamed to another partial name: this one ends, the download goes on",
         [&](Rig& r) { r.write("Unconfirmed 123456.crdownload", 10, start); },
         [](Rig& r) { r.rename("Unconfirmed 123456.crdownload", "report.pdf.crdownload"); },
         {"progress report.pdf 10", "cancelled Download 10"}},
        // A listing (the poll, or the rescan of an earlier change) can miss the entry before its
        // event arrives; the event still decides.
        {"deleted, its event after a listing already missed it: cancelled",
         [&](Rig& r) { r.write("a.bin.part", 10, start); r.write("other.txt", 50, start.addSecs(5)); },
         [](Rig& r) { QFile::remove(r.path("a.bin.part")); r.queue->advance(1.0); r.deliver({{Kind::removed, r.path("a.bin.part"), 0}}); },
         {"cancelled a.bin 10"}},
        {"renamed while another started at the same moment, its events after a listing missed it",
         [&](Rig& r) { r.write("a.pdf.part", 10, start); r.write("b.pdf.part", 10, start.addMSecs(500)); },
         [](Rig& r) {
             // The rescan sees the partial vanish before any event explains it. "a-final.pdf" is
             // neither the exact name nor a numbered copy, so the link comes from the rename pair
             // alone. It still counts because it arrives before the 1.5 s check.
             QFile::rename(r.path("a.pdf.part"), r.path("a-final.pdf"));
             r.watcher.rescan();
             r.deliver({{Kind::movedFrom, r.path("a.pdf.part"), 7}, {Kind::movedTo, r.path("a-final.pdf"), 7}});
         },
         {"finished a-final.pdf 10/10"}},
        {"renamed, the two halves of the rename in different deliveries",
         [&](Rig& r) { r.write("a.pdf.part", 10, start); r.write("b.pdf.part", 10, start.addMSecs(500)); },
         [](Rig& r) {
             // After the first delivery the watcher knows that the partial left but not where it
             // went. The second half, with the same number 7, completes the pair before the check.
             // Had it never come, the first half would count as a removal, as in the next case.
             QFile::rename(r.path("a.pdf.part"), r.path("a-final.pdf"));
             r.deliver({{Kind::movedFrom, r.path("a.pdf.part"), 7}});
             r.deliver({{Kind::movedTo, r.path("a-final.pdf"), 7}});
         },
         {"finished a-final.pdf 10/10"}},
        {"a rename whose other half never came counts as a removal",
         [&](Rig& r) { r.write("a.bin.part", 10, start); r.write("other.txt", 50, start.addSecs(5)); },
         [](Rig& r) { QFile::rename(r.path("a.bin.part"), r.dir.path() + "/../moved-away.bin"); r.deliver({{Kind::movedFrom, r.path("a.bin.part"), 9}}); },
         {"cancelled a.bin 10"}},
    };
    for (const Case& c : cases) {
        // A fresh folder, scheduler and watcher for each case, so no dates or tracked partials
        // carry over.
        Rig rig;
        c.before(rig);
        rig.start();
        // One or two, depending on whether the case also has a second partial.
        const qsizetype first = rig.emitted.size();
        c.vanish(rig);
        // The two steps, 1.49 s and then 0.02 s, bracket the 1.5 s delay, counted from when
        // `vanish` let the watcher notice. Cases that rely on the poll have already advanced 1 s
        // inside `vanish`.
        rig.queue->advance(1.49);
        const qsizetype beforeCheck = rig.emitted.size();
        rig.queue->advance(0.02);
        QStringList tail = rig.log().mid(first);
        EXPECT_EQ(tail, c.tail) << c.what;
        // Exactly one event may fall in the last 0.02 s. The count is taken just before it,
        // because the rename to another partial name reports progress earlier, during `vanish`.
        EXPECT_EQ(beforeCheck, rig.emitted.size() - 1) << c.what << ": decided 1.5 s after it vanished";
        const SystemEvent& last = rig.emitted.last();
        EXPECT_TRUE(last.download()->id.endsWith(".part") || last.download()->id.endsWith(".crdownload")
                    || last.download()->id.endsWith(".download"))
            << c.what << ": the id stays the partial's path";
        // One case moves its file beside the temporary folder, where QTemporaryDir does not clean
        // up. A leftover would make the QFile::rename of a later run fail, since it does not
        // overwrite. In the other cases there is nothing to remove.
        QFile::remove(rig.dir.path() + "/../moved-away.bin");
    }
}

TEST(DownloadWatcher, SafariBundleProgress)
{
    // Wraps the body in one top-level dictionary, which is the level the progress keys are read
    // from.
    const auto plist = [](const QByteArray& body) {
        return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                          "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n<plist version=\"1.0\"><dict>")
               + body + "</dict></plist>";
    };
    struct Case {
        const char* what;
        QByteArray bytes;
        // Empty means the bytes were refused as a whole. A readable dictionary with missing or
        // unusable values instead gives 0 bytes so far and no total.
        std::optional<SafariProgress> expected;
    };
    const QByteArray so = "<key>DownloadEntryProgressBytesSoFar</key>";
    const QByteArray total = "<key>DownloadEntryProgressTotalToLoad</key>";
    // Each bad value falls back on its own: with the first key nested and a total of 9, the result
    // is 0 of 9. The 20-digit number exceeds the signed 64-bit maximum, about 9.2e18, and becomes
    // 0 instead of wrapping. The oversized case is well-formed XML whose comment alone fills 1
    // MiB, so its length is what gets it refused.
    const QList<Case> cases{
        {"both", plist(so + "<integer>500</integer>" + total + "<integer>2000</integer>"), SafariProgress{500, 2000}},
        {"total 0 is unknown", plist(so + "<integer>500</integer>" + total + "<integer>0</integer>"), SafariProgress{500, {}}},
        {"missing keys", plist("<key>Other</key><string>x</string>"), SafariProgress{0, {}}},
        {"negative", plist(so + "<integer>-5</integer>" + total + "<integer>-1</integer>"), SafariProgress{0, {}}},
        {"not a number", plist(so + "<string>500</string>" + total + "<integer>12ab</integer>"), SafariProgress{0, {}}},
        {"beyond 64 bits", plist(so + "<integer>99999999999999999999</integer>"), SafariProgress{0, {}}},
        {"nested keys do not count",
         plist("<key>Inner</key><dict>" + so + "<integer>7</integer></dict>" + total + "<integer>9</integer>"),
         SafariProgress{0, 9}},
        {"binary plist", QByteArray("bplist00\xd1\x01\x02", 11), std::nullopt},
        {"not a dictionary", "<plist><array/></plist>", std::nullopt},
        {"broken XML", plist(so + "<integer>5"), std::nullopt},
        {"over 1 MiB", plist(so + "<integer>5</integer><!--" + QByteArray(1024 * 1024, 'x') + "-->"), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseSafariProgress(c.bytes), c.expected) << c.what;

    // Read through the watcher: the bundle's plist, else the bundle's own size.
    Rig rig;
    QDir(rig.folder).mkpath("big.iso.download");
    QFile f(rig.path("big.iso.download/Info.plist"));
    f.open(QIODevice::WriteOnly);
    // A total of 0 is unknown, so the report below has no "/0" after the 500.
    f.write(plist(so + "<integer>500</integer>" + total + "<integer>0</integer>"));
    f.close();
    // Has no Info.plist, so the size comes from the bundle itself. The check below covers the name
    // and leaves the number open.
    QDir(rig.folder).mkpath("other.dmg.download");
    rig.start();
    QStringList log = rig.log();
    log.sort();
    EXPECT_EQ(log.first(), "progress big.iso 500");
    EXPECT_TRUE(log.last().startsWith("progress other.dmg ")) << log.last().toStdString();
}

TEST(DownloadWatcher, TheDownloadFolder)
{
    ScopedDefaults defaults; // a test root for every folder
    const QString home = FileLocations::homeDir();
    // With no user-dirs.dirs in the test root yet, the folder falls back to "Downloads" under the
    // home folder.
    EXPECT_EQ(FileLocations::downloadDir(), home + "/Downloads");
    // path() drops the last component: a config folder "/x/app" gives "/x", where user-dirs.dirs
    // is looked up.
    const QString config = QFileInfo(FileLocations::configDir()).path(); // the XDG config root
    QDir().mkpath(config);
    QFile dirs(config + "/user-dirs.dirs");
    dirs.open(QIODevice::WriteOnly);
    dirs.write("XDG_DOWNLOAD_DIR=\"$HOME/Incoming\"\n");
    // Closing flushes the buffered line to disk, so the next call can read it.
    dirs.close();
    // The second call gives a new answer, so the first one must not be cached. "$HOME" in the
    // quoted value is replaced by the home folder.
    EXPECT_EQ(FileLocations::downloadDir(), home + "/Incoming");
}

} // namespace vesk::test::download_watcher_test
