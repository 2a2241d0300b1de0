// The tour on a fresh launch of the application binary on a private X server with a window
// manager: it plays inside the island, clicks move it through every step, and a skipped tour stays
// finished in the copy that replaces this one.
#include "app/AppTestSupport.h"

#include <algorithm>

#include <gtest/gtest.h>

namespace vesk::test::onboarding_app_test {

namespace {

// The tour's card under the notch of the 1280 × 800 screen (480 × 372 drawn at 0.79): its footer
// row shows 275 pixels down, the primary button ends 21 left of the card's right edge at 830, and
// the secondary "Skip" of the first step sits left of "Next".
const QPoint primaryButton{800, 275};
const QPoint helloSkip{736, 275};
const QPoint cardColumn{640, 150};

struct TourRun : AppRun {
    QProcess windowManager;

    TourRun() { firstRun = true; }
    ~TourRun()
    {
        windowManager.terminate();
        windowManager.waitForFinished(patienceMs);
    }

    bool ready() const { return servicesReady() && !findTool("openbox").isEmpty() && !findTool("xdotool").isEmpty(); }

    void startWithWindowManager()
    {
        windowManager.setProcessEnvironment(environment());
        windowManager.start(findTool("openbox"), {"--sm-disable"});
        ASSERT_TRUE(windowManager.waitForStarted(patienceMs));
        start();
    }

    bool xdotool(const QStringList& args)
    {
        QProcess tool;
        tool.setProcessEnvironment(environment());
        tool.start(findTool("xdotool"), args);
        return tool.waitForFinished(patienceMs) && tool.exitCode() == 0;
    }

    // A real pointer motion in from elsewhere (a --sync move to where the pointer already is never
    // returns), then a click.
    bool click(QPoint at)
    {
        return xdotool({"mousemove", "--sync", "10", "700"})
               && xdotool({"mousemove", "--sync", QString::number(at.x() - 2), QString::number(at.y())})
               && xdotool({"mousemove_relative", "--sync", "2", "0"}) && xdotool({"click", "1"});
    }

    // The card opens by itself 1.6 s after the tour starts; clicks wait until it has grown and
    // settled (on a loaded machine its entrance runs late: a click on it before then is lost).
    bool waitForCard()
    {
        return waitFor(QStringLiteral("onboarding: start at hello")) && waitFor(QStringLiteral("→ expanded"))
               && waitFor(QStringLiteral("island: expanded at rest (detail-welcome)"));
    }
};

TEST(OnboardingApp, TheTourPlaysInTheIslandAndClicksTakeItThroughEveryStep)
{
    TourRun run;
    VESK_REQUIRE(run.ready(), "Xvfb, openbox, xdotool, pulseaudio and dbus-daemon");
    run.startWithWindowManager();
    ASSERT_TRUE(run.waitForCard()) << run.trace.constData();
    EXPECT_TRUE(run.linesWith(QStringLiteral("(clickOutside)")).isEmpty()) << "opened without a click";

    ASSERT_TRUE(run.click(primaryButton)); // "Next" to the click step
    ASSERT_TRUE(run.waitFor(QStringLiteral("onboarding: step click"))) << run.trace.constData();
    // A click on the card's column practises the click step (and nothing on any other step).
    ASSERT_TRUE(run.click(cardColumn));
    ASSERT_TRUE(run.waitFor(QStringLiteral("onboarding: practised click"))) << run.trace.constData();
    // The tour moves on to the sideways swipe by itself.
    ASSERT_TRUE(run.waitFor(QStringLiteral("onboarding: step swipe"))) << run.trace.constData();

    // Skip the three swipes, Next past the permissions this desktop doesn't gate, "Got it" for
    // Messages, then the take-over page applies the choice (no screenshot preview and no other
    // banners to hide here).
    const QStringList next{"swipeUp", "quiet", "accessibility", "screenRecording", "contacts", "messages", "takeOver"};
    for (const QString& step : next) {
        ASSERT_TRUE(run.click(primaryButton)) << step.toStdString();
        ASSERT_TRUE(run.waitFor(QStringLiteral("onboarding: step ") + step)) << run.trace.constData();
    }
    ASSERT_TRUE(run.click(primaryButton)); // past the take-over page
    ASSERT_TRUE(run.waitFor(QStringLiteral("onboarding: take over [vesk.Onboarding.TakeOver.volume]")))
        << run.trace.constData();
    ASSERT_TRUE(run.click(primaryButton)); // "Start using vesk"
    ASSERT_TRUE(run.waitFor(QStringLiteral("onboarding: done at done"))) << run.trace.constData();
}

// "Skip" on the first card ends the tour for good; the copy that replaces this one (started with
// --wait-for-lock while this one still holds the lock, as a relaunch does) comes up without it.
TEST(OnboardingApp, SkipEndsTheTourAndTheRelaunchedCopyComesUpWithoutIt)
{
    TourRun run;
    VESK_REQUIRE(run.ready(), "Xvfb, openbox, xdotool, pulseaudio and dbus-daemon");
    run.startWithWindowManager();
    ASSERT_TRUE(run.waitForCard()) << run.trace.constData();
    ASSERT_TRUE(run.click(helloSkip));
    ASSERT_TRUE(run.waitFor(QStringLiteral("onboarding: done at hello"))) << run.trace.constData();

    QProcess next;
    next.setProcessEnvironment(run.environment());
    next.setReadChannel(QProcess::StandardError);
    next.start(QString::fromLocal8Bit(qgetenv("VESK_BINARY_DIR")) + QStringLiteral("/vesk"), {"--wait-for-lock"});
    ASSERT_TRUE(next.waitForStarted(patienceMs));
    QByteArray trace;
    // Until every needle has been traced, the copy has ended or the patience is spent.
    const auto readUntil = [&](const QList<QByteArray>& needles) {
        const QDeadlineTimer deadline(patienceMs);
        const auto seen = [&] {
            return std::all_of(needles.begin(), needles.end(), [&](const QByteArray& n) { return trace.contains(n); });
        };
        while (!seen() && next.state() == QProcess::Running && !deadline.hasExpired()) {
            next.waitForReadyRead(1000);
            trace += next.readAllStandardError();
        }
        return seen();
    };
    ASSERT_TRUE(readUntil({"single instance: waiting for the copy holding the lock"})) << trace.constData();
    EXPECT_EQ(next.state(), QProcess::Running) << "it waits for the lock instead of quitting";
    run.app.terminate();
    ASSERT_TRUE(run.app.waitForFinished(patienceMs));

    // The tour is decided at launch; it would start 1.2 s later.
    ASSERT_TRUE(readUntil({"presenter surface → resting", "onboarding: not started (done before)"})) << trace.constData();
    EXPECT_FALSE(trace.contains("another vesk is running")) << trace.constData();
    EXPECT_FALSE(trace.contains("onboarding: start")) << trace.constData();
    next.terminate();
    EXPECT_TRUE(next.waitForFinished(patienceMs));
}

} // namespace

} // namespace vesk::test::onboarding_app_test
