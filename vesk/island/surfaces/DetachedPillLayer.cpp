/*
 * Shows the pill that hangs below the island, together with the neck that joins them. The
 * DetachedPill functions turn a pill's state into a beat, and from it into poses, blur and
 * opacity. update() keeps one current entry, reuses it while the pill's identity holds and lets a
 * replaced one fade out beside its successor. The layout code reads sizes and effects through the
 * layout methods, and apply() then places the entries by the geometry that comes back, relying on
 * both sides using the same entry order.
 */
#include "vesk/island/surfaces/DetachedPillLayer.h"

#include "vesk/core/MainThread.h"
#include "vesk/island/views/ActivityViewRouting.h"
#include "vesk/island/views/FileDragSource.h" // PillView.h returns its drag source by pointer
#include "vesk/island/views/IslandServices.h"
#include "vesk/island/views/LayerBlurEffect.h"
#include "vesk/island/views/PillView.h"

#include <QGraphicsProxyWidget>

#include <algorithm>
#include <cmath>

namespace vesk {

namespace {

using Case = ActivityState::Case;

} // namespace

namespace DetachedPill {

// An empty result means the state has no place in this layer, and update() then shows no pill for
// it. Of the emerging states only the neck beat counts.
std::optional<PillBeat> beat(const ActivityState& state)
{
    if (state == ActivityState::emerging(EmergeBeat::neck))
        return PillBeat::emerging;
    if (state.is(Case::visible) || state.is(Case::completed))
        return PillBeat::detached;
    if (state.is(Case::returning))
        return PillBeat::returning;
    return std::nullopt;
}

// An engine pill has no activity state, so it is either returning or fully detached and always has
// a beat.
std::optional<PillBeat> beat(const IslandPill& pill)
{
    if (const Activity* a = pill.activity())
        return beat(a->state);
    return pill.returning() ? PillBeat::returning : PillBeat::detached;
}

// While emerging the neck is 54 wide and 22 high. Detached, it narrows to 40 with no height, so it
// closes up while still opaque; returning, it shrinks to 28 by 6 and fades out.
std::optional<NeckPose> neckPose(const ActivityState& state)
{
    const auto b = beat(state);
    if (!b)
        return std::nullopt;
    switch (*b) {
    case PillBeat::emerging: return NeckPose{QSizeF(54, 22), 1};
    case PillBeat::detached: return NeckPose{QSizeF(40, 0), 1};
    case PillBeat::returning: return NeckPose{QSizeF(28, 6), 0};
    }
    return std::nullopt;
}

// Only activity pills get a neck. Reduced motion and the floating island go without one.
bool drawsNeck(const std::optional<IslandPill>& pill, bool reduced, bool floating)
{
    if (reduced || floating || !pill)
        return false;
    const Activity* a = pill->activity();
    return a && neckPose(a->state).has_value();
}

// Coming out uses the emerge animation and going back uses settle. No pill, or an activity state
// without a beat, uses the plain swap.
Animation pillAnimation(const std::optional<IslandPill>& pill)
{
    if (!pill)
        return VeskMotion::pillSwap;
    if (const Activity* a = pill->activity()) {
        const ActivityState& s = a->state;
        if (s == ActivityState::emerging(EmergeBeat::neck) || s.is(Case::visible) || s.is(Case::completed))
            return VeskMotion::emerge;
        if (s.is(Case::returning))
            return VeskMotion::settle;
        return VeskMotion::pillSwap;
    }
    return pill->returning() ? VeskMotion::settle : VeskMotion::emerge;
}

// Builds a key that changes when the surface, the pill or its beat changes. Expanded surfaces
// contribute an empty string, so moving between detail, home and drop zones leaves the key alone.
// An activity "timer" in a state without a beat adds "|timer-none".
QString pillKey(const IslandSurface& surface, const std::optional<IslandPill>& pill)
{
    const bool expanded = surface.is(IslandSurface::Kind::detail) || surface.is(IslandSurface::Kind::home) ||
                          surface.is(IslandSurface::Kind::dropZones);
    QString key = expanded ? QString() : surface.identity();
    if (!pill)
        return key;
    key += u'|';
    if (const Activity* a = pill->activity()) {
        const auto b = beat(a->state);
        key += a->id + u'-' + (b ? toString(*b) : QStringLiteral("none"));
    } else if (const PillPresentation* p = pill->legacyPill()) {
        key += p->sourceKey + u'-' + (pill->returning() ? QStringLiteral("true") : QStringLiteral("false"));
    }
    return key;
}

// The prefix keeps an activity and an engine pill apart even when id and source key are the same
// text. Unlike pillKey, the beat is left out, so a pill keeps its view through all its beats.
QString identity(const IslandPill& pill)
{
    if (const Activity* a = pill.activity())
        return QStringLiteral("pill-") + a->id;
    return QStringLiteral("legacy-") + pill.legacyPill()->sourceKey;
}

// Content is sharp only when detached and blurred by 6 while emerging or returning. Reduced motion
// leaves it sharp throughout.
double contentBlur(PillBeat beat, bool reduced)
{
    if (reduced)
        return 0;
    return beat == PillBeat::detached ? 0 : 6;
}

// Companion to the blur: content is visible only in the detached beat, unless motion is reduced.
double contentOpacity(PillBeat beat, bool reduced)
{
    if (reduced)
        return 1;
    return beat == PillBeat::detached ? 1 : 0;
}

// The whole pill stays opaque until it returns, so while emerging the capsule shows although its
// content is still hidden.
double layerOpacity(PillBeat beat)
{
    return beat == PillBeat::returning ? 0 : 1;
}

} // namespace DetachedPill

// --- Layer ------------------------------------------------------------------------------------

struct DetachedPillLayer::Entry {
    explicit Entry(AnimationEngine* engine) : motion(engine), shake(engine), fade(engine, 1), progress(engine, 0) {}

    QString identity;
    std::optional<Activity> activity;
    std::optional<PillPresentation> enginePill;
    bool returning = false; // the engine pill's flag
    PillBeat beat = PillBeat::detached;
    bool reduced = false;
    bool revealed = false; // an engine pill's content shows one turn after it appears
    // The proxy owns the view through setWidget and the blur through setGraphicsEffect, so
    // deleting the proxy frees all three. The entry itself deletes nothing; drop() and the layer's
    // destructor do.
    PillView* view = nullptr;
    QGraphicsProxyWidget* proxy = nullptr;
    LayerBlurEffect* blur = nullptr;
    PillBeatMotion motion;
    AlarmShake shake;
    AnimatedValue fade;
    AnimatedValue progress; // insertion 0 → 1; removal 0 → 1
    bool removing = false;
    BlurScaleFade::Transition transition;
};

DetachedPillLayer::DetachedPillLayer(QGraphicsItem* canvas, AnimationEngine* engine, const IslandServices& services,
                                     IslandActions actions)
    : m_canvas(canvas)
    , m_engine(engine)
    , m_services(services)
    , m_actions(std::move(actions))
    , m_neck(engine)
{
    // The neck sits at z 0 and the pills at z 1, so a pill always covers the end of its neck.
    m_neckItem = new NeckItem(canvas);
    m_neckItem->setZValue(0);
    m_neckItem->setVisible(false);
}

// Callbacks are detached before the proxies go, so no progress change can reach a half-destroyed
// layer.
DetachedPillLayer::~DetachedPillLayer()
{
    for (auto& e : m_entries) {
        e->progress.onChange = nullptr;
        delete e->proxy;
    }
    delete m_neckItem;
}

// Moves the entry out of the list before erasing, which keeps it alive until its proxy is deleted.
// An entry no longer in the list is ignored, so a second drop of the same one is harmless.
void DetachedPillLayer::drop(Entry* entry)
{
    auto it = std::find_if(m_entries.begin(), m_entries.end(), [entry](const auto& e) { return e.get() == entry; });
    if (it == m_entries.end())
        return;
    std::unique_ptr<Entry> owned = std::move(*it);
    m_entries.erase(it);
    owned->progress.onChange = nullptr;
    delete owned->proxy;
}

// Brings the layer in line with the presenter's pill in four steps: update the neck, retire an
// entry that no longer matches, create one if needed, then copy the pill's state into the view.
void DetachedPillLayer::update(const std::optional<IslandPill>& pill, bool floating, bool reduced,
                               const Animation& animation)
{
    using namespace DetachedPill;
    std::optional<PillBeat> wanted;
    // On the floating island nothing is wanted here, so an existing detached pill leaves.
    if (!floating && pill)
        wanted = beat(*pill);

    // The neck.
    const Activity* pillActivity = pill ? pill->activity() : nullptr;
    const bool neck = drawsNeck(pill, reduced, floating);
    // Set on every update, even without a pose, and ahead of the early return below, so the neck
    // also goes when the pill does.
    m_neck.set(pillActivity ? std::optional<QString>(pillActivity->id) : std::nullopt,
               neck ? neckPose(pillActivity->state) : std::nullopt, animation, reduced);

    // New entries are appended, so only the last one can be current; those before it are already
    // leaving.
    Entry* current = m_entries.empty() || m_entries.back()->removing ? nullptr : m_entries.back().get();
    const QString id = wanted ? identity(*pill) : QString();
    const BlurScaleFade::Transition transition = BlurScaleFade::pillTransition(reduced);

    // The same identity with a new beat skips this block and animates on the existing view.
    if (current && (!wanted || current->identity != id)) {
        // The old pill leaves with a fade.
        current->removing = true;
        current->transition = transition;
        current->transition.removalTo = BlurScaleFade{0, 1, 0};
        // A disabled proxy takes no mouse input, so a fading pill can no longer be clicked or
        // dragged.
        current->proxy->setEnabled(false);
        // The same value that ran the insertion now runs the removal, so it starts over from 0,
        // even if the insertion was still under way.
        current->progress.setImmediately(0);
        Entry* leaving = current;
        // The drop is posted and not called directly, since it would destroy the animated value
        // whose callback is running.
        current->progress.onChange = [this, leaving](double v) {
            // The proxy goes with the entry and with this layer, so a late drop never runs.
            if (v >= 1)
                postToMain(leaving->proxy, [this, leaving] { drop(leaving); });
        };
        current->progress.animateTo(1, VeskMotion::choose(animation, reduced));
        current = nullptr;
    }
    if (!wanted)
        return;

    if (!current) {
        auto entry = std::make_unique<Entry>(m_engine);
        entry->identity = id;
        entry->transition = transition;
        entry->view = new PillView(m_engine, &m_services.pills);
        entry->proxy = new QGraphicsProxyWidget(m_canvas);
        entry->proxy->setWidget(entry->view);
        entry->proxy->setZValue(1);
        entry->blur = new LayerBlurEffect;
        entry->proxy->setGraphicsEffect(entry->blur);
        // Starts at the beat's own opacity, so a new pill does not also run the layer fade; its
        // entrance comes from the motion and the transition.
        entry->fade.setImmediately(layerOpacity(*wanted));
        entry->motion.appear(*wanted, reduced, entry->view);
        // The insertion takes the animation of the change that inserts the pill.
        entry->progress.animateTo(1, transition.insertionAnimation.value_or(animation));
        current = entry.get();
        m_entries.push_back(std::move(entry));
        if (pill->legacyPill()) {
            // The engine pill lays out with its content hidden and reveals it one turn later.
            Entry* shown = current;
            // Reads the entry's flags when it runs, not when posted, so a pill that began
            // returning in the meantime stays hidden. The view is the context object, tying the
            // callback to the entry's lifetime.
            postToMain(current->view, [shown] {
                shown->revealed = true;
                if (!shown->reduced)
                    shown->view->setContentOpacity(shown->returning ? 0 : 1);
            });
        }
    }

    // Map the pill to the view's inputs.
    Entry& e = *current;
    e.reduced = reduced;
    e.beat = *wanted;
    PillView& view = *e.view;
    view.setReduceMotion(reduced);
    // An activity pill takes its blur, opacity and sinking from the beat. The callbacks are
    // replaced on each update, so they match the content just set.
    if (const Activity* a = pill->activity()) {
        e.activity = *a;
        e.enginePill.reset();
        const PillContent content = ActivityUI::pillContent(m_services.views, *a);
        view.setContent(content);
        view.setContentBlur(contentBlur(*wanted, reduced));
        view.setContentOpacity(contentOpacity(*wanted, reduced));
        view.setSinking(*wanted == PillBeat::returning);
        view.setBare(false);
        // Actions and id are copied into the callbacks, which run long after the pill passed to
        // this call may be gone.
        const IslandActions actions = m_actions;
        const QString aid = a->id;
        const bool draggable = content.dragURL.has_value();
        const std::optional<QString> trailing = content.trailingActionID;
        // A tap opens the activity here only when the pill carries a file to drag.
        view.onTap = [actions, aid, draggable] {
            if (draggable && actions.openActivity)
                actions.openActivity(aid);
        };
        view.onHover = [actions, aid](bool h) {
            if (actions.hoverActivity)
                actions.hoverActivity(aid, h);
        };
        view.onTrailing = [actions, aid, trailing] {
            if (trailing && actions.perform)
                actions.perform(*trailing, aid);
        };
        // A drag counts as hovering for its whole length, since the pointer leaves the pill while
        // the file is carried away.
        view.onDragBegan = [actions, aid] {
            if (actions.hoverActivity)
                actions.hoverActivity(aid, true);
        };
        // Hovering ends whether or not the drop succeeded; the pill is retracted only when the
        // file was accepted.
        view.onDragEnded = [actions, aid](bool accepted) {
            if (actions.hoverActivity)
                actions.hoverActivity(aid, false);
            if (accepted && actions.retractPill)
                actions.retractPill(aid);
        };
        // Only a finished timer shakes, and not under reduced motion. Any other update switches
        // the shake off.
        e.shake.setActive(!reduced && a->kind == ActivityKind::timer && a->state.is(Case::completed));
    } else if (const PillPresentation* p = pill->legacyPill()) {
        e.enginePill = *p;
        e.activity.reset();
        e.returning = pill->returning();
        view.setContent(ActivityUI::pillContent(*p));
        view.setContentBlur(0);
        // Until the posted reveal has run, an update arriving in the same turn keeps the content
        // hidden. Reduced motion shows it at once.
        view.setContentOpacity(reduced ? 1 : (e.revealed && !e.returning ? 1 : 0));
        view.setSinking(e.returning);
        view.setBare(false);
        const IslandActions actions = m_actions;
        const PillPresentation copy = *p;
        view.onTap = [actions, copy] {
            if (actions.openLegacyPill)
                actions.openLegacyPill(copy);
        };
        view.onHover = [actions](bool h) {
            if (actions.hoverLegacyPill)
                actions.hoverLegacyPill(h);
        };
        // Engine pills have no trailing action and no file to drag.
        view.onTrailing = nullptr;
        view.onDragBegan = nullptr;
        view.onDragEnded = nullptr;
        e.shake.setActive(false);
    }
    // Runs for both kinds of pill, after the content is set, so the move to the new beat starts
    // with the right view.
    e.motion.setBeat(*wanted, reduced);
    e.fade.animateTo(layerOpacity(*wanted), VeskMotion::choose(animation, reduced));
}

// Lists the effects in a fixed order: shake, layer fade, beat motion, then the insertion or
// removal transition.
std::vector<LayerEffect> DetachedPillLayer::effects(const Entry& e, double notchHeight) const
{
    std::vector<LayerEffect> list;
    list.push_back(e.shake.effect());
    LayerEffect fade;
    fade.opacity = std::clamp(e.fade.value(), 0.0, 1.0);
    list.push_back(fade);
    list.push_back(e.motion.effect(notchHeight));
    // The upper limit of 1.5 lets a spring overshoot its end value instead of being cut flat at 1.
    const double p = std::clamp(e.progress.value(), 0.0, 1.5);
    // Progress runs from 0 to 1 both ways: insertion goes from the transition's start to the
    // resting look, removal from the resting look to the removal's end.
    list.push_back(asEffect(e.removing ? BlurScaleFade::mix(BlurScaleFade::identity(), e.transition.removalTo, p)
                                       : BlurScaleFade::mix(e.transition.insertionFrom, BlurScaleFade::identity(), p)));
    return list;
}

// Describes the current pill by its capsule size, without the view's margins. Empty when there is
// no entry or the last one is leaving.
std::optional<IslandLayoutInput::Pill> DetachedPillLayer::layoutPill(double notchHeight) const
{
    if (m_entries.empty() || m_entries.back()->removing)
        return std::nullopt;
    const Entry& e = *m_entries.back();
    return IslandLayoutInput::Pill{e.view->capsuleRect().size(), effects(e, notchHeight)};
}

// Listed in entry order, which apply() counts on when it matches results to entries.
std::vector<IslandLayoutInput::Pill> DetachedPillLayer::leavingPills(double notchHeight) const
{
    std::vector<IslandLayoutInput::Pill> list;
    for (const auto& e : m_entries)
        if (e->removing)
            list.push_back({e->view->capsuleRect().size(), effects(*e, notchHeight)});
    return list;
}

std::optional<IslandLayoutInput::Neck> DetachedPillLayer::layoutNeck() const
{
    const auto pose = m_neck.presented();
    if (!pose)
        return std::nullopt;
    return IslandLayoutInput::Neck{pose->size, pose->opacity};
}

// Places each entry by the computed geometry. An entry without matching geometry keeps its last
// position.
void DetachedPillLayer::apply(const IslandLayout& layout)
{
    auto place = [](Entry& e, const LayerGeometry& g) {
        const QMarginsF m = PillView::margins();
        e.proxy->setPos(0, 0);
        // The rectangle is the capsule's, and the view extends beyond it by its margins, so the
        // view starts that much further up and left: x 100 with a left margin of 12 gives 88. Qt
        // applies the left factor first, so the local transform acts on the already moved pill.
        e.proxy->setTransform(QTransform::fromTranslate(g.rect.x() - m.left(), g.rect.y() - m.top()) * g.local);
        e.proxy->setOpacity(g.opacity);
        e.blur->setBlurRadius(g.blur);
    };
    std::size_t leaving = 0;
    for (auto& e : m_entries) {
        if (e->removing) {
            // A pill may have started leaving after the layout was computed, so the index is
            // checked before use.
            if (leaving < layout.leavingPills.size())
                place(*e, layout.leavingPills[leaving]);
            ++leaving;
        } else if (layout.pill) {
            place(*e, *layout.pill);
        }
    }
    if (layout.neck) {
        m_neckItem->setRect(layout.neck->rect);
        m_neckItem->setOpacity(layout.neck->opacity);
        // A closed or fully faded neck is hidden outright, which is also what neckVisible()
        // reports.
        m_neckItem->setVisible(layout.neck->opacity > 0 && !layout.neck->rect.isEmpty());
    } else {
        m_neckItem->setVisible(false);
    }
}

// Gives null while only leaving pills remain. The view belongs to its entry's proxy, so callers
// must not delete it or keep it past a change of pill.
PillView* DetachedPillLayer::currentView() const
{
    if (m_entries.empty() || m_entries.back()->removing)
        return nullptr;
    return m_entries.back()->view;
}

bool DetachedPillLayer::neckVisible() const { return m_neckItem->isVisible(); }

} // namespace vesk
