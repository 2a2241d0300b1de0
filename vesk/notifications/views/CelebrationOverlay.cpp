/*
 * Paints one deterministic particle frame at a time over whatever lies beneath, with the time
 * since construction as the only input that moves. The animated values set up here serve as
 * repaint tickers: their progress is ignored, and paintEvent asks elapsed() for the time and hands
 * it to paintFrame, which turns the computed items into shapes. A one-shot overlay starts its
 * ticker once in the constructor, while followMotion creates and drops the ticker of a looping one
 * as the reduced-motion answer changes. Without an engine the time stays at 0 and nothing ticks.
 */
#include "vesk/notifications/views/CelebrationOverlay.h"

#include "vesk/island/motion/VeskMotion.h"

#include <QPainter>
#include <QPainterPath>

namespace vesk {

CelebrationOverlay::CelebrationOverlay(Celebration::Kind kind, bool loops, double strength, AnimationEngine* engine,
                                       std::function<bool()> reduceMotion, QWidget* parent)
    : QWidget(parent)
    , m_kind(kind)
    , m_loops(loops)
    , m_strength(strength)
    , m_reduceMotion(std::move(reduceMotion))
    , m_engine(engine)
    , m_oneShot(engine)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    m_start = engine ? engine->now() : 0;
    if (!engine)
        return;
    // Connected before the reduced-motion check below, so that a loop built while motion is
    // reduced can still start when the setting changes.
    connect(&VeskMotion::display(), &VeskMotion::AccessibilityDisplay::changed, this, [this] { followMotion(); });
    if (reduced())
        return;
    if (m_loops) {
        followMotion();
    } else {
        // The value only paces the repaints; the picture itself depends on elapsed(). The callback
        // has to be in place before animateTo starts the run.
        m_oneShot.onChange = [this](double) { update(); };
        m_oneShot.animateTo(1.0, Animation::linear(Celebration::oneShotSeconds));
    }
}

void CelebrationOverlay::followMotion()
{
    update();
    if (!m_loops || !m_engine)
        return;
    if (reduced()) {
        // Dropping the ticker ends the requests for frames. m_start is left alone, so a loop that
        // resumes continues at the current time instead of at 0.
        m_looping.reset();
        return;
    }
    // The signal can arrive while motion was allowed all along; a running ticker is then kept.
    if (m_looping)
        return;
    m_looping = std::make_unique<LoopingValue>(m_engine, Animation::linear(1.0), LoopingValue::Mode::restart);
    m_looping->onChange = [this](double) { update(); };
    m_looping->start();
}

CelebrationOverlay::~CelebrationOverlay() = default;

double CelebrationOverlay::elapsed() const { return m_engine ? m_engine->now() - m_start : 0; }

// A looping overlay is never done. A one-shot counts as done at once under reduced motion, since
// it has nothing to draw, and otherwise when its time has run out.
bool CelebrationOverlay::isDone() const { return !m_loops && (reduced() || elapsed() >= Celebration::oneShotSeconds); }

void CelebrationOverlay::paintFrame(QPainter& painter, double t, const QSizeF& size) const
{
    if (reduced())
        return;
    const auto frame = Celebration::frame(m_kind, t, size.width(), size.height(), m_strength, m_loops);
    if (!frame)
        return;
    // The clip, opacity, font and pen set below stay inside this pair of save and restore, which
    // matters to callers that pass their own painter.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    const QRectF canvas(QPointF(0, 0), size);
    if (frame->capsule)
        clip.addRoundedRect(canvas, size.height() / 2, size.height() / 2);
    else
        clip.addRect(canvas);
    painter.setClipPath(clip);
    painter.setPen(Qt::NoPen);
    for (const Celebration::DrawItem& item : frame->items) {
        // Invisible items are skipped, and the opacity is capped because an item may carry a value
        // above 1.
        if (item.opacity <= 0)
            continue;
        painter.setOpacity(std::min(item.opacity, 1.0));
        using Shape = Celebration::DrawItem::Shape;
        switch (item.shape) {
        case Shape::roundedRect: {
            painter.save();
            painter.translate(item.center);
            // The item's rotation is in radians and QPainter takes degrees: π/2 becomes 90. The
            // translation comes first, so the item turns about its own centre and its rectangle is
            // laid out around the origin.
            painter.rotate(item.rotation * 180.0 / M_PI);
            painter.setBrush(item.color);
            painter.drawRoundedRect(QRectF(-item.size.width() / 2, -item.size.height() / 2, item.size.width(), item.size.height()),
                                    item.cornerRadius, item.cornerRadius);
            painter.restore();
            break;
        }
        case Shape::circle:
        case Shape::ellipse: {
            const QRectF box(item.center - QPointF(item.size.width() / 2, item.size.height() / 2), item.size);
            if (item.blur > 0) {
                // A soft cloud: the colour fading out to the edge of a box grown by the blur radius.
                const double r = item.size.width() / 2 + item.blur;
                // With a width of 20 and a blur of 10, r is 20: the colour is solid up to stop 0.5
                // and fades out by stop 1. The radius comes from the width alone, so a blurred
                // item is drawn as a circle.
                QRadialGradient soft(item.center, r);
                QColor edge = item.color;
                // The edge keeps the item's colour and loses only its alpha, so the fade does not
                // shift toward another hue.
                edge.setAlpha(0);
                soft.setColorAt(0, item.color);
                soft.setColorAt(item.size.width() / 2 / r, item.color);
                soft.setColorAt(1, edge);
                painter.setBrush(soft);
                painter.drawEllipse(item.center, r, r);
            } else {
                painter.setBrush(item.color);
                painter.drawEllipse(box);
            }
            break;
        }
        case Shape::glyph: {
            QFont font = painter.font();
            // QFont accepts only point sizes above 0, hence the floor of 1.
            font.setPointSizeF(std::max(item.pointSize, 1.0));
            painter.setFont(font);
            painter.setPen(item.color);
            // A box four times the point size leaves room around the glyph, which is centred on
            // the item.
            const QRectF box(item.center - QPointF(item.pointSize * 2, item.pointSize * 2), QSizeF(item.pointSize * 4, item.pointSize * 4));
            painter.drawText(box, Qt::AlignCenter, item.glyph);
            // Back to no pen, or the shapes that follow a glyph would get an outline.
            painter.setPen(Qt::NoPen);
            break;
        }
        }
    }
    painter.restore();
}

void CelebrationOverlay::paintEvent(QPaintEvent*)
{
    if (reduced())
        return;
    QPainter painter(this);
    paintFrame(painter, elapsed(), size());
}

} // namespace vesk
