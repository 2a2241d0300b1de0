#include "vesk/app/BannerWatchdogMode.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <cstring>
#include <unistd.h>

namespace vesk::test::banner_watchdog_mode_test {

using namespace vesk;

namespace {

QString veskExecutable() { return qEnvironmentVariable("VESK_BINARY_DIR") + QStringLiteral("/vesk"); }

// A helper waiting on the kernel's exit notice holds a pidfd; one that polls does not.
bool holdsPidFd(qint64 pid)
{
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QString& name : fds.entryList(QDir::System | QDir::NoDotAndDotDot)) {
        char target[64] = {};
        const QByteArray path = QFile::encodeName(fds.filePath(name));
        if (::readlink(path.constData(), target, sizeof target - 1) > 0 && std::strcmp(target, "anon_inode:[pidfd]") == 0)
            return true;
    }
    return false;
}

} // namespace

TEST(BannerWatchdogMode, ParsesOnlyAPositiveDecimalIdentifier)
{
    EXPECT_FALSE(BannerWatchdogMode::parse({QStringLiteral("vesk")}).has_value());
    const auto ok = BannerWatchdogMode::parse({QStringLiteral("vesk"), QStringLiteral("--banner-watchdog"), QStringLiteral("42")});
    ASSERT_TRUE(ok.has_value());
    EXPECT_EQ(std::get<BannerWatchdogMode::Request>(*ok).pid, 42);
    for (const char* bad : {"", "abc", "0", "-5", "12x", " 7", "99999999999", "+5", "007", "00"}) {
        QStringList args{QStringLiteral("vesk"), QStringLiteral("--banner-watchdog")};
        if (*bad)
            args << QString::fromLatin1(bad);
        const auto r = BannerWatchdogMode::parse(args);
        ASSERT_TRUE(r.has_value()) << bad;
        EXPECT_TRUE(std::holds_alternative<BannerWatchdogMode::Refusal>(*r)) << bad;
    }
}

TEST(BannerWatchdogMode, HelperWaitsOnTheKernelsExitNoticeAndExitsOnceTheWatchedProcessEnds)
{
    QProcess watched;
    watched.start(QStringLiteral("sleep"), {QStringLiteral("300")});
    ASSERT_TRUE(watched.waitForStarted(test::patienceMs));
    QProcess helper;
    helper.start(veskExecutable(), {QStringLiteral("--banner-watchdog"), QString::number(watched.processId())});
    ASSERT_TRUE(helper.waitForStarted(test::patienceMs));
    // The path taken, not its speed: the helper waits on the kernel's exit notice (no polling) and
    // is still waiting while the watched process lives.
    EXPECT_TRUE(QTest::qWaitFor([&] { return holdsPidFd(helper.processId()) || helper.state() == QProcess::NotRunning; },
                                test::patienceMs));
    EXPECT_EQ(helper.state(), QProcess::Running) << "it must wait while the watched process lives";
    watched.kill();
    ASSERT_TRUE(watched.waitForFinished(test::patienceMs));
    ASSERT_TRUE(helper.waitForFinished(test::patienceMs));
    EXPECT_EQ(helper.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(helper.exitCode(), 0);
}

TEST(BannerWatchdogMode, HelperForAnEndedProcessExitsAtOnceAndBadIdentifiersAreRefused)
{
    QProcess gone;
    gone.start(QStringLiteral("true"), {});
    ASSERT_TRUE(gone.waitForFinished(test::patienceMs));
    const qint64 pid = gone.processId() > 0 ? gone.processId() : 999999;
    struct Case {
        QStringList args;
        int exitCode;
    };
    const Case cases[] = {
        {{QStringLiteral("--banner-watchdog"), QString::number(pid)}, 0},
        {{QStringLiteral("--banner-watchdog")}, 2},
        {{QStringLiteral("--banner-watchdog"), QStringLiteral("abc")}, 2},
        {{QStringLiteral("--banner-watchdog"), QStringLiteral("-3")}, 2},
    };
    for (const auto& c : cases) {
        QProcess helper;
        helper.start(veskExecutable(), c.args);
        ASSERT_TRUE(helper.waitForFinished(test::patienceMs)) << c.args.join(' ').toStdString();
        EXPECT_EQ(helper.exitCode(), c.exitCode) << c.args.join(' ').toStdString();
        if (c.exitCode != 0) {
            EXPECT_TRUE(helper.readAllStandardError().startsWith("vesk: --banner-watchdog"));
        }
    }
}

} // namespace vesk::test::banner_watchdog_mode_test
