#include "vesk/music/VolumeGlyph.h"

#include "vesk/island/drawing/Symbols.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vesk {

VolumeGlyph::VolumeGlyph(AnimationEngine* engine, QWidget* parent) : QWidget(parent), m_shown(engine, 0)
{
    setAttribute(Qt::WA_TranslucentBackground);
    m_shown.onChange = [this](double) { update(); };
}

void VolumeGlyph::setLevel(double level, bool muted)
{
    if (level == m_level && muted == m_muted)
        return;
    m_level = level;
    m_muted = muted;
    m_shown.animateTo(std::isfinite(level) ? level : 0,
                      Animation::springWith(SpringParameters::response(0.25, 1.0)));
    update();
}

void VolumeGlyph::setColor(const QColor& color)
{
    m_color = color;
    update();
}

void VolumeGlyph::setPointSize(double size)
{
    m_pointSize = size;
    update();
}

bool VolumeGlyph::isSilent(double level, bool muted) { return muted || !(level > 0.001); }

QString VolumeGlyph::symbolName(double level, bool muted)
{
    return isSilent(level, muted) ? QStringLiteral("speaker.slash.fill") : QStringLiteral("speaker.wave.3.fill");
}

int VolumeGlyph::litWaves(double level, bool muted)
{
    if (isSilent(level, muted))
        return 0;
    const double value = std::clamp(level, 0.01, 1.0);
    return value >= 2.0 / 3 ? 3 : value >= 1.0 / 3 ? 2 : 1;
}

void VolumeGlyph::paint(QPainter& p, const QRectF& box, double pointSize, double level, bool muted,
                        const QColor& color)
{
    const QString name = symbolName(level, muted);
    const QSizeF size = Symbols::sizeForPointSize(name, pointSize);
    const QRectF glyph(box.center().x() - size.width() / 2, box.center().y() - size.height() / 2, size.width(),
                       size.height());
    if (isSilent(level, muted)) {
        Symbols::paint(p, name, glyph, color, Symbols::Weight::medium);
        return;
    }
    // The waves end at 17.1, 20.1 and 24 of the 24-point grid: everything left of the last lit
    // wave's end is drawn in full, the rest dimmed.
    static constexpr double ends[] = {14.0, 17.1, 20.1, 24.0};
    const double cut = glyph.left() + glyph.width() * ends[litWaves(level, muted)] / 24.0;
    p.save();
    QColor dim = color;
    dim.setAlphaF(color.alphaF() * 0.25);
    p.setClipRect(QRectF(QPointF(cut, glyph.top()), glyph.bottomRight()).adjusted(0, -1, 1, 1));
    Symbols::paint(p, name, glyph, dim, Symbols::Weight::medium);
    p.setClipRect(QRectF(glyph.topLeft() - QPointF(1, 1), QPointF(cut, glyph.bottom() + 1)));
    Symbols::paint(p, name, glyph, color, Symbols::Weight::medium);
    p.restore();
}

void VolumeGlyph::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paint(p, QRectF(rect()), m_pointSize, m_shown.value(), m_muted, m_color);
}

} // namespace vesk
