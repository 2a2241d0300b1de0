/*
 * Chooses and builds the widget for an island surface, and moves from one widget to the next with
 * blur, scale and fade. makeSurfaceView() asks a process-wide table of registered factories and
 * falls back to a plain placeholder for some kinds. The SurfaceContent functions derive an
 * identity and a transition of the kind SurfaceContentLayer::set() takes; set() updates the
 * current widget while the identity stays the same and otherwise starts a removal and an insertion
 * side by side. Entry progress reaches the widgets only through layout(), so that has to be called
 * again as the values move.
 */
#include "vesk/island/SurfaceContent.h"

#include "vesk/island/Symbols.h"
#include "vesk/island/TimedViewStates.h"

#include <QCoreApplication>
#include <QGraphicsBlurEffect>
#include <QGraphicsProxyWidget>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vesk {

namespace {

SurfaceViews& surfaceViews()
{
    static SurfaceViews views;
    return views;
}

// The surface's symbol in its left wing: what the island shows where the owning area has not
// registered its view yet.
class PlaceholderSurfaceView final : public IslandSurfaceView {
public:
    explicit PlaceholderSurfaceView(const SurfaceViewInput& input) : m_input(input)
    {
        setAttribute(Qt::WA_TranslucentBackground);
    }
    void update(const SurfaceViewInput& input) override
    {
        m_input = input;
        QWidget::update();
    }
    using IslandSurfaceView::update;

    static QString symbol(const IslandSurface& s)
    {
        if (const HUDPresentation* hud = s.hudPresentation()) {
            switch (hud->kind) {
            case HUDPresentation::Kind::volume:
                return hud->muted ? QStringLiteral("speaker.slash.fill") : QStringLiteral("music.note");
            case HUDPresentation::Kind::brightness: return QStringLiteral("sun.max.fill");
            case HUDPresentation::Kind::copied: return QStringLiteral("checkmark.circle.fill");
            }
        }
        if (s.is(IslandSurface::Kind::dropApproach) || s.is(IslandSurface::Kind::dropZones))
            return QStringLiteral("tray.full.fill");
        return {};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const QString name = symbol(m_input.surface);
        if (name.isEmpty())
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Symbol and bar are centred in the notch's height, not the widget's: a notch 32 high in a
        // widget 200 high gives a band of 32 and a symbol at y = (32 - 14) / 2 = 9. Without a
        // notch height the whole widget is the band.
        const double band = m_input.notch.height() > 0 ? std::min(m_input.notch.height(), double(height())) : height();
        const QRectF box(11, (band - 14) / 2, 14, 14);
        Symbols::paint(p, name, box, Qt::white, Symbols::Weight::medium);
        // A head-up display's level as a bar in the right wing.
        if (const HUDPresentation* hud = m_input.surface.hudPresentation(); hud && hud->kind != HUDPresentation::Kind::copied) {
            // Clamped so that the filled part stays within the 40-wide track; a level of 0.25
            // fills 10.
            const double level = std::clamp(double(hud->level), 0.0, 1.0);
            const QRectF track(width() - 11 - 40, band / 2 - 2, 40, 4);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(255, 255, 255, 50));
            p.drawRoundedRect(track, 2, 2);
            p.setBrush(Qt::white);
            p.drawRoundedRect(QRectF(track.x(), track.y(), track.width() * level, track.height()), 2, 2);
        }
    }

private:
    SurfaceViewInput m_input;
};

std::unique_ptr<IslandSurfaceView> orPlaceholder(const SurfaceViewFactory& f, const SurfaceViewInput& input)
{
    if (f)
        return f(input);
    return std::make_unique<PlaceholderSurfaceView>(input);
}

} // namespace

// Merges rather than replaces: an empty slot in `views` keeps what was registered before, so areas
// can register one by one in any order. For the same slot the last registration wins.
void registerSurfaceViews(SurfaceViews views)
{
    SurfaceViews& s = surfaceViews();
    if (views.volumeHUD)
        s.volumeHUD = std::move(views.volumeHUD);
    if (views.copiedHUD)
        s.copiedHUD = std::move(views.copiedHUD);
    if (views.home)
        s.home = std::move(views.home);
    if (views.dropApproach)
        s.dropApproach = std::move(views.dropApproach);
    if (views.dropZones)
        s.dropZones = std::move(views.dropZones);
}

void resetSurfaceViews() { surfaceViews() = SurfaceViews{}; }

// May return null, for home without a factory and for the kinds in the default branch, so the
// caller has to cope with no widget. A surface of kind hud must carry its presentation, because
// that picks the factory: copied has its own, volume and brightness share volumeHUD.
std::unique_ptr<IslandSurfaceView> makeSurfaceView(const SurfaceViewInput& input, const DropActions& drop)
{
    const SurfaceViews& v = surfaceViews();
    switch (input.surface.kind()) {
    case IslandSurface::Kind::hud:
        return input.surface.hudPresentation()->kind == HUDPresentation::Kind::copied ? orPlaceholder(v.copiedHUD, input)
                                                                                       : orPlaceholder(v.volumeHUD, input);
    case IslandSurface::Kind::home:
        // The home panel without its area shows only the material.
        return v.home ? v.home(input) : nullptr;
    case IslandSurface::Kind::dropApproach:
        return orPlaceholder(v.dropApproach, input);
    case IslandSurface::Kind::dropZones:
        if (v.dropZones)
            return v.dropZones(input, drop);
        return std::make_unique<PlaceholderSurfaceView>(input);
    default:
        return nullptr;
    }
}

namespace SurfaceContent {

// Equal strings count as the same content, which set() updates in place. An alert takes precedence
// over surface and split, so an alertID of "a7" gives "alert-a7" whatever lies beneath. Otherwise
// the split's main id is appended, so that a new main id makes new content.
QString identity(const IslandSurface& surface, const std::optional<QString>& alertID, const std::optional<SplitPair>& split)
{
    if (alertID)
        return QStringLiteral("alert-") + *alertID;
    QString text = surface.identity();
    if (split)
        text += u'|' + split->main.id;
    return text;
}

BlurScaleFade::Transition contentTransition(bool reduced)
{
    if (reduced) {
        const BlurScaleFade active{0, 0.98, 0};
        return {active, active, VeskMotion::reduced, VeskMotion::reduced};
    }
    return {BlurScaleFade{0, 1, 0.85}, BlurScaleFade{24, 0.4, 0}, TimedViewStates::contentInSpring(),
            TimedViewStates::contentOutSpring()};
}

// The order of the tests decides: a hud gets the quick transition even when it floats, and a
// floating or expanded surface takes the content transition with its own reduced form. The notch
// transition is for what remains.
BlurScaleFade::Transition transitionFor(const IslandSurface& surface, bool floating, bool reduced)
{
    const bool expanded = surface.is(IslandSurface::Kind::detail) || surface.is(IslandSurface::Kind::home) ||
                          surface.is(IslandSurface::Kind::dropZones);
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
    QGraphicsBlurEffect* blur = nullptr;   // owned by the proxy
    BlurScaleFade::Transition transition;
    bool removing = false;
    std::unique_ptr<AnimatedValue> progress; // insertion: 0 → 1; removal: 0 → 1
};

SurfaceContentLayer::SurfaceContentLayer(QGraphicsItem* parent, AnimationEngine* engine)
    : m_parent(parent), m_engine(engine)
{
}

// Deletes the proxies itself although the parent item owns them too, so the layer must be
// destroyed while that parent still exists. Callbacks are cleared first so that no late value
// reaches a dying layer.
SurfaceContentLayer::~SurfaceContentLayer()
{
    for (auto& e : m_entries) {
        if (e->progress)
            e->progress->onChange = nullptr;
        delete e->proxy;
    }
}

// Takes the entry out of the list before its widget dies, so code run by the deletion no longer
// finds it there. An entry that is not in the list is ignored.
void SurfaceContentLayer::drop(Entry* entry)
{
    auto it = std::find_if(m_entries.begin(), m_entries.end(), [entry](const auto& e) { return e.get() == entry; });
    if (it == m_entries.end())
        return;
    std::unique_ptr<Entry> owned = std::move(*it);
    m_entries.erase(it);
    owned->progress->onChange = nullptr;
    delete owned->proxy;
}

void SurfaceContentLayer::set(const Spec& spec, const BlurScaleFade::Transition& transition,
                              const Animation& changeAnimation, bool animate)
{
    Entry* current = m_entries.empty() || m_entries.back()->removing ? nullptr : m_entries.back().get();
    if (current && current->identity == spec.identity) {
        // Same identity: the widget stays and only its data changes. The transition passed in is
        // not used, a running insertion goes on, and a new size or scale in the spec shows at the
        // next layout().
        current->spec = spec;
        if (current->proxy && spec.update)
            spec.update(current->proxy->widget());
        if (current->proxy)
            current->proxy->setAcceptedMouseButtons(spec.interactive ? Qt::AllButtons : Qt::NoButton);
        return;
    }
    // The old content leaves.
    if (current) {
        if (!animate || !current->proxy) {
            drop(current);
        } else {
            current->removing = true;
            current->transition = transition;
            current->proxy->setAcceptedMouseButtons(Qt::NoButton);
            current->proxy->setEnabled(false);
            // The insertion's value is used again for the removal, where 0 stands for the identity
            // effect and 1 for removalTo. `removing` is set above, so layout() reads it that way
            // from here on.
            current->progress->setImmediately(0);
            Entry* leaving = current;
            current->progress->onChange = [this, leaving](double v) {
                if (v >= 1) {
                    // Dropped on the next turn: the value is still being advanced right now.
                    QMetaObject::invokeMethod(
                        qApp, [this, leaving, life = std::weak_ptr<int>(m_life)] {
                            // The call is queued on qApp, which does not go away with the layer;
                            // the weak pointer tells whether the layer has been destroyed in
                            // between.
                            if (!life.expired())
                                drop(leaving);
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
    // Content that is not animated starts at 1, its resting effect.
    entry->progress = std::make_unique<AnimatedValue>(m_engine, animate ? 0 : 1);
    // Without a widget the entry is still added: it has no proxy, but its identity lets the next
    // set() with the same string recognise it.
    if (QWidget* widget = spec.make ? spec.make() : nullptr) {
        widget->setAttribute(Qt::WA_TranslucentBackground);
        entry->proxy = new QGraphicsProxyWidget(m_parent);
        entry->proxy->setWidget(widget);
        entry->proxy->setAcceptedMouseButtons(spec.interactive ? Qt::AllButtons : Qt::NoButton);
        entry->blur = new QGraphicsBlurEffect;
        entry->blur->setBlurHints(QGraphicsBlurEffect::PerformanceHint);
        entry->blur->setEnabled(false);
        entry->proxy->setGraphicsEffect(entry->blur);
    }
    if (animate)
        entry->progress->animateTo(1, transition.insertionAnimation.value_or(changeAnimation));
    m_entries.push_back(std::move(entry));
    // Places the new widget at once, so it does not wait at the proxy's default position for the
    // next layout(). Before the first layout() there is no rectangle to use.
    if (!m_lastRect.isNull())
        layout(m_lastRect, m_lastGrow);
}

void SurfaceContentLayer::layout(const QRectF& contentRect, const GrowWithSurface& grow)
{
    m_lastRect = contentRect;
    m_lastGrow = grow;
    double z = 0;
    // Entries are kept oldest first, so newer content gets the higher z value and covers what is
    // leaving.
    for (auto& e : m_entries) {
        z += 1;
        if (!e->proxy)
            continue;
        QRectF r = contentRect;
        if (e->spec.fixedSize) {
            const QSizeF s = *e->spec.fixedSize;
            // A fixed size is centred across and pinned to the top: 120 wide in a rectangle from 0
            // to 200 starts at x = 40.
            r = QRectF(contentRect.center().x() - s.width() / 2, contentRect.top(), s.width(), s.height());
        }
        const QMarginsF out = e->spec.outset;
        // Not-a-number sizes count as 0 before they become whole pixels.
        const double w = std::max(0.0, finiteOrZero(r.width() + out.left() + out.right()));
        const double h = std::max(0.0, finiteOrZero(r.height() + out.top() + out.bottom()));
        const QSize pixels(int(std::ceil(std::min(w, 10000.0))), int(std::ceil(std::min(h, 10000.0))));
        if (e->proxy->widget() && e->proxy->widget()->size() != pixels)
            e->proxy->resize(QSizeF(pixels));
        // The upper limit of 1.5 leaves room for a spring that overshoots 1.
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
        // Each effect is applied after those before it: inner scale, then transition, then growth.
        // Opacities multiply, and blurs add as squares, as successive Gaussian blurs do, so radii
        // 3 and 4 give 5.
        double opacity = 1, blurSquares = 0;
        for (const auto& effect : effects) {
            placed = placed * effect.transform(r);
            opacity *= std::clamp(effect.opacity, 0.0, 1.0);
            blurSquares += effect.blur * effect.blur;
        }
        e->proxy->setPos(0, 0);
        e->proxy->setTransform(placed);
        e->proxy->setOpacity(opacity);
        e->proxy->setZValue(z);
        const double blur = std::sqrt(blurSquares);
        // A disabled effect lets the item paint directly, without the detour through an offscreen
        // pixmap.
        e->blur->setEnabled(blur > 0.05);
        if (blur > 0.05)
            e->blur->setBlurRadius(blur);
    }
}

QWidget* SurfaceContentLayer::current() const
{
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

// Counts leaving content too, so it can be true while the current content is at rest.
bool SurfaceContentLayer::isAnimating() const
{
    return std::any_of(m_entries.begin(), m_entries.end(), [](const auto& e) { return e->progress->isMoving(); });
}

BlurScaleFade SurfaceContentLayer::currentEffect() const
{
    if (m_entries.empty() || m_entries.back()->removing)
        return BlurScaleFade::identity();
    const auto& e = m_entries.back();
    return BlurScaleFade::mix(e->transition.insertionFrom, BlurScaleFade::identity(), std::clamp(e->progress->value(), 0.0, 1.5));
}

} // namespace vesk
