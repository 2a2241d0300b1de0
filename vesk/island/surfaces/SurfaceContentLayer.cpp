/*
 * Keeps a stack of content widgets inside the island, each in its own graphics proxy with its own
 * progress value. set either updates the last entry in place or turns it into a leaving one and
 * pushes its successor; layout then turns every entry's progress into a transform, an opacity and
 * a blur. Nothing here places the entries again as the values move, so layout has to be called for
 * each frame while isAnimating is true. A leaving entry removes itself once its progress reaches
 * 1.
 */
#include "vesk/island/surfaces/SurfaceContentLayer.h"

#include "vesk/island/drawing/Symbols.h"
#include "vesk/island/motion/AnimationEngine.h"
#include "vesk/island/surfaces/TimedViewStates.h"
#include "vesk/island/views/LayerBlurEffect.h"

#include <QCoreApplication>
#include <QGraphicsProxyWidget>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vesk {

namespace SurfaceContent {

QString identity(const IslandSurface& surface, const std::optional<QString>& alertID, const std::optional<SplitPair>& split)
{
    if (alertID)
        return QStringLiteral("alert-") + *alertID;
    QString text = surface.identity();
    // With the split's main activity in the text, promoting the other activity replaces the
    // content even if the surface's own identity stays the same.
    if (split)
        text += u'|' + split->main.id;
    return text;
}

BlurScaleFade::Transition contentTransition(bool reduced)
{
    // Reduced motion uses one modifier for both halves: no blur and a scale of 0.98, so what
    // remains is nearly a plain fade.
    if (reduced) {
        const BlurScaleFade active{0, 0.98, 0};
        return {active, active, VeskMotion::reduced, VeskMotion::reduced};
    }
    return {BlurScaleFade{0, 1, 0.85}, BlurScaleFade{24, 0.4, 0}, TimedViewStates::contentInSpring(),
            TimedViewStates::contentOutSpring()};
}

BlurScaleFade::Transition transitionFor(const IslandSurface& surface, bool floating, bool reduced)
{
    const bool expanded = surface.is(IslandSurface::Kind::detail) || surface.is(IslandSurface::Kind::home) ||
                          surface.is(IslandSurface::Kind::dropZones);
    // Checked before `floating`, so the head-up display keeps its quick transition on the floating
    // island too.
    if (surface.is(IslandSurface::Kind::hud))
        return BlurScaleFade::quickTransition(reduced);
    if (floating || expanded)
        return contentTransition(reduced);
    if (reduced) {
        const BlurScaleFade active{0, 0.98, 0};
        return {active, active, VeskMotion::reduced, VeskMotion::reduced};
    }
    return BlurScaleFade::notchContentTransition();
}

bool growsWithSurface(bool expanded, bool opening, bool reduced) { return expanded && opening && !reduced; }

} // namespace SurfaceContent

// --- Layer ------------------------------------------------------------------------------------

struct SurfaceContentLayer::Entry {
    QString identity;
    SurfaceContentLayer::Spec spec;
    QGraphicsProxyWidget* proxy = nullptr; // owned by the parent item; owns the widget
    LayerBlurEffect* blur = nullptr;       // owned by the proxy
    BlurScaleFade::Transition transition;
    // Never cleared again: content whose identity returns while its old entry is leaving gets a
    // new entry and a new widget.
    bool removing = false;
    std::unique_ptr<AnimatedValue> progress; // insertion: 0 → 1; removal: 0 → 1
};

SurfaceContentLayer::SurfaceContentLayer(QGraphicsItem* parent, AnimationEngine* engine)
    : m_parent(parent), m_engine(engine)
{
}

SurfaceContentLayer::~SurfaceContentLayer()
{
    // The callbacks capture this layer and a raw entry pointer, so they are cut before the proxies
    // go.
    for (auto& e : m_entries) {
        if (e->progress)
            e->progress->onChange = nullptr;
        delete e->proxy;
    }
}

bool SurfaceContentLayer::drop(Entry* entry)
{
    // The pointer is only compared until it is found, so an entry that is no longer in the list
    // gives false. Moving it out of the list first keeps it alive for the isMoving query at the
    // end.
    auto it = std::find_if(m_entries.begin(), m_entries.end(), [entry](const auto& e) { return e.get() == entry; });
    if (it == m_entries.end())
        return false;
    std::unique_ptr<Entry> owned = std::move(*it);
    m_entries.erase(it);
    owned->progress->onChange = nullptr;
    delete owned->proxy;
    return owned->progress->isMoving();
}

void SurfaceContentLayer::set(const Spec& spec, const BlurScaleFade::Transition& transition,
                              const Animation& changeAnimation, bool animate)
{
    // Only the last entry can be the current one. Going from A to B and back to A during the
    // removals gives three entries, two of them leaving.
    Entry* current = m_entries.empty() || m_entries.back()->removing ? nullptr : m_entries.back().get();
    if (current && current->identity == spec.identity) {
        // The widget and its running insertion stay. This path does not call layout, so a changed
        // fixed size, scale or outset shows with the next layout.
        current->spec = spec;
        if (current->proxy && spec.update)
            spec.update(current->proxy->widget());
        if (current->proxy)
            current->proxy->setAcceptedMouseButtons(spec.interactive ? Qt::AllButtons : Qt::NoButton);
        return;
    }
    // The old content leaves.
    if (current) {
        // Content without a widget has nothing to fade, so it goes at once, as does any content
        // when the change is not animated.
        if (!animate || !current->proxy) {
            drop(current);
        } else {
            current->removing = true;
            current->transition = transition;
            current->proxy->setAcceptedMouseButtons(Qt::NoButton);
            current->proxy->setEnabled(false);
            // From here the value counts the removal, which layout mixes from identity towards
            // removalTo, so it restarts at 0 wherever the insertion had got to.
            current->progress->setImmediately(0);
            Entry* leaving = current;
            // Dropping right here would destroy the value and this callback while both are in use.
            // The proxy is the context of the queued call, so Qt discards the call if the proxy is
            // deleted first; that also covers a spring that reports values past 1 several times.
            current->progress->onChange = [this, leaving](double v) {
                if (v >= 1) {
                    // Dropped on the next turn: the value is still being advanced right now.
                    QMetaObject::invokeMethod(
                        leaving->proxy,
                        [this, leaving] {
                            if (drop(leaving) && !isAnimating() && onAnimationEnd)
                                onAnimationEnd();
                        },
                        Qt::QueuedConnection);
                }
            };
            current->progress->animateTo(1, transition.removalAnimation.value_or(changeAnimation));
        }
    }
    auto entry = std::make_unique<Entry>();
    entry->identity = spec.identity;
    entry->spec = spec;
    entry->transition = transition;
    entry->progress = std::make_unique<AnimatedValue>(m_engine, animate ? 0 : 1);
    // An entry is added even when there is no widget, so that its identity is remembered and a
    // repeated set with it changes nothing.
    if (QWidget* widget = spec.make ? spec.make() : nullptr) {
        widget->setAttribute(Qt::WA_TranslucentBackground);
        entry->proxy = new QGraphicsProxyWidget(m_parent);
        entry->proxy->setWidget(widget);
        entry->proxy->setAcceptedMouseButtons(spec.interactive ? Qt::AllButtons : Qt::NoButton);
        entry->blur = new LayerBlurEffect;
        entry->proxy->setGraphicsEffect(entry->blur);
    }
    if (animate)
        entry->progress->animateTo(1, transition.insertionAnimation.value_or(changeAnimation));
    m_entries.push_back(std::move(entry));
    // Places the new entry straight away, so it is not seen unplaced before the next frame. Before
    // the first layout there is no rectangle to use.
    if (!m_lastRect.isNull())
        layout(m_lastRect, m_lastGrow);
}

void SurfaceContentLayer::layout(const QRectF& contentRect, const GrowWithSurface& grow)
{
    m_lastRect = contentRect;
    m_lastGrow = grow;
    double z = 0;
    for (auto& e : m_entries) {
        // Later entries lie in front, so new content covers what is leaving.
        z += 1;
        if (!e->proxy)
            continue;
        QRectF r = contentRect;
        if (e->spec.fixedSize) {
            const QSizeF s = *e->spec.fixedSize;
            // A 300 wide view in a content rectangle from 0 to 400 starts at x = 200 - 150 = 50.
            r = QRectF(contentRect.center().x() - s.width() / 2, contentRect.top(), s.width(), s.height());
        }
        const QMarginsF out = e->spec.outset;
        // Not-a-number sizes count as 0 before they become whole pixels.
        const double w = std::max(0.0, finiteOrZero(r.width() + out.left() + out.right()));
        const double h = std::max(0.0, finiteOrZero(r.height() + out.top() + out.bottom()));
        // Rounded up so that a fraction of a pixel is not cut off: 120.3 becomes 121. The cap at
        // 10000 comes before the conversion to int, which is undefined for values out of range.
        const QSize pixels(int(std::ceil(std::min(w, 10000.0))), int(std::ceil(std::min(h, 10000.0))));
        if (e->proxy->widget() && e->proxy->widget()->size() != pixels)
            e->proxy->resize(QSizeF(pixels));
        // A spring may run past 1; up to 1.5 of it is kept so that the overshoot shows.
        const double p = std::clamp(e->progress->value(), 0.0, 1.5);
        const BlurScaleFade m = e->removing ? BlurScaleFade::mix(BlurScaleFade::identity(), e->transition.removalTo, p)
                                            : BlurScaleFade::mix(e->transition.insertionFrom, BlurScaleFade::identity(), p);
        std::vector<LayerEffect> effects;
        if (e->spec.innerScale != 1) {
            LayerEffect inner;
            inner.anchor = centre;
            inner.scaleX = inner.scaleY = e->spec.innerScale;
            effects.push_back(inner);
        }
        effects.push_back(asEffect(m));
        effects.push_back(grow.effect());
        // The widget's origin goes to r's top left, then the effects, which are expressed on r.
        QTransform placed = QTransform::fromTranslate(r.x() - out.left(), r.y() - out.top());
        double opacity = 1, blurSquares = 0;
        for (const auto& effect : effects) {
            // Qt applies the left factor first, so the inner scale acts before the transition and
            // the transition before the growth. Each is computed on r without the outset, which
            // keeps the anchors on the laid-out box.
            placed = placed * effect.transform(r);
            opacity *= std::clamp(effect.opacity, 0.0, 1.0);
            // Blurs in sequence add as squares: radii 3 and 4 together give 5.
            blurSquares += effect.blur * effect.blur;
        }
        // The transform already carries the whole placement; a position of its own would shift the
        // content twice.
        e->proxy->setPos(0, 0);
        e->proxy->setTransform(placed);
        e->proxy->setOpacity(opacity);
        e->proxy->setZValue(z);
        e->blur->setBlurRadius(std::sqrt(blurSquares));
    }
}

QWidget* SurfaceContentLayer::current() const
{
    // Also null for a current entry made without a widget, although currentIdentity still names
    // it.
    if (m_entries.empty() || m_entries.back()->removing || !m_entries.back()->proxy)
        return nullptr;
    return m_entries.back()->proxy->widget();
}

QGraphicsProxyWidget* SurfaceContentLayer::currentProxy() const
{
    if (m_entries.empty() || m_entries.back()->removing)
        return nullptr;
    return m_entries.back()->proxy;
}

QString SurfaceContentLayer::currentIdentity() const
{
    if (m_entries.empty() || m_entries.back()->removing)
        return {};
    return m_entries.back()->identity;
}

bool SurfaceContentLayer::isAnimating() const
{
    return std::any_of(m_entries.begin(), m_entries.end(), [](const auto& e) { return e->progress->isMoving(); });
}

BlurScaleFade SurfaceContentLayer::currentEffect() const
{
    if (m_entries.empty() || m_entries.back()->removing)
        return BlurScaleFade::identity();
    const auto& e = m_entries.back();
    // The same mix as the insertion in layout, clamp included; the two must change together to
    // report what is drawn.
    return BlurScaleFade::mix(e->transition.insertionFrom, BlurScaleFade::identity(), std::clamp(e->progress->value(), 0.0, 1.5));
}

} // namespace vesk
