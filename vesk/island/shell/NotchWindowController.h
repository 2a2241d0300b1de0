#pragma once

#include "vesk/core/HomeTab.h"
#include "vesk/island/model/IslandActions.h"
#include "vesk/island/model/IslandModel.h"
#include "vesk/island/model/SwipeTarget.h"
#include "vesk/island/motion/AnimationEngine.h"
#include "vesk/island/shell/NotchGeometryService.h"
#include "vesk/island/shell/NotchPanel.h"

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
class DropModel;
class IslandVisibility;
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
    };

    // The neighbours the controller calls. Each is optional; an unset hook does nothing (a getter
    // answers "no"). The composition root wires them to the home model, the event engine, the
    // presenter, the floating player, the resting islands and the application shell.
    struct Hooks {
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
        // Pointer tracking and state changes.
        std::function<void()> activateNotch;
        std::function<void(VeskState from, VeskState to, IslandModel::Reason reason)> presentStateChange;
        // Application shell.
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

    // How far the hover/click region reaches beyond the island's rectangle.
    static constexpr double hitOutset = 2;

private:
    void buildIslandActions();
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
};

} // namespace vesk
