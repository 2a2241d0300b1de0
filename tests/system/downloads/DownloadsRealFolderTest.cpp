// The download watcher on a real folder through inotify, with shell writers making partial files.
#include "vesk/core/MainThread.h"
#include "vesk/platform/linux/InotifyFileEvents.h"
#include "vesk/system/downloads/DownloadsFolderProvider.h"
#include "support/TestSupport.h"

#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

#include <pthread.h>

namespace vesk::test::downloads_real_folder_test {

using namespace vesk;
using namespace vesk::test;

namespace {

// Runs a fixed script with the given arguments ($1, $2, …): file names never enter the script text.
void runWriter(const char* script, const QStringList& args)
{
    QProcess sh;
    sh.start(QStringLiteral("/bin/sh"), QStringList{QStringLiteral("-c"), QString::fromLatin1(script), QStringLiteral("writer")} + args);
    ASSERT_TRUE(sh.waitForStarted(patienceMs));
    // Events arrive while the writer runs.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sh.state() == QProcess::NotRunning; }, patienceMs));
    ASSERT_EQ(sh.exitCode(), 0);
}

struct Rig {
    QTemporaryDir dir;
    QString folder = dir.path();
    InotifyFileEvents events;
    DownloadsFolderProvider provider{events, systemClock(), folder};
    QList<SystemEvent> seen;

    Rig() { provider.start([this](const SystemEvent& e) { seen << e; }); }
    ~Rig() { provider.stop(); }
    QString path(const QString& name) const { return folder + "/" + name; }
    // Waits for an event of `c` for `id`; the events seen for that id so far, as case names.
    QStringList waitFor(SystemEvent::Case c, const QString& id)
    {
        const auto has = [&] {
            return std::any_of(seen.begin(), seen.end(), [&](const SystemEvent& e) { return e.kind() == c && e.download()->id == id; });
        };
        EXPECT_TRUE(QTest::qWaitFor(has, patienceMs)) << toString(c).toStdString() << " " << id.toStdString();
        settle();
        QStringList out;
        for (const SystemEvent& e : seen)
            if (e.download()->id == id && (out.isEmpty() || out.last() != toString(e.kind())))
                out << toString(e.kind());
        return out;
    }
    // Anything still due shows before this returns (a second vanish decision, say): a marker partial
    // is made and deleted, and its own vanish check, queued after every earlier one with the same
    // delay, has run.
    void settle()
    {
        const QString marker = path(QStringLiteral("settle-%1.part").arg(++markers));
        runWriter("printf 'm' > \"$1\"", {marker});
        EXPECT_TRUE(QTest::qWaitFor([&] { return last(marker) != nullptr; }, patienceMs));
        runWriter("rm \"$1\"", {marker});
        EXPECT_TRUE(QTest::qWaitFor([&] {
            return std::any_of(seen.begin(), seen.end(), [&](const SystemEvent& e) {
                return e.download()->id == marker && e.kind() != SystemEvent::Case::downloadProgress;
            });
        }, patienceMs)) << "the marker's vanish check";
    }
    int markers = 0;
    const DownloadInfo* last(const QString& id) const
    {
        for (auto it = seen.rbegin(); it != seen.rend(); ++it)
            if (it->download()->id == id)
                return it->download();
        return nullptr;
    }
};

} // namespace

TEST(DownloadsRealFolder, AChromiumDownloadRenamedToItsName)
{
    Rig rig;
    const QString partial = rig.path("report.pdf.crdownload");
    runWriter("for i in 1 2 3 4; do printf 'chunk-of-data' >> \"$1\"; sleep 0.3; done; mv \"$1\" \"$2\"",
              {partial, rig.path("report.pdf")});
    EXPECT_EQ(rig.waitFor(SystemEvent::Case::downloadFinished, partial),
              (QStringList{"downloadProgress", "downloadFinished"}));
    const DownloadInfo* done = rig.last(partial);
    ASSERT_TRUE(done);
    EXPECT_EQ(done->fileName, "report.pdf");
    EXPECT_EQ(done->bytesReceived, 4 * 13);
    EXPECT_FALSE(done->finishGuessed);
}

TEST(DownloadsRealFolder, ADeletedPartialIsCancelledWhileAnotherFileAppears)
{
    Rig rig;
    const QString partial = rig.path("movie.mkv.part");
    runWriter("dd if=/dev/zero of=\"$1\" bs=1024 count=4 2>/dev/null", {partial});
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.last(partial) != nullptr; }, patienceMs));
    runWriter("printf 'unrelated' > \"$2\"; rm \"$1\"", {partial, rig.path("notes.txt")});
    EXPECT_EQ(rig.waitFor(SystemEvent::Case::downloadCancelled, partial),
              (QStringList{"downloadProgress", "downloadCancelled"}));
}

TEST(DownloadsRealFolder, AnUnconfirmedDownloadTakesItsName)
{
    Rig rig;
    const QString first = rig.path("Unconfirmed 123456.crdownload");
    const QString second = rig.path("report.pdf.crdownload");
    runWriter("printf 'abc' > \"$1\"", {first});
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.last(first) != nullptr; }, patienceMs));
    EXPECT_EQ(rig.last(first)->fileName, "Download");
    runWriter("mv \"$1\" \"$2\"; printf 'def' >> \"$2\"", {first, second});
    EXPECT_EQ(rig.waitFor(SystemEvent::Case::downloadCancelled, first), (QStringList{"downloadProgress", "downloadCancelled"}));
    ASSERT_TRUE(rig.last(second));
    EXPECT_EQ(rig.last(second)->fileName, "report.pdf");
    for (const SystemEvent& e : rig.seen) {
        if (e.download()->id == second) {
            EXPECT_EQ(e.kind(), SystemEvent::Case::downloadProgress) << "the download goes on under its new name";
        }
    }
}

// A download folder holds thousands of files: the main thread only ever receives events. Every
// entry the watcher reads a date of (each new partial, every candidate of a finished one) is read
// on the watcher's own queue.
TEST(DownloadsRealFolder, AFullFolderIsListedOffTheMainThread)
{
    QTemporaryDir dir;
    const QString folder = dir.path();
    for (int i = 0; i < 3000; ++i)
        QFile(folder + QStringLiteral("/file %1.txt").arg(i)).open(QIODevice::WriteOnly);
    std::mutex mutex;
    QSet<QString> readers; // names of the threads that read entries
    std::atomic<int> reads{0};
    const auto created = [&](const QFileInfo& info) {
        char name[16] = {};
        pthread_getname_np(pthread_self(), name, sizeof name);
        {
            std::lock_guard lock(mutex);
            readers.insert(isMainThread() ? QStringLiteral("main") : QString::fromLatin1(name));
        }
        ++reads;
        return DownloadWatcher::birthOrChangeTime(info);
    };
    InotifyFileEvents events;
    DownloadsFolderProvider provider{events, systemClock(), folder, created};
    QList<SystemEvent> seen;
    bool allOnMain = true;
    const QString partial = folder + QStringLiteral("/big.iso.part");
    QFile(partial).open(QIODevice::WriteOnly);
    provider.start([&](const SystemEvent& e) {
        allOnMain = allOnMain && isMainThread();
        seen << e;
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !seen.isEmpty(); }, patienceMs));
    EXPECT_EQ(seen.first().kind(), SystemEvent::Case::downloadProgress);

    // Finished under a numbered name: the vanish check looks through every entry for it.
    runWriter("printf 'data' > \"$2\"; rm \"$1\"", {partial, folder + QStringLiteral("/big (1).iso")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen.last().kind() == SystemEvent::Case::downloadFinished; }, patienceMs));
    EXPECT_EQ(seen.last().download()->fileName, "big (1).iso");
    provider.stop();

    EXPECT_TRUE(allOnMain) << "events are delivered on the main thread";
    EXPECT_GE(reads.load(), 3000);
    EXPECT_EQ(readers, QSet<QString>{QStringLiteral("vesk.downloads-")}) << "the queue's thread name, cut to 15 characters";
}

} // namespace vesk::test::downloads_real_folder_test
