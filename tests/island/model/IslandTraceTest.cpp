/*
 * Checks the exact wording and number formats of the island's trace lines. Some tests fire an
 * event and read the newest recorded line back through lastLine, while others call the functions
 * that return the text and record nothing themselves. The expected strings are complete lines, so
 * any change of wording, spacing or rounding shows up here.
 */
#include "vesk/core/Trace.h"
#include "vesk/island/model/IslandTrace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace vesk::test::island_trace_test {

using namespace vesk;

namespace {

QString lastLine()
{
    const auto lines = Trace::recentLines();
    // With nothing recorded this gives an empty string, so a comparison fails normally instead of
    // reading the back of an empty list.
    return lines.empty() ? QString() : lines.back().text;
}

} // namespace

TEST(IslandTrace, EventTexts)
{
    struct Case {
        // Holds either a trace function without arguments or a lambda that fixes the arguments, so
        // both kinds fit in one table.
        std::function<void()> fire;
        const char* text;
    };
    using R = IslandModel::Reason;
    // The sideways flags run opposite ways: true means left-to-right on the pill but right-to-left
    // on the notch. A notch swipe counts as down for 12 and as up for 0. The display number is the
    // largest 32-bit unsigned value, which would print as -1 if it were treated as signed.
    const Case cases[] = {
        {Trace::quietHoursOn, "quiet hours: on"},
        {Trace::quietHoursOff, "quiet hours: off"},
        {[] { Trace::fullScreen(true); }, "full screen: hidden"},
        {[] { Trace::fullScreen(false); }, "full screen: back"},
        {[] { Trace::shortcutRegistered(QStringLiteral("⌃⌥Space"), 0); }, "shortcut: ⌃⌥Space on"},
        {[] { Trace::shortcutRegistered(QStringLiteral("F5"), -9878); }, "shortcut: F5 taken by another app (-9878)"},
        {[] { Trace::visibility(true); }, "vesk visible again: resuming"},
        {[] { Trace::visibility(false); }, "vesk not visible: pausing animations and checks"},
        {Trace::islandTakesKeyboard, "island takes the keyboard"},
        {[] { Trace::islandTransition(VeskState::resting, VeskState::expanded, R::clickOutside); },
         "island resting → expanded (clickOutside)"},
        {[] { Trace::restingIslandClicked(4294967295u); }, "island: resting island clicked on display 4294967295"},
        {Trace::quietOn, "quiet: on"},
        {Trace::swipeDownQuietPill, "swipe down on the quiet pill"},
        {Trace::swipePillTuckedIn, "swipe on the pill: tucked in"},
        {Trace::swipeUpPill, "swipe up on the pill"},
        {Trace::swipeDownPill, "swipe down on the pill"},
        {[] { Trace::swipeSidewaysPill(true); }, "swipe left-to-right on the pill"},
        {[] { Trace::swipeSidewaysPill(false); }, "swipe right-to-left on the pill"},
        {[] { Trace::swipeNotch(12); }, "swipe down on the notch"},
        {[] { Trace::swipeNotch(0); }, "swipe up on the notch"},
        {[] { Trace::swipeSidewaysNotch(true, SwipeTarget::timer); }, "swipe right-to-left on the notch (timer)"},
        {[] { Trace::swipeSidewaysNotch(false, SwipeTarget::ruler); }, "swipe left-to-right on the notch (ruler)"},
        {Trace::cardSwipedAway, "card swiped away"},
        {Trace::fileDragStarted, "file drag started"},
        {[] { Trace::fileDragEnded(false); }, "file drag ended (cancelled)"},
        {[] { Trace::fileDragEnded(true); }, "file drag ended (dropped)"},
    };
    for (const auto& c : cases) {
        // Each case must write its line last, since only the newest line is read.
        c.fire();
        // The texts contain arrows and key symbols outside ASCII, so they are decoded as UTF-8.
        EXPECT_EQ(lastLine(), QString::fromUtf8(c.text));
    }
}

TEST(IslandTrace, GeometryLine)
{
    NotchGeometry g;
    g.displayID = 1;
    g.isBuiltIn = true;
    g.source = NotchGeometry::Source::auxiliaryAreas;
    // The centre is 656 + 200 / 2 = 756. It is printed as 756.0, while whole numbers inside the
    // rectangles have no decimals.
    g.notchRect = QRectF(656, 950, 200, 32);
    Trace::geometry(g, 376, 482, 760, 500);
    EXPECT_EQ(lastLine(), QStringLiteral("geometry display=1 builtIn=true source=auxiliaryAreas notch={{656, 950}, "
                                         "{200, 32}} centerX=756.0 panel={{376, 482}, {760, 500}}"));
    // The left edge is fractional but the centre is whole: 627.5 + 92.5 = 720. Fractions in the
    // rectangles are kept as they are.
    g.notchRect = QRectF(627.5, 868, 185, 32.25);
    g.isBuiltIn = false;
    g.source = NotchGeometry::Source::simulated;
    EXPECT_EQ(Trace::geometryText(g, 340.1, 400, 760, 500),
              QStringLiteral("geometry display=1 builtIn=false source=simulated notch={{627.5, 868}, {185, 32.25}} "
                             "centerX=720.0 panel={{340.1, 400}, {760, 500}}"));
}

TEST(IslandTrace, ClickLines)
{
    // Coordinates are cut toward zero: 99.9 becomes 99 and -3.7 becomes -3. Rounding would give
    // 100 and -4.
    EXPECT_EQ(Trace::clickOutsideText(99.9, -3.7, std::nullopt, true),
              QStringLiteral("click outside at 99,-3 · island none · ignores true"));
    // A coordinate that is not a number is written as a dash, since it has no whole-number form.
    // The island's rectangle keeps its fraction of 30.5.
    EXPECT_EQ(Trace::clickOutsideText(NAN, 12, QRectF(10, 20, 30.5, 40), false),
              QStringLiteral("click outside at –,12 · island {{10, 20}, {30.5, 40}} · ignores false"));
    EXPECT_EQ(Trace::clickInOwnWindowText(42, std::nullopt), QStringLiteral("click in vesk's window 42 closes the island"));
    // With a description the class name and size replace the window number, and the width 640.7 is
    // cut to 640.
    EXPECT_EQ(Trace::clickInOwnWindowText(42, Trace::WindowDescription{QStringLiteral("SettingsWindow"), QSizeF(640.7, 480)}),
              QStringLiteral("click in vesk's SettingsWindow 640×480 closes the island"));
}

TEST(IslandTrace, NumbersInFull)
{
    EXPECT_EQ(Trace::doubleInFull(756), QStringLiteral("756.0"));
    EXPECT_EQ(Trace::doubleInFull(756.4), QStringLiteral("756.4"));
    // The sum is not exactly 0.3 in binary. All 17 digits are printed, so that reading the text
    // gives the same double again.
    EXPECT_EQ(Trace::doubleInFull(0.1 + 0.2), QStringLiteral("0.30000000000000004"));
    EXPECT_EQ(Trace::doubleInFull(-0.5), QStringLiteral("-0.5"));
    // Small values stay in plain decimal form, 0.001 and not 1e-3.
    EXPECT_EQ(Trace::rectText(QRectF(-1, 0, 1e-3, 2)), QStringLiteral("{{-1, 0}, {0.001, 2}}"));
}

} // namespace vesk::test::island_trace_test
