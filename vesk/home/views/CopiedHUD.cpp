#include "vesk/home/views/CopiedHUD.h"

#include "vesk/island/drawing/Symbols.h"
#include "vesk/island/motion/VeskMotion.h"

#include <QPainter>

#include <algorithm>

namespace vesk::CopiedHUD {

QColor Wings::accent() { return QColor(191, 90, 242); }

Wings::Wings(const SurfaceViewInput& input, AnimationEngine* engine, QWidget* parent)
    : IslandSurfaceView(parent), m_notch(input.notch), m_bounce(engine, 1)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(QStringLiteral("Copied"));
    m_bounce.onChange = [this](double) { QWidget::update(); };
}

void Wings::update(const SurfaceViewInput& input)
{
    m_notch = input.notch;
    QWidget::update();
}

void Wings::showEvent(QShowEvent*)
{
    if (m_landed)
        return;
    m_landed = true;
    // One bounce: the bookmark starts small and springs past its size back to rest.
    m_bounce.setImmediately(0.6);
    m_bounce.animateTo(1, Animation::springWith(SpringParameters::response(0.35, 0.45)));
}

QRectF Wings::leftWing(const QSizeF& size, const QSizeF& notch)
{
    const double band = notch.height() > 0 ? std::min(notch.height(), size.height()) : size.height();
    return QRectF(edgeInset, 0, wingWidth - edgeInset, band);
}

QRectF Wings::rightWing(const QSizeF& size, const QSizeF& notch)
{
    const double band = notch.height() > 0 ? std::min(notch.height(), size.height()) : size.height();
    const double right = std::max(2 * wingWidth + std::max(0.0, notch.width()), size.width());
    return QRectF(right - wingWidth, 0, wingWidth - edgeInset, band);
}

void Wings::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF left = leftWing(QSizeF(size()), m_notch);
    const QRectF right = rightWing(QSizeF(size()), m_notch);

    const double glyph = 16 * std::max(0.0, m_bounce.value());
    const QRectF box(left.x(), left.center().y() - glyph / 2, glyph, glyph);
    Symbols::paint(p, QStringLiteral("bookmark.fill"), box, accent(), Symbols::Weight::semibold);

    QFont font;
    font.setPixelSize(14);
    font.setWeight(QFont::DemiBold);
    p.setFont(font);
    p.setPen(accent());
    p.drawText(right, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, QStringLiteral("Copied"));
}

} // namespace vesk::CopiedHUD
