/*
 * Builds and queries the layer trees that describe a showcase scene, and measures the text in
 * them. The static builders return a layer by value, the chained modifiers then adjust that
 * temporary, and the result is moved into a parent's list of children. The searches walk such a
 * finished tree from the top down. Fonts and measurements share one enlarged scale, so a label's
 * frame agrees with the text later drawn in it.
 */
#include "vesk/onboarding/scene/ShowcaseLayer.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QMutex>

#include "vesk/island/motion/AnimationEngine.h"

#include <cmath>

#include <functional>

namespace vesk {

ShowcaseLayer ShowcaseLayer::group(const QRectF& frame, std::vector<ShowcaseLayer> children)
{
    ShowcaseLayer l;
    l.frame = frame;
    l.children = std::move(children);
    return l;
}

ShowcaseLayer ShowcaseLayer::rect(const QRectF& frame, double radius, const QColor& fill)
{
    ShowcaseLayer l;
    l.kind = Kind::shape;
    l.frame = frame;
    l.radius = radius;
    l.fill = fill;
    return l;
}

ShowcaseLayer ShowcaseLayer::capsule(const QRectF& frame, const QColor& fill)
{
    // The radius stays 0 because the painter derives a capsule's rounding from its frame.
    ShowcaseLayer l = rect(frame, 0, fill);
    l.shape = Shape::capsule;
    return l;
}

ShowcaseLayer ShowcaseLayer::circle(const QRectF& frame, const QColor& fill)
{
    ShowcaseLayer l = rect(frame, 0, fill);
    l.shape = Shape::circle;
    return l;
}

ShowcaseLayer ShowcaseLayer::label(const QString& text, double size, QFont::Weight weight, const QColor& color)
{
    ShowcaseLayer l;
    l.kind = Kind::text;
    l.text = text;
    l.fontSize = size;
    l.weight = weight;
    l.color = color;
    l.frame = QRectF(QPointF(0, 0), showcaseTextSize(text, size, weight));
    return l;
}

ShowcaseLayer ShowcaseLayer::glyph(const QString& name, double size, const QColor& color, Symbols::Weight weight)
{
    ShowcaseLayer l;
    l.kind = Kind::symbol;
    l.symbol = name;
    l.fontSize = size;
    l.symbolWeight = weight;
    l.color = color;
    l.frame = QRectF(0, 0, size, size);
    return l;
}

// The modifiers run only on temporaries and return a reference to that same object. Store the
// chain's result by value: a reference to it would dangle once the full expression ends.
ShowcaseLayer&& ShowcaseLayer::named(const QString& n) &&
{
    name = n;
    return std::move(*this);
}

ShowcaseLayer&& ShowcaseLayer::at(double x, double y) &&
{
    frame.moveTopLeft(QPointF(x, y));
    return std::move(*this);
}

ShowcaseLayer&& ShowcaseLayer::withOpacity(double o) &&
{
    opacity = o;
    return std::move(*this);
}

ShowcaseLayer&& ShowcaseLayer::withBorder(const QColor& c, double width) &&
{
    border = c;
    borderWidth = width;
    return std::move(*this);
}

ShowcaseLayer&& ShowcaseLayer::withShadow(const QColor& c, double r, QPointF o) &&
{
    shadow = Shadow{c, r, o};
    return std::move(*this);
}

const ShowcaseLayer* ShowcaseLayer::find(const QString& n) const
{
    if (name == n)
        return this;
    for (const auto& c : children)
        if (const auto* f = c.find(n))
            return f;
    return nullptr;
}

// The pointers lead into this tree, so they last only until it is changed or destroyed.
std::vector<const ShowcaseLayer*> ShowcaseLayer::findAll(const QString& n) const
{
    std::vector<const ShowcaseLayer*> out;
    std::function<void(const ShowcaseLayer&)> walk = [&](const ShowcaseLayer& l) {
        if (l.name == n)
            out.push_back(&l);
        for (const auto& c : l.children)
            walk(c);
    };
    walk(*this);
    return out;
}

QStringList ShowcaseLayer::texts() const
{
    QStringList out;
    if (kind == Kind::text)
        out << text;
    for (const auto& c : children)
        out << c.texts();
    return out;
}

QFont showcaseFont(double size, QFont::Weight weight)
{
    QFont f = QGuiApplication::font();
    // Pixel sizes are whole numbers, hence the enlargement: 8.5 points become 68 pixels. The lower
    // bound keeps a zero or non-finite size valid.
    f.setPixelSize(std::max(1, int(std::lround(finiteOrZero(size) * showcaseFontScale))));
    f.setWeight(weight);
    return f;
}

QSizeF showcaseTextSize(const QString& text, double size, QFont::Weight weight, double letterSpacing)
{
    // Scenes measure the same few texts on every frame; their sizes are remembered.
    static QMutex mutex;
    static QHash<QString, QSizeF> known;
    // Letter spacing is left out of the key, since it is added to the remembered width afterwards.
    const QString key = QString::number(size) + QLatin1Char('/') + QString::number(int(weight)) + QLatin1Char('/') + text;
    // The lock is held until the return value is built, because another thread's insert could
    // invalidate the iterator.
    QMutexLocker lock(&mutex);
    auto it = known.constFind(key);
    if (it == known.constEnd()) {
        const QFontMetricsF m(showcaseFont(size, weight));
        it = known.insert(key, QSizeF(m.horizontalAdvance(text) / showcaseFontScale, m.height() / showcaseFontScale));
    }
    return {it->width() + letterSpacing * text.size(), it->height()};
}

} // namespace vesk
