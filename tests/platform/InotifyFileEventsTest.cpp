// Folder events from inotify, delivered on the watcher thread.
#include "vesk/platform/linux/InotifyFileEvents.h"

#include "support/TestSupport.h"

#include <QFile>
#include <QMutex>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

namespace vesk::test::inotify_file_events_test {

using namespace vesk;

// The second half depends on the first: once the first watch is reset, a new one on the same
// folder acts as the clock that shows the old callback has gone quiet.
TEST(InotifyFileEvents, DeliversNewFilesOffTheMainThreadUntilStopped)
{
    QTemporaryDir dir;
    InotifyFileEvents events;
    // The callbacks run on another thread while the test polls from the main one, so seen,
    // seenLater and offMain are touched only with this mutex held.
    QMutex mutex;
    QStringList seen;
    // And-ed with each delivery, so a single call on the main thread turns it false for good.
    bool offMain = true;
    auto watch = events.watch(dir.path(), 0.2, [&](const QStringList& paths) {
        QMutexLocker lock(&mutex);
        offMain = offMain && QThread::currentThread() != qApp->thread();
        seen << paths;
    });
    ASSERT_TRUE(watch);
    // The file closes when f goes out of scope, so its contents are written out before the lambda
    // returns.
    const auto write = [&](const char* name) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        f.open(QIODevice::WriteOnly);
        f.write("png");
    };
    write("Screenshot 1.png");
    ASSERT_TRUE(QTest::qWaitFor([&] { QMutexLocker lock(&mutex); return seen.contains(dir.filePath("Screenshot 1.png")); }, patienceMs));
    // A rename writes no data, so this shows that a file moved into place is reported too, under
    // its new name.
    QFile::rename(dir.filePath("Screenshot 1.png"), dir.filePath("Screenshot 2.png"));
    ASSERT_TRUE(QTest::qWaitFor([&] { QMutexLocker lock(&mutex); return seen.contains(dir.filePath("Screenshot 2.png")); }, patienceMs));
    {
        QMutexLocker lock(&mutex);
        EXPECT_TRUE(offMain);
    }

    // A watch made after the stop, on the same thread with the same gathering time, sees the next
    // file no earlier than a watch left running would have.
    watch.reset();
    QStringList seenLater;
    auto later = events.watch(dir.path(), 0.2, [&](const QStringList& paths) {
        QMutexLocker lock(&mutex);
        seenLater << paths;
    });
    ASSERT_TRUE(later);
    write("Screenshot 3.png");
    ASSERT_TRUE(QTest::qWaitFor([&] { QMutexLocker lock(&mutex); return seenLater.contains(dir.filePath("Screenshot 3.png")); }, patienceMs));
    later.reset();
    // Finding the third file in seen would mean that the first callback still ran after its watch
    // was reset.
    QMutexLocker lock(&mutex);
    EXPECT_FALSE(seen.contains(dir.filePath("Screenshot 3.png")));
}

TEST(InotifyFileEvents, AMissingFolderCannotBeWatched)
{
    InotifyFileEvents events;
    EXPECT_FALSE(events.watch(QStringLiteral("/nonexistent/vesk-folder"), 0.2, [](const QStringList&) {}));
}

} // namespace vesk::test::inotify_file_events_test
