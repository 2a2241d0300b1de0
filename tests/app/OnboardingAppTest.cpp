// The tour on a fresh launch of the application binary on a private X server with a window
// manager and Debian's fonts: it plays inside the island, clicks move it through every step (the
// wheel on a swipe step says what a mouse can do, Escape practises closing), every step's text lies
// whole inside the card, and a skipped tour stays finished in the copy that replaces this one.
#include "app/AppTestSupport.h"

#include <QImage>
#include <QTest>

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
const int footerTop = 262; // the footer's buttons, white text on blue, sit below

struct TourRun : AppRun {
    QProcess windowManager;

    TourRun() { firstRun = true; }
    ~TourRun()
    {
        windowManager.terminate();
        windowManager.waitForFinished(patienceMs);
    }

    bool ready() const
    {
        return servicesReady() && !findTool("openbox").isEmpty() && !findTool("xdotool").isEmpty()
               && !findTool("notify-send").isEmpty();
    }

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

// White text on the card: how much of it there is, and how much lies within `margin` pixels of the
// card's sides (its content is inset twice that; text nearer was cut at the content's edge). The
// screen around the island is black; the card's edge is its first pixel that is not, in rows from
// the card's top to its footer, within 300 pixels of the screen's middle (clear of the screen button
// at the top right). A row whose first lit pixel is text shows no edge and is left out.
struct CardText {
    int white = 0;
    int nearSides = 0;
};
CardText cardText(const QImage& screen, int top, int bottom, int margin = 30)
{
    CardText t;
    const int centre = screen.width() / 2;
    const auto lit = [](QRgb c) { return std::max({qRed(c), qGreen(c), qBlue(c)}) > 1; };
    const auto white = [](QRgb c) { return std::min({qRed(c), qGreen(c), qBlue(c)}) >= 235; };
    for (int y = top; y < bottom && y < screen.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(screen.constScanLine(y));
        int left = centre - 300, right = centre + 300;
        while (left < centre && !lit(row[left]))
            ++left;
        while (right > centre && !lit(row[right]))
            --right;
        if (right - left < 200 || white(row[left]) || white(row[right]))
            continue;
        for (int x = left + 1; x < right; ++x) {
            if (!white(row[x]))
                continue;
            ++t.white;
            t.nearSides += x < left + margin || x > right - margin;
        }
    }
    return t;
}

// Waits until the step's card has come in, then until the screen shows its text with nothing at
// the card's sides: a title too long for its line wraps or gets smaller, never runs off the card.
bool textLiesInsideTheCard(TourRun& run, const QString& step)
{
    // The first card comes to rest while the island still grows: it may be traced already.
    const QString atRest = QStringLiteral("onboarding: card at rest (") + step + QLatin1Char(')');
    if (run.linesWith(atRest).isEmpty() && !run.waitFor(atRest))
        return false;
    CardText last;
    const bool inside = QTest::qWaitFor(
        [&] {
            last = cardText(run.grabScreen(), 0, footerTop);
            return last.white > 200 && last.nearSides == 0;
        },
        patienceMs);
    if (!inside)
        ADD_FAILURE() << step.toStdString() << ": " << last.white << " white pixels, " << last.nearSides
                      << " at the card's sides";
    return inside;
}

TEST(OnboardingApp, TheTourPlaysInTheIslandAndClicksTakeItThroughEveryStep)
{
    TourRun run;
    VESK_REQUIRE(run.ready(), "Xvfb, openbox, xdotool, notify-send, pulseaudio and dbus-daemon");
    run.startWithWindowManager();
    ASSERT_TRUE(run.waitForCard()) << run.trace.constData();
    EXPECT_TRUE(run.linesWith(QStringLiteral("(clickOutside)")).isEmpty()) << "opened without a click";

    ASSERT_TRUE(textLiesInsideTheCard(run, QStringLiteral("hello"))) << run.trace.constData();

    ASSERT_TRUE(run.click(primaryButton)); // "Next" to the click step
    ASSERT_TRUE(run.waitFor(QStringLiteral("onboarding: step click"))) << run.trace.constData();
    ASSERT_TRUE(textLiesInsideTheCard(run, QStringLiteral("click"))) << run.trace.constData();
    // A click on the card's column practises the click step (and nothing on any other step).
    ASSERT_TRUE(run.click(cardColumn));
    ASSERT_TRUE(run.waitFor(QStringLiteral("onboarding: practised click"))) << run.trace.constData();
    // The tour moves on to the sideways swipe by itself.
    ASSERT_TRUE(run.waitFor(QStringLiteral("onboarding: step swipe"))) << run.trace.constData();
    ASSERT_TRUE(textLiesInsideTheCard(run, QStringLiteral("swipe"))) << run.trace.constData();
    // A mouse cannot swipe: the wheel on the card says what a mouse does instead.
    ASSERT_TRUE(run.xdotool({"mousemove", "--sync", QString::number(cardColumn.x()), QString::number(cardColumn.y())}));
    ASSERT_TRUE(run.xdotool({"click", "5"}));
    ASSERT_TRUE(run.waitFor(QStringLiteral("onboarding: mouse at swipe (the swipe needs a touchpad)"))) << run.trace.constData();
    EXPECT_TRUE(run.linesWith(QStringLiteral("onboarding: practised swipe")).isEmpty());

    // On the card that teaches closing, Escape is a mouse's close: it counts as the practice and the
    // tour moves on by itself, the island still open on it.
    ASSERT_TRUE(run.click(primaryButton));
    ASSERT_TRUE(run.waitFor(QStringLiteral("onboarding: step swipeUp"))) << run.trace.constData();
    ASSERT_TRUE(textLiesInsideTheCard(run, QStringLiteral("swipeUp"))) << run.trace.constData();
    ASSERT_TRUE(run.xdotool({"key", "Escape"}));
    ASSERT_TRUE(run.waitFor(QStringLiteral("onboarding: practised swipeUp"))) << run.trace.constData();
    ASSERT_TRUE(run.waitFor(QStringLiteral("onboarding: step quiet"))) << run.trace.constData();
    EXPECT_TRUE(run.linesWith(QStringLiteral("island expanded → resting")).isEmpty()) << run.trace.constData();
    ASSERT_TRUE(textLiesInsideTheCard(run, QStringLiteral("quiet"))) << run.trace.constData();

    // "Next" past the last swipe and the permissions this desktop doesn't gate, "Got it" for
    // Messages, then the take-over page applies the choice (no screenshot preview and no other
    // banners to hide here).
    const QStringList next{"accessibility", "screenRecording", "contacts", "messages", "takeOver", "done"};
    for (const QString& step : next) {
        ASSERT_TRUE(run.click(primaryButton)) << step.toStdString();
        ASSERT_TRUE(run.waitFor(QStringLiteral("onboarding: step ") + step)) << run.trace.constData();
        ASSERT_TRUE(textLiesInsideTheCard(run, step)) << run.trace.constData();
    }
    EXPECT_EQ(run.linesWith(QStringLiteral("onboarding: take over")),
              QStringList{run.linesWith(QStringLiteral("onboarding: take over [vesk.Onboarding.TakeOver.volume]")).value(0)});
    ASSERT_TRUE(run.click(primaryButton)); // "Start using vesk"
    ASSERT_TRUE(run.waitFor(QStringLiteral("onboarding: done at done"))) << run.trace.constData();
}

// "Skip" on the first card ends the tour for good; the copy that replaces this one (started with
// --wait-for-lock while this one still holds the lock, as a relaunch does) comes up without it.
TEST(OnboardingApp, SkipEndsTheTourAndTheRelaunchedCopyComesUpWithoutIt)
{
    TourRun run;
    VESK_REQUIRE(run.ready(), "Xvfb, openbox, xdotool, notify-send, pulseaudio and dbus-daemon");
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
    // Killed, as the hang watchdog ends the copy it replaces: a sanitizer-built copy's orderly exit
    // on a loaded machine can outlast the new copy's wait for the lock.
    run.app.kill();
    ASSERT_TRUE(run.app.waitForFinished(patienceMs));

    // The tour is decided at launch and would start 1.2 s later; a tour done before says nothing
    // at all. A notification sent once the copy is up tucks back in after its 2 s hold, timed on the
    // same scheduler after the tour's start would have run.
    ASSERT_TRUE(readUntil({"presenter surface → resting"})) << trace.constData();
    run.bus.run(findTool("notify-send"), {"-a", "Chat", "Anna", "See you at 6"});
    ASSERT_TRUE(readUntil({"notification banners: 1 new", ":returning"})) << trace.constData();
    EXPECT_FALSE(trace.contains("another vesk is running")) << trace.constData();
    EXPECT_FALSE(trace.contains("onboarding:")) << trace.constData();
    next.terminate();
    EXPECT_TRUE(next.waitForFinished(patienceMs));
}

} // namespace

} // namespace vesk::test::onboarding_app_test
