/*
 * Ties the island's model to its panel window and to the application's activities, hooks and
 * input. Geometry runs from the geometry service into the model and then to reposition(), which
 * frames the panel and updates the resting islands. Rectangles reported by the view run back
 * through the model into the window's input and visible regions, and the presenter's surface
 * decides whether the island is expanded or resting. The constructor builds the service, model and
 * panel before it subscribes, as the callbacks use them. Input and workspace signals are connected
 * by separate calls, installMonitors() and installWorkspaceObservers().
 */
#include "vesk/island/shell/NotchWindowController.h"

#include "vesk/core/ActivityManager.h"
#include "vesk/core/DropModel.h"
#include "vesk/platform/DragSensing.h"
#include "vesk/core/MainThread.h"
#include "vesk/island/model/IslandTrace.h"
#include "vesk/core/IslandPresenter.h"
#include "vesk/island/model/IslandVisibility.h"
#include "vesk/island/shell/FocusWatcher.h"
#include "vesk/island/shell/IdleIslands.h"
#include "vesk/island/shell/NotchEventMonitors.h"
#include "vesk/island/shell/NotchShortcut.h"
#include "vesk/platform/GlobalInput.h"

#include <algorithm>
#include <functional>
#include <cmath>

namespace vesk {

namespace {

// Several surfaces share one state, so going from home to a detail card is no state change;
// whatever is not listed counts as resting.
VeskState stateFor(const IslandSurface& surface)
{
    switch (surface.kind()) {
    case IslandSurface::Kind::detail:
    case IslandSurface::Kind::home:
    case IslandSurface::Kind::dropZones: return VeskState::expanded;
    default: return VeskState::resting;
    }
}

// The finiteness tests are needed beside isEmpty(): a NaN width is not "less than or equal to
// zero", so such a rectangle would otherwise pass.
bool usable(const QRectF& r)
{
    return !r.isNull() && !r.isEmpty() && std::isfinite(r.x()) && std::isfinite(r.y()) && std::isfinite(r.width())
           && std::isfinite(r.height());
}

} // namespace

NotchWindowController::NotchWindowController(Platform platform, ActivityManager* activities, DropModel* drop,
                                             Hooks hooks, QObject* parent)
    : QObject(parent)
    , m_platform(std::move(platform))
    , m_activities(activities)
    , m_drop(drop)
    , m_hooks(std::move(hooks))
{
    // Only the screens and the panel factory are required. The other platform parts may be null,
    // and each use either checks for that or has a replacement.
    Q_ASSERT(m_platform.screens && m_platform.makePanel);
    if (m_platform.drag)
        m_dragChangeCount = m_platform.drag->changeCount();

    // One engine drives every island animation; it rests while nobody can see the island.
    if (m_platform.engine) {
        m_engine = m_platform.engine;
    } else {
        m_ownEngine = std::make_unique<AnimationEngine>();
        m_engine = m_ownEngine.get();
    }
    if (m_platform.visibility)
        m_subscriptions.push_back(
            m_platform.visibility->visible.subscribe([engine = QPointer<AnimationEngine>(m_engine)](bool visible) {
                if (engine)
                    engine->setVisible(visible);
            }));

    if (m_platform.scheduler) {
        m_scheduler = m_platform.scheduler;
    } else {
        m_ownScheduler = std::make_unique<MainQueueScheduler>();
        m_scheduler = m_ownScheduler.get();
    }
    // Must come before the geometry service is built, since the installer is handed to its
    // constructor. An installer given by the caller takes precedence over the one made from the
    // input.
    if (!m_platform.clickMonitors && m_platform.input)
        m_platform.clickMonitors = NotchEventMonitors::mouseDownMonitorInstaller(m_platform.input);

    m_geometryService =
        std::make_unique<NotchGeometryService>(*m_platform.screens, m_platform.clickMonitors, m_platform.session);
    // The service's constructor installs no click monitors; this first refresh does, when the
    // settings ask for them.
    m_geometryService->refresh();

    m_model = std::make_unique<IslandModel>(m_geometryService->geometry(), m_engine);

    m_panel = std::make_unique<NotchPanel>(m_platform.makePanel());

    buildIslandActions();

    // Callbacks stored in the model, the subscriptions and the actions hold this guarded pointer,
    // so a late call after destruction finds null.
    QPointer<NotchWindowController> self(this);
    m_model->onStateChange = [self](VeskState from, VeskState to, IslandModel::Reason reason) {
        if (self)
            self->presentStateChange(from, to, reason);
    };

    m_subscriptions.push_back(m_model->hovering.subscribe([self](bool hovering) {
        if (self)
            self->forwardHovering(hovering);
    }));

    // The view reports its frames; the click-through region follows them at once.
    m_subscriptions.push_back(m_model->islandRect.observe([self](const QRectF& island) {
        if (self)
            self->updatePanelRegions(island, self->m_model->pillRect());
    }));
    m_subscriptions.push_back(m_model->pillRect.observe([self](const QRectF& pill) {
        if (self)
            self->updatePanelRegions(self->m_model->islandRect(), pill);
    }));

    m_subscriptions.push_back(m_geometryService->geometry.subscribe([self](const NotchGeometry& geometry) {
        if (!self || self->m_lastGeometry == geometry)
            return;
        self->m_lastGeometry = geometry;
        // The model has to be updated first, because reposition() takes the geometry from the
        // model and not from an argument.
        self->m_model->geometry.setIfChanged(geometry);
        self->reposition();
    }));

    // Quiet hours and full screen; the island's shortcut.
    if (m_hooks.presenter) {
        m_focus = std::make_unique<FocusWatcher>(*m_hooks.presenter, m_hooks.events, m_platform.windows, *m_scheduler,
                                                 m_platform.clock ? m_platform.clock : systemClock(), [self] {
                                                     // Evaluated on each call, so the watcher gets the
                                                     // frame of the screen the island is on at that
                                                     // moment, not the one at construction.
                                                     return self ? self->m_model->geometry().screenFrame : QRectF();
                                                 });
    }
    if (m_platform.hotKey)
        m_shortcut = std::make_unique<NotchShortcut>(*m_platform.hotKey, [self] {
            if (self)
                self->toggle();
        });

    if (m_hooks.presenter)
        m_subscriptions.push_back(m_hooks.presenter->quiet().observe([self](bool) {
            // The regions are recomputed on a later turn, from the presenter's value at that time
            // rather than from the argument. The controller can go away in between, hence the
            // second check inside.
            if (self)
                postToMain(self.data(), [self] {
                    if (self)
                        self->updatePanelRegions();
                });
        }));

    // The island's state follows the presenter's surface.
    if (m_hooks.presenter)
        m_subscriptions.push_back(m_hooks.presenter->surface().subscribe([self](const IslandSurface& surface) {
            if (!self)
                return;
            const VeskState state = stateFor(surface);
            // Surfaces that map to the same state stop here, so surfaceStateChanged() runs only on
            // a real switch between resting and expanded.
            if (self->m_lastSurfaceState == state)
                return;
            self->m_lastSurfaceState = state;
            self->surfaceStateChanged(state);
        }));

    // Gives the window its first regions without waiting for the view to report a frame.
    updatePanelRegions();
}

// The monitors go first because they hold a plain reference to this controller. Connections and
// subscriptions follow while the members their callbacks use still exist, and the root view is
// taken out of the window before the model and the panel are destroyed.
NotchWindowController::~NotchWindowController()
{
    m_monitors.reset();
    m_idle.reset();
    for (const auto& c : m_observers)
        QObject::disconnect(c);
    m_subscriptions.clear();
    if (m_panel)
        m_panel->window().setContent(nullptr);
}

void NotchWindowController::buildIslandActions()
{
    QPointer<NotchWindowController> self(this);
    // A non-null result also proves that the controller is alive, which is why the actions below
    // use self without another check once they have a manager.
    auto manager = [self]() -> ActivityManager* { return self ? self->m_activities : nullptr; };
    // Returns a copy of the hook, or an empty function when the controller is gone. Since the
    // caller runs the copy, it stays valid even if the call replaces the hooks or destroys the
    // controller.
    auto hook = [self](auto member) { return self ? std::invoke(member, self->m_hooks) : std::decay_t<decltype(std::invoke(member, self->m_hooks))>{}; };

    IslandActions& a = m_islandActions;
    a.openActivity = [self, manager](const QString& id) {
        ActivityManager* m = manager();
        if (!m)
            return;
        const auto activity = m->activity(id);
        // Music and timers have their own home tabs instead of a detail card, so they never reach
        // openDetail() from here.
        if (activity && (activity->kind == ActivityKind::music || activity->kind == ActivityKind::timer)) {
            if (self->m_hooks.openHome)
                self->m_hooks.openHome(activity->kind == ActivityKind::music ? HomeTab::music : HomeTab::timer);
            return;
        }
        // An unknown identifier still goes to the manager, which ignores what it cannot open.
        m->openDetail(id, 0);
    };
    a.closeActivity = [manager](const QString& id) {
        if (auto* m = manager())
            m->closeDetail(id);
    };
    a.setDetailLevel = [manager](const QString& id, int level) {
        if (auto* m = manager())
            m->setDetailLevel(id, level);
    };
    // Posted rather than run at once, so the action does not execute inside the view's event
    // handler; the controller and manager are checked again when it does run.
    a.perform = [self](const QString& action, const QString& id) {
        postToMain(self.data(), [self, action, id] {
            if (self && self->m_activities)
                self->m_activities->perform(action, id);
        });
    };
    a.hoverActivity = [manager](const QString& id, bool hovering) {
        if (auto* m = manager())
            m->setHovering(id, hovering);
    };
    a.activateNotch = [self] {
        if (self)
            self->handleClick();
    };
    a.pluckBegan = [hook](const QPointF& p) {
        if (auto f = hook(&Hooks::popOutPlayer))
            f(p);
    };
    a.pluckMoved = [hook](const QPointF& p) {
        // The 408 × 144 player window stays centred on the pointer.
        if (auto f = hook(&Hooks::movePlayerWindow))
            f(QPointF(p.x() - 204, p.y() - 72));
    };
    a.pluckEnded = [hook] {
        if (auto f = hook(&Hooks::playerReleased))
            f();
    };
    a.retractPill = [manager](const QString& id) {
        ActivityManager* m = manager();
        if (!m)
            return;
        const auto activity = m->activity(id);
        if (!activity)
            return;
        // A pill on its way out or fully shown is sent back by animation; a completed one is ended
        // as dismissed. In other states, such as one already returning, the request is ignored.
        if (activity->state.isEmerging() || activity->state == ActivityState::visible)
            m->beginReturning(id);
        else if (activity->state == ActivityState::completed)
            m->end(id, ActivityState::dismissed);
    };
    a.backToList = [self, manager](const QString& id) {
        ActivityManager* m = manager();
        if (!m)
            return;
        const Hooks& h = self->m_hooks;
        const bool showing = h.showingEarlier && h.showingEarlier(HomeTab::activity);
        // The hook is a toggle, so it is called only when the earlier list is not showing; calling
        // it regardless would hide a list that is already open. Without a showingEarlier hook the
        // list is taken as not showing.
        if (m->fromEarlier().contains(id) && !showing && h.toggleEarlier)
            h.toggleEarlier(HomeTab::activity);
        if (h.openHome)
            h.openHome(HomeTab::activity);
        // Comes last, so membership in the earlier list is looked up and the activity tab is
        // requested before the detail is left.
        m->leaveDetail(id);
    };
    // The pill is dismissed whether or not it carries an action to open.
    a.openLegacyPill = [hook](const PillPresentation& pill) {
        if (pill.action)
            if (auto f = hook(&Hooks::openURL))
                f(pill.action->url);
        if (auto f = hook(&Hooks::dismissEnginePill))
            f();
    };
    a.hoverLegacyPill = [hook](bool hovering) {
        // The quiet-mode pill keeps its own timing.
        const auto key = hook(&Hooks::presenterEnginePillSourceKey);
        if (key && key() == QStringLiteral("quiet"))
            return;
        if (auto f = hook(&Hooks::holdEnginePill))
            f(hovering);
    };
    a.openSettings = [hook] {
        if (auto f = hook(&Hooks::openSettings))
            f();
    };
    a.quit = [hook] {
        if (auto f = hook(&Hooks::quit))
            f();
    };
}

void NotchWindowController::forwardHovering(bool hovering)
{
    // Repeated reports of the same value stop here; a second "not hovering" would otherwise
    // schedule the idle close again.
    if (!m_activities || m_activities->islandHovering() == hovering)
        return;
    m_activities->setIslandHovering(hovering);
    if (hovering)
        m_activities->clearDetailToken(); // a pending idle close of an open card must not fire
    else
        m_activities->scheduleIdleClose();
}

// The hook is looked at when the actions are made, so a view holding older actions does not notice
// one that is set later.
DropActions NotchWindowController::viewDropActions()
{
    QPointer<NotchWindowController> self(this);
    DropActions actions;
    // Where files cannot be sent on, the zones offer only the tray.
    if (m_hooks.airDrop)
        actions.airDrop = [self](const QList<QUrl>& files) {
            if (self)
                self->deliverDrop(files, true);
        };
    actions.hold = [self](const QList<QUrl>& files) {
        if (self)
            self->deliverDrop(files, false);
    };
    return actions;
}

void NotchWindowController::deliverDrop(const QList<QUrl>& files, bool airDrop)
{
    if (m_dropDelivered || files.isEmpty())
        return;
    // Set before the sink runs, so a second report of the same drop, even one arriving from inside
    // the sink, is refused. An empty list returns earlier and does not use up the delivery.
    m_dropDelivered = true;
    if (m_drop)
        m_drop->phase().setIfChanged(DropModel::Phase::none);
    // Without a way to send them, files released on the sending side are held like any others.
    const auto& sink = airDrop && m_hooks.airDrop ? m_hooks.airDrop : m_hooks.hold;
    if (sink)
        sink(files);
}

void NotchWindowController::setContent(QWidget* rootView)
{
    m_panel->window().setContent(rootView);
}

void NotchWindowController::setVisibleRegionProvider(std::function<QRegion()> provider)
{
    m_visibleRegionProvider = std::move(provider);
    // Applied at once, so the visible region does not wait for the next frame report from the
    // view.
    updatePanelRegions();
}

void NotchWindowController::updatePanelRegions()
{
    updatePanelRegions(m_model->islandRect(), m_model->pillRect());
}

// Builds two regions in panel coordinates, with y growing downwards: where clicks are taken,
// widened by an outset, and what is drawn, without it. toAlignedRect() rounds outwards, so a span
// from 10.4 to 110.4 covers pixels 10 to 111 and no edge is cut off.
void NotchWindowController::updatePanelRegions(const QRectF& island, const QRectF& pill)
{
    QRegion input;
    QRegion drawn;
    for (const auto& [r, outset] : {std::pair{island, hitOutset}, std::pair{pill, pillOutset}}) {
        // An island or pill that is hidden or not yet laid out adds nothing, so clicks there pass
        // through.
        if (!usable(r))
            continue;
        input += r.adjusted(-outset, -outset, outset, outset).toAlignedRect();
        drawn += r.toAlignedRect();
    }
    // The small quiet island of a screen without a notch takes clicks a little beyond its edges.
    if (m_hooks.presenter && m_hooks.presenter->quiet().value() && floatingIslandScreen()) {
        const QRectF idle = IdleIslands::islandRect(m_model->geometry()).adjusted(-16, -10, 16, 10);
        const QRectF panel = m_panel->window().frame();
        // Turns screen coordinates, where y grows upwards and bottom() is the top edge, into panel
        // coordinates. With the panel's top at 1080 and the widened island's at 1090, the
        // rectangle starts at y = -10, just above the panel.
        input += QRectF(idle.left() - panel.left(), panel.bottom() - idle.bottom(), idle.width(), idle.height())
                     .toAlignedRect();
    }
    PanelWindow& window = m_panel->window();
    // Both regions are compared first, because this runs on every frame report during an animation
    // and the window should be touched only for a real change.
    if (window.inputRegion() != input)
        window.setInputRegion(input);
    // A provider replaces the drawn region altogether; the input region still comes from the
    // rectangles above.
    if (m_visibleRegionProvider)
        drawn = m_visibleRegionProvider();
    if (window.visibleRegion() != drawn)
        window.setVisibleRegion(drawn);
}

void NotchWindowController::reposition()
{
    const NotchGeometry g = m_model->geometry();
    if (m_hooks.updateRestingIslands) {
        m_hooks.updateRestingIslands(g, m_geometryService->activation());
    } else {
        // Created on first need, and only when no hook looks after the resting islands.
        if (!m_idle) {
            QPointer<NotchWindowController> self(this);
            m_idle = std::make_unique<IdleIslands>(*m_platform.screens, m_platform.makePanel, *m_scheduler, m_engine,
                                                   [self](quint32 display) {
                                                       if (self)
                                                           self->moveToDisplay(display);
                                                   });
        }
        m_idle->update(g, m_geometryService->activation());
    }

    PanelWindow& window = m_panel->window();
    // For a notch centred at x = 756 on a screen whose top edge is at 982, the wanted frame starts
    // at x = 756 - 380 = 376 and y = 982 - 500 = 482.
    const QRectF wanted = NotchPanel::wantedFrame(g);
    if (NotchPanel::isOff(window.frame(), wanted)) {
        window.setFrame(wanted);
        Trace::geometry(g, wanted.x(), wanted.y(), NotchPanel::width, NotchPanel::height);
    }
    // What the window frame did not take up (under 1 pt, or the backend's whole-pixel rounding),
    // the view shifts its content by, so the island stays centred on the notch.
    const double nudge = wanted.x() - window.frame().x();
    // The frame is read back after any move: if 376.5 was wanted and the window sits at 376, the
    // content shifts by 0.5. A difference that is not finite becomes 0, so it cannot reach the
    // layout.
    m_model->horizontalNudge.setIfChanged(std::isfinite(nudge) ? nudge : 0.0);
}

void NotchWindowController::orderFront()
{
    m_panel->window().raise();
}

void NotchWindowController::installMonitors()
{
    // The monitors object doubles as the "already installed" mark, so calling again does not
    // connect the signals twice.
    if (m_monitors)
        return;
    m_monitors = std::make_unique<NotchEventMonitors>(*this, m_platform.input, *m_scheduler);
    // Events in the application's own windows are still watched without a global input source;
    // only the connections below need one.
    if (!m_platform.input)
        return;
    QPointer<NotchWindowController> self(this);
    m_observers.push_back(connect(m_platform.input, &GlobalInput::pointerMoved, this, [self](QPointF) {
        if (self)
            self->trackPointer();
    }));
    m_observers.push_back(connect(m_platform.input, &GlobalInput::mouseDownOutside, this,
                                  [self](Qt::MouseButton button, QPointF) {
                                      if (self)
                                          self->handleGlobalMouseDown(button == Qt::LeftButton);
                                  }));
    m_observers.push_back(connect(m_platform.input, &GlobalInput::buttonsChanged, this, [self](Qt::MouseButtons) {
        if (self)
            self->followDragActivity();
    }));
    // Button changes and the drag sensor feed the same method, so a drag is followed whichever of
    // them reports first.
    if (m_platform.drag)
        m_observers.push_back(connect(m_platform.drag, &DragSensing::changed, this, [self] {
            if (self)
                self->followDragActivity();
        }));
}

// Each call adds its own connections, so it is to be called once per controller.
void NotchWindowController::installWorkspaceObservers()
{
    WindowList* windows = m_platform.windows;
    if (!windows)
        return;
    QPointer<NotchWindowController> self(this);
    m_observers.push_back(connect(windows, &WindowList::applicationActivated, this, [self](RunningApplication app) {
        if (self)
            self->handleAppActivation(app);
    }));
    m_observers.push_back(connect(windows, &WindowList::activeDesktopChanged, this, [self] {
        if (self)
            self->handleDesktopChange();
    }));
}

// The display is stored before refresh(), which reads it, checks that it is still connected and
// forgets it otherwise. The click is traced even when the activation setting forbids moving.
void NotchWindowController::moveToDisplay(quint32 displayID)
{
    Trace::restingIslandClicked(displayID);
    if (m_geometryService->activation() == NotchGeometryService::Activation::never)
        return;
    m_geometryService->setMovedTo(displayID);
    m_geometryService->refresh();
}

void NotchWindowController::pullChanged(double pull)
{
    // Checked for finiteness before clamping, since std::clamp would hand a NaN straight through.
    // A pull of 0.5 gives a stretch of 0.225, one of 1.7 is limited to 0.45, and zero or less
    // gives 0 with the release motion.
    const double p = std::clamp(std::isfinite(pull) ? pull : 0.0, 0.0, 1.0);
    m_model->setPluckStretch(p * 0.45, VeskMotion::choose(p > 0 ? VeskMotion::pull : VeskMotion::release));
}

void NotchWindowController::floatingChanged(bool isFloating)
{
    if (m_lastFloating == isFloating)
        return;
    m_lastFloating = isFloating;
    if (!m_hooks.presenterMusicFloating || !m_hooks.setPresenterMusicFloating)
        return;
    // Written only when the presenter disagrees, so a change that came from the presenter is not
    // sent back to it.
    if (m_hooks.presenterMusicFloating() != isFloating)
        m_hooks.setPresenterMusicFloating(isFloating);
}

std::optional<QRectF> NotchWindowController::screenRect(const QRectF& canvasRect, double outset) const
{
    if (!usable(canvasRect))
        return std::nullopt;
    const QRectF r = canvasRect.adjusted(-outset, -outset, outset, outset);
    // With the panel's left edge at 376 and its top at 982, the canvas rectangle (280, 0, 200, 32)
    // with no outset becomes (656, 950, 200, 32) on the screen. The height is subtracted because
    // the result's origin is its lower edge.
    const QRectF panel = m_panel->window().frame();
    // The canvas's origin is the panel's top-left corner and its y grows downwards.
    return QRectF(panel.left() + r.left(), panel.bottom() - r.top() - r.height(), r.width(), r.height());
}

} // namespace vesk
