#pragma once

#include "vesk/core/Clock.h"
#include "vesk/core/HomeModel.h"
#include "vesk/core/IslandPresenter.h"
#include "vesk/core/Published.h"
#include "vesk/core/Scheduler.h"
#include "vesk/island/layout/IslandLayout.h"
#include "vesk/island/layout/SurfaceSizing.h"
#include "vesk/island/model/IslandActions.h"
#include "vesk/island/model/IslandModel.h"
#include "vesk/island/surfaces/SplitBubbleLayer.h"
#include "vesk/island/surfaces/TimedViewStates.h"
#include "vesk/island/views/ActivityViewRouting.h"

#include <QByteArray>
#include <QColor>
#include <QGraphicsView>
#include <QRegion>

#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

class QGraphicsObject;

// The one root view of the notch panel. Everything the island shows is a layer of it, from back to
// front: the neck, the detached pill, the island surface with its content, and the echo or split
// bubble. It is a graphics view: every layer is an item placed by the pure layout (IslandLayout),
// so the items, the frames the island reports and the hit tests all use the same rectangles, and
// the views of other areas sit inside as widgets that scale, fade and blur with their layer and
// still take the pointer and the keyboard.
namespace vesk {

class DetachedPillLayer;
class EchoBubble;
class IslandServices;
class IslandSurfaceItem;
class LayerBlurEffect;
class SplitBubbleLayer;
class SurfaceContentLayer;
class SurfaceGestures;

// The presenter's published values the island reads (the presenter itself, or a test's own).
struct PresenterSource {
    Published<IslandSurface>* surface = nullptr;
    Published<std::optional<IslandPill>>* pill = nullptr;
    Published<std::optional<Activity>>* primary = nullptr;
    Published<std::optional<NowPlayingInfo>>* music = nullptr;
    Published<std::optional<Activity>>* timer = nullptr;
    Published<QList<Activity>>* notifications = nullptr;
    Published<QList<Activity>>* earlier = nullptr;
    Published<bool>* quiet = nullptr;

    static PresenterSource of(ActivityPresenter& presenter);
};

// What the island reads of neighbours that live in higher layers. Each is optional; whoever
// owns the value calls neighboursChanged() when it changes.
struct IslandNeighbours {
    std::function<int()> tourStep; // position of the onboarding step (hello is 0)
    std::function<std::set<HomeTab>()> showingEarlier;
    std::function<double(bool showingEarlier)> clipboardTabHeight;
    std::function<bool()> hasLastPlayedTrack;
    std::function<std::optional<QByteArray>()> lastPlayedArtwork;
    // The home panel's Up Next loader, handed to detail views as their queue.
    std::function<void(std::function<void(std::any)>)> musicQueue;
    // A notification's ambient tint (celebration or app icon colour).
    std::function<std::optional<QColor>(const Activity&)> notificationAmbientTint;
};

struct IslandViewEnvironment {
    Clock clock = systemClock();
    bool reduceMotion = false;      // the view's own reduce-motion flag
};

class VeskIslandView final : public QGraphicsView {
    Q_OBJECT
public:
    using Neighbours = IslandNeighbours;
    using Environment = IslandViewEnvironment;

    // `services` outlive the view; their scheduler times everything the view delays.
    VeskIslandView(IslandServices& services, IslandModel& model, PresenterSource presenter, IslandActions actions,
                   DropActions dropActions, Neighbours neighbours = {}, Environment environment = {},
                   QWidget* parent = nullptr);
    ~VeskIslandView() override;

    static constexpr QSize canvasSize{760, 500};

    // A neighbour's value changed: evaluate again on the next turn.
    void neighboursChanged();
    // Evaluates now instead of on the next turn (tests, and callers that need the result at once).
    void evaluateNow();

    // The sizing of the current state (the shared members of the surfaces).
    SurfaceSizing sizing() const;
    // The ambient colour of the current surface.
    std::optional<QColor> ambientColor() const;
    bool reduced() const;

    const IslandLayout& islandLayout() const { return m_layout; }
    const VeskSurfaceMetrics& presentedMetrics() const { return m_metrics; }
    const SurfaceBase& targetBase() const { return m_targetBase; }
    TimedViewStates& timedStates() { return *m_states; }
    // Where the island draws, for the panel's shape where there is no compositor.
    QRegion visibleRegion() const;

    // Layers, for tests and the window controller.
    IslandSurfaceItem* surfaceItem() const { return m_surfaceItem; }
    SurfaceContentLayer& contentLayer() const { return *m_content; }
    DetachedPillLayer& pillLayer() const { return *m_pill; }
    SplitBubbleLayer& splitBubbleLayer() const { return *m_split; }
    EchoBubble& echoBubble() const { return *m_echo; }
    SurfaceGestures& gestures() const { return *m_gestures; }
    BubbleKind bubbleKind() const { return m_bubbleKind; }
    // The animation the last evaluation moved the surface with.
    const Animation& lastSurfaceAnimation() const { return m_lastAnimation; }

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Keys {
        bool isHud = false;
        bool isHome = false;
        QString homeTab;
        bool quiet = false;
        QString pill;
        QString surface;
        int detailLevel = -1;
        bool expanded = false;
        std::optional<QString> returningPillID;
        std::optional<QString> alertID;
        bool wantsQuietIsland = false;
        quint32 displayID = 0;
        int quietPhase = 0;
        SurfaceBase base;
    };

    SurfaceSizingInput sizingInput() const;
    // Whether a picture is attached to the pill with this id.
    bool hasAttachment(const QString& pillID) const;
    Keys keysFor(const SurfaceSizing& sizing) const;
    bool wantsQuietIsland() const;
    Animation surfaceAnimation(const Keys& before, const Keys& now) const;
    bool echoSuppressed(const QString& id) const;
    void scheduleEvaluate();
    void evaluate();
    void updateContent(const SurfaceSizing& sizing, const Animation& animation, bool animate);
    void relayout();
    QPointF screenPoint(const QPointF& scenePos) const;

    IslandServices& m_services;
    IslandModel& m_model;
    PresenterSource m_presenter;
    IslandActions m_actions;
    DropActions m_dropActions;
    Neighbours m_neighbours;
    Environment m_env;
    Scheduler* m_scheduler;
    AnimationEngine* m_engine;

    QGraphicsScene* m_scene;
    QGraphicsObject* m_canvas = nullptr;
    LayerBlurEffect* m_canvasBlur = nullptr;
    IslandSurfaceItem* m_surfaceItem = nullptr;
    std::unique_ptr<TimedViewStates> m_states;
    std::unique_ptr<SurfaceContentLayer> m_content;
    std::unique_ptr<DetachedPillLayer> m_pill;
    std::unique_ptr<EchoBubble> m_echo;
    std::unique_ptr<SplitBubbleLayer> m_split;
    std::unique_ptr<SurfaceGestures> m_gestures;

    AnimatedValue m_width;
    AnimatedValue m_height;
    AnimatedValue m_radius;
    AnimatedValue m_earWidth;
    AnimatedValue m_earHeight;
    AnimatedValue m_style; // 0 resting, 1 compact, 2 expanded, between them while changing
    const AnimatedValue* const m_baseValues[6]{&m_width, &m_height, &m_radius, &m_earWidth, &m_earHeight, &m_style};

    std::optional<Keys> m_keys;
    SurfaceBase m_targetBase;
    VeskSurfaceMetrics m_metrics;
    IslandLayout m_layout;
    Animation m_lastAnimation = VeskMotion::standard;
    BubbleKind m_bubbleKind = BubbleKind::none;
    bool m_alertShown = false;
    // The open surface is at rest (traced each time it comes to rest).
    bool m_expandedAtRest = false;
    // The surface whose outline the base values move to, and whether a surface that is not open
    // has come to rest there (traced each time it comes to rest).
    QString m_targetSurface;
    bool m_surfaceAtRest = false;
    std::optional<QColor> m_ambient;
    std::optional<bool> m_glassZero;
    bool m_evaluatePending = false;
    std::vector<Subscription> m_subscriptions;
    QMetaObject::Connection m_frame;
};

} // namespace vesk
