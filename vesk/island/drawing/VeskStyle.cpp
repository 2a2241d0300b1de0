/*
 * Builds the fonts, gradient and colours that drawing code and stock widgets share. Fonts, the
 * widget palette and the named colours are function-local statics, made on first call and then
 * returned by reference, so one can use another while it is being built. The accent and its
 * gradient are returned by value.
 */
#include "vesk/island/drawing/VeskStyle.h"

#include <QGuiApplication>

namespace vesk::VeskStyle {

namespace {

QFont systemFont(int points, QFont::Weight weight)
{
    // Copies the application's font at the first call of each getter; an application font set
    // later does not reach fonts already made.
    QFont f = QGuiApplication::font();
    // A point of the design is one logical pixel here.
    f.setPixelSize(points);
    f.setWeight(weight);
    return f;
}

} // namespace

const QFont& pillTitleFont()
{
    static const QFont f = systemFont(13, QFont::Medium);
    return f;
}

const QFont& pillSubtitleFont()
{
    static const QFont f = systemFont(11, QFont::Normal);
    return f;
}

const QFont& labelFont()
{
    static const QFont f = systemFont(10, QFont::DemiBold);
    return f;
}

const QFont& emphasisFont()
{
    static const QFont f = systemFont(13, QFont::DemiBold);
    return f;
}

QColor accent()
{
    return QColor(127, 214, 200);
}

QLinearGradient accentGradient(const QRectF& rect)
{
    // The end points are absolute, so the gradient fits only what is painted in the same
    // coordinates as the rectangle.
    QLinearGradient g(rect.topLeft(), rect.bottomRight());
    g.setColorAt(0, accent());
    g.setColorAt(1, QColor(29, 63, 143));
    return g;
}

const QPalette& materialPalette()
{
    static const QPalette palette = [] {
        const QColor surface(28, 28, 30);
        const QColor raised(58, 58, 60);
        const auto white = [](double alpha) {
            QColor c(Qt::white);
            c.setAlphaF(float(alpha));
            return c;
        };
        // Arguments run window text, button, light, dark, mid, text, bright text, base, window,
        // and fill every colour group; the button colour is replaced just below.
        QPalette p(Qt::white, surface, raised.lighter(130), Qt::black, raised, Qt::white, Qt::white, surface, surface);
        p.setColor(QPalette::Button, raised);
        p.setColor(QPalette::AlternateBase, raised);
        p.setColor(QPalette::ToolTipBase, raised);
        p.setColor(QPalette::ToolTipText, Qt::white);
        p.setColor(QPalette::PlaceholderText, white(0.5));
        p.setColor(QPalette::Highlight, Palette::blue());
        p.setColor(QPalette::HighlightedText, Qt::white);
        p.setColor(QPalette::Link, Palette::lightBlue());
        // Comes after the constructor, which gave disabled text the same full white as active
        // text; alpha 0.4 is 102 of 255.
        for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            p.setColor(QPalette::Disabled, role, white(0.4));
        return p;
    }();
    return palette;
}

} // namespace vesk::VeskStyle

namespace vesk {

namespace Palette {
// Each colour is made on first use and shared.
const QColor& green() { static const QColor c(48, 209, 88); return c; }
const QColor& red() { static const QColor c(255, 69, 58); return c; }
const QColor& amber() { static const QColor c(255, 214, 10); return c; }
const QColor& orange() { static const QColor c(255, 159, 10); return c; }
const QColor& indigo() { static const QColor c(94, 92, 230); return c; }
const QColor& blue() { static const QColor c(10, 132, 255); return c; }
// Same numbers as accent(), but held separately: changing one leaves the other as it was.
const QColor& mint() { static const QColor c(127, 214, 200); return c; }
const QColor& purple() { static const QColor c(191, 90, 242); return c; }
const QColor& lightBlue() { static const QColor c(100, 210, 255); return c; }
const QColor& grey() { static const QColor c(142, 142, 147); return c; }
} // namespace Palette

} // namespace vesk
