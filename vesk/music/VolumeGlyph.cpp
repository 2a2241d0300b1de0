/*
 * Shows a volume level as a speaker symbol and animates it between levels and between its silent
 * and audible forms. setLevel stores the new level and starts up to two animations: m_shown
 * carries the waves to the level, and m_swapDriver makes the widget repaint while a swap plays.
 * The look of the swap does not come from the driver's value: swap reads the engine's clock
 * against m_swapStart and swapAt turns that time into scales and opacities. paintEvent combines
 * both and hands the drawing to the static paint, which uses no widget state.
 */
#include "vesk/music/VolumeGlyph.h"

#include "vesk/island/drawing/Symbols.h"

#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace vesk {

namespace {

// The clamp holds the result at 0 or 1 outside the range, so callers may pass a time past the end
// of a stretch.
double smoothstep(double t)
{
    t = std::clamp(t, 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

} // namespace

VolumeGlyph::VolumeGlyph(AnimationEngine* engine, QWidget* parent)
    : QWidget(parent), m_shown(engine, 0), m_swapDriver(engine, 0)
{
    setAttribute(Qt::WA_TranslucentBackground);
    m_shown.onChange = [this](double) { update(); };
    m_swapDriver.onChange = [this](double) { update(); };
}

void VolumeGlyph::setLevel(double level, bool muted)
{
    if (m_hasLevel && level == m_level && muted == m_muted)
        return;
    // Taken before m_level and m_muted are overwritten, since the test for a swap compares the old
    // state with the new one.
    const bool wasSilent = isSilent(m_level, m_muted);
    const double target = std::isfinite(level) ? level : 0;
    m_level = level;
    m_muted = muted;
    if (!m_hasLevel) {
        m_hasLevel = true;
        m_shown.setImmediately(target);
    } else {
        m_shown.animateTo(target, Animation::springWith(SpringParameters::response(0.25, 1.0)));
        // Only crossing the border of silence swaps the symbols: 0.5 to 0.8 just moves the waves,
        // while muting at 0.5 swaps. Without an engine there is no clock to time the swap, so the
        // new symbol simply shows.
        if (wasSilent != isSilent(level, muted) && m_swapDriver.engine()) {
            m_wasSilent = wasSilent;
            m_swapStart = m_swapDriver.engine()->now();
            m_swapDriver.setImmediately(0);
            m_swapDriver.animateTo(1, Animation::easeInOut(bounceDuration));
        }
    }
    update();
}

VolumeGlyph::Swap VolumeGlyph::swapAt(double elapsed)
{
    Swap s;
    if (!std::isfinite(elapsed) || elapsed < 0 || elapsed >= bounceDuration)
        return s;
    // The cross-fade is over at 0.2 s while the bounce runs on to 0.5 s. At 0.1 s r is 0.5, so
    // both symbols stand at 0.75 of their size and half opacity.
    const double r = smoothstep(elapsed / swapDuration);
    s.outScale = 1 - 0.5 * r;
    s.outOpacity = 1 - r;
    s.inScale = 0.5 + 0.5 * r;
    s.inOpacity = r;
    // (time, drop, squash): down and squashed, a little past rest on the way back, then still.
    static constexpr double keys[][3] = {{0, 0, 1}, {0.15, 0.08, 0.9}, {0.32, -0.02, 1.03}, {bounceDuration, 0, 1}};
    std::size_t i = 0;
    // Finds the pair of keys around the elapsed time and stops at the last pair, so keys[i + 1]
    // exists. At 0.2 s i is 1, and the drop is on its way from 0.08 to -0.02, at about 0.059.
    while (i + 2 < std::size(keys) && elapsed > keys[i + 1][0])
        ++i;
    const double u = smoothstep((elapsed - keys[i][0]) / (keys[i + 1][0] - keys[i][0]));
    s.drop = keys[i][1] + (keys[i + 1][1] - keys[i][1]) * u;
    s.squash = keys[i][2] + (keys[i + 1][2] - keys[i][2]) * u;
    return s;
}

bool VolumeGlyph::isSwapping() const { return m_swapDriver.isMoving(); }

VolumeGlyph::Swap VolumeGlyph::swap() const
{
    AnimationEngine* engine = m_swapDriver.engine();
    if (!engine || !m_swapDriver.isMoving())
        return {};
    return swapAt(engine->now() - m_swapStart);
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

// Written as a negated comparison so that a NaN level counts as silent.
bool VolumeGlyph::isSilent(double level, bool muted) { return muted || !(level > 0.001); }

QString VolumeGlyph::symbolName(double level, bool muted)
{
    return isSilent(level, muted) ? QStringLiteral("speaker.slash.fill") : QStringLiteral("speaker.wave.3.fill");
}

int VolumeGlyph::litWaves(double level, bool muted)
{
    if (isSilent(level, muted))
        return 0;
    // An audible level lights at least one wave: 0.1 gives 1, 0.5 gives 2 and 0.7 gives 3.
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
    // The two clips meet at the cut without overlapping, so a translucent colour is not laid down
    // twice. Their outer edges reach one unit further, which keeps the antialiased rim of the
    // glyph.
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
    const QRectF box(rect());
    const Swap s = swap();
    // Scales about the box's centre; the bounce moves and squashes the whole glyph.
    auto around = [&](double scaleX, double scaleY) {
        QTransform t;
        // The drop is a share of the point size: 0.08 at 17 points moves the glyph 1.36 down.
        t.translate(box.center().x(), box.center().y() + s.drop * m_pointSize);
        t.scale(scaleX, scaleY);
        t.translate(-box.center().x(), -box.center().y());
        return t;
    };
    if (s.outOpacity > 0) {
        p.setTransform(around(s.outScale, s.outScale * s.squash));
        p.setOpacity(s.outOpacity);
        if (m_wasSilent)
            paint(p, box, m_pointSize, 0, true, m_color);
        else
            paint(p, box, m_pointSize, std::max(m_shown.value(), 0.01), false, m_color);
    }
    // The symbol follows the level set, the waves the level shown on its way there.
    p.setTransform(around(s.inScale, s.inScale * s.squash));
    p.setOpacity(s.inOpacity);
    // The floor of 0.01 matters after unmuting from 0: m_shown is still near 0 then, and paint
    // would take that for silence and draw the struck-through speaker.
    if (isSilent(m_level, m_muted))
        paint(p, box, m_pointSize, 0, true, m_color);
    else
        paint(p, box, m_pointSize, std::max(m_shown.value(), 0.01), false, m_color);
}

} // namespace vesk
