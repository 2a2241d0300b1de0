// Replacing the running copy: the new one is told to wait for the lock, and the old one quits only
// once the new one has started.
#include "vesk/app/Relaunch.h"

#include "vesk/app/SingleInstance.h"

#include "support/TestSupport.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace vesk::test::relaunch_test {
namespace {

TEST(Relaunch, QuitsOnlyOnceTheNewCopyStartedAndAlwaysAsksItToWaitForTheLock)
{
    struct Case {
        const char* name;
        QString program;
        bool starts;
        bool quits;
    };
    const Case cases[] = {
        {"started", QStringLiteral("/opt/vesk/bin/vesk"), true, true},
        {"start failed", QStringLiteral("/opt/vesk/bin/vesk"), false, false},
        {"no program", QString(), true, false},
    };
    for (const Case& c : cases) {
        QList<QStringList> started;
        int quits = 0;
        const bool ok = Relaunch::run(
            c.program,
            [&](const QString& program, const QStringList& arguments) {
                started << (QStringList{program} + arguments);
                return c.starts;
            },
            [&] { ++quits; });
        EXPECT_EQ(ok, c.quits) << c.name;
        EXPECT_EQ(quits, c.quits ? 1 : 0) << c.name;
        if (!c.program.isEmpty())
            EXPECT_EQ(started, (QList<QStringList>{{c.program, QStringLiteral("--wait-for-lock")}})) << c.name;
    }
    EXPECT_EQ(SingleInstance::waitRequested(Relaunch::arguments()), SingleInstance::relaunchWait);
}

// The real detached start: a program that records its command line gets the flag; a program that
// isn't there fails the start, and nothing quits.
TEST(Relaunch, TheDetachedStartPassesTheFlagAndAMissingProgramKeepsThisCopy)
{
    QTemporaryDir dir;
    const QString record = dir.filePath(QStringLiteral("args"));
    qputenv("VESK_ARGS_FILE", record.toLocal8Bit());
    int quits = 0;
    EXPECT_TRUE(Relaunch::run(fixtureProgram(QStringLiteral("args_recorder")), &Relaunch::startDetached, [&] { ++quits; }));
    qunsetenv("VESK_ARGS_FILE");
    EXPECT_EQ(quits, 1);
    const QDeadlineTimer deadline(patienceMs);
    while (!QFile::exists(record) && !deadline.hasExpired())
        QThread::msleep(20);
    QFile file(record);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("--wait-for-lock", sizeof "--wait-for-lock"));

    EXPECT_FALSE(Relaunch::run(dir.filePath(QStringLiteral("no-such-vesk")), &Relaunch::startDetached, [&] { ++quits; }));
    EXPECT_EQ(quits, 1);
}

} // namespace
} // namespace vesk::test::relaunch_test
