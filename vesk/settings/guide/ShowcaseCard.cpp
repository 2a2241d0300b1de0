#include "vesk/settings/guide/ShowcaseCard.h"

#include "vesk/island/drawing/NotchShape.h"
#include "vesk/settings/guide/ShowcaseBackdrop.h"

#include <QPaintEvent>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace vesk {

namespace {

constexpr double titleSize = 14;
constexpr double detailSize = 12;
constexpr double detailLineSpacing = 1.5;

double lineHeight(double size, QFont::Weight weight)
{
    return showcaseTextSize(QStringLiteral("Ag"), size, weight).height();
}

// The description set in at most two lines of `width`, the second cut with an ellipsis when the
// text runs on.
QStringList detailLines(const QString& text, double width)
{
    const QFont font = showcaseFont(detailSize, QFont::Normal);
    const double w = width * showcaseFontScale;
    QTextLayout layout(text, font);
    layout.beginLayout();
    QStringList lines;
    int secondStart = -1;
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(w);
        if (lines.size() == 1) {
            secondStart = line.textStart();
            break;
        }
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    if (secondStart >= 0)
        lines << QFontMetricsF(font).elidedText(text.mid(secondStart).trimmed(), Qt::ElideRight, w);
    return lines;
}

// Qt's raster engine hands any fill of more than about a hundred spans to its worker threads and
// waits for them; for the many mid-sized fills of a frame, waking the workers costs more than the
// fill. An image drawn unscaled is one span per row, so drawing it in bands of fewer rows keeps
// every fill on this thread.
void blitInBands(QPainter& painter, const QRectF& target, const QImage& image, double dpr)
{
    constexpr int bandRows = 48;
    const QRect device = QRectF(target.topLeft() * dpr, target.size() * dpr).toAlignedRect();
    for (int y = device.top(); y <= device.bottom(); y += bandRows) {
        const QRect band(device.left(), y, device.width(), std::min(bandRows, device.bottom() + 1 - y));
        painter.drawImage(QRectF(QPointF(band.topLeft()) / dpr, QSizeF(band.size()) / dpr), image, band);
    }
}

QTransform placement(const ShowcaseLayer& l)
{
    QTransform t;
    t.translate(l.offset.x(), l.offset.y());
    if (l.scale != 1 || l.rotation != 0) {
        const QPointF a(l.frame.left() + l.anchor.x() * l.frame.width(), l.frame.top() + l.anchor.y() * l.frame.height());
        t.translate(a.x(), a.y());
        t.rotate(l.rotation);
        t.scale(l.scale, l.scale);
        t.translate(-a.x(), -a.y());
    }
    t.translate(l.frame.left(), l.frame.top());
    return t;
}

// Where `l` may draw, in its parent's coordinates: its frame, its children unless it clips them,
// and room for blur, shadow and border.
QRectF reach(const ShowcaseLayer& l)
{
    QRectF r(QPointF(0, 0), l.frame.size());
    if (!l.clip)
        for (const auto& c : l.children)
            r |= reach(c);
    double grow = l.blur * 2 + l.borderWidth + 2;
    if (l.shadow)
        grow += l.shadow->radius + std::max(std::abs(l.shadow->offset.x()), std::abs(l.shadow->offset.y()));
    return placement(l).mapRect(r.adjusted(-grow, -grow, grow, grow));
}

// The part of the parent's coordinates where `a` and `b` may look different.
QRectF changed(const ShowcaseLayer& a, const ShowcaseLayer& b)
{
    if (a == b)
        return {};
    ShowcaseLayer ownA = a, ownB = b;
    ownA.children.clear();
    ownB.children.clear();
    if (!(ownA == ownB) || a.children.size() != b.children.size())
        return reach(a) | reach(b);
    QRectF inside;
    for (std::size_t i = 0; i < a.children.size(); ++i)
        inside |= changed(a.children[i], b.children[i]);
    if (inside.isEmpty())
        return {};
    if (a.clip)
        inside &= QRectF(QPointF(0, 0), a.frame.size());
    const double grow = a.blur * 2 + 2;
    return placement(a).mapRect(inside.adjusted(-grow, -grow, grow, grow));
}

} // namespace

ShowcaseCard::ShowcaseCard(Showcase::Item item, Clock clock, AnimationEngine* engine, QWidget* parent)
    : QWidget(parent)
    , m_item(std::move(item))
    , m_clock(std::move(clock))
    , m_reduceMotion([] { return VeskMotion::display().reduceMotion(); })
    , m_hover(engine, 0)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_Hover);
    setAccessibleName(m_item.title + QStringLiteral(". ") + m_item.detail);
    m_frames.setTimerType(Qt::PreciseTimer);
    m_frames.setInterval(AnimationEngine::frameIntervalMs);
    connect(&m_frames, &QTimer::timeout, this, &ShowcaseCard::tick);
    m_hover.onChange = [this](double) { update(); };
    // The desktop's animations switch stops or resumes the scene while it shows.
    connect(&VeskMotion::display(), &VeskMotion::AccessibilityDisplay::changed, this, [this] {
        m_shown.reset();
        updateTimer();
        update();
    });
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

ShowcaseCard::~ShowcaseCard()
{
    if (m_ticker)
        m_ticker->remove(this);
}

void ShowcaseCard::setTicker(ShowcaseTicker* ticker)
{
    if (m_ticker)
        m_ticker->remove(this);
    m_frames.stop();
    m_ticker = ticker;
    updateTimer();
}

void ShowcaseCard::setFrozen(std::optional<double> seconds)
{
    m_frozen = seconds;
    m_shown.reset();
    updateTimer();
    update();
}

void ShowcaseCard::setReduceMotion(std::function<bool()> reduceMotion)
{
    m_reduceMotion = std::move(reduceMotion);
    m_shown.reset();
    updateTimer();
    update();
}

void ShowcaseCard::setAppIcon(std::function<QImage(const QString& appId)> appIcon)
{
    m_painter.setAppIcon(std::move(appIcon));
    update();
}

double ShowcaseCard::time() const
{
    const double duration = m_item.scene.duration;
    if (m_frozen)
        return Showcase::wrapTime(*m_frozen, duration);
    if (m_reduceMotion && m_reduceMotion())
        return 0.42 * duration;
    const double seconds = m_clock().toMSecsSinceEpoch() / 1000.0 - Showcase::referenceDateOffset;
    return Showcase::wrapTime(seconds, duration);
}

ShowcaseLayer ShowcaseCard::scene() const
{
    return m_item.scene.draw ? m_item.scene.draw(time()) : ShowcaseLayer{};
}

bool ShowcaseCard::shouldTick() const
{
    return m_onScreen && !m_frozen && !(m_reduceMotion && m_reduceMotion());
}

void ShowcaseCard::updateTimer()
{
    if (m_ticker) {
        if (shouldTick())
            m_ticker->add(this);
        else
            m_ticker->remove(this);
        return;
    }
    if (shouldTick()) {
        if (!m_frames.isActive())
            m_frames.start();
    } else {
        m_frames.stop();
    }
}

void ShowcaseCard::updateVisibility()
{
    const bool onScreen = isVisible() && !visibleRegion().isEmpty();
    if (onScreen != m_onScreen) {
        m_onScreen = onScreen;
        if (onScreen) {
            m_shown.reset();
            update(); // pick up the clock's phase at once
        }
    }
    updateTimer();
}

void ShowcaseCard::tick()
{
    updateTimer();
    if (!isTicking())
        return;
    // Only what moved is repainted: nothing while the scene holds still, else the parts of the
    // stage where this frame's description differs from the one on screen.
    ShowcaseLayer next = scene();
    if (!m_shown) {
        m_shown = std::move(next);
        update(canvasRect().toAlignedRect());
        return;
    }
    const QRectF moved = changed(*m_shown, next);
    m_shown = std::move(next);
    if (moved.isEmpty())
        return;
    const QTransform stage = stageTransform(cardRect());
    update(stage.mapRect(moved).intersected(canvasRect()).toAlignedRect().adjusted(-1, -1, 1, 1));
}

QTransform ShowcaseCard::stageTransform(const QRectF& card) const
{
    const double w = card.width();
    const double s = stageScale(w, m_item.scene.zoom);
    QTransform t;
    t.translate(card.left() + w / 2, card.top());
    t.scale(s, s);
    t.translate(-Showcase::stageSize.width() / 2, 0);
    return t;
}

void ShowcaseCard::setHovering(bool hovering)
{
    if (hovering == m_hovering)
        return;
    m_hovering = hovering;
    m_hover.animateTo(hovering ? 1 : 0, VeskMotion::choose(VeskMotion::hover, m_reduceMotion && m_reduceMotion()));
    update();
}

double ShowcaseCard::stageScale(double width, double zoom)
{
    return width / Showcase::stageSize.width() * 1.15 * zoom;
}

double ShowcaseCard::textBlockHeight()
{
    return 2 + lineHeight(titleSize, QFont::DemiBold) + 5 + 2 * lineHeight(detailSize, QFont::Normal) +
           detailLineSpacing + 18;
}

QRectF ShowcaseCard::cardRect() const
{
    return QRectF(rect()).adjusted(margin, margin, -margin, -margin);
}

int ShowcaseCard::heightForWidth(int width) const
{
    return int(std::ceil(cardHeight(std::max(0, width - 2 * margin)))) + 2 * margin;
}

QSize ShowcaseCard::sizeHint() const
{
    return {440 + 2 * margin, heightForWidth(440 + 2 * margin)};
}

QRectF ShowcaseCard::canvasRect() const
{
    const QRectF card = cardRect();
    return QRectF(card.left(), card.top(), card.width(), canvasHeight(card.width()));
}

void ShowcaseCard::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setClipRegion(event->region());
    painter.setRenderHint(QPainter::Antialiasing);
    paintCard(painter, cardRect());
}

void ShowcaseCard::paintCard(QPainter& painter, const QRectF& card)
{
    // Everything but the stage and the border stays still while the scene plays: it is drawn
    // once into an image and reused until the size, the screen or the hover chrome changes.
    const double dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const double h = hoverProgress();
    if (m_still.isNull() || m_stillSize != size() || m_stillDpr != dpr || m_stillHover != h) {
        m_still = QImage((QSizeF(size()) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
        m_still.setDevicePixelRatio(dpr);
        m_still.fill(Qt::transparent);
        QPainter q(&m_still);
        q.setRenderHint(QPainter::Antialiasing);
        paintStill(q, card);
        q.end();
        // The border goes over the stage, so it has an image of its own.
        m_border = QImage(m_still.size(), QImage::Format_ARGB32_Premultiplied);
        m_border.setDevicePixelRatio(dpr);
        m_border.fill(Qt::transparent);
        QPainter b(&m_border);
        b.setRenderHint(QPainter::Antialiasing);
        b.setBrush(Qt::NoBrush);
        b.setPen(QPen(QColor::fromRgbF(1, 1, 1, float(borderOpacity())), 0.7));
        b.drawPath(continuousRoundedRect(card.adjusted(0.35, 0.35, -0.35, -0.35), 18 - 0.35));
        m_stillSize = size();
        m_stillDpr = dpr;
        m_stillHover = h;
    }
    const QRectF dirty = painter.hasClipping() ? painter.clipBoundingRect() : QRectF(rect());
    const QRectF source = dirty.intersected(QRectF(rect()));
    blitInBands(painter, source, m_still, dpr);

    // The stage, pinned at its top centre and scaled; what overflows is cut at the canvas.
    const double w = card.width();
    painter.save();
    // The outline cuts the stage only at its two top corners; a frame that repaints neither (most
    // do) keeps to a rectangle clip, which costs nothing to set up.
    const QRectF topCorners[] = {QRectF(card.left(), card.top(), 19, 19), QRectF(card.right() - 19, card.top(), 19, 19)};
    if (source.intersects(topCorners[0]) || source.intersects(topCorners[1]))
        painter.setClipPath(continuousRoundedRect(card, 18), Qt::IntersectClip);
    painter.setClipRect(QRectF(card.left(), card.top(), w, canvasHeight(w)), Qt::IntersectClip);
    painter.setTransform(stageTransform(card), true);
    if (!m_shown)
        m_shown = scene();
    m_painter.paint(painter, *m_shown);
    painter.restore();

    // The border inside the outline, from its image: only the strips along the edges, which do
    // not overlap, so no pixel is blended twice.
    constexpr double edge = 20;
    const QRectF strips[] = {
        QRectF(card.left(), card.top(), card.width(), edge),
        QRectF(card.left(), card.bottom() - edge, card.width(), edge),
        QRectF(card.left(), card.top() + edge, edge, card.height() - 2 * edge),
        QRectF(card.right() - edge, card.top() + edge, edge, card.height() - 2 * edge),
    };
    for (const QRectF& strip : strips)
        blitInBands(painter, strip.intersected(source).toAlignedRect(), m_border, dpr);
}

void ShowcaseCard::paintStill(QPainter& painter, const QRectF& card)
{
    const double w = card.width();
    const QPainterPath outline = continuousRoundedRect(card, 18);

    // Shadow: a few widening, fading copies of the outline.
    painter.save();
    painter.setPen(Qt::NoPen);
    const double radius = shadowRadius();
    for (int i = 4; i >= 1; --i) {
        const double spread = radius * i / 4 * 0.5;
        painter.setBrush(QColor::fromRgbF(0, 0, 0, float(0.22 / 4)));
        painter.drawPath(continuousRoundedRect(card.adjusted(-spread, -spread, spread, spread), 18 + spread)
                             .translated(0, shadowOffset()));
    }
    painter.restore();

    painter.save();
    painter.setClipPath(outline);
    painter.translate(card.topLeft());
    paintShowcaseBackdrop(painter, card.size(), m_item.tint);

    // The title and two reserved lines of description.
    const double canvasH = canvasHeight(w);
    double y = canvasH + 2;
    const double titleH = lineHeight(titleSize, QFont::DemiBold);
    const double detailH = lineHeight(detailSize, QFont::Normal);
    painter.scale(1 / showcaseFontScale, 1 / showcaseFontScale);
    const double k = showcaseFontScale;
    painter.setFont(showcaseFont(titleSize, QFont::DemiBold));
    painter.setPen(QColor::fromRgbF(0.96f, 0.96f, 0.96f));
    const QFontMetricsF titleMetrics(painter.font());
    painter.drawText(QRectF(18 * k, y * k, (w - 36) * k, titleH * k), Qt::AlignLeft | Qt::AlignVCenter,
                     titleMetrics.elidedText(m_item.title, Qt::ElideRight, (w - 36) * k));
    y += titleH + 5;
    painter.setFont(showcaseFont(detailSize, QFont::Normal));
    painter.setPen(QColor::fromRgbF(0.62f, 0.62f, 0.62f));
    for (const QString& line : detailLines(m_item.detail, w - 36)) {
        painter.drawText(QRectF(18 * k, y * k, (w - 36) * k, detailH * k), Qt::AlignLeft | Qt::AlignVCenter, line);
        y += detailH + detailLineSpacing;
    }
    painter.restore();
}

void ShowcaseCard::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    updateVisibility();
}

void ShowcaseCard::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_onScreen = false;
    updateTimer();
}

void ShowcaseCard::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    updateVisibility();
}

void ShowcaseCard::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    updateVisibility();
}

void ShowcaseCard::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    setHovering(true);
}

void ShowcaseCard::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    setHovering(false);
}

} // namespace vesk
