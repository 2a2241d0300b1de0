// The running application over a notification archive that is no file of its own: whatever sits
// under the name is set aside with a diagnostics line and kept, the day's notifications are archived
// as usual, and SIGTERM ends the app.
#include "app/AppTestSupport.h"
#include "support/FifoReleaser.h"
#include "vesk/notifications/NotificationArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>

namespace vesk::test::stored_files_app_test {

// Runs a table of cases, each pairing a maker that plants something at the archive path with the
// reason expected in the trace and a check on what was kept. Each case has its own AppRun and
// plants its object before the app starts. It then waits for the set-aside and restore lines,
// sends one notification over the bus, and looks in the folder only once the app has ended.
TEST(AppStoredFiles, AnArchiveThatIsNoFileIsSetAsideAndTheSessionArchived)
{
    const QString notifySend = requireTool(QStringLiteral("notify-send"));
    struct Case {
        const char* name;
        std::function<void(const QString&)> make;
        QString reason;
        std::function<bool(const QFileInfo&)> keptAs;
    };
    const std::vector<Case> cases{
        {"a FIFO", [](const QString& path) { ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0); },
         "is not a regular file",
         [](const QFileInfo& aside) {
             // lstat reads the node itself without opening it; opening a FIFO to read would block
             // until a writer came.
             struct stat st {};
             return ::lstat(QFile::encodeName(aside.filePath()).constData(), &st) == 0 && S_ISFIFO(st.st_mode);
         }},
        {"a folder", [](const QString& path) { ASSERT_TRUE(QDir().mkpath(path + "/inside")); }, "is not a regular file",
         [](const QFileInfo& aside) { return aside.isDir() && QFileInfo::exists(aside.filePath() + "/inside"); }},
        {"a link to /dev/zero", [](const QString& path) { ASSERT_TRUE(QFile::link("/dev/zero", path)); }, "is a link",
         [](const QFileInfo& aside) { return aside.symLinkTarget() == "/dev/zero"; }},
        {"over the cap",
         [](const QString& path) {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             ASSERT_TRUE(file.resize(NotificationArchive::maxFileBytes + 1)); // sparse: costs no disk
         },
         QStringLiteral("is larger than %1 bytes").arg(NotificationArchive::maxFileBytes),
         [](const QFileInfo& aside) { return aside.size() == NotificationArchive::maxFileBytes + 1; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppRun run;
        // This leaves the whole test, not just this case, so later cases don't run either.
        if (notifySend.isEmpty() || !run.servicesReady())
            return;
        const QString history = run.path(QStringLiteral("data/vesk/History"));
        ASSERT_TRUE(QDir().mkpath(history));
        QFile::setPermissions(history, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QString archive = history + QStringLiteral("/notifications.json");
        // An ASSERT that fails inside make returns from that lambda only; the test body carries on
        // to the waits below.
        c.make(archive);
        FifoReleaser releaser(QFile::encodeName(archive));
        run.start();
        // Read off the main thread: traced before or after the launch rests.
        const auto traced = [&](const QString& line) {
            // Output is appended to run.trace and the whole of it is searched, so a line that
            // arrived early, or split over two reads, is still found. The order of lines is not
            // checked.
            return QTest::qWaitFor([&] {
                run.trace += run.app.readAllStandardError();
                return run.trace.contains(line.toUtf8());
            }, patienceMs);
        };
        // For the link case this looks for "notifications: notifications.json is a link; moved it
        // to notifications.json.corrupt-"; the rest of the name is left open.
        ASSERT_TRUE(traced("notifications: notifications.json " + c.reason + "; moved it to notifications.json.corrupt-"))
            << run.trace.constData();
        ASSERT_TRUE(traced(QStringLiteral("notifications: restored 0 + 0 earlier"))) << run.trace.constData();

        run.bus.run(notifySend, {"-a", "Chat", "Anna", "See you at 6"});
        ASSERT_TRUE(run.waitFor(QStringLiteral("notification banners: 1 new"))) << run.trace.constData();
        run.app.terminate();
        ASSERT_TRUE(hasEnded(run.app)) << run.trace.constData();
        EXPECT_EQ(run.app.exitCode(), 0);
        EXPECT_FALSE(releaser.finish()) << "the app waited for a writer";
        EXPECT_FALSE(run.trace.contains("store: couldn't write")) << run.trace.constData();

        QFile saved(archive);
        // isFile() follows links, so a link to a regular file would pass without the second check.
        ASSERT_TRUE(QFileInfo(archive).isFile() && !QFileInfo(archive).isSymLink());
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
        EXPECT_TRUE(saved.readAll().contains("See you at 6"));
        // QDir::System is needed to list a FIFO or a link to a device; without it those cases
        // would find nothing.
        const QStringList aside = QDir(history).entryList({"notifications.json.corrupt-*"}, QDir::AllEntries | QDir::System);
        ASSERT_EQ(aside.size(), 1);
        EXPECT_TRUE(c.keptAs(QFileInfo(history + "/" + aside[0])));
    }
}

} // namespace vesk::test::stored_files_app_test
