#include "vesk/core/ActivityController.h"
#include "vesk/core/ActivityManager.h"
#include "vesk/core/DropModel.h"
#include "vesk/core/EventEngine.h"
#include "vesk/core/HomeModel.h"
#include "vesk/core/IslandPresenter.h"
#include "vesk/core/PreferenceKeys.h"
#include "vesk/core/Trace.h"
#include "vesk/island/shell/FocusWatcher.h"
#include "vesk/island/shell/IdleIslands.h"
#include "vesk/island/shell/NotchShortcut.h"
#include "vesk/island/shell/NotchWindowController.h"
#include "vesk/platform/sim/SimDragSensing.h"
#include "vesk/platform/sim/SimGlobalHotKey.h"
#include "vesk/platform/sim/SimGlobalInput.h"
#include "vesk/platform/sim/SimPanelWindow.h"
#include "vesk/platform/sim/SimScreens.h"
#include "vesk/platform/sim/SimWindowList.h"

#include "island/IslandTestSupport.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointingDevice>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

namespace vesk::test::notch_interaction_test {

using namespace vesk;

namespace {

constexpr quint64 panelNumber = 77;
const RunningApplication editor{4242, 0x500001};

// Records every action performed on activities of one kind.
class RecordingController final : public ActivityController {
public:
    void perform(const QString& actionID, const Activity& activity) override
    {
        performed << actionID + QLatin1Char(' ') + activity.id;
    }
    QStringList performed;
};

// The island on a notched laptop (notch 656–856, panel at x 376) with every desktop port simulated,
// the real presenter, and time on a manual scheduler. The island's rectangle is what the view
// would report: canvas (270, 0, 220, 37), on screen (646, 945, 220, 37).
struct Rig {
    ScopedDefaults defaults;
    SimScreens screens;
    ManualEngine animation;
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
    QDateTime epoch = QDateTime(QDate(2026, 3, 2), QTime(12, 0));
    ActivityManager activities{scheduler, scheduler->clockFrom(epoch)};
    EventEngine events{scheduler};
    HomeModel home;
    DropModel drop;
    ActivityPresenter presenter{activities, events, &home, &drop, scheduler};
    SimGlobalInput input;
    SimWindowList windows{1000};
    SimGlobalHotKey hotKey;
    SimDragSensing drag{&input};
    SimPanelWindow* panel = nullptr;
    QStringList calls;
    bool welcomeOpen = false;
    bool welcomeTakesClose = false;
    RecordingController callController;
    RecordingController downloadController;
    RecordingController timerController;
    std::unique_ptr<NotchWindowController> controller;
    quint64 traceStart = traceMark();

    explicit Rig(std::vector<ScreenInfo> layout = {SimScreens::notchedLaptop(1)}, bool restingIslands = false,
                 bool sendsFiles = true)
    {
        screens.setScreens(std::move(layout));
        activities.setController(ActivityKind::call, &callController);
        activities.setController(ActivityKind::download, &downloadController);
        activities.setController(ActivityKind::timer, &timerController);
        NotchWindowController::Platform platform;
        platform.screens = &screens;
        platform.engine = &animation.engine;
        platform.makePanel = [this] {
            auto p = std::make_unique<SimPanelWindow>();
            if (!panel) {
                panel = p.get();
                p->setWindowNumber(panelNumber);
            }
            return p;
        };
        platform.input = &input;
        platform.windows = &windows;
        platform.hotKey = &hotKey;
        platform.drag = &drag;
        platform.scheduler = scheduler.get();
        platform.clock = scheduler->clockFrom(epoch);
        NotchWindowController::Hooks hooks;
        hooks.presenter = &presenter;
        hooks.home = &home;
        hooks.events = &events;
        hooks.isWelcomeOpen = [this] { return welcomeOpen; };
        hooks.welcomeTakesClose = [this] { return welcomeOpen && welcomeTakesClose; };
        hooks.didPerform = [this](const QString& g) { calls << QStringLiteral("tour ") + g; };
        hooks.openHome = [this](std::optional<HomeTab> tab) {
            calls << QStringLiteral("openHome ") + (tab ? toString(*tab) : QStringLiteral("-"));
            if (tab)
                home.tab().set(*tab);
            home.isOpen().set(true);
        };
        if (sendsFiles)
            hooks.airDrop = [this](const QList<QUrl>& files) { calls << QStringLiteral("airDrop %1").arg(files.size()); };
        hooks.hold = [this](const QList<QUrl>& files) { calls << QStringLiteral("hold %1").arg(files.size()); };
        if (!restingIslands)
            hooks.updateRestingIslands = [](const NotchGeometry&, NotchGeometryService::Activation) {};
        controller = std::make_unique<NotchWindowController>(std::move(platform), &activities, &drop, std::move(hooks));
        controller->reposition();
        controller->orderFront();
        controller->installMonitors();
        controller->installWorkspaceObservers();
        model().islandRect.set(QRectF(270, 0, 220, 37));
        settle();
    }

    IslandModel& model() { return controller->model(); }
    void settle(double seconds = 0) { scheduler->advance(seconds); }
    // Shows `widget` as the island's 760 × 500 panel window; its window, or null.
    QWindow* showAsPanel(QWidget& widget)
    {
        widget.resize(760, 500);
        widget.show();
        QWindow* window = widget.windowHandle();
        if (window)
            panel->setWindowNumber(quint64(window->winId()));
        return window;
    }
    void pointAt(double x, double y = 960) { input.moveTo(QPointF(x, y)); }
    QStringList trace(const QString& prefix) { return traceLinesSince(traceStart, prefix); }

    // A click on the island: the panel sees the mouse down, the view calls activateNotch.
    void clickIsland()
    {
        pointAt(756);
        controller->handleMouseDown(true, panelNumber);
        controller->islandActions().activateNotch();
        settle();
    }
    void present(Activity a)
    {
        activities.upsert(a);
        settle();
    }
};

Activity settled(const QString& id, ActivityKind kind, ActivityCategory category = ActivityCategory::transient,
                 ActivityState state = ActivityState::active, int createdSecond = 0)
{
    return islandActivity(id, kind, state, category, QDateTime(QDate(2026, 3, 2), QTime(11, 0, createdSecond)));
}

} // namespace

// The panel takes the mouse exactly over the island (grown by 2 pt) and the pill (grown by 4 pt);
// rectangles hold their minimum edges, not their maximum ones.
TEST(NotchInteraction, PointerTrackingDecidesWhereThePanelTakesClicks)
{
    Rig r;
    r.model().pillRect.set(QRectF(300, 50, 160, 40)); // on screen (676, 892, 160, 40)
    const struct {
        QPointF at;
        bool accepts;
        bool hovers;
    } cases[] = {
        {{644.5, 960}, true, true},   // 1.5 pt left of the island
        {{643, 960}, false, false},   // 3 pt left of it
        {{867.9, 960}, true, true},   // 1.9 pt right of its right edge
        {{868, 960}, false, false},   // the grown rectangle's maximum edge
        {{672.5, 910}, true, false},  // 3.5 pt left of the pill: takes the click, no hover
        {{671, 910}, false, false},   // 5 pt left of it
    };
    for (const auto& c : cases) {
        r.input.moveTo(c.at);
        EXPECT_EQ(r.controller->ignoresMouseEvents(), !c.accepts) << c.at.x() << "," << c.at.y();
        EXPECT_EQ(r.model().hovering(), c.hovers) << c.at.x() << "," << c.at.y();
    }
    // A press ends when the pointer leaves the island.
    r.pointAt(756);
    r.model().setPressed(true);
    r.pointAt(500, 500);
    EXPECT_FALSE(r.model().pressed());
}

TEST(NotchInteraction, ClickRules)
{
    // 1. Critical: an active call's end button sits in the island's right-hand 56 pt.
    {
        Rig r;
        Activity call = settled("call", ActivityKind::call, ActivityCategory::critical);
        CallInfo info;
        info.phase = CallInfo::Phase::active(QDateTime(QDate(2026, 3, 2), QTime(11, 0)));
        info.canEnd = true;
        call.payload = info;
        r.present(call);
        r.pointAt(866 - 56); // the island spans 646–866
        r.controller->handleClick();
        QCoreApplication::processEvents(); // the action runs after the click handler returned
        r.settle();
        EXPECT_EQ(r.callController.performed, QStringList{"end call"});
        r.pointAt(866 - 57);
        r.controller->handleClick();
        QCoreApplication::processEvents();
        r.settle();
        EXPECT_EQ(r.callController.performed.size(), 1);
        EXPECT_TRUE(r.presenter.surface().value().is(IslandSurface::Kind::detail));
    }
    // 2. The wing under the pointer: two screenshots share the left wing, island edge 646 to notch 656.
    {
        Rig r;
        r.model().islandRect.set(QRectF(80, 0, 600, 37)); // on screen 456–1056
        r.present(settled("shot-1", ActivityKind::screenshot, ActivityCategory::transient, ActivityState::active, 1));
        r.present(settled("shot-2", ActivityKind::screenshot, ActivityCategory::transient, ActivityState::active, 2));
        ASSERT_TRUE(r.presenter.surface().value().is(IslandSurface::Kind::wings));
        EXPECT_EQ(r.controller->wingActivity(506)->id, "shot-1");
        EXPECT_EQ(r.controller->wingActivity(606)->id, "shot-2");
        EXPECT_FALSE(r.controller->wingActivity(656.5)) << "over the notch itself";
        r.pointAt(606);
        r.controller->handleClick();
        r.settle();
        EXPECT_EQ(r.trace("notch: clicked"), QStringList{"notch: clicked the screenshot wing"});
        ASSERT_TRUE(r.presenter.surface().value().activity());
        EXPECT_EQ(r.presenter.surface().value().activity()->id, "shot-2");
    }
    // 3. An unseen missed call opens the home panel's activity tab (floating island off).
    {
        Rig r;
        r.defaults->write(Pref::trialDynamicIsland, false);
        r.present(settled("call-missed-1", ActivityKind::call, ActivityCategory::critical, ActivityState::missed));
        r.controller->handleClick();
        EXPECT_EQ(r.calls, QStringList{"openHome activity"});
    }
    // 4. A single music activity opens the home panel on music.
    {
        Rig r;
        r.present(settled("music", ActivityKind::music, ActivityCategory::media));
        r.pointAt(756);
        r.controller->handleClick();
        EXPECT_EQ(r.calls, QStringList{"openHome music"});
    }
    // 5. Music among others, and no wing under the pointer: the home panel on music.
    {
        Rig r;
        r.present(settled("music", ActivityKind::music, ActivityCategory::media, ActivityState::active, 1));
        r.present(settled("dl", ActivityKind::download, ActivityCategory::live, ActivityState::active, 2));
        r.pointAt(756); // over the notch itself
        r.controller->handleClick();
        EXPECT_EQ(r.calls, QStringList{"openHome music"});
    }
    // 6. Nothing at all: "notch.clickOpens" decides; a hidden tab gives the first visible one.
    {
        Rig r;
        r.defaults->write(Pref::notchClickOpens, QStringLiteral("last"));
        r.controller->handleClick();
        r.home.close();
        r.defaults->write(Pref::notchClickOpens, QStringLiteral("clipboard"));
        setHiddenHomeSections(HomeTab::clipboard, false);
        r.controller->handleClick();
        EXPECT_EQ(r.calls, (QStringList{"openHome -", "openHome music"}));
    }
}

// The reason of an expansion, the keyboard and the application that gets it back.
TEST(NotchInteraction, ReasonsKeyboardAndRestore)
{
    Rig r;
    r.windows.setWindows({{editor.window, editor.pid, 0, QRectF(100, 100, 400, 300), false}});
    r.windows.setFrontmost(editor);

    // A click 1.1 s before the island opens: `click`, the keyboard, the editor remembered.
    r.controller->handleMouseDown(true, panelNumber);
    r.settle(1.1);
    r.home.isOpen().set(true);
    r.settle();
    EXPECT_EQ(r.model().state(), VeskState::expanded);
    EXPECT_EQ(r.trace("island "), (QStringList{"island resting → expanded (click)", "island takes the keyboard"}));
    EXPECT_TRUE(r.panel->hasKeyboard());
    EXPECT_EQ(r.controller->appToRestore(), editor);

    // Escape on the panel closes it; the editor is active again; the key goes nowhere else.
    EXPECT_FALSE(r.controller->handleEscape(Qt::Key_Escape, panelNumber + 1));
    EXPECT_TRUE(r.controller->handleEscape(Qt::Key_Escape, panelNumber));
    r.settle();
    EXPECT_EQ(r.model().state(), VeskState::resting);
    EXPECT_EQ(r.trace("island expanded"), QStringList{"island expanded → resting (escape)"});
    EXPECT_EQ(r.windows.activations(), std::vector<RunningApplication>{editor});
    EXPECT_FALSE(r.panel->hasKeyboard());
    EXPECT_FALSE(r.panel->acceptsKeyboard());

    // 1.3 s after the last click: `activity`, the keyboard stays where it is.
    r.controller->handleMouseDown(true, panelNumber);
    r.settle(1.3);
    r.home.isOpen().set(true);
    r.settle();
    EXPECT_EQ(r.trace("island resting").back(), "island resting → expanded (activity)");
    EXPECT_FALSE(r.panel->hasKeyboard());

    // Another application comes forward: `appSwitch`, nothing re-activated; the panel is raised.
    const int raises = int(r.panel->calls.count("raise"));
    r.windows.setFrontmost(RunningApplication{5151, 0x600001});
    r.settle();
    EXPECT_EQ(r.trace("island expanded").back(), "island expanded → resting (appSwitch)");
    EXPECT_EQ(r.windows.activations().size(), 1u);
    EXPECT_GT(r.panel->calls.count("raise"), raises);

    // A desktop switch raises the panel again as well.
    const int beforeSwitch = int(r.panel->calls.count("raise"));
    r.windows.switchDesktop();
    EXPECT_EQ(r.panel->calls.count("raise"), beforeSwitch + 1);
}

// A close that changes nothing does not lend its reason to a later expansion.
TEST(NotchInteraction, PendingReasonLastsOneTurn)
{
    Rig r;
    r.drop.phase().set(DropModel::Phase::zones); // expanded, and no close can end it
    r.settle();
    ASSERT_EQ(r.model().state(), VeskState::expanded);
    r.controller->close(IslandModel::Reason::clickOutside);
    EXPECT_EQ(r.controller->pendingReason(), IslandModel::Reason::clickOutside);
    r.settle();
    EXPECT_FALSE(r.controller->pendingReason());
    r.drop.phase().set(DropModel::Phase::none);
    r.settle();
    EXPECT_EQ(r.trace("island expanded").back(), "island expanded → resting (activity)");
}

TEST(NotchInteraction, ClicksOutsideAndTheWelcomeTour)
{
    Rig r;
    r.home.isOpen().set(true);
    r.settle();
    r.welcomeOpen = true;
    r.pointAt(100, 582);
    r.input.press(Qt::LeftButton);
    r.input.release(Qt::LeftButton);
    r.settle();
    EXPECT_EQ(r.model().state(), VeskState::expanded) << "the tour holds the island against clicks elsewhere";
    EXPECT_EQ(r.trace("click outside"), QStringList{"click outside at 100,582 · island {{646, 945}, {220, 37}} · ignores true"});
    EXPECT_TRUE(r.controller->handleEscape(Qt::Key_Escape, panelNumber));
    r.settle(0.1);
    EXPECT_EQ(r.model().state(), VeskState::resting);
    EXPECT_FALSE(r.calls.contains("tour swipeUp"));

    // On the card that practises closing, a mouse's close is the practice: the tour goes on, open.
    r.home.isOpen().set(true);
    r.settle();
    r.welcomeTakesClose = true;
    r.input.press(Qt::LeftButton);
    r.input.release(Qt::LeftButton);
    r.settle();
    EXPECT_TRUE(r.controller->handleEscape(Qt::Key_Escape, panelNumber)) << "taken, not passed on";
    r.settle(0.1);
    EXPECT_EQ(r.model().state(), VeskState::expanded);
    EXPECT_EQ(r.calls.filter("tour"), (QStringList{"tour swipeUp", "tour swipeUp"}));
    r.welcomeTakesClose = false;

    r.welcomeOpen = false;
    r.home.isOpen().set(true);
    r.settle();
    r.input.press(Qt::RightButton);
    r.settle();
    EXPECT_EQ(r.trace("island expanded").back(), "island expanded → resting (clickOutside)");
    EXPECT_FALSE(r.controller->dragWatchRunning()) << "only a left press starts the drag watch";

    // Another window of this application closes it; a popover does not.
    r.home.isOpen().set(true);
    r.settle();
    r.controller->handleMouseDown(true, 99, Trace::WindowDescription{QStringLiteral("QMenu (Popover)"), {120, 80}});
    r.settle();
    EXPECT_EQ(r.model().state(), VeskState::expanded);
    r.controller->handleMouseDown(true, 99, Trace::WindowDescription{QStringLiteral("SettingsWindow"), {640, 480}});
    r.settle();
    EXPECT_EQ(r.model().state(), VeskState::resting);
    EXPECT_EQ(r.trace("click in"), QStringList{"click in vesk's SettingsWindow 640×480 closes the island"});
}

TEST(NotchInteraction, HoverOpensAfterTheDelayFromEntering)
{
    Rig r;
    r.defaults->write(Pref::notchOpenOnHover, true);
    r.pointAt(700);
    r.settle(0.3);
    r.pointAt(720); // moving on does not restart the delay
    r.settle(0.15);
    EXPECT_EQ(r.calls, QStringList{"openHome music"}) << "0.45 s after entering";
    r.settle();
    EXPECT_EQ(r.trace("island resting").back(), "island resting → expanded (activity)");

    Rig left;
    left.defaults->write(Pref::notchOpenOnHover, true);
    left.pointAt(700);
    left.settle(0.3);
    left.pointAt(100, 100);
    left.settle(1);
    EXPECT_TRUE(left.calls.isEmpty());
    left.pointAt(700);
    left.settle(0.44);
    EXPECT_TRUE(left.calls.isEmpty()) << "re-entering starts a new delay";
    left.settle(0.01);
    EXPECT_EQ(left.calls, QStringList{"openHome music"});

    Rig off;
    off.pointAt(700);
    off.settle(2);
    EXPECT_TRUE(off.calls.isEmpty());
}

TEST(NotchInteraction, CompletedDownloadPillRevealsOutsideItsButton)
{
    Rig r;
    Activity download = settled("downloads", ActivityKind::download, ActivityCategory::live, ActivityState::completed);
    download.completion = ActivityCompletion{QStringLiteral("Downloaded"), std::nullopt, std::nullopt, std::nullopt};
    r.present(download);
    ASSERT_TRUE(r.presenter.pill().value() && r.presenter.pill().value()->activity());
    r.model().pillRect.set(QRectF(300, 50, 200, 40)); // on screen x 676–876
    r.pointAt(876 - 30, 910);
    r.controller->handleGlobalMouseDown(true);
    QCoreApplication::processEvents();
    r.settle();
    EXPECT_TRUE(r.downloadController.performed.isEmpty());
    EXPECT_FALSE(r.controller->dragWatchRunning()) << "a pill click starts no drag watch";
    r.pointAt(876 - 50, 910);
    r.controller->handleGlobalMouseDown(true);
    QCoreApplication::processEvents();
    r.settle();
    EXPECT_EQ(r.downloadController.performed, QStringList{"reveal downloads"});
    EXPECT_EQ(r.trace("pill clicked"), (QStringList{"pill clicked (download)", "pill clicked (download)"}));
}

TEST(NotchInteraction, SwipesOnTheNotch)
{
    Rig r;
    r.pointAt(756);
    auto scroll = [&](ScrollPhase phase, QPointF fingers) {
        // Natural scrolling: the deltas follow the fingers.
        return r.controller->handleScroll(ScrollEvent{phase, false, fingers, true, panelNumber});
    };
    // Small moves lock nothing and are lost; equal deltas lock horizontal.
    EXPECT_TRUE(scroll(ScrollPhase::began, {1, 1.4}));
    EXPECT_TRUE(scroll(ScrollPhase::changed, {1, 1.4}));
    EXPECT_FALSE(r.controller->handleScroll(ScrollEvent{ScrollPhase::none, false, {0, 50}, true, panelNumber}))
        << "a plain wheel";
    // Down by more than 40 pt on the resting island opens it like a click.
    scroll(ScrollPhase::changed, {0, 30});
    EXPECT_TRUE(r.calls.isEmpty());
    scroll(ScrollPhase::changed, {0, 12});
    EXPECT_EQ(r.calls, (QStringList{"tour swipeDown", "openHome music"}));
    scroll(ScrollPhase::ended, {});
    r.settle();

    // Up on the open island closes it; a swipe up within 3 s does not go quiet, one after does
    // (above 100 pt).
    r.calls.clear();
    scroll(ScrollPhase::began, {0, -45});
    scroll(ScrollPhase::ended, {});
    r.settle();
    EXPECT_EQ(r.model().state(), VeskState::resting);
    EXPECT_EQ(r.trace("island expanded").back(), "island expanded → resting (click)");
    scroll(ScrollPhase::began, {0, -150});
    scroll(ScrollPhase::ended, {});
    EXPECT_FALSE(r.presenter.quiet().value());
    r.settle(3);
    scroll(ScrollPhase::began, {0, -90});
    EXPECT_FALSE(r.presenter.quiet().value());
    scroll(ScrollPhase::changed, {0, -15});
    EXPECT_TRUE(r.presenter.quiet().value());
    EXPECT_EQ(r.trace("quiet"), QStringList{"quiet: on"});
    scroll(ScrollPhase::ended, {});

    // In quiet mode a swipe down brings everything back at 40 pt.
    scroll(ScrollPhase::began, {0, 41});
    EXPECT_FALSE(r.presenter.quiet().value());
    EXPECT_EQ(r.trace("swipe "), (QStringList{"swipe down on the notch", "swipe up on the notch",
                                              "swipe up on the notch", "swipe down on the notch"}));
}

TEST(NotchInteraction, SidewaysSwipeOnTheNotchAddsATimerMinute)
{
    Rig r;
    r.present(settled("timer", ActivityKind::timer, ActivityCategory::live));
    r.pointAt(756);
    auto scroll = [&](ScrollPhase phase, QPointF fingers) {
        return r.controller->handleScroll(ScrollEvent{phase, false, fingers, true, panelNumber});
    };
    // Equal deltas lock the horizontal axis; right to left past 40 pt fires once.
    scroll(ScrollPhase::began, {-20, -20});
    scroll(ScrollPhase::changed, {-15, 30});
    EXPECT_EQ(r.model().swipeNudge(), 0);
    scroll(ScrollPhase::changed, {-10, 0});
    scroll(ScrollPhase::changed, {-30, 0});
    QCoreApplication::processEvents();
    EXPECT_EQ(r.timerController.performed, QStringList{"addMinute timer"});
    EXPECT_EQ(r.trace("swipe "), QStringList{"swipe right-to-left on the notch (timer)"});
    EXPECT_EQ(r.model().swipeNudge(), -10);
    r.settle(0.14);
    EXPECT_EQ(r.model().swipeNudge(), 0);
    scroll(ScrollPhase::ended, {});
    EXPECT_EQ(r.controller->swipeTarget(), SwipeTarget::timer);
}

// On the home panel's timer tab with no timer, a sideways swipe scrubs the ruler on every event
// and never fires; its end lets the drag value go.
TEST(NotchInteraction, SidewaysSwipeOnTheTimerTabScrubsTheRuler)
{
    Rig r;
    r.pointAt(756);
    r.clickIsland();
    r.home.tab().set(HomeTab::timer);
    r.settle();
    ASSERT_EQ(r.controller->swipeTarget(), SwipeTarget::ruler);
    const int start = r.home.timerMinutes().value();
    auto scroll = [&](ScrollPhase phase, QPointF fingers) {
        return r.controller->handleScroll(ScrollEvent{phase, false, fingers, true, panelNumber});
    };
    EXPECT_TRUE(scroll(ScrollPhase::began, {-22, 0}));
    ASSERT_TRUE(r.home.dragValue().value().has_value());
    EXPECT_DOUBLE_EQ(*r.home.dragValue().value(), start + 2.0) << "left adds a minute per 11 pt";
    EXPECT_TRUE(scroll(ScrollPhase::changed, {-88, 0}));
    EXPECT_EQ(r.home.timerMinutes().value(), start + 10);
    EXPECT_TRUE(scroll(ScrollPhase::changed, {33, 0}));
    EXPECT_EQ(r.home.timerMinutes().value(), start + 7);
    EXPECT_TRUE(scroll(ScrollPhase::ended, {}));
    EXPECT_FALSE(r.home.dragValue().value().has_value());
    EXPECT_EQ(r.home.timerMinutes().value(), start + 7);
    EXPECT_TRUE(r.trace("swipe ").isEmpty()) << "a scrub never fires";
}

TEST(NotchInteraction, SwipesOnACompletedDownloadPill)
{
    Rig r;
    Activity download = settled("downloads", ActivityKind::download, ActivityCategory::live, ActivityState::completed);
    download.completion = ActivityCompletion{QStringLiteral("Downloaded"), std::nullopt, std::nullopt, std::nullopt};
    r.present(download);
    r.model().pillRect.set(QRectF(300, 50, 200, 40)); // on screen (676, 892, 200, 40)
    r.pointAt(776, 910);
    auto swipe = [&](QPointF fingers) {
        EXPECT_TRUE(r.controller->handleScroll(ScrollEvent{ScrollPhase::began, false, fingers, true, panelNumber}));
        r.controller->handleScroll(ScrollEvent{ScrollPhase::ended, false, {}, true, panelNumber});
        r.settle();
    };
    swipe({0, 45}); // down: a completed pill does not open
    EXPECT_TRUE(r.calls.isEmpty());
    EXPECT_TRUE(r.activities.activity("downloads"));
    swipe({0, -45}); // up: sent back, ended as dismissed
    EXPECT_FALSE(r.activities.activity("downloads"));
    EXPECT_EQ(r.trace("swipe "), (QStringList{"swipe down on the pill", "swipe up on the pill"}));
}

// The local monitors see the events sent to this application's windows, at the window.
TEST(NotchInteraction, LocalMonitorsOnOurWindows)
{
    Rig r;
    QWidget panelWindow;
    QWindow* window = r.showAsPanel(panelWindow);
    ASSERT_TRUE(window);
    r.pointAt(756);

    // A touchpad with natural scrolling: three wheel events with the fingers moving down, 45 pt in
    // all, make one gesture that opens the island; it ends 0.15 s after the last event.
    const QPointingDevice* device = QPointingDevice::primaryPointingDevice();
    r.input.setScrollDevice(device->systemId(), ScrollDevice{true, true});
    for (int i = 0; i < 3; ++i) {
        QWheelEvent wheel(QPointF(380, 20), QPointF(756, 15), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false, Qt::MouseEventNotSynthesized, device);
        wheel.setTimestamp(ulong(1000 + 10 * i));
        QCoreApplication::sendEvent(window, &wheel);
    }
    EXPECT_EQ(r.calls, (QStringList{"tour swipeDown", "openHome music"}));
    r.settle(0.15);
    EXPECT_EQ(r.model().state(), VeskState::expanded);
    EXPECT_EQ(r.trace("island resting").back(), "island resting → expanded (click)") << "a scroll is user input";

    // Escape on the panel closes the island and goes no further.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    EXPECT_TRUE(QCoreApplication::sendEvent(window, &escape));
    r.settle();
    EXPECT_EQ(r.trace("island expanded").back(), "island expanded → resting (escape)");
    QKeyEvent again(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &again);
    r.settle();
    EXPECT_EQ(r.trace("island expanded").size(), 1) << "a resting island leaves Escape alone";

    // A mouse down in another window of ours closes the open island.
    r.home.isOpen().set(true);
    r.settle();
    QWidget settings;
    settings.resize(50, 40);
    settings.show();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(settings.windowHandle(), &press);
    r.settle();
    EXPECT_EQ(r.trace("click in"), QStringList{"click in vesk's QWidget 50×40 closes the island"});
    EXPECT_EQ(r.model().state(), VeskState::resting);
}

// A click on a wing goes where the panel's own event says the pointer is, even when the global
// input has not yet heard of the move (a pointer warped onto the island and clicked at once).
TEST(NotchInteraction, AWingClickIsPlacedByThePanelsEvent)
{
    Rig r;
    QWidget panelWindow;
    QWindow* window = r.showAsPanel(panelWindow);
    ASSERT_TRUE(window);
    r.model().islandRect.set(QRectF(80, 0, 600, 37)); // on screen 456–1056, the notch 656–856
    r.present(settled("shot", ActivityKind::screenshot, ActivityCategory::transient, ActivityState::active, 1));
    r.present(settled("dl", ActivityKind::download, ActivityCategory::live, ActivityState::active, 2));
    ASSERT_TRUE(r.presenter.surface().value().is(IslandSurface::Kind::wings));
    const double wingX = r.controller->wingActivity(506) && r.controller->wingActivity(506)->id == "dl" ? 506 : 1006;
    ASSERT_EQ(r.controller->wingActivity(wingX)->id, "dl");

    r.pointAt(756); // the last place the global input knows: over the notch
    const QPointF local(wingX - 376, 982 - 960); // the panel spans x 376–1136 and y 482–982
    QMouseEvent press(QEvent::MouseButtonPress, local, window->mapToGlobal(local), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(window, &press);
    r.controller->islandActions().activateNotch(); // the view's click, on release
    QCoreApplication::processEvents();
    r.settle();
    EXPECT_EQ(r.trace("notch: clicked"), QStringList{"notch: clicked the download wing"});
    EXPECT_EQ(r.downloadController.performed, QStringList{"click dl"});
    EXPECT_EQ(r.input.pointerLocation(), QPointF(wingX, 960));

    // Events of another window of ours say nothing about the panel's pointer.
    QWidget other;
    other.resize(50, 40);
    other.show();
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(other.windowHandle(), &move);
    EXPECT_EQ(r.input.pointerLocation(), QPointF(wingX, 960));
}

TEST(NotchInteraction, QuietHoursAndFullScreen)
{
    ScopedDefaults defaults;
    defaults->write(Pref::focusQuietHours, true);
    auto scheduler = std::make_shared<ManualScheduler>();
    const QDateTime start(QDate(2026, 3, 2), QTime(21, 59));
    ActivityManager activities{scheduler, scheduler->clockFrom(start)};
    EventEngine events{scheduler};
    ActivityPresenter presenter{activities, events, nullptr, nullptr, scheduler};
    SimWindowList windows{1000};
    const QRectF screen(0, 0, 1512, 982);
    const quint64 traceStart = traceMark();
    FocusWatcher watcher(presenter, &events, &windows, *scheduler, scheduler->clockFrom(start), [&] { return screen; });

    EXPECT_FALSE(presenter.quiet().value());
    scheduler->advance(60); // 22:00 passes; the next 20 s check sees it
    EXPECT_TRUE(presenter.quiet().value());
    EXPECT_TRUE(watcher.autoQuiet());
    scheduler->advance(600);
    EXPECT_EQ(traceLinesSince(traceStart, QStringLiteral("quiet hours")), QStringList{"quiet hours: on"});
    scheduler->advance(9 * 3600); // past 07:00
    EXPECT_FALSE(presenter.quiet().value());
    EXPECT_EQ(traceLinesSince(traceStart, QStringLiteral("quiet hours")),
              (QStringList{"quiet hours: on", "quiet hours: off"}));

    // Full screen: the frontmost application's ordinary window within 2 pt of the screen.
    const struct {
        const char* name;
        WindowInfo window;
        qint64 frontPid;
        bool full;
    } cases[] = {
        {"1.9 pt off", {0x1, 500, 0, QRectF(1.9, 0, 1512, 982), true}, 500, true},
        {"2 pt off", {0x1, 500, 0, QRectF(0, 0, 1510, 982), true}, 500, false},
        {"another screen", {0x1, 500, 0, QRectF(1512, 0, 1512, 982), true}, 500, false},
        {"a panel's layer", {0x1, 500, 1, QRectF(0, 0, 1512, 982), true}, 500, false},
        {"this application", {0x1, 1000, 0, QRectF(0, 0, 1512, 982), true}, 1000, false},
    };
    for (const auto& c : cases) {
        windows.setWindows({c.window});
        windows.setFrontmost(RunningApplication{c.frontPid, c.window.id});
        EXPECT_EQ(watcher.isFrontmostAppFullScreen(screen), c.full) << c.name;
    }
    windows.setWindows({{0x2, 600, 0, QRectF(0, 0, 1512, 982), true}});
    windows.setFrontmost(RunningApplication{600, 0x2});
    scheduler->advance(0.79);
    EXPECT_FALSE(presenter.fullScreen().value());
    scheduler->advance(0.01);
    EXPECT_TRUE(presenter.fullScreen().value()) << "0.8 s after the switch";
    defaults->write(Pref::focusHideInFullScreen, false);
    EXPECT_FALSE(presenter.fullScreen().value()) << "a settings change checks at once";
    EXPECT_EQ(traceLinesSince(traceStart, QStringLiteral("full screen")),
              (QStringList{"full screen: hidden", "full screen: back"}));
}

TEST(NotchInteraction, DragPhasesFollowThePointerWhileTheButtonIsHeld)
{
    // A notch 185 × 32 centred at x 756 on a 982 pt high screen.
    ScreenInfo screen = SimScreens::notchedLaptop(1);
    screen.auxiliaryTopLeftArea = QRectF(0, 950, 663.5, 32);
    screen.auxiliaryTopRightArea = QRectF(848.5, 950, 663.5, 32);
    Rig r({screen});
    ASSERT_EQ(r.model().geometry().notchRect, QRectF(663.5, 950, 185, 32));
    auto phaseAt = [&](double dx, double dy) {
        r.input.moveTo(QPointF(756 - dx, 982 - dy));
        r.settle(NotchWindowController::dragPollInterval);
        return r.drop.phase().value();
    };

    r.pointAt(100, 500);
    r.input.press(Qt::LeftButton);
    EXPECT_TRUE(r.controller->dragWatchRunning());
    EXPECT_EQ(phaseAt(100, 50), DropModel::Phase::none) << "held, but nothing dragged";
    r.drag.startDrag({}); // text
    EXPECT_EQ(phaseAt(100, 50), DropModel::Phase::none);
    r.drag.startDrag({QUrl::fromLocalFile("/tmp/a.txt")});
    EXPECT_EQ(phaseAt(300, 50), DropModel::Phase::none);
    EXPECT_EQ(phaseAt(200, 150), DropModel::Phase::approach);
    EXPECT_EQ(phaseAt(100, 50), DropModel::Phase::zones);
    EXPECT_FALSE(r.controller->ignoresMouseEvents());
    // Released right of the centre: held in the tray, once.
    r.input.moveTo(QPointF(760, 960));
    r.input.release(Qt::LeftButton);
    r.settle(NotchWindowController::dragPollInterval);
    EXPECT_FALSE(r.controller->dragWatchRunning());
    r.settle(0.1);
    EXPECT_EQ(r.calls, QStringList{"hold 1"});
    r.controller->viewDropActions().hold({QUrl::fromLocalFile("/tmp/a.txt")});
    EXPECT_EQ(r.calls, QStringList{"hold 1"});
    r.settle(0.25);
    EXPECT_EQ(r.drop.phase().value(), DropModel::Phase::none);
    EXPECT_EQ(r.scheduler->pendingCount(), 1u) << "idle: only the 20 s focus check waits";

    // A busy machine hands us the next drag's start before its press: it is still this press's drag.
    r.input.moveTo(QPointF(500, 500));
    r.drag.startDragReadBeforeItsPress({QUrl::fromLocalFile("/tmp/b.txt")});
    r.input.press(Qt::LeftButton);
    EXPECT_EQ(phaseAt(200, 150), DropModel::Phase::approach);
    r.input.moveTo(QPointF(500, 500));
    r.input.release(Qt::LeftButton);
    r.settle(0.5);
    // The next press without a new drag shows nothing, though the last drag's files are still there.
    r.input.press(Qt::LeftButton);
    EXPECT_EQ(phaseAt(100, 50), DropModel::Phase::none);
    r.input.release(Qt::LeftButton);
    r.settle(0.5);
}

// A busy machine reads pointer and drag news late and in any order; a drag is still followed.
TEST(NotchInteraction, DragsReadLateAreStillFollowed)
{
    ScreenInfo screen = SimScreens::notchedLaptop(1);
    screen.auxiliaryTopLeftArea = QRectF(0, 950, 663.5, 32);
    screen.auxiliaryTopRightArea = QRectF(848.5, 950, 663.5, 32);
    Rig r({screen});
    auto phaseAt = [&](double dx, double dy) {
        r.input.moveTo(QPointF(756 - dx, 982 - dy));
        r.settle(NotchWindowController::dragPollInterval);
        return r.drop.phase().value();
    };

    // The press is read only once the pointer is over the island, so it is no press outside; the
    // held button and the other application's drag still start the watch, in either order.
    r.input.moveTo(QPointF(756, 970));
    r.input.press(Qt::LeftButton, true);
    EXPECT_FALSE(r.controller->dragWatchRunning()) << "a press on the island alone is the island's";
    r.drag.startDrag({QUrl::fromLocalFile("/tmp/a.txt")});
    EXPECT_TRUE(r.controller->dragWatchRunning());
    EXPECT_EQ(phaseAt(200, 150), DropModel::Phase::approach);
    EXPECT_EQ(phaseAt(100, 50), DropModel::Phase::zones);
    r.input.moveTo(QPointF(500, 500));
    r.input.release(Qt::LeftButton);
    r.settle(0.5);
    EXPECT_EQ(r.drop.phase().value(), DropModel::Phase::none);
    r.drag.startDragReadBeforeItsPress({QUrl::fromLocalFile("/tmp/b.txt")});
    r.input.moveTo(QPointF(756, 970));
    r.input.press(Qt::LeftButton, true);
    EXPECT_TRUE(r.controller->dragWatchRunning());
    EXPECT_EQ(phaseAt(100, 50), DropModel::Phase::zones);
    r.input.moveTo(QPointF(500, 500));
    r.input.release(Qt::LeftButton);
    r.settle(0.5);

    // The release is read, then the next drag's start, and only then the poll runs: that drag
    // belongs to the next press, not to the one that ended.
    r.input.press(Qt::LeftButton);
    r.settle(NotchWindowController::dragPollInterval);
    r.input.release(Qt::LeftButton);
    r.drag.startDragReadBeforeItsPress({QUrl::fromLocalFile("/tmp/c.txt")});
    r.settle(NotchWindowController::dragPollInterval);
    EXPECT_FALSE(r.controller->dragWatchRunning());
    r.input.press(Qt::LeftButton);
    EXPECT_EQ(phaseAt(200, 150), DropModel::Phase::approach);
    r.input.moveTo(QPointF(500, 500));
    r.input.release(Qt::LeftButton);
    r.settle(0.5);

    // A drag whose press and release were never seen here (files still on offer), then a press
    // that starts nothing: the count is taken at that press, so it shows no drop zones.
    r.drag.startDrag({QUrl::fromLocalFile("/tmp/d.txt")});
    r.input.press(Qt::LeftButton);
    EXPECT_EQ(phaseAt(200, 150), DropModel::Phase::none);
    EXPECT_EQ(phaseAt(100, 50), DropModel::Phase::none);
    r.input.release(Qt::LeftButton);
    r.settle(0.5);
}

// The drop phase's edges (strict inequalities), the expanded island keeping the zones, the side of
// the release choosing AirDrop or the tray, and one delivery per drag whoever comes first.
TEST(NotchInteraction, DropPhaseEdgesAndOneDeliveryPerDrag)
{
    ScreenInfo screen = SimScreens::notchedLaptop(1);
    screen.auxiliaryTopLeftArea = QRectF(0, 950, 663.5, 32);
    screen.auxiliaryTopRightArea = QRectF(848.5, 950, 663.5, 32);
    Rig r({screen});
    auto phaseAt = [&](double dx, double dy) { // dx > 0: left of the notch's centre (x 756)
        r.input.moveTo(QPointF(756 - dx, 982 - dy));
        r.settle(NotchWindowController::dragPollInterval);
        return r.drop.phase().value();
    };
    using Phase = DropModel::Phase;
    const QUrl file = QUrl::fromLocalFile("/tmp/a.txt");

    r.pointAt(100, 500);
    r.input.press(Qt::LeftButton);
    r.drag.startDrag({file});
    const struct {
        double dx, dy;
        Phase phase;
    } path[] = {
        {300, 50, Phase::none},     {260, 199, Phase::none},     {259, 199, Phase::approach},
        {259, 200, Phase::none},    {132.5, 50, Phase::approach}, {132, 91.9, Phase::zones},
    };
    for (const auto& step : path)
        EXPECT_EQ(phaseAt(step.dx, step.dy), step.phase) << step.dx << ", " << step.dy;
    // Expanded for the zones (470 × 178 under the notch): anywhere inside it, and 12 around it, stays.
    r.model().islandRect.set(QRectF(145, 0, 470, 178));
    EXPECT_EQ(phaseAt(0, 150), Phase::zones);
    EXPECT_EQ(phaseAt(-240, 150), Phase::zones);
    EXPECT_EQ(phaseAt(0, 195), Phase::approach) << "beyond the island's 12-point margin";
    // Released left of the centre: to AirDrop, 0.1 s later.
    EXPECT_EQ(phaseAt(20, 40), Phase::zones);
    r.input.release(Qt::LeftButton);
    r.settle(NotchWindowController::dragPollInterval);
    r.settle(0.05);
    EXPECT_TRUE(r.calls.isEmpty());
    r.settle(0.06);
    EXPECT_EQ(r.calls, QStringList{"airDrop 1"});
    EXPECT_EQ(r.drop.phase().value(), Phase::none);

    // The zone's own handler delivers first: the delivery after the release does nothing.
    r.input.press(Qt::LeftButton);
    r.drag.startDrag({file});
    EXPECT_EQ(phaseAt(-20, 40), Phase::zones);
    r.controller->viewDropActions().hold({file});
    EXPECT_EQ(r.drop.phase().value(), Phase::none);
    r.input.release(Qt::LeftButton);
    r.settle(0.5);
    EXPECT_EQ(r.calls, (QStringList{"airDrop 1", "hold 1"}));
    EXPECT_EQ(r.drop.phase().value(), Phase::none);

    // Released while only approaching: nothing is delivered; the phase ends 0.25 s later.
    r.input.press(Qt::LeftButton);
    r.drag.startDrag({file});
    EXPECT_EQ(phaseAt(200, 150), Phase::approach);
    r.input.release(Qt::LeftButton);
    r.settle(NotchWindowController::dragPollInterval);
    r.settle(0.2);
    EXPECT_EQ(r.drop.phase().value(), Phase::approach);
    r.settle(0.06);
    EXPECT_EQ(r.drop.phase().value(), Phase::none);
    EXPECT_EQ(r.calls, (QStringList{"airDrop 1", "hold 1"}));
}

// Where files cannot be sent on, the view gets no sending action and a release left of the
// centre holds the files like any other.
TEST(NotchInteraction, WithoutSendingEveryDropIsHeld)
{
    Rig r({SimScreens::notchedLaptop(1)}, false, false);
    EXPECT_FALSE(r.controller->viewDropActions().airDrop);
    r.pointAt(100, 500);
    r.input.press(Qt::LeftButton);
    r.drag.startDrag({QUrl::fromLocalFile("/tmp/a.txt")});
    r.input.moveTo(QPointF(756 - 20, 982 - 40));
    r.settle(NotchWindowController::dragPollInterval);
    ASSERT_EQ(r.drop.phase().value(), DropModel::Phase::zones);
    r.input.release(Qt::LeftButton);
    r.settle(0.5);
    EXPECT_EQ(r.calls, QStringList{"hold 1"});
}

TEST(NotchInteraction, HotKeyFollowsTheSetting)
{
    Rig r;
    EXPECT_EQ(r.hotKey.registerCalls(), 0);
    EXPECT_TRUE(r.trace("shortcut").isEmpty()) << "unset: nothing registered, nothing traced";
    r.defaults->write(Pref::notchShortcut, QStringLiteral("optcmdN"));
    r.defaults->write(Pref::notchShortcut, QStringLiteral("ctrlOptSpace"));
    EXPECT_EQ(r.hotKey.unregisterCalls(), 1);
    EXPECT_EQ(r.hotKey.registerCalls(), 2);
    r.defaults->write(Pref::notchHaptics, false); // unrelated
    EXPECT_EQ(r.hotKey.registerCalls(), 2);
    EXPECT_EQ(r.trace("shortcut"), (QStringList{"shortcut: ⌥⌘N on", "shortcut: ⌃⌥Space on"}));

    // The key toggles the island, on a later turn.
    r.hotKey.press(HotKeyCombination{0x20, Qt::ControlModifier | Qt::AltModifier});
    EXPECT_TRUE(r.calls.isEmpty());
    QCoreApplication::processEvents();
    r.settle();
    EXPECT_EQ(r.trace("island resting").back(), "island resting → expanded (click)");
    r.hotKey.press(HotKeyCombination{0x20, Qt::ControlModifier | Qt::AltModifier});
    QCoreApplication::processEvents();
    r.settle();
    EXPECT_EQ(r.trace("island expanded").back(), "island expanded → resting (click)");

    // Taken by another application.
    r.hotKey.holdElsewhere(HotKeyCombination{0x70, Qt::AltModifier | Qt::MetaModifier});
    r.defaults->write(Pref::notchShortcut, QStringLiteral("optCmdP"));
    EXPECT_EQ(r.trace("shortcut").back(), "shortcut: ⌥⌘P taken by another app (10)");
    EXPECT_FALSE(r.hotKey.isRegistered());
    EXPECT_FALSE(NotchShortcut::row(QStringLiteral("OptCmdN"))) << "values compare exactly";
}

TEST(NotchInteraction, RestingIslandsOnOtherDisplays)
{
    // The floating island's 120 × 26 notch: 96 × 20.8, centred, 8 pt below the top.
    NotchGeometry floating;
    floating.screenFrame = QRectF(0, 0, 1920, 1080);
    floating.notchRect = QRectF(900, 1054, 120, 26);
    floating.source = NotchGeometry::Source::simulated;
    const QRectF rest = IdleIslands::islandRect(floating);
    EXPECT_NEAR(rest.x(), 912, 1e-9);
    EXPECT_NEAR(rest.y(), 1080 - 8 - 20.8, 1e-9);
    EXPECT_NEAR(rest.width(), 96, 1e-9);
    EXPECT_NEAR(rest.height(), 20.8, 1e-9);
    NotchGeometry notched = floating;
    notched.source = NotchGeometry::Source::auxiliaryAreas;
    EXPECT_EQ(IdleIslands::islandRect(notched), notched.notchRect) << "exactly over a hardware notch";

    // Two screens without a notch: the one without the island gets a resting island.
    const ScreenInfo left = SimScreens::plainScreen(1, QRectF(0, 0, 1512, 982));
    const ScreenInfo right = SimScreens::plainScreen(2, QRectF(1512, 0, 1920, 1080));
    Rig r({left, right}, true);
    r.settle();
    IdleIslands* idle = r.controller->idleIslands();
    ASSERT_TRUE(idle);
    const quint32 other = r.model().geometry().displayID == 1 ? 2 : 1;
    const NotchGeometry otherGeometry = NotchGeometry::forScreen(other == 1 ? left : right);
    PanelWindow* panel = idle->panel(other);
    ASSERT_TRUE(panel);
    EXPECT_EQ(idle->panelCount(), 1u);
    EXPECT_EQ(panel->frame(), IdleIslands::islandRect(otherGeometry));
    EXPECT_NEAR(panel->frame().height(), 0.8 * otherGeometry.notchRect.height(), 1e-9);
    EXPECT_EQ(panel->alpha(), 0);
    r.animation.runFor(0.31);
    EXPECT_EQ(panel->alpha(), 1);
    // The same geometry again: no new panel, no fade.
    r.controller->reposition();
    r.settle();
    EXPECT_EQ(idle->panel(other), panel);
    EXPECT_EQ(panel->alpha(), 1);

    // A click on it moves the island there; the display it left gets a resting island.
    const quint32 former = r.model().geometry().displayID;
    ASSERT_TRUE(panel->content());
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(panel->content(), &release);
    r.settle();
    EXPECT_EQ(r.model().geometry().displayID, other);
    EXPECT_TRUE(idle->panel(former));
    EXPECT_FALSE(idle->panel(other));
    r.settle(IdleIslands::fadeOut);

    // One screen left: the panel fades out and goes.
    r.screens.setScreens({left});
    r.settle();
    EXPECT_EQ(idle->panelCount(), 0u);
    EXPECT_EQ(idle->leavingCount(), 1u);
    r.settle(IdleIslands::fadeOut);
    EXPECT_EQ(idle->leavingCount(), 0u);
}

} // namespace vesk::test::notch_interaction_test
