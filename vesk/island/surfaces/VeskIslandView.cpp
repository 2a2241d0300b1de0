/*
 * Turns the published state of the island into what is on screen, in two passes. The evaluation
 * pass compares a snapshot of keys with the previous one, lets the timed states react, picks an
 * animation and gives the outline, content, pill and bubble layers new targets. The layout pass
 * reads the presented values, computes one layout and applies it to the items, then reports frames
 * and rest back. Observed changes queue an evaluation, while engine frames run the layout pass
 * alone. The layout pass does nothing until a first evaluation has stored its keys, and later
 * readers such as the visible region use the last layout it left behind.
 */
#include "vesk/island/surfaces/VeskIslandView.h"

#include <QBitmap>
#include <QImage>
#include <QPainter>

#include "vesk/core/Preferences.h"
#include "vesk/core/Trace.h"
#include "vesk/island/drawing/KindAccent.h"
#include "vesk/island/drawing/VeskStyle.h"
#include "vesk/island/model/IslandTrace.h"
#include "vesk/island/surfaces/AlertPillView.h"
#include "vesk/island/surfaces/DetachedPillLayer.h"
#include "vesk/island/surfaces/EchoBubble.h"
#include "vesk/island/surfaces/IslandSurfaceItem.h"
#include "vesk/island/surfaces/SplitBubbleLayer.h"
#include "vesk/island/surfaces/SurfaceContentLayer.h"
#include "vesk/island/views/CompactContent.h"
#include "vesk/island/views/FileDragSource.h" // PillView.h returns its drag source by pointer
#include "vesk/island/views/IslandServices.h"
#include "vesk/island/views/LayerBlurEffect.h"
#include "vesk/island/views/PillView.h"
#include "vesk/island/views/SharedWings.h"

#include <QGraphicsObject>
#include <QGraphicsScene>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>

namespace vesk {

namespace {

using Kind = IslandSurface::Kind;

// An item that draws nothing and carries the canvas's transform, opacity and blur.
class CanvasItem final : public QGraphicsObject {
public:
    CanvasItem() { setFlag(QGraphicsItem::ItemHasNoContents); }
    // Empty on purpose: the item has no extent of its own, and the transform, opacity and effect
    // set on it reach the layers through their parent link.
    QRectF boundingRect() const override { return {}; }
    void paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) override {}
};

// The three kinds that count as an open surface. Dragging the island, the opening timer, the
// echo's suppression and the two rest reports all branch on this answer, so a new open kind has to
// be added here.
bool isExpanded(const IslandSurface& s) { return s.is(Kind::detail) || s.is(Kind::home) || s.is(Kind::dropZones); }

// The style as a number, so that it can be animated like a length. The layout pass splits the
// presented number again: 1.3 is styles 1 and 2 mixed with 0.3 of the latter.
double styleValue(SurfaceBase::Style s) { return double(int(s)); }

// Counts on the styles being numbered 0 to 2 without gaps, in the order in which they blend.
SurfaceBase::Style styleAt(int index) { return SurfaceBase::Style(std::clamp(index, 0, 2)); }

QColor rgb(int r, int g, int b) { return QColor(r, g, b); }

} // namespace

// Keeps addresses, not copies: the view reads the presenter's values through them at each
// evaluation, so the presenter has to outlive the view.
PresenterSource PresenterSource::of(ActivityPresenter& p)
{
    return {&p.surface(), &p.pill(), &p.primary(), &p.music(), &p.timer(), &p.notifications(), &p.earlier(), &p.quiet()};
}

// The order of construction matters. The scene and canvas come first as parents of the layers, the
// timed states before the evaluation that reads their phase, and the first evaluation last,
// because it writes to all the layers. The callbacks capture the view itself and read its members
// when they are called, so they see the state of that moment.
VeskIslandView::VeskIslandView(IslandServices& services, IslandModel& model, PresenterSource presenter,
                               IslandActions actions, DropActions dropActions, Neighbours neighbours,
                               Environment environment, QWidget* parent)
    : QGraphicsView(parent)
    , m_services(services)
    , m_model(model)
    , m_presenter(presenter)
    , m_actions(std::move(actions))
    , m_dropActions(std::move(dropActions))
    , m_neighbours(std::move(neighbours))
    , m_env(std::move(environment))
    , m_scheduler(&services.scheduler)
    , m_engine(model.animationEngine())
    , m_width(m_engine)
    , m_height(m_engine)
    , m_radius(m_engine)
    , m_earWidth(m_engine)
    , m_earHeight(m_engine)
    , m_style(m_engine)
{
    // A transparent view without frame or scroll bars, exactly the canvas.
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAttribute(Qt::WA_TranslucentBackground);
    setStyleSheet(QStringLiteral("background: transparent"));
    viewport()->setAutoFillBackground(false);
    setBackgroundBrush(Qt::NoBrush);
    // Pins the scene's origin to the viewport's top left corner, so that scene positions can be
    // used as offsets from the panel's corner, as screenPoint() does.
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
    setViewportUpdateMode(QGraphicsView::BoundingRectViewportUpdate);
    setMouseTracking(true);
    resize(canvasSize);

    m_scene = new QGraphicsScene(this);
    m_scene->setSceneRect(QRectF(QPointF(0, 0), QSizeF(canvasSize)));
    // Items here move on animation frames, and a spatial index would have to be kept up to date
    // for each move; a plain list suits a handful of items better.
    m_scene->setItemIndexMethod(QGraphicsScene::NoIndex);
    // Every widget on the island inherits the material's colours, never the platform's light ones.
    m_scene->setPalette(VeskStyle::materialPalette());
    setScene(m_scene);

    m_canvas = new CanvasItem;
    m_scene->addItem(m_canvas);
    m_canvasBlur = new LayerBlurEffect;
    // The item takes ownership of the effect, so the member is a plain pointer for setting the
    // radius and must not be deleted separately.
    m_canvas->setGraphicsEffect(m_canvasBlur);

    // Reduced motion is passed as a question rather than a value, so a later change of the setting
    // applies to the next timed step.
    m_states = std::make_unique<TimedViewStates>(*m_scheduler, m_engine, [this] { return reduced(); });
    m_states->echoSuppressed = [this](const QString& id) { return echoSuppressed(id); };
    // Queued rather than run directly, because the states also report changes from inside the
    // evaluation's own handlers, where a nested evaluation would compare against keys not yet
    // replaced.
    m_states->onChange = [this] { scheduleEvaluate(); };
    // The open surface's rest is decided in the layout pass; its inputs that end without a frame
    // (the opening's timer, a leaving content dropped mid-spring) lay out at once rather than on the
    // queued evaluation, which on a busy loop waits behind a slow paint.
    m_states->onOpeningEnd = [this] { relayout(); };

    IslandCompact::Environment compactEnv{m_scheduler, m_env.clock, m_engine, &m_services.views};
    m_pill = std::make_unique<DetachedPillLayer>(m_canvas, m_engine, m_services, m_actions);

    m_surfaceItem = new IslandSurfaceItem(m_canvas);
    // Above sibling items on the canvas that have a lower z value, whatever order they were added
    // in.
    m_surfaceItem->setZValue(2);
    m_content = std::make_unique<SurfaceContentLayer>(m_surfaceItem, m_engine);
    m_content->onAnimationEnd = [this] { relayout(); };
    m_gestures = std::make_unique<SurfaceGestures>(m_model, m_actions);
    m_surfaceItem->onDragChanged = [this](QPointF translation, QPointF scenePos) {
        m_gestures->dragChanged(translation, screenPoint(scenePos), m_presenter.surface->value());
    };
    m_surfaceItem->onDragEnded = [this](QPointF translation, QPointF location, QPointF) {
        // The gesture is judged against the presented size of the last layout, which during a
        // spring differs from the target size, and against the alert flag of the last evaluation.
        m_gestures->dragEnded(translation, location, m_metrics.width, m_metrics.height, m_presenter.surface->value(),
                              m_alertShown, reduced());
    };
    m_surfaceItem->onOpenSettings = [this] {
        if (m_actions.openSettings)
            m_actions.openSettings();
    };
    m_surfaceItem->onQuit = [this] {
        if (m_actions.quit)
            m_actions.quit();
    };

    m_echo = std::make_unique<EchoBubble>(m_canvas, m_engine);
    m_split = std::make_unique<SplitBubbleLayer>(m_canvas, compactEnv);
    // Answers with the presented height, so the bubble layer follows the island while it is still
    // moving.
    m_split->islandHeight = [this] { return m_metrics.height; };
    m_split->reduced = [this] { return reduced(); };
    // Only the model is written here. The observer on the main identifier, registered below, then
    // brings the new main activity in through an ordinary evaluation.
    m_split->promote = [this](const QString& id) { m_model.islandMainID.setIfChanged(id); };
    m_split->absorb = [this] { m_states->scheduleBubbleAbsorb(); };
    m_split->activate = [this] {
        if (m_actions.activateNotch)
            m_actions.activateNotch();
    };

    // Every change of what the island reads evaluates again on the next turn (the published values
    // announce before they store).
    auto later = [this](const auto&) { scheduleEvaluate(); };
    m_subscriptions.push_back(m_presenter.surface->observe(later));
    m_subscriptions.push_back(m_presenter.pill->observe(later));
    m_subscriptions.push_back(m_presenter.primary->observe(later));
    m_subscriptions.push_back(m_presenter.music->observe(later));
    m_subscriptions.push_back(m_presenter.timer->observe(later));
    m_subscriptions.push_back(m_presenter.notifications->observe(later));
    m_subscriptions.push_back(m_presenter.earlier->observe(later));
    m_subscriptions.push_back(m_presenter.quiet->observe(later));
    m_subscriptions.push_back(m_model.geometry.observe(later));
    m_subscriptions.push_back(m_model.hovering.observe(later));
    m_subscriptions.push_back(m_model.pressed.observe(later));
    m_subscriptions.push_back(m_model.islandMainID.observe(later));
    m_subscriptions.push_back(m_model.horizontalNudge.observe(later));
    m_subscriptions.push_back(m_model.swipeNudge.observe(later));
    m_subscriptions.push_back(m_model.swipeStretch.observe(later));
    m_subscriptions.push_back(m_model.pluckStretch.observe(later));
    // An alert pill's picture arriving (or going) changes the island's width.
    if (m_services.pills.attachments)
        m_subscriptions.push_back(m_services.pills.attachments->observe(later));
    // Frames need no evaluation: the targets are unchanged and just the presented values have
    // moved. Without an engine there are no frames, and layout then follows evaluations, resizes
    // and the callbacks above.
    if (m_engine)
        m_frame = connect(m_engine, &AnimationEngine::layoutFrame, this, [this] { relayout(); });
    connect(&m_services.jiggle, &IslandJiggle::jiggle, this, [this] { m_states->absorbPulse(); });

    // With no earlier keys this run places the outline values at their targets directly, and skips
    // the change handlers. A view created on an open surface therefore does not start an opening.
    evaluate();
}

VeskIslandView::~VeskIslandView()
{
    // Qt would drop this connection only in the base class destructor, after the members are gone.
    // Frames and published values are cut off first, so that neither can start a layout or
    // evaluation while the layers are being taken down.
    disconnect(m_frame);
    m_subscriptions.clear();
    // The layers delete their items; the scene goes with the view.
    m_split.reset();
    m_echo.reset();
    m_content.reset();
    m_pill.reset();
}

// Either source is enough. It is asked anew each time and not cached, so a change of the display
// option needs no notice to be seen by the next evaluation.
bool VeskIslandView::reduced() const { return m_env.reduceMotion || VeskMotion::display().reduceMotion(); }

// The neighbour callbacks and values are plain reads without an observer here, so whoever changes
// what lies behind them has to call this for the island to follow.
void VeskIslandView::neighboursChanged() { scheduleEvaluate(); }

void VeskIslandView::scheduleEvaluate()
{
    // Many changes in one turn of the event loop become one evaluation: the first sets the flag
    // and posts the call, the others return here.
    if (m_evaluatePending)
        return;
    m_evaluatePending = true;
    // The view is the context of the call, so a call still queued when the view is destroyed is
    // dropped by Qt. Running on a later turn also means the published values have been stored by
    // then.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // A direct evaluation may have run since this call was posted, and it clears the flag.
            // If another change then posts a second call, the first one to arrive does the work
            // and the second finds the flag down.
            if (!m_evaluatePending)
                return;
            evaluate();
        },
        Qt::QueuedConnection);
}

// For a result within the same turn. A queued evaluation still on its way then finds the flag
// cleared and does nothing, unless something changed again in between.
void VeskIslandView::evaluateNow() { evaluate(); }

// --- Sizing -----------------------------------------------------------------------------------

SurfaceSizingInput VeskIslandView::sizingInput() const
{
    // Gathers the current values into one input, so that a sizing works from a single moment even
    // if the presenter changes afterwards.
    const NotchGeometry& g = m_model.geometry.value();
    SurfaceSizingInput in;
    in.notch = g.notchRect.size();
    in.source = g.source;
    in.floatingIslandEnabled = floatingIslandEnabled();
    in.surface = m_presenter.surface->value();
    in.pill = m_presenter.pill->value();
    in.primary = m_presenter.primary->value();
    in.hasMusic = m_presenter.music->value().has_value();
    in.hasTimer = m_presenter.timer->value().has_value();
    in.notificationCount = int(m_presenter.notifications->value().size());
    in.earlierCount = int(m_presenter.earlier->value().size());
    // Neighbour callbacks may be unset. This one then leaves the input's default in place, and the
    // next one counts as false.
    if (m_neighbours.showingEarlier)
        in.showingEarlier = m_neighbours.showingEarlier();
    in.hasLastPlayedTrack = m_neighbours.hasLastPlayedTrack && m_neighbours.hasLastPlayedTrack();
    in.clipboardTabHeight = m_neighbours.clipboardTabHeight;
    in.islandMainID = m_model.islandMainID.value();
    // The phase changes during an evaluation, as its handlers may advance it. That is why
    // evaluate() gathers this input a second time after they have run.
    in.quietPhase = m_states ? m_states->quietPhase() : 0;
    // On the floating island the island is the alert pill: it takes the pill's whole width, its
    // picture included, so no part of the pill lies outside the island's outline.
    in.pillWidth = [this](const PillContent& c) { return PillView::estimatedWidth(c, hasAttachment(c.id)); };
    // Borrowed, like the view captured by the width callback above, so the input and a sizing made
    // from it are for use during the view's lifetime.
    in.views = &m_services.views;
    return in;
}

bool VeskIslandView::hasAttachment(const QString& pillID) const
{
    // Without an attachment store no pill has a picture. Width estimate, content size and layout
    // all ask here, so that they agree on the pill's width.
    return m_services.pills.attachments && m_services.pills.attachments->value().contains(pillID);
}

// Built anew on each call from the values of that moment, so two calls on either side of a change
// can differ. Callers that need several answers about the same moment should keep one sizing and
// ask it repeatedly.
SurfaceSizing VeskIslandView::sizing() const { return SurfaceSizing(sizingInput(), m_actions); }

bool VeskIslandView::wantsQuietIsland() const
{
    const NotchGeometry& g = m_model.geometry.value();
    if (!floatingIslandEnabled() || g.source != NotchGeometry::Source::simulated || !m_presenter.quiet->value())
        return false;
    // The presenter being quiet is not enough: a surface with anything on it keeps the island in
    // its normal form.
    if (!(m_presenter.surface->value() == IslandSurface::resting()))
        return false;
    // A legacy pill that is already returning counts as gone, so the quiet island need not wait
    // for it to disappear. Another pill, or a legacy one not yet returning, holds it back.
    const auto& pill = m_presenter.pill->value();
    return !pill || (pill->legacyPill() && pill->returning());
}

VeskIslandView::Keys VeskIslandView::keysFor(const SurfaceSizing& sizing) const
{
    const IslandSurface& s = m_presenter.surface->value();
    const auto& pill = m_presenter.pill->value();
    // A snapshot of what the next evaluation compares. Some keys select the animation of a change,
    // others trigger a handler in the timed states, and the base tells whether the outline has a
    // new target.
    Keys k;
    k.isHud = s.is(Kind::hud);
    k.isHome = s.is(Kind::home);
    k.homeTab = s.homeTab() ? toString(*s.homeTab()) : QString();
    k.quiet = m_presenter.quiet->value();
    k.pill = DetachedPill::pillKey(s, pill);
    // Home has one key for all its tabs, since a change of tab is told by the tab key. The kinds
    // that are not open share \"none\", so going from compact to wings does not count as a change
    // of surface here, while going from compact to a detail does.
    k.surface = s.is(Kind::home) ? QStringLiteral("home")
                                 : (s.is(Kind::detail) || s.is(Kind::dropZones)) ? s.identity() : QStringLiteral("none");
    // The level is -1 outside a detail, so it cannot be confused with level 0. Opening a detail
    // changes this key as well, but the surface key is tested earlier and decides the animation.
    k.detailLevel = s.is(Kind::detail) ? s.detailLevel().value_or(0) : -1;
    k.expanded = isExpanded(s);
    // Set just while the presenter's pill activity is in its returning state. The identifier
    // appearing is what starts the absorb pulse in evaluate().
    if (pill && pill->activity() && pill->activity()->state.is(ActivityState::Case::returning))
        k.returningPillID = pill->activity()->id;
    if (const auto alert = sizing.alertPill())
        k.alertID = alert->content.id;
    k.wantsQuietIsland = wantsQuietIsland();
    k.displayID = m_model.geometry.value().displayID;
    k.quietPhase = m_states->quietPhase();
    k.base = sizing.islandBase();
    return k;
}

Animation VeskIslandView::surfaceAnimation(const Keys& a, const Keys& b) const
{
    if (reduced())
        return VeskMotion::reduced;
    // Transactions first, then the implicit animations innermost first.
    if (a.isHud != b.isHud)
        return TimedViewStates::hudTransaction(false);
    // One change usually alters several keys, and the first test that matches wins. Closing home
    // changes the home flag, the tab and the surface key together; as this test comes before the
    // other two, the content-out spring is used rather than the standard animation.
    if (a.isHome != b.isHome && !b.isHome)
        return TimedViewStates::contentOutSpring();
    // Opening home on a tab also matches here, as the tab key goes from empty to a name, so the
    // later test of the surface key is not reached. A detail has no tab and passes on to that
    // test.
    if (a.homeTab != b.homeTab)
        return VeskMotion::standard;
    if (a.quiet != b.quiet)
        return VeskMotion::standard;
    if (a.pill != b.pill)
        return DetachedPill::pillAnimation(m_presenter.pill->value());
    if (a.surface != b.surface)
        return TimedViewStates::contentInSpring();
    if (a.detailLevel != b.detailLevel)
        return VeskMotion::detail;
    // The phase may have been changed by a handler moments ago. The states then hold the animation
    // that belongs to that change, and using it keeps the outline in step with the canvas's
    // collapse.
    if (a.quietPhase != b.quietPhase)
        return m_states->quietPhaseAnimation();
    return VeskMotion::standard;
}

bool VeskIslandView::echoSuppressed(const QString& id) const
{
    // Asked when the echo step runs, not when the alert left, so it reads the state of that later
    // moment. After the open surfaces it looks for the activity in the notifications, the timer,
    // the primary activity, the compact surface and the split pair; one match is enough.
    const IslandSurface& s = m_presenter.surface->value();
    if (isExpanded(s))
        return true;
    for (const auto& a : m_presenter.notifications->value())
        if (a.id == id)
            return true;
    if (const auto& t = m_presenter.timer->value(); t && t->id == id)
        return true;
    if (const auto& p = m_presenter.primary->value(); p && p->id == id)
        return true;
    // A compact surface is taken to carry an activity, which is why it is read without a test.
    if (s.is(Kind::compact) && s.activity()->id == id)
        return true;
    // This last test has to build a whole sizing, unlike those above, which only read published
    // values. Both halves of the split count as in view.
    if (const auto split = sizing().splitBubble(); split && (split->main.id == id || split->bubble.id == id))
        return true;
    return false;
}

std::optional<QColor> VeskIslandView::ambientColor() const
{
    // The tab decides first, then the kind of an open detail. Other surfaces get no ambient
    // colour.
    const IslandSurface& s = m_presenter.surface->value();
    const auto& average = m_services.views.compactParts().averageColor;
    if (const auto tab = s.homeTab()) {
        switch (*tab) {
        case HomeTab::music: {
            const auto& music = m_presenter.music->value();
            // The playing track's artwork is preferred. With no track, or a track without artwork,
            // the last played one is asked for, and if no average colour comes out of that either,
            // the fixed colour below is used.
            std::optional<QByteArray> art = music ? music->artwork : std::nullopt;
            if (!art && m_neighbours.lastPlayedArtwork)
                art = m_neighbours.lastPlayedArtwork();
            if (const auto c = average ? average(art) : std::nullopt)
                return c;
            return rgb(255, 138, 91);
        }
        case HomeTab::timer: return rgb(255, 158, 10);
        case HomeTab::activity: return rgb(10, 132, 255);
        case HomeTab::clipboard: return rgb(191, 90, 242);
        }
    }
    if (!s.is(Kind::detail))
        return std::nullopt;
    const Activity& a = *s.activity();
    switch (a.kind) {
    case ActivityKind::screenshot: return VeskStyle::accent();
    case ActivityKind::timer: return rgb(255, 158, 10);
    case ActivityKind::music: {
        // The artwork is read only if the payload really holds playing information. A missing or
        // different payload gives a null pointer, which leads to an average asked for without a
        // picture and then to the fixed colour.
        const NowPlayingInfo* info = a.payload ? std::get_if<NowPlayingInfo>(&*a.payload) : nullptr;
        if (const auto c = average ? average(info ? info->artwork : std::nullopt) : std::nullopt)
            return c;
        return rgb(255, 138, 91);
    }
    case ActivityKind::call: return rgb(48, 209, 88);
    case ActivityKind::notification: {
        if (m_neighbours.notificationAmbientTint)
            if (const auto c = m_neighbours.notificationAmbientTint(a))
                return c;
        return rgb(10, 132, 255);
    }
    case ActivityKind::welcome: {
        // The tour's step colours are the kinds' accents taken in order of position.
        const int step = m_neighbours.tourStep ? m_neighbours.tourStep() : 0;
        // Keeps the step inside the list of kinds: a negative step takes the first accent, and one
        // past the end keeps the last instead of reading beyond the array.
        const int i = std::clamp(step, 0, int(allActivityKinds.size()) - 1);
        return accent(allActivityKinds[std::size_t(i)]);
    }
    default:
        return std::nullopt;
    }
}

// --- Evaluation -------------------------------------------------------------------------------

void VeskIslandView::evaluate()
{
    // Cleared at the start, so a change announced while this runs can ask for another evaluation.
    m_evaluatePending = false;
    const bool first = !m_keys;
    const bool reduce = reduced();

    // Change handlers first: they may move the quiet phase, which the outline depends on.
    SurfaceSizing sizing1 = sizing();
    Keys now = keysFor(sizing1);
    if (!first) {
        const Keys& was = *m_keys;
        // Fires when a returning pill appears or is replaced by one with another identifier.
        // Evaluations during the same return, and its end, do not pulse again.
        if (now.returningPillID && now.returningPillID != was.returningPillID)
            m_states->scheduleAbsorb();
        if (now.alertID != was.alertID) {
            // The lead comes from the new alert and is absent when the alert has gone. The
            // activity is that of the presenter's present pill, which can be none even while an
            // alert shows.
            const auto alert = sizing1.alertPill();
            std::optional<QString> activityID;
            if (const auto& pill = m_presenter.pill->value(); pill && pill->activity())
                activityID = pill->activity()->id;
            m_states->alertChanged(now.alertID, alert ? std::optional(alert->content.lead) : std::nullopt, activityID);
        }
        if (now.expanded != was.expanded)
            m_states->expandedChanged(now.expanded);
        if (now.wantsQuietIsland != was.wantsQuietIsland)
            m_states->quietChanged(now.wantsQuietIsland);
        if (now.displayID != was.displayID)
            m_states->displayChanged();
        m_evaluatePending = false; // the handlers' own change notices are part of this evaluation
    }
    // Sized again because the handlers above may have moved the quiet phase. The first sizing
    // would still describe the outline of the old phase, and the island would set off for the
    // wrong target.
    const SurfaceSizing sizing = SurfaceSizing(sizingInput(), m_actions);
    now.quietPhase = m_states->quietPhase();
    now.base = sizing.islandBase();

    // All outline values share this one animation, so width, height, radius, ears and style move
    // together. On the first run it does not matter, as the values are placed directly.
    const Animation animation = first ? VeskMotion::standard : surfaceAnimation(*m_keys, now);
    m_targetBase = now.base;
    m_targetSurface = m_presenter.surface->value().identity();
    // A value is sent off only if its target differs. An unrelated evaluation, such as one caused
    // by a hover, therefore leaves a running spring alone instead of restarting it with another
    // animation.
    auto move = [&](AnimatedValue& v, double target) {
        if (first)
            v.setImmediately(target);
        else if (v.target() != target)
            v.animateTo(target, animation);
    };
    move(m_width, m_targetBase.width);
    move(m_height, m_targetBase.height);
    move(m_radius, m_targetBase.bottomRadius);
    move(m_earWidth, m_targetBase.earWidth);
    move(m_earHeight, m_targetBase.earHeight);
    move(m_style, styleValue(m_targetBase.style));
    if (!first && (m_keys->base != now.base))
        m_lastAnimation = animation;

    const auto alert = sizing.alertPill();
    // Kept for the code that runs between evaluations: the end of a drag and the layout pass both
    // read it.
    m_alertShown = alert.has_value();
    updateContent(sizing, animation, !first);

    // The detached pill and its neck.
    const Animation pillAnimation = VeskMotion::choose(DetachedPill::pillAnimation(m_presenter.pill->value()), reduce);
    // The pill follows an animation of its own rather than the outline's, since it can leave or
    // return while the outline stands still.
    m_pill->update(m_presenter.pill->value(), sizing.isFloating(), reduce, pillAnimation);

    // The bubble layer.
    const auto split = sizing.splitBubble();
    // The echo is judged by the drawn lead, not the shown one, so an echo on its way out still
    // counts as present until its removal has finished.
    m_bubbleKind = SplitBubble::choose(m_states->echoDrawn().has_value(), alert.has_value(),
                                       isExpanded(m_presenter.surface->value()), split);
    m_echo->setLead(m_bubbleKind == BubbleKind::echo ? m_states->echoDrawn() : std::nullopt);
    // The split is read without a test here, which is right as long as the choice answers
    // \"split\" only when it was given one. On the first run no animation is passed.
    m_split->setBubble(m_bubbleKind == BubbleKind::split ? std::optional(split->bubble) : std::nullopt,
                       first ? std::nullopt : std::optional(animation));
    m_ambient = ambientColor();

    setAccessibleName(islandAccessibilityLabel(m_presenter.primary->value()
                                                   ? std::optional(m_presenter.primary->value()->title)
                                                   : std::nullopt));
    // Stored only after the comparisons above, which need the old keys, and before the layout,
    // which returns at once when there are none.
    m_keys = now;
    relayout();
}

void VeskIslandView::updateContent(const SurfaceSizing& sizing, const Animation& animation, bool animate)
{
    const IslandSurface& s = m_presenter.surface->value();
    const NotchGeometry& g = m_model.geometry.value();
    const QSizeF notch = g.notchRect.size();
    const bool hovering = m_model.hovering.value();
    const bool reduce = reduced();
    const auto alert = sizing.alertPill();
    const auto split = sizing.splitBubble();
    IslandCompact::Environment env{m_scheduler, m_env.clock, m_engine, &m_services.views};
    const IslandViews* views = &m_services.views;

    // The spec carries an identity and two callbacks: one builds the widget, the other passes new
    // input to a widget that already exists. The callbacks hold copies of their inputs because
    // they can outlive this call; what they hold by pointer belongs to the services or the model.
    SurfaceContentLayer::Spec spec;
    spec.identity = SurfaceContent::identity(s, alert ? std::optional(alert->content.id) : std::nullopt, split);

    if (alert) {
        // An alert takes the island's content whatever the surface kind is, so the switch over
        // kinds below is reached only without one.
        const AlertPill pill = *alert;
        const IslandActions actions = m_actions;
        // Asks the presenter at the time of the call, so an action on the pill works with the pill
        // present then and not with the one copied into the spec.
        auto currentPill = [this] { return m_presenter.pill->value(); };
        AnimationEngine* engine = m_engine;
        const PillServices* pills = &m_services.pills;
        spec.make = [pill, engine, pills, currentPill, actions]() -> QWidget* {
            return AlertPillView::make(pill, engine, pills, currentPill, actions);
        };
        spec.update = [pill, currentPill, actions](QWidget* w) {
            // A widget of another type is left untouched rather than being cast blindly; the other
            // update callbacks here do the same.
            if (auto* view = qobject_cast<PillView*>(w))
                AlertPillView::update(view, pill, currentPill, actions);
        };
        // The same measure, picture included, goes into the layout input in relayout(). Were the
        // two to differ, the content would not fit the place laid out for it.
        spec.fixedSize = AlertPillView::capsuleSize(pill, hasAttachment(pill.content.id));
        spec.outset = PillView::margins();
        spec.interactive = true;
    } else {
        // Used for a compact surface and for the main half of a split, so both present an activity
        // in the same way.
        auto compactSpec = [&](const Activity& a) {
            switch (sizing.compactPresentation(a)) {
            case SurfaceSizing::CompactPresentation::longPill: {
                const double h = g.notchRect.height();
                spec.make = [a, h, env]() -> QWidget* { return new IslandCompact::Compact(a, h, env); };
                spec.fixedSize = QSizeF(IslandCompact::Compact::width, h);
                break;
            }
            case SurfaceSizing::CompactPresentation::scaledView: {
                // The scaled form takes the notch size from the sizing and not from the geometry,
                // together with the reduced inner scale.
                const ActivityViewInput input{a, sizing.notchSize(), 0, 0, hovering};
                // Releasing the pointer hands the new widget to whoever called the callback, which
                // then has to own it.
                spec.make = [views, input]() -> QWidget* { return ActivityUI::compactView(*views, input).release(); };
                spec.innerScale = 0.86;
                break;
            }
            case SurfaceSizing::CompactPresentation::view: {
                const ActivityViewInput input{a, notch, 0, 0, hovering};
                spec.make = [views, input]() -> QWidget* { return ActivityUI::compactView(*views, input).release(); };
                break;
            }
            }
            // Repeats the choice of size made in the switch. If the scaled form were updated with
            // the geometry's notch instead, a view built for one size would be told another on its
            // first update.
            const ActivityViewInput update{a, sizing.compactPresentation(a) == SurfaceSizing::CompactPresentation::scaledView
                                                  ? sizing.notchSize()
                                                  : notch,
                                           0, 0, hovering};
            spec.update = [update](QWidget* w) {
                if (auto* view = qobject_cast<ActivityView*>(w))
                    view->update(update);
            };
        };
        switch (s.kind()) {
        case Kind::compact:
            compactSpec(*s.activity());
            break;
        case Kind::wings:
            // When the pair is split, the island shows just the main activity and the bubble layer
            // draws the other. Without a split, one shared view holds both wings.
            if (split) {
                compactSpec(split->main);
            } else {
                const WingsContent wings = *s.wingsContent();
                spec.make = [views, wings, notch, hovering]() -> QWidget* {
                    auto* view = new ActivityUI::SharedWings(*views);
                    view->update(wings, notch, hovering);
                    return view;
                };
                spec.update = [wings, notch, hovering](QWidget* w) {
                    if (auto* view = qobject_cast<ActivityUI::SharedWings*>(w))
                        view->update(wings, notch, hovering);
                };
            }
            break;
        case Kind::detail: {
            const ActivityViewInput input{*s.activity(), notch, s.detailLevel().value_or(0), 0, hovering};
            // The actions are handed over when the view is built; the update below passes the
            // input alone, so an existing view keeps those it was made with.
            ActivityViewActions viewActions;
            viewActions.close = m_actions.closeActivity;
            viewActions.setDetailLevel = m_actions.setDetailLevel;
            viewActions.perform = m_actions.perform;
            viewActions.back = m_actions.backToList;
            viewActions.queue = m_neighbours.musicQueue;
            spec.make = [views, input, viewActions]() -> QWidget* {
                return ActivityUI::detailView(*views, input, viewActions).release();
            };
            spec.update = [input](QWidget* w) {
                if (auto* view = qobject_cast<ActivityView*>(w))
                    view->update(input);
            };
            spec.interactive = true;
            break;
        }
        case Kind::resting:
            break; // only the material: no content, no padding
        case Kind::hud:
        case Kind::home:
        case Kind::dropApproach:
        case Kind::dropZones: {
            const SurfaceViewInput input{s, notch};
            const DropActions drop = m_dropActions;
            spec.make = [views, input, drop]() -> QWidget* { return makeSurfaceView(*views, input, drop).release(); };
            spec.update = [input](QWidget* w) {
                if (auto* view = qobject_cast<IslandSurfaceView*>(w))
                    view->update(input);
            };
            // Of the four kinds handled here, home and the drop zones take input, while the
            // head-up display and the drop approach do not.
            spec.interactive = isExpanded(s);
            break;
        }
        }
    }
    const auto transition = SurfaceContent::transitionFor(s, sizing.isFloating(), reduce);
    m_content->set(spec, transition, animation, animate);
    // The island's own drag gesture is off while a surface is open, leaving pointer movement to
    // the open surface's content.
    m_surfaceItem->setDragEnabled(!isExpanded(s));
}

// --- Layout -----------------------------------------------------------------------------------

void VeskIslandView::relayout()
{
    // Before the first evaluation there are no targets to lay out, though a resize or a frame may
    // already ask for it.
    if (!m_keys)
        return;
    const NotchGeometry& g = m_model.geometry.value();
    const double notchHeight = g.notchRect.height();
    const IslandSurface& s = m_presenter.surface->value();
    const bool floating = floatingIslandEnabled() && g.source == NotchGeometry::Source::simulated;

    // The presented outline: the animated base between its two nearest styles, with the model's
    // presented hover and press.
    const double hover = m_model.hoverProgress().value();
    const double press = m_model.pressProgress().value();
    SurfaceBase base{m_width.value(), m_height.value(), m_radius.value(), m_earWidth.value(), m_earHeight.value(),
                     SurfaceBase::Style::resting};
    // A spring may overshoot, so the number is held within the known styles. At 1.3 the metrics of
    // styles 1 and 2 are mixed with 0.3; at exactly 2 both ends are style 2 and the mix changes
    // nothing.
    const double style = std::clamp(m_style.value(), 0.0, 2.0);
    const int lo = int(std::floor(style));
    const int hi = std::min(lo + 1, 2);
    base.style = styleAt(lo);
    const VeskSurfaceMetrics low = VeskSurfaceMetrics::animated(base, hover, press);
    base.style = styleAt(hi);
    const VeskSurfaceMetrics high = VeskSurfaceMetrics::animated(base, hover, press);
    m_metrics = VeskSurfaceMetrics::mix(low, high, style - lo);
    // Where the outline will end, with hover and press as plain yes or no instead of their
    // presented progress. Layout and content growth compare it with the presented metrics.
    const VeskSurfaceMetrics target = VeskSurfaceMetrics::make(m_targetBase, m_model.hovering.value(), m_model.pressed.value());

    IslandLayoutInput in;
    in.canvas = QSizeF(size());
    in.notchHeight = notchHeight;
    in.floating = floating;
    in.quietCollapse = m_states->quietCollapse();
    in.arrival = m_states->arrival();
    in.horizontalNudge = m_model.horizontalNudge.value();
    in.metrics = m_metrics;
    in.targetMetrics = target;
    in.expandedStyle = m_targetBase.style == SurfaceBase::Style::expanded;
    in.restingContent = s.is(Kind::resting) && !m_alertShown;
    in.swipeNudge = m_model.presentedSwipeNudge().value();
    in.absorb = m_states->absorb();
    in.swipeStretch = m_model.presentedSwipeStretch().value();
    in.pluckStretch = m_model.presentedPluckStretch().value();
    // The sizing is rebuilt for the pill's size only while an alert shows, as this pass runs on
    // each animation frame.
    if (m_alertShown) {
        if (const auto alert = sizing().alertPill())
            in.alertPillSize = AlertPillView::capsuleSize(*alert, hasAttachment(alert->content.id));
    }
    in.pill = m_pill->layoutPill(notchHeight);
    in.leavingPills = m_pill->leavingPills(notchHeight);
    in.neck = m_pill->layoutNeck();
    bool splitDrawn = false;
    // The layout has room for one bubble, and the echo goes first. Otherwise the split layer is
    // asked whatever the chosen kind, so it can still place a bubble of its own; the flag
    // remembers whose bubble the result is.
    if (m_bubbleKind == BubbleKind::echo && m_states->echoDrawn()) {
        in.bubble = IslandLayoutInput::Bubble{true, m_states->echoProgress(), 0};
    } else if (const auto b = m_split->layoutBubble()) {
        in.bubble = *b;
        splitDrawn = true;
    }
    m_layout = IslandLayout::compute(in);

    // Canvas.
    m_canvas->setTransform(m_layout.canvas);
    m_canvas->setOpacity(m_layout.canvasOpacity);
    m_canvasBlur->setBlurRadius(m_layout.canvasBlur);

    // Surface and its content.
    m_surfaceItem->setGeometry(m_layout.surface.rect, m_layout.surfaceShape, m_layout.surface.local);
    // The material is drawn with the radius the layout arrived at, so that its corners match the
    // shape given to the surface item. The rest of the presented metrics stay as they are.
    VeskSurfaceMetrics materialMetrics = m_metrics;
    materialMetrics.bottomRadius = m_layout.surfaceRadius;
    m_surfaceItem->setMaterial(VeskMaterial{materialMetrics, notchHeight, m_ambient, floating},
                               GlassContext{VeskMotion::display().reduceTransparency(), viewport()});
    m_surfaceItem->setShadow(m_metrics.shadowOpacity, m_metrics.shadowRadius, m_metrics.shadowY);
    // Pairs the presented size with the target size, so growing content can follow the ratio. With
    // a width of 300 on the way to 400, for example, the outline has reached three quarters of it.
    const GrowWithSurface grow{QSizeF(m_metrics.width, m_metrics.height), QSizeF(target.width, target.height),
                               SurfaceContent::growsWithSurface(isExpanded(s), m_states->opening(), reduced())};
    m_content->layout(m_layout.contentRect, grow);

    // Pill, neck and bubble.
    m_pill->apply(m_layout);
    // Each layer gets the bubble only if it is its own, and nothing otherwise, so the two never
    // draw in the same place.
    m_echo->apply(m_bubbleKind == BubbleKind::echo ? m_layout.bubble : std::nullopt);
    m_split->apply(splitDrawn ? m_layout.bubble : std::nullopt);

    // Frames back to the model, and the glass rest.
    TimedViewStates::islandRectChanged(m_model, m_layout.islandRect);
    TimedViewStates::pillRectChanged(m_model, m_layout.pillRect);
    const bool glassZero = m_metrics.glass == 0;
    // The states are told only when the answer flips, not on each frame. The first layout has
    // nothing to compare with and just records the answer.
    if (m_glassZero && *m_glassZero != glassZero)
        m_states->glassMetricChanged(glassZero);
    m_glassZero = glassZero;

    // An open surface come to rest: its outline still, the content no longer growing
    // with it and laid out at full size, so the controls sit where they are drawn, clicks land
    // where they show and the input region covers them. Told again after each later movement.
    const auto still = [](const AnimatedValue* v) { return !v->isMoving(); };
    // All three have to be over: the opening's timer, the content's transition and the motion of
    // the base values. Each can be the last to end, which is why the first two trigger a layout of
    // their own.
    const bool settled = !m_states->opening() && !m_content->isAnimating()
                         && std::all_of(std::begin(m_baseValues), std::end(m_baseValues), still);
    const bool atRest = isExpanded(s) && m_targetBase.style == SurfaceBase::Style::expanded && settled;
    // Reported on the step from moving to resting alone. The flag drops as soon as a layout finds
    // the surface moving, which arms the next report.
    if (atRest && !m_expandedAtRest)
        Trace::expandedAtRest(s.identity());
    m_expandedAtRest = atRest;
    // Any other surface likewise, once the outline has reached the one it asks for: its wings and
    // what it holds take clicks where they show.
    const bool surfaceAtRest = !isExpanded(s) && settled && m_targetSurface == s.identity();
    // The identity has to match the evaluated one, because a new surface may already be published
    // while its evaluation is still queued. The outline is then still, but at the old surface's
    // target, and must not be reported for the new one.
    if (surfaceAtRest && !m_surfaceAtRest)
        Trace::islandAtRest(s.identity());
    m_surfaceAtRest = surfaceAtRest;
}

QRegion VeskIslandView::visibleRegion() const
{
    // Without a compositor this region is the window's shape, and every pixel inside it shows
    // (transparent ones as black): follow the drawn outlines, not their bounding boxes.
    QRegion region;
    auto addPath = [&region](const QPainterPath& path) {
        // Rounded outwards to whole pixels so no edge is cut: a path from 10.4 to 30.6 gets a mask
        // from 10 to 31, which is 21 pixels wide.
        const QRect bounds = path.boundingRect().toAlignedRect();
        if (path.isEmpty() || bounds.isEmpty())
            return;
        // Rasterised rather than flattened to a polygon, so small radii keep their curve.
        QImage mask(bounds.size(), QImage::Format_ARGB32_Premultiplied);
        // A new image holds undefined pixels, and leftovers would end up in the region.
        mask.fill(Qt::transparent);
        QPainter painter(&mask);
        // A region knows only inside and outside, so edge pixels have to be decided either way
        // instead of being partly covered.
        painter.setRenderHint(QPainter::Antialiasing, false);
        // Moves the path's corner to the mask's origin; the finished region is moved back by the
        // same amount below.
        painter.translate(-bounds.topLeft());
        painter.fillPath(path, Qt::black);
        // The painter has to let go of the image before its alpha is read.
        painter.end();
        region += QRegion(QBitmap::fromImage(mask.createAlphaMask())).translated(bounds.topLeft());
    };
    auto addCapsule = [&addPath](const QRectF& frame) {
        if (frame.isEmpty())
            return;
        QPainterPath path;
        // Half the shorter side gives full round ends: a frame of 200 by 40 gets a radius of 20.
        const double radius = std::min(frame.width(), frame.height()) / 2;
        path.addRoundedRect(frame, radius, radius);
        addPath(path);
    };
    // The shape is kept in the surface's own coordinates, so it passes through the surface's
    // transform before it can be joined with the frames of the others.
    addPath(m_layout.surface.transform.map(m_layout.surfaceShape));
    if (m_layout.pill)
        addCapsule(m_layout.pill->frame());
    for (const auto& p : m_layout.leavingPills)
        addCapsule(p.frame());
    if (m_layout.neck && !m_layout.neck->frame().isEmpty())
        region += m_layout.neck->frame().toAlignedRect();
    if (m_layout.bubble)
        addCapsule(m_layout.bubble->frame());
    return region;
}

QPointF VeskIslandView::screenPoint(const QPointF& scenePos) const
{
    // The panel is centred on the notch with its top on the screen's top edge; screen coordinates
    // have their origin at the bottom left with y up.
    const NotchGeometry& g = m_model.geometry.value();
    // On a canvas 600 wide with the notch centred at 700 and no nudge, the panel starts at 400. On
    // a screen 900 high with its origin at 0, the scene point (50, 10) then becomes (450, 890).
    const double panelX = g.notchRect.center().x() - canvasSize.width() / 2.0 - m_model.horizontalNudge.value();
    return QPointF(panelX + scenePos.x(), g.screenFrame.y() + g.screenFrame.height() - scenePos.y());
}

// Answering true ends the paint event for the view alone. The viewport is a widget of its own and
// still gets its paint events, so the scene is drawn as usual.
bool VeskIslandView::event(QEvent* event)
{
    // The view itself has no frame, corner or background to draw (the viewport draws the scene):
    // the scroll area's frame painting would otherwise run through the style on every small repaint.
    if (event->type() == QEvent::Paint)
        return true;
    return QGraphicsView::event(event);
}

void VeskIslandView::resizeEvent(QResizeEvent* event)
{
    QGraphicsView::resizeEvent(event);
    // The scene keeps the view's size, so its origin stays in the corner and nothing needs
    // scrolling. The layout follows, because it takes the canvas size from the view.
    m_scene->setSceneRect(QRectF(QPointF(0, 0), QSizeF(size())));
    relayout();
}

} // namespace vesk
