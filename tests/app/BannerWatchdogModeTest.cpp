#include "vesk/app/BannerWatchdogMode.h"

#include <QElapsedTimer>
#include <QProcess>

#include <gtest/gtest.h>

using namespace vesk;

namespace {

QString veskExecutable() { return qEnvironmentVariable("VESK_BINARY_DIR") + QStringLiteral("/vesk"); }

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

TEST(BannerWatchdogMode, HelperExitsPromptlyOnceTheWatchedProcessEnds)
{
    QProcess watched;
    watched.start(QStringLiteral("sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(watched.waitForStarted());
    QProcess helper;
    helper.start(veskExecutable(), {QStringLiteral("--banner-watchdog"), QString::number(watched.processId())});
    ASSERT_TRUE(helper.waitForStarted());
    EXPECT_FALSE(helper.waitForFinished(500)); // still waiting
    watched.kill();
    watched.waitForFinished();
    QElapsedTimer t;
    t.start();
    ASSERT_TRUE(helper.waitForFinished(5000));
    EXPECT_LT(t.elapsed(), 3000);
    EXPECT_EQ(helper.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(helper.exitCode(), 0);
}

TEST(BannerWatchdogMode, HelperForAnEndedProcessExitsAtOnceAndBadIdentifiersAreRefused)
{
    QProcess gone;
    gone.start(QStringLiteral("true"), {});
    ASSERT_TRUE(gone.waitForFinished());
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
        ASSERT_TRUE(helper.waitForFinished(5000)) << c.args.join(' ').toStdString();
        EXPECT_EQ(helper.exitCode(), c.exitCode) << c.args.join(' ').toStdString();
        if (c.exitCode != 0) {
            EXPECT_TRUE(helper.readAllStandardError().startsWith("vesk: --banner-watchdog"));
        }
    }
}
