/*
 * Draws a tree of layers by walking it from parent to child, with each parent's opacity and
 * coordinates carried down to its children. Each visible layer is moved, turned and scaled, then
 * draws its own content, its children and last its border. A blurred layer takes a detour through
 * a temporary image, into which the same walk draws it sharp. Rendered pills and fetched icons are
 * kept between frames, and both caches depend on the current icon source.
 */
#include "vesk/onboarding/scene/ShowcasePainter.h"

#include "vesk/island/drawing/NotchShape.h"
#include "vesk/music/VolumeGlyph.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vesk {

namespace {

using L = ShowcaseLayer;

// Multiplies the colour's own alpha instead of replacing it, so half of a half-transparent colour
// is a quarter.
QColor withOpacity(QColor c, double opacity)
{
    c.setAlphaF(float(std::clamp(c.alphaF() * opacity, 0.0, 1.0)));
    return c;
}

// A soft copy of `image`: shrunk and grown back with smooth filtering, which spreads each pixel
// over about `radius` device pixels. Cheap enough for the few small blurred layers of a frame.
QImage softened(const QImage& image, double radius)
{
    // The factor grows with the radius: at 6 pixels it is 4, so a 100 by 40 image passes through
    // 25 by 10. Up to a radius of 1.5 it stays 1 and the image keeps its size.
    const double factor = std::clamp(radius / 1.5, 1.0, 16.0);
    const QSize small(std::max(1, int(image.width() / factor)), std::max(1, int(image.height() / factor)));
    return image.scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .scaled(image.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// How far the painter's transform enlarges lengths.
double deviceScale(const QPainter& p)
{
    const QTransform& t = p.worldTransform();
    // The determinant is the factor for areas, so its root is the one for lengths: a uniform scale
    // of 2 gives 4, then 2. Rotation leaves it unchanged.
    return std::sqrt(std::abs(t.determinant()));
}

// Qt's raster engine hands a fill of more than about a hundred spans to its thread pool and waits
// for the workers; for the mid-sized shapes of a frame, waking them costs more than the fill. A
// tall shape is filled in bands of rows cut by the clip, so each fill keeps to this thread. The
// coverage of every pixel is the same as in one fill.
template<typename Draw>
void inBands(QPainter& p, const QRectF& bounds, Draw&& draw)
{
    constexpr int bandRows = 24;
    // The extra pixel on each side leaves room for antialiased edges.
    QRect device = p.worldTransform().mapRect(bounds).toAlignedRect().adjusted(-1, -1, 1, 1);
    // Only the rows the clip lets through are worth a band (a frame repaints what moved).
    if (p.hasClipping())
        device &= p.worldTransform().mapRect(p.clipBoundingRect()).toAlignedRect().adjusted(-1, -1, 1, 1);
    if (device.isEmpty())
        return;
    // A short shape fits one band anyway, and a transform without an inverse is not split either.
    if (device.height() <= bandRows || !p.worldTransform().isInvertible()) {
        draw();
        return;
    }
    const QTransform transform = p.worldTransform();
    // A shape of 60 device rows gets bands of 24, 24 and 12. QRect's bottom is its last row, which
    // is why the remaining height needs the added 1.
    for (int y = device.top(); y <= device.bottom(); y += bandRows) {
        p.save();
        // Bands are counted in device rows, so the clip is set under the identity transform. The
        // scene's transform must be back before drawing, or the shape would land in the wrong
        // place.
        p.setWorldTransform(QTransform());
        p.setClipRect(QRect(device.left(), y, device.width(), std::min(bandRows, device.bottom() + 1 - y)),
                      Qt::IntersectClip);
        p.setWorldTransform(transform);
        draw();
        p.restore();
    }
}

// The control point rectangle encloses the whole path and is cheaper to get than the exact bounds.
// A looser box costs at most some extra bands.
void fillInBands(QPainter& p, const QPainterPath& path, const QBrush& brush)
{
    inBands(p, path.controlPointRect(), [&] { p.fillPath(path, brush); });
}

} // namespace

ShowcasePainter::ShowcasePainter()
{
    // The lambda reads the icon source at each call, so a source set later reaches the pills too.
    // It holds `this`, so the painter must stay at its address.
    m_services.appIcon = [this](const QString& key) { return m_appIcon ? m_appIcon(key) : QImage(); };
}

ShowcasePainter::~ShowcasePainter() = default;

void ShowcasePainter::setAppIcon(std::function<QImage(const QString& appId)> appIcon)
{
    m_appIcon = std::move(appIcon);
    // Both caches may hold icons from the former source, the pills because they were rendered with
    // them.
    m_icons.clear();
    m_pills.clear();
}

void ShowcasePainter::paint(QPainter& painter, const ShowcaseLayer& root)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // QPainter's setOpacity replaces the value in force, so the caller's opacity is handed in here
    // and multiplied on the way down.
    paintLayer(painter, root, painter.opacity());
    painter.restore();
}

// Only the frame's size counts here, since callers have already moved the origin. The radius
// matters for rectangles and notches alone: a 120 by 24 capsule always gets 12, and a circle in an
// oblong frame becomes an ellipse.
QPainterPath ShowcasePainter::shapePath(const ShowcaseLayer& l)
{
    const QRectF r(QPointF(0, 0), l.frame.size());
    QPainterPath path;
    switch (l.shape) {
    case L::Shape::rect:
        return l.radius > 0 ? continuousRoundedRect(r, l.radius) : (path.addRect(r), path);
    case L::Shape::capsule:
        return continuousRoundedRect(r, std::min(r.width(), r.height()) / 2);
    case L::Shape::circle:
        path.addEllipse(r);
        return path;
    case L::Shape::notch:
        return NotchShape{0, 0, l.radius, false}.path(r);
    }
    return path;
}

void ShowcasePainter::paintLayer(QPainter& p, const ShowcaseLayer& l, double parentOpacity)
{
    const double opacity = parentOpacity * std::clamp(finiteOrZero(l.opacity), 0.0, 1.0);
    // A layer that is skipped takes its whole subtree with it. The negated comparison also catches
    // a scale that is not a number.
    if (opacity <= 0.001 || !(l.scale > 0) || !std::isfinite(l.scale) || l.frame.width() < 0 || l.frame.height() < 0)
        return;
    p.save();
    p.translate(finiteOrZero(l.offset.x()), finiteOrZero(l.offset.y()));
    if (l.scale != 1 || l.rotation != 0) {
        // The anchor is a fraction of the frame: with left 20, width 100 and anchor 0.5 the pivot
        // lies at 70. Moving the pivot to the origin and back keeps that point fixed while the
        // rest turns and grows. The offset was applied before this, so it is not scaled.
        const QPointF a(l.frame.left() + l.anchor.x() * l.frame.width(), l.frame.top() + l.anchor.y() * l.frame.height());
        p.translate(a);
        p.rotate(finiteOrZero(l.rotation));
        p.scale(l.scale, l.scale);
        p.translate(-a);
    }
    if (l.blur > 0.05)
        paintBlurred(p, l, opacity);
    else {
        p.setOpacity(opacity);
        // From here on the frame's top left is the origin, which is what the children's frames are
        // measured from.
        p.translate(l.frame.topLeft());
        paintOwn(p, l);
        if (!l.children.empty()) {
            // The clip is confined to the children, so the border drawn afterwards lies over them
            // uncut.
            p.save();
            if (l.clip && l.kind == L::Kind::shape)
                p.setClipPath(shapePath(l), Qt::IntersectClip);
            else if (l.clip)
                p.setClipRect(QRectF(QPointF(0, 0), l.frame.size()), Qt::IntersectClip);
            for (const auto& c : l.children)
                paintLayer(p, c, opacity);
            p.restore();
        }
        if (l.kind == L::Kind::shape && l.borderWidth > 0 && l.border.alpha() > 0) {
            QPen pen(l.border, l.borderWidth);
            // Qt measures dashes in pen widths, so dividing by the width gives dashes of 4 and
            // gaps of 3 units at any thickness.
            if (l.dashed)
                pen.setDashPattern({4 / l.borderWidth, 3 / l.borderWidth});
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            // The pen is centred on its path, so the path is drawn in by half the width to keep
            // the border inside the frame. A border of 2 on a 100 by 40 frame follows a 98 by 38
            // outline moved by 1, and a radius of 10 becomes 9.
            const double h = l.borderWidth / 2;
            ShowcaseLayer inset = l;
            inset.frame = QRectF(0, 0, std::max(0.0, l.frame.width() - l.borderWidth),
                                 std::max(0.0, l.frame.height() - l.borderWidth));
            inset.radius = std::max(0.0, l.radius - h);
            const QPainterPath outline = shapePath(inset).translated(h, h);
            // The bands must cover the stroke, which reaches half its width beyond the outline.
            inBands(p, outline.controlPointRect().adjusted(-h, -h, h, h), [&] { p.drawPath(outline); });
        }
    }
    p.restore();
}

void ShowcasePainter::paintBlurred(QPainter& p, const ShowcaseLayer& l, double opacity)
{
    const double scale = deviceScale(p);
    // Blurring spreads colour past the frame, so the image gets spare room: a blur of 4 adds 10
    // units on each side.
    const double margin = l.blur * 2 + 2;
    const QRectF device = p.worldTransform().mapRect(l.frame.adjusted(-margin, -margin, margin, margin));
    const QRect bounds = device.toAlignedRect();
    // The upper limit bounds the temporary image; a layer that exceeds it on either side is not
    // drawn.
    if (bounds.isEmpty() || bounds.width() > 4096 || bounds.height() > 4096)
        return;
    QImage image(bounds.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter q(&image);
        q.setRenderHints(p.renderHints());
        // Same mapping as the target, then shifted so that the bounds' top left becomes pixel (0,
        // 0) of the image.
        q.setWorldTransform(p.worldTransform() * QTransform::fromTranslate(-bounds.left(), -bounds.top()));
        // The offset, scale and rotation are already part of the painter's transform and the
        // opacity is applied to the finished image, so leaving them in would count them twice.
        // Clearing the blur ends the recursion, while blurred children still get their own pass.
        ShowcaseLayer sharp = l;
        sharp.blur = 0;
        sharp.offset = {};
        sharp.scale = 1;
        sharp.rotation = 0;
        sharp.opacity = 1;
        paintLayer(q, sharp, 1);
    }
    p.save();
    // The image is already in device pixels, so it is placed without the scene's transform.
    p.resetTransform();
    p.setOpacity(opacity);
    p.drawImage(bounds.topLeft(), softened(image, l.blur * scale));
    p.restore();
}

void ShowcasePainter::paintOwn(QPainter& p, const ShowcaseLayer& l)
{
    const QRectF r(QPointF(0, 0), l.frame.size());
    switch (l.kind) {
    case L::Kind::group:
        return;
    case L::Kind::shape: {
        const QPainterPath path = shapePath(l);
        if (l.shadow && l.shadow->color.alpha() > 0) {
            // A few widening, fading copies stand in for the blurred shadow.
            p.save();
            p.setPen(Qt::NoPen);
            const int steps = 4;
            // The widest copy goes first. For a radius of 8 the spreads are 4.8, 3.6, 2.4 and 1.2,
            // each copy at a fifth of the shadow's alpha. Where all four of an opaque shadow
            // overlap they add up to about 59 percent, and the edge fades out in steps. Shifting
            // by the spread keeps each copy centred on the shape.
            for (int i = steps; i >= 1; --i) {
                const double spread = l.shadow->radius * i / steps * 0.6;
                ShowcaseLayer s = l;
                s.frame = QRectF(0, 0, r.width() + 2 * spread, r.height() + 2 * spread);
                s.radius = l.radius + spread;
                fillInBands(p, shapePath(s).translated(l.shadow->offset - QPointF(spread, spread)),
                            withOpacity(l.shadow->color, 1.0 / (steps + 1)));
            }
            p.restore();
        }
        // A gradient is drawn even when its first colour is transparent, since its end may be
        // visible.
        if (l.fill.alpha() > 0 || l.gradient != L::Gradient::none) {
            if (l.gradient == L::Gradient::none)
                fillInBands(p, path, l.fill);
            else {
                QLinearGradient g(r.topLeft(), l.gradient == L::Gradient::diagonal ? r.bottomRight() : r.bottomLeft());
                g.setColorAt(0, l.fill);
                g.setColorAt(1, l.fill2);
                fillInBands(p, path, g);
            }
        }
        return;
    }
    case L::Kind::text: {
        QFont f = showcaseFont(l.fontSize, l.weight);
        if (l.letterSpacing != 0)
            f.setLetterSpacing(QFont::AbsoluteSpacing, l.letterSpacing * showcaseFontScale);
        p.save();
        p.setFont(f);
        p.setPen(l.color);
        // The font is set at the enlarged size, so the box grows by the same factor and the
        // painter shrinks both back. Letter spacing above was enlarged for the same reason.
        p.scale(1 / showcaseFontScale, 1 / showcaseFontScale);
        const QRectF box(0, 0, r.width() * showcaseFontScale, r.height() * showcaseFontScale);
        // Half a point of slack keeps tiny differences from cutting a label framed to its own
        // width.
        const bool fits = showcaseTextSize(l.text, l.fontSize, l.weight, l.letterSpacing).width() <= r.width() + 0.5;
        const QString text = fits ? l.text : QFontMetricsF(f).elidedText(l.text, Qt::ElideRight, box.width() + 1);
        p.drawText(box, int(l.alignment) | Qt::TextSingleLine, text);
        p.restore();
        return;
    }
    case L::Kind::symbol: {
        // The glyph's square comes from the font size, not the frame, so it may reach past a
        // smaller frame.
        const QRectF box((r.width() - l.fontSize) / 2, (r.height() - l.fontSize) / 2, l.fontSize, l.fontSize);
        if (l.shadow && l.shadow->color.alpha() > 0)
            Symbols::paint(p, l.symbol, box.translated(l.shadow->offset), l.shadow->color, l.symbolWeight);
        Symbols::paint(p, l.symbol, box, l.color, l.symbolWeight);
        return;
    }
    case L::Kind::pill:
        paintPill(p, l);
        return;
    case L::Kind::appIcon:
        paintAppIcon(p, l);
        return;
    case L::Kind::volumeGlyph:
        VolumeGlyph::paint(p, r, l.fontSize, l.level, l.muted, l.color);
        return;
    case L::Kind::arc: {
        const double fill = std::clamp(finiteOrZero(l.level), 0.0, 1.0);
        if (fill <= 0)
            return;
        QPen pen(l.border, l.borderWidth, Qt::SolidLine, Qt::RoundCap);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        const double h = l.borderWidth / 2;
        // Qt counts angles in sixteenths of a degree, anticlockwise from three o'clock. The start
        // of 90 degrees is therefore the top and the negative span runs clockwise: a level of 0.25
        // gives -1440. The stroke uses the layer's border colour and width.
        p.drawArc(r.adjusted(h, h, -h, -h), 90 * 16, -int(std::lround(fill * 360 * 16)));
        return;
    }
    }
}

// The reference points into the cache, so it is good only until the next call, which may evict or
// move entries. At eight pills the one added first makes way. A miss creates a widget, so this
// belongs on the GUI thread.
const QImage& ShowcasePainter::pillImage(const PillContent& content)
{
    // A pill's look depends only on its content: drawn once by the island's own pill view, at
    // three times its size so the stage's scaling stays sharp, and reused on every frame.
    for (auto& c : m_pills)
        if (c.content == content)
            return c.image;
    if (m_pills.size() >= 8)
        m_pills.erase(m_pills.begin());
    PillView view(nullptr, &m_services);
    view.setAttribute(Qt::WA_DontShowOnScreen);
    view.setContent(content);
    view.resize(view.sizeHint());
    const QRectF capsule = view.capsuleRect();
    constexpr double k = 3;
    QImage image((capsule.size() * k).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter q(&image);
        q.scale(k, k);
        // The capsule's top left becomes the image's origin, and whatever the view draws outside
        // the capsule is cut off. A 120 by 30 capsule yields 360 by 90 pixels.
        q.translate(-capsule.topLeft());
        view.render(&q, QPoint(), QRegion(), QWidget::DrawChildren);
    }
    m_pills.push_back({content, std::move(image)});
    return m_pills.back().image;
}

void ShowcasePainter::paintPill(QPainter& p, const ShowcaseLayer& l)
{
    if (!l.pill)
        return;
    // The grey capsule with its shadow, then the pill, then the capsule's border.
    ShowcaseLayer capsule = l;
    // As a shape, the copy takes the other branch of paintOwn; left as a pill it would come
    // straight back here.
    capsule.kind = L::Kind::shape;
    capsule.children.clear();
    capsule.borderWidth = 0;
    paintOwn(p, capsule);
    p.drawImage(QRectF(QPointF(0, 0), l.frame.size()), pillImage(*l.pill));
}

void ShowcasePainter::paintAppIcon(QPainter& p, const ShowcaseLayer& l)
{
    const QRectF r(QPointF(0, 0), l.frame.size());
    // Null answers are remembered too, so an application without an icon is asked for once until
    // the source changes.
    auto it = m_icons.find(l.appId);
    if (it == m_icons.end())
        it = m_icons.insert(l.appId, m_appIcon ? m_appIcon(l.appId) : QImage());
    if (!it->isNull()) {
        p.drawImage(r, *it);
        return;
    }
    // The fallback tile scales with the frame: 40 wide gives a radius of 9 and a bell in the
    // middle 24.
    p.fillPath(continuousRoundedRect(r, r.width() * 0.225), QColor::fromRgbF(0.22f, 0.22f, 0.24f));
    Symbols::paint(p, QStringLiteral("bell.fill"), r.adjusted(r.width() * 0.2, r.height() * 0.2, -r.width() * 0.2,
                                                               -r.height() * 0.2),
                   Qt::white, Symbols::Weight::semibold);
}

} // namespace vesk
