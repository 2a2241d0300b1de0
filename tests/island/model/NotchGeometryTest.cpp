/*
 * Checks how the notch rectangle is worked out for one screen, and how a service picks that
 * screen, follows changes and publishes the result. The y axis points up here, so the top edge of
 * a screen is QRectF::bottom() and a notch ends there. The geometry tests pass ScreenInfo values
 * straight to NotchGeometry::forScreen. The service tests change simulated screens, stored
 * settings or click monitors and read the service back, often without calling refresh(), because
 * it reacts to screen and setting changes by itself. Whatever the service uses is declared before
 * it and so outlives it.
 */
#include "vesk/island/shell/NotchGeometryService.h"
#include "vesk/platform/sim/SimScreens.h"
#include "vesk/platform/sim/SimSessionEvents.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace vesk::test::notch_geometry_test {

using namespace vesk;
using Policy = NotchGeometryService::ScreenPolicy;
using Activation = NotchGeometryService::Activation;

namespace {

// Takes the areas and the inset independently, so a case can combine values that disagree, such as
// areas with no inset.
ScreenInfo withAreas(QRectF frame, QRectF left, QRectF right, double inset)
{
    ScreenInfo s;
    s.displayID = 7;
    s.frame = frame;
    // The inset comes off the large-y end, which is the top of the screen: a frame from 0 to 982
    // with an inset of 32 leaves 0 to 950 visible.
    s.visibleFrame = frame.adjusted(0, 0, 0, -inset);
    s.auxiliaryTopLeftArea = left;
    s.auxiliaryTopRightArea = right;
    s.safeAreaTopInset = inset;
    return s;
}

// Counts the monitors a service installs and lets a test fire them.
struct FakeMonitors {
    // Entries stay here after their monitor is removed, so the size counts the installs of the
    // whole test, while `live` counts the handles still held.
    std::vector<std::pair<NotchGeometryService::MonitorScope, std::function<void()>>> installed;
    int live = 0;
    // While set, the installer returns null and records nothing, which stands for a system that
    // denies the monitor.
    bool refuse = false;

    // The returned function and the handles it gives out point back at this object, so it must
    // stay in place and outlive the service that holds them.
    NotchGeometryService::MouseDownMonitorInstaller installer()
    {
        return [this](NotchGeometryService::MonitorScope scope, std::function<void()> handler) -> std::shared_ptr<void> {
            if (refuse)
                return nullptr;
            installed.emplace_back(scope, std::move(handler));
            ++live;
            // Releasing the last copy of the handle runs the deleter, and that is how a removal
            // shows up in `live`. The int only gives the handle something non-null to own, because
            // null means refused.
            return std::shared_ptr<void>(new int(0), [this](void* p) {
                --live;
                delete static_cast<int*>(p);
            });
        };
    }
    // Runs the handler installed first, whatever its scope. At least one install must have
    // succeeded, since front() on an empty vector is undefined.
    void click() { installed.front().second(); }
};

} // namespace

TEST(NotchGeometry, NotchOfOneScreen)
{
    struct Case {
        const char* what;
        ScreenInfo screen;
        QRectF notch;
        NotchGeometry::Source source;
    };
    const QRectF laptop(0, 0, 1512, 982);
    // The gap runs from the right edge of the left area to the left edge of the right one: 656 to
    // 856 is 200 wide. The safe-area rule centres a width of 185 instead: 756 - 92.5 = 663.5. For
    // relative areas the screen's origin is added, 1440 + 656 = 2096, and areas that are already
    // global must reach the same 2096 without it.
    const Case cases[] = {
        {"notched built-in screen: the gap between the areas, as tall as the inset", SimScreens::notchedLaptop(),
         QRectF(656, 950, 200, 32), NotchGeometry::Source::auxiliaryAreas},
        {"areas that touch are ignored: the safe-area rule",
         withAreas(laptop, QRectF(0, 950, 756, 32), QRectF(756, 950, 756, 32), 32), QRectF(663.5, 950, 185, 32),
         NotchGeometry::Source::safeAreaFallback},
        {"areas that overlap are ignored",
         withAreas(laptop, QRectF(0, 950, 800, 32), QRectF(700, 950, 812, 32), 32), QRectF(663.5, 950, 185, 32),
         NotchGeometry::Source::safeAreaFallback},
        {"areas without a top inset: the left area's height",
         withAreas(laptop, QRectF(0, 952, 656, 30), QRectF(856, 952, 656, 30), 0), QRectF(656, 952, 200, 30),
         NotchGeometry::Source::auxiliaryAreas},
        {"areas relative to a screen at x 1440 move into global coordinates",
         withAreas(QRectF(1440, 0, 1512, 982), QRectF(0, 950, 656, 32), QRectF(856, 950, 656, 32), 32),
         QRectF(2096, 950, 200, 32), NotchGeometry::Source::auxiliaryAreas},
        {"areas already global get no offset",
         withAreas(QRectF(1440, 0, 1512, 982), QRectF(1440, 950, 656, 32), QRectF(2296, 950, 656, 32), 32),
         QRectF(2096, 950, 200, 32), NotchGeometry::Source::auxiliaryAreas},
    };
    for (const auto& c : cases) {
        const auto g = NotchGeometry::forScreen(c.screen, true);
        EXPECT_EQ(g.notchRect, c.notch) << c.what;
        EXPECT_EQ(g.source, c.source) << c.what;
        EXPECT_EQ(g.notchRect.bottom(), c.screen.frame.bottom()) << c.what << ": the notch hangs from the top";
        EXPECT_EQ(g.screenFrame, c.screen.frame);
        EXPECT_EQ(g.displayID, c.screen.displayID);
    }

    // With an inset but no areas the fallback is as tall as the inset: 982 - 38 = 944 is its lower
    // edge.
    ScreenInfo insetOnly = SimScreens::plainScreen(3, QRectF(0, 0, 1512, 982), 38);
    insetOnly.safeAreaTopInset = 38;
    const auto g = NotchGeometry::forScreen(insetOnly, true);
    EXPECT_EQ(g.notchRect, QRectF(663.5, 944, 185, 38));
    EXPECT_EQ(g.source, NotchGeometry::Source::safeAreaFallback);
}

TEST(NotchGeometry, SimulatedNotchFollowsTheTopBarAndTheFloatingIsland)
{
    struct Case {
        double topBar;
        bool island;
        QSizeF size;
    };
    // The island setting picks the width, 120 or 185, and also changes the height. With the island
    // a bar of 24 gives 26 and no bar gives 30, so zero is a case of its own and not just raised
    // to the same minimum. A bar of 37 is used as it is in both modes.
    const Case cases[] = {{24, true, {120, 26}}, {24, false, {185, 24}}, {37, true, {120, 37}},
                          {37, false, {185, 37}}, {0, true, {120, 30}},  {0, false, {185, 24}}};
    for (const auto& c : cases) {
        // The frame starts away from the origin, so a result that ignored the offset would fail:
        // the centre is 1440 + 960 = 2400 and the top 100 + 1080 = 1180.
        const auto screen = SimScreens::plainScreen(2, QRectF(1440, 100, 1920, 1080), c.topBar);
        const auto g = NotchGeometry::forScreen(screen, c.island);
        EXPECT_EQ(g.source, NotchGeometry::Source::simulated);
        EXPECT_EQ(g.notchRect.size(), c.size) << c.topBar << " " << c.island;
        EXPECT_EQ(g.notchRect.center().x(), 2400) << "centred on the screen";
        EXPECT_EQ(g.notchRect.bottom(), 1180);
    }
}

TEST(NotchGeometry, SimulatedNotchReadsTheFloatingIslandSetting)
{
    test::ScopedDefaults defaults;
    const auto screen = SimScreens::plainScreen(2, QRectF(0, 0, 1920, 1080), 24);
    // Without its second argument forScreen reads the stored setting on each call. Nothing has
    // been written yet, so 120 also shows that the island is on by default.
    EXPECT_EQ(NotchGeometry::forScreen(screen).notchRect.width(), 120);
    defaults->write(Pref::trialDynamicIsland, false);
    EXPECT_EQ(NotchGeometry::forScreen(screen).notchRect.width(), 185);
    // A real notch does not depend on it.
    EXPECT_EQ(NotchGeometry::forScreen(SimScreens::notchedLaptop()).notchRect.width(), 200);
}

TEST(NotchGeometry, ComparesRectanglesExactly)
{
    // moveLeft keeps the width, so the two geometries differ in the left edge alone.
    auto a = NotchGeometry::defaultGeometry();
    auto b = a;
    EXPECT_EQ(a, b);
    b.notchRect.moveLeft(a.notchRect.left() + 1e-9); // QRectF's own == would call these equal
    EXPECT_NE(a, b);
}

TEST(NotchGeometryService, NoScreensGiveTheDefaultGeometry)
{
    test::ScopedDefaults defaults;
    SimScreens screens;
    NotchGeometryService service(screens);
    // The constructor alone provides this value, with no refresh(). The notch is 185 wide although
    // the island is on by default: 720 - 92.5 = 627.5, and 900 - 32 = 868.
    EXPECT_EQ(service.geometry().notchRect, QRectF(627.5, 868, 185, 32));
    EXPECT_EQ(service.geometry().screenFrame, QRectF(0, 0, 1440, 900));
    EXPECT_EQ(service.geometry().source, NotchGeometry::Source::simulated);
    EXPECT_EQ(service.geometry().displayID, 0u);
}

TEST(NotchGeometryService, StoredSettingsInForce)
{
    test::ScopedDefaults defaults;
    struct Case {
        const char* screen; // nullptr: missing
        const char* activate;
        bool island;
        Policy policy;
        Activation activation;
    };
    // A missing or unknown string gives builtInNotch and clickIsland. A stored "pointer" is not
    // accepted as a policy either, although screenFor understands Policy::pointer. With the island
    // off both stored strings are overruled, as the fifth row shows.
    const Case cases[] = {
        {nullptr, nullptr, true, Policy::builtInNotch, Activation::clickIsland},
        {"pointer", "clickScreen", true, Policy::builtInNotch, Activation::clickScreen},
        {"mainDisplay", "never", true, Policy::mainDisplay, Activation::never},
        {"external", "clickIsland", true, Policy::external, Activation::clickIsland},
        {"external", "clickScreen", false, Policy::builtInNotch, Activation::never},
        {"Mainscreen", "sometimes", true, Policy::builtInNotch, Activation::clickIsland},
    };
    for (const auto& c : cases) {
        // A null in the table means the key is absent, so values left by the row before must go
        // first.
        defaults->remove(Pref::keyName(Pref::displayScreen.name));
        defaults->remove(Pref::keyName(Pref::displayActivate.name));
        if (c.screen)
            defaults->write(Pref::displayScreen, QString::fromLatin1(c.screen));
        if (c.activate)
            defaults->write(Pref::displayActivate, QString::fromLatin1(c.activate));
        defaults->write(Pref::trialDynamicIsland, c.island);
        EXPECT_EQ(NotchGeometryService::storedPolicy(), c.policy) << (c.screen ? c.screen : "-");
        EXPECT_EQ(NotchGeometryService::storedActivation(), c.activation) << (c.activate ? c.activate : "-");
    }
}

TEST(NotchGeometryService, ScreenChoice)
{
    test::ScopedDefaults defaults;
    SimScreens screens;
    auto external = SimScreens::plainScreen(2, QRectF(0, 0, 2560, 1440));
    auto laptop = SimScreens::notchedLaptop(1);
    laptop.frame = QRectF(2560, 0, 1512, 982);
    auto plainBuiltIn = SimScreens::plainScreen(3, QRectF(4072, 0, 1280, 800));
    plainBuiltIn.isBuiltIn = true;
    screens.setScreens({external, laptop, plainBuiltIn});
    // Index 2 makes the screen with ID 3 the main one, so "main screen" and "first of the list"
    // give different answers below.
    screens.setMainScreenIndex(2);
    NotchGeometryService service(screens);

    const QPointF onLaptop(3000, 500);
    // Lies outside all three frames, so a policy that used the pointer by mistake would not find a
    // screen with it.
    const QPointF nowhere(-100, -100);
    EXPECT_EQ(service.screenFor(Policy::builtInNotch, nowhere)->displayID, 1u) << "the screen with a top inset first";
    EXPECT_EQ(service.screenFor(Policy::mainDisplay, nowhere)->displayID, 2u) << "the first of the list";
    EXPECT_EQ(service.screenFor(Policy::external, nowhere)->displayID, 2u);
    EXPECT_EQ(service.screenFor(Policy::pointer, onLaptop)->displayID, 1u);
    EXPECT_EQ(service.screenFor(Policy::pointer, QPointF(2560, 10))->displayID, 1u) << "a shared edge belongs to the right";
    EXPECT_EQ(service.screenFor(Policy::pointer, nowhere)->displayID, 1u) << "outside every screen: builtInNotch";

    // Without a top inset: the built-in display, then the main screen, then the first.
    laptop.safeAreaTopInset = 0;
    laptop.auxiliaryTopLeftArea.reset();
    laptop.auxiliaryTopRightArea.reset();
    // Leaves the screen with ID 3 as the only built-in one, now that no screen has an inset.
    laptop.isBuiltIn = false;
    screens.setScreens({external, laptop, plainBuiltIn});
    EXPECT_EQ(service.screenFor(Policy::builtInNotch, nowhere)->displayID, 3u);
    plainBuiltIn.isBuiltIn = false;
    screens.setScreens({external, laptop, plainBuiltIn});
    EXPECT_EQ(service.screenFor(Policy::builtInNotch, nowhere)->displayID, 3u) << "the main screen";
    // With no main screen known either, list order decides, and ID 2 comes first.
    screens.setMainScreenIndex(std::nullopt);
    EXPECT_EQ(service.screenFor(Policy::builtInNotch, nowhere)->displayID, 2u) << "the first screen";

    // `external` when every screen is built in falls back to builtInNotch.
    auto onlyLaptop = SimScreens::notchedLaptop(1);
    screens.setScreens({onlyLaptop});
    EXPECT_EQ(service.screenFor(Policy::external, nowhere)->displayID, 1u);
    screens.setScreens({});
    // An empty list gives an empty optional, so callers must test the result before they
    // dereference it.
    EXPECT_FALSE(service.screenFor(Policy::mainDisplay, nowhere));
    EXPECT_FALSE(service.screenFor(Policy::builtInNotch, nowhere));
}

TEST(NotchGeometryService, ClickOnAnotherScreenMovesTheIsland)
{
    test::ScopedDefaults defaults;
    defaults->write(Pref::displayActivate, QStringLiteral("clickScreen"));
    SimScreens screens;
    const auto laptop = SimScreens::notchedLaptop(1);
    const auto external = SimScreens::plainScreen(2, QRectF(1512, 0, 1920, 1080));
    screens.setScreens({laptop, external});
    FakeMonitors monitors;
    // The monitor handles held by the service touch `monitors` when they are released, so
    // `monitors` has to be declared first and destroyed last.
    NotchGeometryService service(screens, monitors.installer());
    EXPECT_EQ(monitors.live, 0) << "no monitor before the first refresh";
    service.refresh();
    ASSERT_EQ(monitors.installed.size(), 2u);
    // The order matters to click(), which fires the first entry, here the global one.
    EXPECT_EQ(monitors.installed[0].first, NotchGeometryService::MonitorScope::global);
    EXPECT_EQ(monitors.installed[1].first, NotchGeometryService::MonitorScope::local);
    service.refresh();
    EXPECT_EQ(monitors.installed.size(), 2u) << "installed once, kept while due";
    EXPECT_EQ(service.geometry().displayID, 1u);

    int published = 0;
    // Subscribing does not replay the current geometry, so the count starts from zero and shows
    // later changes alone.
    auto sub = service.geometry.observe([&](const NotchGeometry&) { ++published; });

    screens.setPointerLocation(QPointF(100, 100)); // on the island's own screen
    monitors.click();
    EXPECT_EQ(published, 0);
    EXPECT_FALSE(service.movedTo());

    // x = 2000 falls in the external screen, which spans 1512 to 3432. The click handler reads the
    // pointer's place at the moment of the click.
    screens.setPointerLocation(QPointF(2000, 500));
    monitors.click();
    EXPECT_EQ(service.movedTo(), 2u);
    EXPECT_EQ(service.geometry().displayID, 2u);
    EXPECT_EQ(published, 1);

    // Unplugging the moved-to screen returns the island to the policy's screen.
    screens.setScreens({laptop, SimScreens::plainScreen(5, QRectF(1512, 0, 1920, 1080))});
    // The new screen has the same frame but ID 5, so the moved-to screen is remembered by ID and
    // not by position.
    EXPECT_FALSE(service.movedTo());
    EXPECT_EQ(service.geometry().displayID, 1u);

    // One screen: nothing to move to, no monitors.
    screens.setScreens({laptop});
    // Dropping to one screen releases both handles at once, without a refresh() from the test.
    EXPECT_EQ(monitors.live, 0);
    EXPECT_EQ(service.clickMonitorCount(), 0u);
}

TEST(NotchGeometryService, RefusedMonitorsAreRetriedAtTheNextRefresh)
{
    test::ScopedDefaults defaults;
    defaults->write(Pref::displayActivate, QStringLiteral("clickScreen"));
    SimScreens screens;
    screens.setScreens({SimScreens::notchedLaptop(1), SimScreens::plainScreen(2, QRectF(1512, 0, 1920, 1080))});
    FakeMonitors monitors;
    monitors.refuse = true;
    NotchGeometryService service(screens, monitors.installer());
    service.refresh();
    // Null handles are not counted as monitors. If they were, the service would take the job as
    // done and never ask again.
    EXPECT_EQ(service.clickMonitorCount(), 0u);
    monitors.refuse = false;
    service.refresh();
    EXPECT_EQ(service.clickMonitorCount(), 2u);
}

TEST(NotchGeometryService, SettingChangesAndMovedToDisplay)
{
    test::ScopedDefaults defaults;
    SimScreens screens;
    screens.setScreens({SimScreens::notchedLaptop(1), SimScreens::plainScreen(2, QRectF(1512, 0, 1920, 1080))});
    NotchGeometryService service(screens);
    service.refresh();

    // setMovedTo is followed by refresh() before the geometry is read. A failed ASSERT_EQ in here
    // leaves the lambda only, and the test goes on.
    auto moveTo2 = [&] {
        service.setMovedTo(2);
        service.refresh();
        ASSERT_EQ(service.geometry().displayID, 2u);
    };
    moveTo2();
    defaults->write(Pref::displayActivate, QStringLiteral("clickScreen"));
    // No refresh() is called after this or the later writes: the service has already handled a
    // setting change when write() returns.
    EXPECT_EQ(service.activation(), Activation::clickScreen);
    EXPECT_EQ(service.movedTo(), 2u) << "clickIsland → clickScreen keeps the moved-to display";
    defaults->write(Pref::displayActivate, QStringLiteral("clickIsland"));
    EXPECT_EQ(service.movedTo(), 2u);
    defaults->write(Pref::displayActivate, QStringLiteral("never"));
    EXPECT_FALSE(service.movedTo()) << "never forgets it at the refresh that follows";
    EXPECT_EQ(service.geometry().displayID, 1u);

    // The activation must leave `never` first, because under `never` a refresh forgets the display
    // that moveTo2 sets.
    defaults->write(Pref::displayActivate, QStringLiteral("clickIsland"));
    moveTo2();
    defaults->write(Pref::displayScreen, QStringLiteral("mainDisplay"));
    EXPECT_EQ(service.policy(), Policy::mainDisplay);
    EXPECT_FALSE(service.movedTo()) << "a policy change forgets the moved-to display";

    // Turning the floating island off makes the activation never and resizes the simulated notch.
    defaults->write(Pref::displayScreen, QStringLiteral("external"));
    // ID 2 now comes from the `external` policy, as movedTo was cleared by the policy change
    // before.
    EXPECT_EQ(service.geometry().displayID, 2u);
    EXPECT_EQ(service.geometry().notchRect.width(), 120);
    // The stored strings still say external and clickIsland, but with the island off they no
    // longer count, so the choice returns to the screen with the notch.
    defaults->write(Pref::trialDynamicIsland, false);
    EXPECT_EQ(service.activation(), Activation::never);
    EXPECT_EQ(service.policy(), Policy::builtInNotch);
    EXPECT_EQ(service.geometry().displayID, 1u);
}

TEST(NotchGeometryService, RefreshPublishesOnlyChanges)
{
    test::ScopedDefaults defaults;
    SimScreens screens;
    screens.setScreens({SimScreens::notchedLaptop(1)});
    SimSessionEvents session;
    // The empty braces leave out the monitor installer. The session object lets the test send a
    // wake event.
    NotchGeometryService service(screens, {}, &session);
    int published = 0;
    auto sub = service.geometry.observe([&](const NotchGeometry&) { ++published; });
    // The constructor has already computed the geometry, so even the first refresh finds nothing
    // new. The same holds for an identical screen list and for waking up.
    service.refresh();
    screens.setScreens({SimScreens::notchedLaptop(1)});
    session.wake();
    EXPECT_EQ(published, 0);

    auto moved = SimScreens::notchedLaptop(1);
    // The areas keep their old coordinates while the frame shifts, so the notch's left edge
    // becomes 656 + 10 = 666.
    moved.frame.moveLeft(10);
    screens.setScreens({moved});
    EXPECT_EQ(published, 1);
    EXPECT_EQ(service.geometry().notchRect.left(), 666) << "areas relative to the screen move with it";
}

} // namespace vesk::test::notch_geometry_test
