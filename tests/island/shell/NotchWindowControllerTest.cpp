/*
 * Runs a NotchWindowController against a simulated screen list and a recording panel, so geometry,
 * input regions and forwarded actions can be checked without a real window. Each test builds its
 * own Fixture, which lays out the screens, captures the panel the controller creates and turns
 * most hook calls into strings in one ordered list. A test then changes screens, model properties,
 * preferences or activities, or calls the controller's actions, and reads the outcome from the
 * panel, the model, the activity manager, the hook list or the trace. Trace checks count from a
 * mark, which has to be taken before the Fixture if the lines of construction are to count.
 */
#include "vesk/core/ActivityManager.h"
#include "vesk/core/DropModel.h"
#include "vesk/core/Trace.h"
#include "vesk/island/shell/NotchWindowController.h"
#include "vesk/platform/sim/SimPanelWindow.h"
#include "vesk/platform/sim/SimScreens.h"

#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QWidget>

#include <gtest/gtest.h>

namespace vesk::test::notch_window_controller_test {

using namespace vesk;

namespace {

// The result is cumulative from the mark: a later call with the same mark includes the earlier
// lines again, so an unchanged size means that nothing new was traced.
QStringList geometryLinesSince(quint64 since)
{
    return test::traceLinesSince(since, QStringLiteral("geometry "));
}

// Fields other than these three keep their defaults. The id is the key that the tests later pass
// to the manager and to the island actions.
Activity activity(const QString& id, ActivityKind kind, ActivityState state)
{
    Activity a;
    a.id = id;
    a.kind = kind;
    a.state = state;
    return a;
}

// A controller on a notched laptop screen with a recording panel and recorded hooks.
struct Fixture {
    test::ScopedDefaults defaults;
    SimScreens screens;
    // The engine reads this through its lambda at each query, so animation time stands still
    // unless a test changes the value. It must be declared before the engine.
    double now = 0;
    AnimationEngine engine{[this] { return now; }};
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
    ActivityManager activities{scheduler};
    DropModel drop;
    // Borrowed pointer, filled in when the controller calls makePanel. The panel itself is handed
    // over to the controller's side, so this must not be deleted here or used once the controller
    // is gone.
    SimPanelWindow* panel = nullptr;
    QStringList hookCalls;
    // What the presenter hook answers when asked which engine pill is showing; empty means none.
    // Tests set it before hovering a pill.
    std::optional<QString> enginePillKey;
    bool presenterFloating = false;
    // Declared last so that it is destroyed first: it holds pointers to the screens, engine,
    // activities and drop model above, and its hooks write into this fixture.
    std::unique_ptr<NotchWindowController> controller;

    explicit Fixture(std::vector<ScreenInfo> layout = {SimScreens::notchedLaptop(1)})
    {
        // The layout has to be in place before the controller is constructed, because construction
        // already positions the panel and reports the resting islands for it.
        screens.setScreens(std::move(layout));
        NotchWindowController::Platform platform;
        platform.screens = &screens;
        platform.engine = &engine;
        // The lambdas capture this, so the fixture must stay at one address for as long as the
        // controller lives.
        platform.makePanel = [this] {
            auto p = std::make_unique<SimPanelWindow>();
            panel = p.get();
            return p;
        };
        NotchWindowController::Hooks hooks;
        hooks.openHome = [this](std::optional<HomeTab> tab) {
            hookCalls << QStringLiteral("openHome ") + (tab ? toString(*tab) : QStringLiteral("-"));
        };
        hooks.showingEarlier = [](HomeTab) { return false; };
        hooks.toggleEarlier = [this](HomeTab tab) { hookCalls << QStringLiteral("toggleEarlier ") + toString(tab); };
        hooks.holdEnginePill = [this](bool hold) { hookCalls << QStringLiteral("hold %1").arg(hold); };
        hooks.dismissEnginePill = [this] { hookCalls << QStringLiteral("dismissEnginePill"); };
        hooks.presenterEnginePillSourceKey = [this] { return enginePillKey; };
        hooks.presenterMusicFloating = [this] { return presenterFloating; };
        // Writes the flag back as well as recording the call, so presenterMusicFloating answers
        // with the new value the next time it is asked.
        hooks.setPresenterMusicFloating = [this](bool f) {
            presenterFloating = f;
            hookCalls << QStringLiteral("musicFloating %1").arg(f);
        };
        // Records the origin it was given and reports success, so the case of a player window that
        // cannot be moved is not exercised.
        hooks.movePlayerWindow = [this](const QPointF& origin) {
            hookCalls << QStringLiteral("movePlayer %1,%2").arg(origin.x()).arg(origin.y());
            return true;
        };
        hooks.openURL = [this](const QUrl& url) { hookCalls << QStringLiteral("open ") + url.toString(); };
        hooks.airDrop = [this](const QList<QUrl>& files) { hookCalls << QStringLiteral("airDrop %1").arg(files.size()); };
        hooks.hold = [this](const QList<QUrl>& files) { hookCalls << QStringLiteral("hold files %1").arg(files.size()); };
        hooks.updateRestingIslands = [this](const NotchGeometry& g, NotchGeometryService::Activation) {
            hookCalls << QStringLiteral("restingIslands %1").arg(g.displayID);
        };
        controller = std::make_unique<NotchWindowController>(std::move(platform), &activities, &drop, std::move(hooks));
    }
};

} // namespace

TEST(NotchWindowController, PanelIsBuiltAsTheIslandPanel)
{
    Fixture f;
    ASSERT_TRUE(f.panel);
    EXPECT_FALSE(f.panel->acceptsKeyboard());
    EXPECT_FALSE(f.controller->panel().canBecomeKeyWindow());
    EXPECT_FALSE(NotchPanel::canBecomeMainWindow());
    EXPECT_TRUE(f.panel->staysOnTop()) << "level 27 is above the top bar";
    EXPECT_TRUE(f.controller->ignoresMouseEvents()) << "every click passes until pointer tracking says otherwise";
    EXPECT_FALSE(f.panel->isClickThrough()) << "the input region routes the clicks";
    EXPECT_TRUE(f.panel->inputRegion().isEmpty());
    // A keyboard request is refused while the panel does not allow key status; setAllowsKey(true)
    // is what makes canBecomeKeyWindow turn true.
    EXPECT_FALSE(f.panel->requestKeyboard());
    f.controller->panel().setAllowsKey(true);
    EXPECT_TRUE(f.controller->panel().canBecomeKeyWindow());
}

TEST(NotchWindowController, PanelHangsCentredOnTheNotch)
{
    // Taken before the fixture exists, because the first geometry line is traced while the
    // controller is being constructed.
    const quint64 start = test::traceMark();
    Fixture f; // notch centred at x 756, screen top at y 982
    // The 760 × 500 panel is centred on the notch and hangs from the screen top: x = 756 − 380 =
    // 376, y = 982 − 500 = 482, with y growing upwards.
    EXPECT_EQ(f.panel->frame(), QRectF(376, 482, 760, 500));
    EXPECT_EQ(f.controller->model().horizontalNudge(), 0);
    EXPECT_EQ(f.controller->model().geometry().notchRect, QRectF(656, 950, 200, 32));
    EXPECT_EQ(geometryLinesSince(start),
              QStringList{"geometry display=1 builtIn=true source=auxiliaryAreas notch={{656, 950}, {200, 32}} "
                          "centerX=756.0 panel={{376, 482}, {760, 500}}"});
    EXPECT_TRUE(f.hookCalls.contains("restingIslands 1"));

    // Midpoint 756.4: the panel stays, the view takes the 0.4 pt.
    auto shifted = SimScreens::notchedLaptop(1);
    // Both inner edges move by the same amount, so the notch stays 200 wide and only its midpoint
    // shifts: (656.4 + 856.4) / 2 = 756.4.
    shifted.auxiliaryTopLeftArea->setWidth(656.4);
    shifted.auxiliaryTopRightArea->moveLeft(856.4);
    const int framesBefore = int(f.panel->calls.count("setFrame"));
    f.screens.setScreens({shifted});
    EXPECT_EQ(f.panel->calls.count("setFrame"), framesBefore);
    EXPECT_EQ(f.panel->frame().x(), 376);
    EXPECT_NEAR(f.controller->model().horizontalNudge(), 0.4, 1e-9);
    // Still one line since the mark: a shift small enough to be taken by the nudge adds no
    // geometry line.
    EXPECT_EQ(geometryLinesSince(start).size(), 1);

    // Midpoint 757.2: the panel moves.
    shifted.auxiliaryTopLeftArea->setWidth(657.2);
    shifted.auxiliaryTopRightArea->moveLeft(857.2);
    f.screens.setScreens({shifted});
    // The panel takes the exact position, 757.2 − 380 = 377.2, rather than a rounded one, which
    // leaves nothing for the nudge and resets it to 0.
    EXPECT_NEAR(f.panel->frame().x(), 377.2, 1e-9);
    EXPECT_EQ(f.controller->model().horizontalNudge(), 0);
    EXPECT_EQ(geometryLinesSince(start).size(), 2);

    // The same geometry again delivers nothing and does not reposition.
    const int calls = int(f.panel->calls.size());
    // Counted before the repeat, since both the panel's calls and the hook list keep everything
    // from the earlier steps.
    const int resting = int(f.hookCalls.count("restingIslands 1"));
    f.screens.setScreens({shifted});
    f.controller->geometryService().refresh();
    EXPECT_EQ(f.panel->calls.size(), calls);
    EXPECT_EQ(f.hookCalls.count("restingIslands 1"), resting);
}

TEST(NotchWindowController, InputRegionFollowsTheIslandAndThePill)
{
    Fixture f;
    IslandModel& model = f.controller->model();
    model.islandRect.set(QRectF(270, 0, 220, 37));
    // The island is clickable 2 pt beyond its edge on each side: 270 − 2 = 268, 0 − 2 = −2, 220 +
    // 4 = 224, 37 + 4 = 41. These coordinates are local to the panel, with y growing downwards
    // from its top edge.
    EXPECT_EQ(f.panel->inputRegion(), QRegion(268, -2, 224, 41));
    model.pillRect.set(QRectF(300, 50, 160, 40));
    EXPECT_EQ(f.panel->inputRegion(), QRegion(268, -2, 224, 41).united(QRegion(296, 46, 168, 48))) << "the pill takes clicks 4 pt around it";
    // The visible region has no margins; only the input region is enlarged.
    EXPECT_EQ(f.panel->visibleRegion(), QRegion(270, 0, 220, 37).united(QRegion(300, 50, 160, 40)));
    model.pillRect.set(QRectF());
    // The zero width has to be caught before the 2 pt margin is added, otherwise a 4 × 41 strip
    // would still take clicks where no island is drawn.
    model.islandRect.set(QRectF(270, 0, 0, 37)); // empty: nothing can hit it
    EXPECT_TRUE(f.panel->inputRegion().isEmpty());

    // The view may say exactly where it draws (the outline, for a window without a compositor).
    model.islandRect.set(QRectF(270, 0, 220, 37));
    // Once set, the provider's region replaces the one derived from the island and pill
    // rectangles.
    f.controller->setVisibleRegionProvider([] { return QRegion(271, 0, 218, 37, QRegion::Ellipse); });
    EXPECT_EQ(f.panel->visibleRegion(), QRegion(271, 0, 218, 37, QRegion::Ellipse));
}

TEST(NotchWindowController, ScreenRectangles)
{
    Fixture f; // panel at (376, 482) – (1136, 982)
    // Converts from panel coordinates, y down, to screen coordinates, y up: x = 376 + 270 = 646,
    // and the bottom edge is 982 − 0 − 37 = 945. A margin of 2 then widens this on all sides to
    // (644, 943, 224, 41).
    EXPECT_EQ(f.controller->screenRect(QRectF(270, 0, 220, 37)), QRectF(646, 945, 220, 37));
    EXPECT_EQ(f.controller->screenRect(QRectF(270, 0, 220, 37), 2), QRectF(644, 943, 224, 41));
    // An empty rectangle gives no value at all instead of an empty rectangle placed somewhere on
    // screen; zero width alone is enough for that.
    EXPECT_FALSE(f.controller->screenRect(QRectF()));
    EXPECT_FALSE(f.controller->screenRect(QRectF(1, 1, 0, 5)));
}

TEST(NotchWindowController, IslandActionsReachTheManagerAndTheHooks)
{
    Fixture f;
    const IslandActions& a = f.controller->islandActions();
    // One activity for each state the actions treat differently; the ids are reused throughout the
    // rest of the test.
    f.activities.upsert(activity("music", ActivityKind::music, ActivityState::active));
    f.activities.upsert(activity("shot", ActivityKind::screenshot, ActivityState::visible));
    f.activities.upsert(activity("ret", ActivityKind::download, ActivityState::returning));
    f.activities.upsert(activity("open", ActivityKind::download, ActivityState::interactive));
    f.activities.upsert(activity("done", ActivityKind::download, ActivityState::completed));

    a.openActivity("music");
    EXPECT_EQ(f.hookCalls.last(), "openHome music");
    EXPECT_EQ(f.activities.activity("music")->state, ActivityState::active) << "no detail card for music";
    a.openActivity("shot");
    EXPECT_EQ(f.activities.activity("shot")->state, ActivityState::interactive);
    a.openActivity("nobody"); // reaches the manager, which ignores it

    // Retracting leaves a pill that is returning or interactive as it was. The completed one is
    // dismissed: it leaves the current activities and goes to the front of the history.
    a.retractPill("ret");
    a.retractPill("open");
    EXPECT_EQ(f.activities.activity("ret")->state, ActivityState::returning);
    EXPECT_EQ(f.activities.activity("open")->state, ActivityState::interactive);
    a.retractPill("done");
    EXPECT_FALSE(f.activities.activity("done"));
    ASSERT_FALSE(f.activities.history().value().isEmpty());
    EXPECT_EQ(f.activities.history().value().front().state, ActivityState::dismissed);

    a.pluckMoved(QPointF(700, 900));
    // Half the window size is subtracted from the pointer: 700 − 204 = 496 and 900 − 72 = 828.
    EXPECT_EQ(f.hookCalls.last(), "movePlayer 496,828") << "the 408 × 144 window centred on the pointer";

    f.enginePillKey = QStringLiteral("quiet");
    a.hoverLegacyPill(true);
    EXPECT_FALSE(f.hookCalls.contains("hold 1")) << "the quiet pill keeps its timing";
    f.enginePillKey = QStringLiteral("airdrop");
    a.hoverLegacyPill(true);
    EXPECT_EQ(f.hookCalls.last(), "hold 1");

    PillPresentation pill;
    pill.action = PillAction::openFile(QUrl::fromLocalFile("/tmp/a.png"));
    a.openLegacyPill(pill);
    // The order matters here: the file is opened first, then the pill is dismissed.
    EXPECT_EQ(f.hookCalls.mid(f.hookCalls.size() - 2), (QStringList{"open file:///tmp/a.png", "dismissEnginePill"}));

    a.backToList("shot");
    EXPECT_EQ(f.hookCalls.last(), "openHome activity");

    // perform goes to the manager at the next turn of the main queue.
    int controllerCalls = 0;
    // A local struct cannot use the enclosing function's variables directly, so the counter is
    // passed in as a pointer.
    struct Counting final : ActivityController {
        int* calls;
        explicit Counting(int* c) : calls(c) {}
        void perform(const QString&, const Activity&) override { ++*calls; }
    } counting(&controllerCalls);
    f.activities.setController(ActivityKind::screenshot, &counting);
    a.perform(QStringLiteral("copy"), QStringLiteral("shot"));
    EXPECT_EQ(controllerCalls, 0);
    // The action is queued, so the count stays 0 until the posted events are delivered. This needs
    // a running QCoreApplication in the test process.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(controllerCalls, 1);
    // The controller object lives on this stack frame and is destroyed before the fixture, so the
    // manager must let go of the pointer first.
    f.activities.setController(ActivityKind::screenshot, nullptr);
}

TEST(NotchWindowController, HoverIsForwardedToTheManager)
{
    Fixture f;
    f.activities.upsert(activity(QStringLiteral("m"), ActivityKind::music, ActivityState::active));
    f.activities.openDetail(QStringLiteral("m"), 0);
    // Guards the check below: without a pending close to begin with, finding none after the hover
    // would prove nothing.
    ASSERT_TRUE(f.activities.detailToken().isPending());
    f.controller->model().setHovering(true);
    EXPECT_TRUE(f.activities.islandHovering());
    EXPECT_FALSE(f.activities.detailToken().isPending()) << "a pending idle close must not fire while hovered";
    f.controller->model().setHovering(false);
    EXPECT_FALSE(f.activities.islandHovering());
}

TEST(NotchWindowController, DropsAreDeliveredOncePerDrag)
{
    Fixture f;
    const DropActions view = f.controller->viewDropActions();
    f.drop.phase().set(DropModel::Phase::zones);
    // An empty list must not use up the drag's single delivery, or the real drop that follows
    // would be ignored.
    view.hold({});
    EXPECT_FALSE(f.controller->dropDelivered()) << "nothing to deliver";
    view.hold({QUrl::fromLocalFile("/tmp/a"), QUrl::fromLocalFile("/tmp/b")});
    EXPECT_EQ(f.hookCalls.last(), "hold files 2");
    EXPECT_EQ(f.drop.phase()(), DropModel::Phase::none);
    view.airDrop({QUrl::fromLocalFile("/tmp/a")});
    EXPECT_FALSE(f.hookCalls.contains("airDrop 1")) << "the drag already delivered";
    // Hold and AirDrop share this one flag. Clearing it stands for the start of a new drag, after
    // which the same call goes through.
    f.controller->setDropDelivered(false);
    view.airDrop({QUrl::fromLocalFile("/tmp/a")});
    EXPECT_EQ(f.hookCalls.last(), "airDrop 1");
}

TEST(NotchWindowController, RestingIslandClickMovesTheIslandUnlessNever)
{
    const quint64 start = test::traceMark();
    Fixture f({SimScreens::notchedLaptop(1), SimScreens::plainScreen(2, QRectF(1512, 0, 1920, 1080))});
    f.controller->moveToDisplay(2);
    EXPECT_EQ(f.controller->model().geometry().displayID, 2u);
    // Centred on the second screen, which has no notch: 1512 + 1920 / 2 − 380 = 2092 and 1080 −
    // 500 = 580.
    EXPECT_EQ(f.panel->frame(), QRectF(2092, 580, 760, 500));

    f.defaults->write(Pref::displayActivate, QStringLiteral("never"));
    // Writing the preference takes effect at once and brings the island back to display 1, without
    // a further click or screen change.
    EXPECT_EQ(f.controller->model().geometry().displayID, 1u);
    f.controller->moveToDisplay(2);
    EXPECT_EQ(f.controller->model().geometry().displayID, 1u) << "never: the click is only traced";
    // Both clicks are traced, the one that moved the island and the one that was refused.
    EXPECT_EQ(test::traceLinesSince(start).count(QStringLiteral("island: resting island clicked on display 2")), 2);
}

TEST(NotchWindowController, PullStretchesTheIslandAndFloatingIsMirrored)
{
    Fixture f;
    f.controller->pullChanged(0.5);
    // A pull of 0.5 stretches the island by 0.225, so the stretch is damped against the pull. A
    // nonzero pull animates with the pull motion, a return to 0 with the release motion.
    EXPECT_EQ(f.controller->model().pluckStretch(), 0.225);
    EXPECT_EQ(f.controller->model().presentedPluckStretch().animation(), VeskMotion::pull);
    f.controller->pullChanged(0);
    EXPECT_EQ(f.controller->model().presentedPluckStretch().animation(), VeskMotion::release);
    // NaN has to become 0 here; passed on, it would compare unequal to everything and spoil
    // whatever is computed from the stretch.
    f.controller->pullChanged(NAN);
    EXPECT_EQ(f.controller->model().pluckStretch(), 0);

    f.controller->floatingChanged(true);
    // Repeating the same state is not forwarded, so the hook runs once for the two calls.
    f.controller->floatingChanged(true);
    EXPECT_EQ(f.hookCalls.count("musicFloating 1"), 1);
    EXPECT_TRUE(f.presenterFloating);
}

TEST(NotchWindowController, ContentIsHostedWithoutOwnership)
{
    Fixture f;
    {
        QWidget root;
        f.controller->setContent(&root);
        EXPECT_EQ(f.panel->content(), &root);
        // The widget is on the stack and the controller does not own it, so it has to be detached
        // before the scope ends; otherwise the panel would keep a pointer to a destroyed widget.
        f.controller->setContent(nullptr);
    }
    EXPECT_EQ(f.panel->content(), nullptr);
    f.controller->orderFront();
    EXPECT_TRUE(f.panel->isShown());
}

} // namespace vesk::test::notch_window_controller_test
