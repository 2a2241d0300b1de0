#pragma once

#include "vesk/core/Activity.h"
#include "vesk/core/Clock.h"
#include "vesk/core/HomeTab.h"
#include "vesk/core/Scheduler.h"
#include "vesk/island/model/IslandActions.h"
#include "vesk/island/model/IslandModel.h"
#include "vesk/island/model/IslandTrace.h"
#include "vesk/island/model/SwipeTarget.h"
#include "vesk/island/motion/AnimationEngine.h"
#include "vesk/island/shell/NotchGeometryService.h"
#include "vesk/island/shell/NotchPanel.h"
#include "vesk/platform/ScrollEvent.h"
#include "vesk/platform/WindowList.h"

#include <QObject>
#include <QPointer>
#include <QRegion>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QWidget;

namespace vesk {

class ActivityManager;
class ActivityPresenter;
class CardSwipe;
class DragSensing;
class DropModel;
class EventEngine;
class FocusWatcher;
class GlobalHotKey;
class GlobalInput;
class HomeModel;
class IdleIslands;
class IslandViews;
class IslandVisibility;
class NotchEventMonitors;
class NotchShortcut;
class Screens;
class SessionEvents;

// Owns the island's panel for the whole run: the geometry service, the island model, the panel
// and the closures handed to the island view. Places the panel over the notch of the chosen screen
// and keeps its click-through input region on the island and its pill. Main thread only.
class NotchWindowController final : public QObject {
    Q_OBJECT
public:
    // The platform services the controller runs on (chosen by the composition root).
    struct Platform {
        Screens* screens = nullptr;                                    // required
        PanelWindowFactory makePanel;                                  // required
        NotchGeometryService::MouseDownMonitorInstaller clickMonitors; // optional
        SessionEvents* session = nullptr;                              // optional: wake refreshes the geometry
        AnimationEngine* engine = nullptr;                             // optional: else the controller runs its own
        IslandVisibility* visibility = nullptr; // optional: the engine rests while nobody sees the island
        // Input from the whole desktop (each optional: without it, what it drives stays off).
        GlobalInput* input = nullptr;     // pointer tracking, clicks in other applications, drags
        WindowList* windows = nullptr;    // application switches, keyboard restore, full screen
        GlobalHotKey* hotKey = nullptr;   // the island's shortcut
        DragSensing* drag = nullptr;      // files dragged by other applications
        Scheduler* scheduler = nullptr;   // optional: else the main-queue scheduler
        Clock clock;                      // optional: else the system clock
    };

    // The neighbours the controller calls. Each is optional; an unset hook does nothing (a getter
    // answers "no"). The composition root wires them to the home model, the event engine, the
    // presenter, the floating player, the resting islands and the application shell.
    struct Hooks {
        // The models the controller reads and changes directly (each optional).
        ActivityPresenter* presenter = nullptr;
        HomeModel* home = nullptr;
        EventEngine* events = nullptr;
        const IslandViews* views = nullptr; // the pill contents of the registered kinds
        // Neighbours that do not exist yet answer "no" or do nothing.
        std::function<bool()> isWelcomeOpen;                     // the tour holds the island open
        // The tour practises closing: Escape and a click outside are reported as "swipeUp" instead.
        std::function<bool()> welcomeTakesClose;
        std::function<void(const QString& gesture)> didPerform;  // "swipeUp", "swipeDown", "swipeSideways"
        std::function<bool()> suggestionsRowHovered;
        std::function<bool()> queuePanelShown;
        std::function<void(bool forward)> skipFeedback;
        CardSwipe* cardSwipe = nullptr; // the home panel's swipe-to-clear rows
        // Home panel.
        std::function<void(std::optional<HomeTab> tab)> openHome;
        std::function<bool(HomeTab tab)> showingEarlier;
        std::function<void(HomeTab tab)> toggleEarlier;
        // Event engine and presenter.
        std::function<void()> dismissEnginePill;
        std::function<void(bool hold)> holdEnginePill;
        // The source key of the presenter's pill when it is an engine pill, else none.
        std::function<std::optional<QString>()> presenterEnginePillSourceKey;
        std::function<bool()> presenterMusicFloating;
        std::function<void(bool floating)> setPresenterMusicFloating; // stores it and recomputes
        // Floating player.
        std::function<void(const QPointF& screenPoint)> popOutPlayer;
        // Moves the player window's origin (screen coordinates); false when it has no window.
        std::function<bool(const QPointF& origin)> movePlayerWindow;
        std::function<void()> playerReleased;
        // Resting islands on the other displays.
        std::function<void(const NotchGeometry&, NotchGeometryService::Activation)> updateRestingIslands;
        // Told after the controller handled a state change.
        std::function<void(VeskState from, VeskState to, IslandModel::Reason reason)> presentStateChange;
        // Application shell. `airDrop` is left unset where files cannot be sent on: then no zone
        // offers it and every drop goes to `hold`.
        std::function<void(const QList<QUrl>&)> airDrop;
        std::function<void(const QList<QUrl>&)> hold;
        std::function<void()> openSettings;
        std::function<void()> quit;
        std::function<void(const QUrl&)> openURL; // open a file with its default application
    };

    // Builds everything in order: geometry service (refreshed at once), model, panel, island
    // actions, the subscriptions (hover forwarding to `activities`, geometry to model and panel).
    // `activities` and `drop` live for the whole run (either may be null in tests).
    NotchWindowController(Platform platform, ActivityManager* activities, DropModel* drop, Hooks hooks,
                          QObject* parent = nullptr);
    ~NotchWindowController() override;

    IslandModel& model() { return *m_model; }
    NotchGeometryService& geometryService() { return *m_geometryService; }
    NotchPanel& panel() { return *m_panel; }
    AnimationEngine& animationEngine() { return *m_engine; }
    const IslandActions& islandActions() const { return m_islandActions; }
    // The view's own drop actions: each delivers once per drag (see dropDelivered).
    DropActions viewDropActions();

    // The island's root view. The panel hosts it at 760 × 500 and does not own it.
    void setContent(QWidget* rootView);
    // Where the content actually draws, in panel coordinates; used as the window's shape where
    // there is no compositor. Without a provider, the island and pill rectangles.
    void setVisibleRegionProvider(std::function<QRegion()> provider);
    // Recomputes the panel's input and visible regions; the model's rectangles trigger it.
    void updatePanelRegions();

    // Places the panel over the notch of the model's geometry.
    void reposition();
    // Shows and raises the panel without activating the application.
    void orderFront();
    // A resting island on another display was clicked.
    void moveToDisplay(quint32 displayID);
    // The floating player's pull, 0 to 1, while its window is dragged near the notch.
    void pullChanged(double pull);
    // The floating player's isFloating, mirrored into the presenter.
    void floatingChanged(bool isFloating);

    // A drop of the current drag was delivered; the drag poll and the view's zones share it.
    bool dropDelivered() const { return m_dropDelivered; }
    void setDropDelivered(bool delivered) { m_dropDelivered = delivered; }
    // Called by the drop zones and the drag poll: delivers `files` through `sink` unless this drag
    // already delivered or there is nothing to deliver.
    void deliverDrop(const QList<QUrl>& files, bool airDrop);

    // A rectangle of the canvas (panel coordinates, y down) in screen coordinates (y up), grown by
    // `outset`; none for a null or empty rectangle.
    std::optional<QRectF> screenRect(const QRectF& canvasRect, double outset = 0) const;

    // How far the hover/click region reaches beyond the island's rectangle, and the pill's.
    static constexpr double hitOutset = 2;
    static constexpr double pillOutset = 4;

    // --- Input, installed once after the first placement ---

    // The pointer, click and scroll monitors: moves and mouse downs anywhere on the desktop, and
    // mouse downs, wheel events and Escape sent to this application's windows.
    void installMonitors();
    // Application and desktop switches.
    void installWorkspaceObservers();

    // Pointer and clicks.
    void trackPointer();
    void handleGlobalMouseDown(bool isLeftButton);
    bool pointerOnPill() const;
    // `window`: the event's window as the caller found it (class name and size); none when it is
    // gone. A class name containing "Popover" is a popover's.
    void handleMouseDown(bool isMouseDown, quint64 windowNumber,
                         const std::optional<Trace::WindowDescription>& window = std::nullopt);
    void closeForOwnWindowClick(quint64 windowNumber, const std::optional<Trace::WindowDescription>& window);
    void handleClick();
    std::optional<Activity> wingActivity(double x) const;
    bool idleRectContains(const QPointF& point) const;
    void scheduleHoverOpen(bool hovering);
    void handlePillClick(bool viaPanel);

    // State changes and the keyboard.
    void surfaceStateChanged(VeskState state);
    void presentStateChange(VeskState from, VeskState to, IslandModel::Reason reason);
    void takeKeyboard();
    void close(IslandModel::Reason reason);
    void toggle();
    // True when the key closed the island (the key event then goes nowhere else).
    bool handleEscape(int qtKey, quint64 windowNumber);
    void handleAppActivation(const std::optional<RunningApplication>& application);
    void handleDesktopChange();

    // Swipes: true when the event is consumed.
    bool handleScroll(const ScrollEvent& event);
    std::optional<SwipeTarget> swipeTarget() const;
    void handleSwipeUp();
    void handleSwipeDown();

    // File drags from other applications.
    void startDragWatch();
    void followDragActivity();
    void pollDrag();
    void resetDropPhase();

    // Whether the panel lets clicks at the pointer through: false exactly while the pointer is over
    // the island, the pill or the quiet island (the panel's input region; see updatePanelRegions).
    bool ignoresMouseEvents() const { return m_ignoresMouseEvents; }
    FocusWatcher* focusWatcher() const { return m_focus.get(); }
    NotchShortcut* shortcut() const { return m_shortcut.get(); }
    IdleIslands* idleIslands() const { return m_idle.get(); }
    std::optional<RunningApplication> appToRestore() const { return m_appToRestore; }
    std::optional<IslandModel::Reason> pendingReason() const { return m_pendingReason; }
    bool dragWatchRunning() const { return m_dragPoll.isPending(); }
    bool hoverOpenPending() const { return m_hoverOpen.isPending(); }
    static constexpr double hoverOpenDelay = 0.45;
    static constexpr double dragPollInterval = 1.0 / 30;

private:
    friend class NotchEventMonitors;
    void buildIslandActions();
    QDateTime now() const;
    QPointF pointer() const;
    bool surfaceExpanded() const;
    bool floatingIslandScreen() const;
    bool containsPointer(const QRectF& canvasRect, double outset, const QPointF& p) const;
    void setAcceptsMouse(bool accept);
    void scheduleDragPoll();
    bool swipeOnPill(const ScrollEvent& e, QPointF delta, bool ending);
    bool swipeOnNotch(const ScrollEvent& e, QPointF delta, bool ending);
    void swipeEndReset();
    void fireSwipe();
    void forwardHovering(bool hovering);
    void updatePanelRegions(const QRectF& island, const QRectF& pill);

    Platform m_platform;
    ActivityManager* m_activities;
    DropModel* m_drop;
    Hooks m_hooks;
    std::unique_ptr<AnimationEngine> m_ownEngine;
    AnimationEngine* m_engine = nullptr;
    std::unique_ptr<NotchGeometryService> m_geometryService;
    std::unique_ptr<IslandModel> m_model;
    std::unique_ptr<NotchPanel> m_panel;
    IslandActions m_islandActions;
    std::function<QRegion()> m_visibleRegionProvider;
    bool m_dropDelivered = false;
    std::optional<NotchGeometry> m_lastGeometry;
    std::optional<bool> m_lastFloating;
    std::vector<Subscription> m_subscriptions;

    std::unique_ptr<Scheduler> m_ownScheduler;
    Scheduler* m_scheduler = nullptr;
    std::unique_ptr<FocusWatcher> m_focus;
    std::unique_ptr<NotchShortcut> m_shortcut;
    std::unique_ptr<IdleIslands> m_idle;
    std::unique_ptr<NotchEventMonitors> m_monitors;
    std::vector<QMetaObject::Connection> m_observers;
    std::optional<VeskState> m_lastSurfaceState;
    bool m_ignoresMouseEvents = true;
    std::optional<RunningApplication> m_appToRestore;
    std::optional<IslandModel::Reason> m_pendingReason;
    QDateTime m_lastUserInput;
    ScheduledWork m_stateWrite;
    ScheduledWork m_pendingReasonEnd;
    ScheduledWork m_retrack;
    ScheduledWork m_hoverOpen;
    bool m_hoverOpenFired = false;
    // Swipes.
    double m_swipeDistance = 0;
    QDateTime m_lastSwipeClose;
    bool m_swipeFired = false;
    std::optional<SwipeAxis> m_swipeAxis;
    ScheduledWork m_nudgeReset;
    // Drags.
    ScheduledWork m_dragPoll;
    // The drag counter at the latest mouse down: a later count is that press's drag.
    int m_dragChangeCount = 0;
    ScheduledWork m_dropDelivery;
    ScheduledWork m_dropReset;
};

} // namespace vesk
