/*
 * Paints the small leading picture of a pill: a thumbnail, symbol, cover art, app icon, battery or
 * logo, and separately a pulsing glow around given content. LeadView passes its content and its
 * show and hide events to a LeadPainter, which owns the battery, logo and wiggle animations. Each
 * animation step travels back up through the onChange callbacks until the view asks for a repaint,
 * and painting then reads the current animated values. Entrances start only once the owner has
 * reported that it appeared, so content set earlier waits for that call.
 */
#include "vesk/island/views/PillContentGlyphs.h"

#include "vesk/island/drawing/AppIconTile.h"
#include "vesk/island/drawing/NotchShape.h"
#include "vesk/island/drawing/Symbols.h"
#include "vesk/island/drawing/VeskGlass.h"
#include "vesk/island/drawing/VeskStyle.h"
#include "vesk/island/motion/AnimationEngine.h"
#include "vesk/island/motion/BlurScaleFade.h"

#include <QCache>
#include <QCryptographicHash>
#include <QFileInfo>
#include <QIcon>
#include <QImageReader>
#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vesk {

namespace {

// finiteOrZero() comes first because std::clamp would let a NaN through.
double clamp01(double v)
{
    return std::clamp(finiteOrZero(v), 0.0, 1.0);
}

// Never below 1, and 1 for a painter without a device.
double deviceRatio(const QPainter& p)
{
    return std::max(1.0, p.device() ? p.device()->devicePixelRatioF() : 1.0);
}

// Draws `paintContent` into an offscreen image covering `rect` grown by `pad`, and hands it back
// with the rectangle it covers.
QImage renderLayer(const QPainter& target, const QRectF& rect, double pad, const std::function<void(QPainter&)>& paintContent,
                   QRectF* covered)
{
    const double dpr = deviceRatio(target);
    const QRectF area = rect.adjusted(-pad, -pad, pad, pad);
    // Rounded up and at least one pixel each way: 26 by 15 points with a pad of 4 at ratio 2 gives
    // 68 by 46 pixels.
    QImage img(std::max(1, int(std::ceil(area.width() * dpr))), std::max(1, int(std::ceil(area.height() * dpr))),
               QImage::Format_ARGB32_Premultiplied);
    // Set before the painter opens, so the content is drawn in points. The translation below then
    // lets it use the same coordinates as on the target.
    img.setDevicePixelRatio(dpr);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.translate(-area.topLeft());
    paintContent(p);
    p.end();
    *covered = area;
    return img;
}

// `image` drawn to cover `rect` (aspect kept, overflow cut), clipped to `clip`.
void drawCovering(QPainter& p, const QImage& image, const QRectF& rect, const QPainterPath& clip)
{
    if (image.isNull() || rect.isEmpty())
        return;
    const QSizeF src = image.deviceIndependentSize();
    // The larger ratio covers both sides: a 100 by 50 image in a 26 by 18 box scales by 0.36 to 36
    // by 18, and 5 points are cut at the left and right.
    const double s = std::max(rect.width() / src.width(), rect.height() / src.height());
    const QSizeF drawn(src.width() * s, src.height() * s);
    const QRectF target(rect.center().x() - drawn.width() / 2, rect.center().y() - drawn.height() / 2, drawn.width(),
                        drawn.height());
    p.save();
    p.setClipPath(clip, Qt::IntersectClip);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(target, image);
    p.restore();
}

QRectF centred(const QRectF& frame, QSizeF size)
{
    return {frame.center().x() - size.width() / 2, frame.center().y() - size.height() / 2, size.width(), size.height()};
}

} // namespace

// MARK: BatteryGlyph

BatteryGlyph::BatteryGlyph(AnimationEngine* engine) : m_shown(engine, 0)
{
    m_shown.onChange = [this](double) {
        if (onChange)
            onChange();
    };
}

void BatteryGlyph::set(double level, bool charging, const QColor& color, bool reduced)
{
    level = finiteOrZero(level);
    // Both comparisons need the old values, so they come before the assignments. A new level is
    // reported by the steps of its animation; only a change of colour or charging state is
    // reported directly.
    const bool levelChanged = level != m_level;
    const bool looksChanged = charging != m_charging || color != m_color;
    m_level = level;
    m_charging = charging;
    m_color = color;
    m_reduced = reduced;
    if (levelChanged)
        m_shown.animateTo(level, Animation::easeOut(0.6));
    if (looksChanged && onChange)
        onChange();
}

void BatteryGlyph::appeared()
{
    if (m_reduced) {
        m_shown.setImmediately(m_level);
        return;
    }
    // The entrance fills up from a little below the level: 0.8 starts at 0.35 while charging and
    // at 0.6 otherwise. The start is at least 0.04, so a lower level shrinks down to its value
    // instead.
    m_shown.setImmediately(std::max(m_level - (m_charging ? 0.45 : 0.2), 0.04));
    m_shown.animateTo(m_level, Animation::easeOut(1.1).delayed(0.3));
}

BatteryGlyph::Layout BatteryGlyph::layout(const QRectF& frame, double shown)
{
    const QRectF row = centred(frame, size());
    const QRectF body(row.x(), row.y(), 25, 13);
    const double s = clamp01(shown);
    // The 21 points are the body's 25 less an inset of 2 on each side. A level of 0.5 fills 10.5,
    // and an empty battery still shows 2.
    const QRectF fill(body.x() + 2, body.y() + 2, std::max(2.0, 21 * s), body.height() - 4);
    const QRectF bolt = centred(body, {8, 8});
    const QRectF nub(body.right() + 1, row.center().y() - 2.25, 1.6, 4.5);
    return {body, fill, bolt, nub};
}

void BatteryGlyph::paint(QPainter& painter, const QRectF& frame) const
{
    const Layout l = layout(frame, shown());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Outline, stroked inside its edge.
    painter.setPen(QPen(GlassDrawing::withAlpha(Qt::white, 0.5), 1.2));
    painter.setBrush(Qt::NoBrush);
    // The inset is half the pen's 1.2, which keeps the outer edge of the stroke on the body's
    // edge.
    painter.drawPath(RoundedRectShape{3.5}.insetPath(l.body, 0.6));
    painter.setPen(Qt::NoPen);
    painter.fillPath(continuousRoundedRect(l.fill, 1.8), m_color);
    if (m_charging) {
        const QPainterPath bolt = Symbols::path(QStringLiteral("bolt.fill"), l.bolt, Symbols::Weight::bold);
        // Drawn before the bolt so that the shadow lies beneath it.
        GlassDrawing::paintShadow(painter, bolt, 0.35, 1, {0, 0});
        painter.fillPath(bolt, Qt::white);
    }
    painter.fillPath(continuousRoundedRect(l.nub, 1), GlassDrawing::withAlpha(Qt::white, 0.5));
    painter.restore();
}

QString BatteryGlyph::accessibilityLabel(double level, bool charging)
{
    // Rounds to whole percent, so 0.804 is read out as 80.
    const long n = std::lround(std::clamp(finiteOrZero(level), -1e9, 1e9) * 100);
    return charging ? QStringLiteral("Charging, %1 percent").arg(n) : QStringLiteral("Battery %1 percent").arg(n);
}

// MARK: VeskLogoReveal

VeskLogoReveal::VeskLogoReveal(AnimationEngine* engine) : m_shown(engine, 0)
{
    m_shown.onChange = [this](double) {
        if (onChange)
            onChange();
    };
}

void VeskLogoReveal::appeared()
{
    if (m_reduced) {
        m_shown.setImmediately(1.15);
        return;
    }
    m_shown.setImmediately(0);
    // The run ends at 1.15, not 1, because the soft edge is 0.15 wide: only there is the logo
    // opaque across its full width.
    m_shown.animateTo(1.15, Animation::easeOut(1.1).delayed(0.15));
}

QRectF VeskLogoReveal::logoRect(const QRectF& frame)
{
    const QSizeF grid = Symbols::designSize(QStringLiteral("MenuBarIcon"));
    // The smaller ratio fits the whole logo into 26 by 15: a 52 by 20 grid would scale by 0.5 to
    // 26 by 10.
    const double s = std::min(26.0 / grid.width(), 15.0 / grid.height());
    return centred(frame, {grid.width() * s, grid.height() * s});
}

// Opacity of the sweep at `x`, a fraction of the logo's width. With shown at 0.6 it is 1 up to
// 0.45, about 0.67 at 0.5 and 0 from 0.6 on. paint() builds its gradient from the same two stops,
// so change them together.
double VeskLogoReveal::maskAlpha(double x, double shown)
{
    const double s = finiteOrZero(shown);
    const double solid = std::max(s - 0.15, 0.0);
    if (x <= solid)
        return s > 0 ? 1.0 : 0.0;
    if (x >= s)
        return 0.0;
    return (s - x) / (s - solid);
}

void VeskLogoReveal::paint(QPainter& painter, const QRectF& frame) const
{
    const double s = finiteOrZero(shown());
    if (s <= 0)
        return;
    const QRectF logo = logoRect(frame);
    const QPainterPath outline = Symbols::path(QStringLiteral("MenuBarIcon"), logo);
    // Grows from 3 points to 8.75 at the end of the sweep. The layer's padding is derived from it,
    // so the blurred glow has room and is not cut at the image's edge.
    const double glowRadius = s * 5 + 3;
    QRectF covered;
    const QImage layer = renderLayer(painter, logo, std::ceil(glowRadius * 1.5) + 2, [&](QPainter& p) {
        QLinearGradient fill(logo.topLeft(), logo.topRight());
        fill.setColorAt(0, QColor(143, 184, 255));
        fill.setColorAt(0.5, QColor(110, 124, 255));
        fill.setColorAt(1, QColor(176, 124, 255));
        p.fillPath(outline, fill);
        // The sweep: opaque up to shown − 0.15 of the width, clear from `shown` on (the gradient
        // pads beyond its two ends).
        const double solid = std::max(s - 0.15, 0.0);
        QLinearGradient mask(QPointF(logo.left() + solid * logo.width(), 0), QPointF(logo.left() + s * logo.width(), 0));
        mask.setColorAt(0, Qt::black);
        mask.setColorAt(1, Qt::transparent);
        // Keeps the logo's colours and multiplies their alpha by the mask's. The filled rectangle
        // is a point larger on each side, so antialiased edge pixels are masked too.
        p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        p.fillRect(logo.adjusted(-1, -1, 1, 1), mask);
    }, &covered);

    painter.save();
    // Glow in sRGB (124, 124, 255) from the uncovered part of the logo.
    QImage glow = layer;
    {
        QPainter g(&glow);
        // Replaces the colour but keeps the layer's alpha, so the glow has the shape of the part
        // uncovered so far.
        g.setCompositionMode(QPainter::CompositionMode_SourceIn);
        g.fillRect(QRectF(QPointF(0, 0), glow.deviceIndependentSize()), QColor(124, 124, 255));
    }
    const double base = painter.opacity();
    // Scales the painter's own opacity, which is put back before the logo itself is drawn.
    painter.setOpacity(base * std::clamp(s * 0.5 + 0.25, 0.0, 1.0));
    painter.drawImage(covered.topLeft(), BlurScaleFade::blurred(glow, glowRadius * glow.devicePixelRatio()));
    painter.setOpacity(base);
    // The blur clears as the sweep completes; none from shown = 1 on.
    const double blur = (1 - s) * 1.5;
    painter.drawImage(covered.topLeft(), blur > 0 ? BlurScaleFade::blurred(layer, blur * layer.devicePixelRatio()) : layer);
    painter.restore();
}

// MARK: LeadGlow

LeadGlow::LeadGlow(AnimationEngine* engine)
    : m_phase(engine, Animation::easeInOut(1.4), LoopingValue::Mode::autoreverse)
{
    m_phase.onChange = [this](double) {
        if (onChange && m_on)
            onChange();
    };
}

void LeadGlow::setOn(bool on, const QColor& color)
{
    const bool changed = on != m_on || color != m_color;
    m_on = on;
    m_color = color;
    // The phase runs only while the glow is both on and shown; turned on earlier, it waits for
    // appeared().
    if (!on)
        m_phase.stop();
    else if (m_shown)
        m_phase.start();
    if (changed && onChange)
        onChange();
}

void LeadGlow::appeared()
{
    m_shown = true;
    if (m_on)
        m_phase.start();
}

void LeadGlow::disappeared()
{
    m_shown = false;
    m_phase.stop();
}

// Linear in the phase: 0 gives -6 degrees, scale 0.94, shadow opacity 0.45 and radius 5; 1 gives
// 18 degrees, 1.08, 0.85 and 9.
LeadGlow::Effect LeadGlow::effectAt(double phase)
{
    const double p = finiteOrZero(phase);
    return {-6 + 24 * p, 0.94 + 0.14 * p, 0.45 + 0.4 * p, 5 + 4 * p};
}

LeadGlow::Effect LeadGlow::effect() const
{
    return m_on ? effectAt(m_phase.value()) : Effect{};
}

void LeadGlow::paint(QPainter& painter, const QRectF& rect, const std::function<void(QPainter&)>& content) const
{
    // Without the glow the content goes straight to the painter, with no offscreen image.
    if (!m_on) {
        content(painter);
        return;
    }
    const Effect e = effect();
    painter.save();
    // Moving the centre to the origin and back makes the content turn and scale about its own
    // middle.
    painter.translate(rect.center());
    painter.rotate(e.rotation);
    painter.scale(e.scale, e.scale);
    painter.translate(-rect.center());
    QRectF covered;
    // The content is rendered upright; the painter's transform turns the finished picture, and its
    // shadow with it.
    QImage layer = renderLayer(painter, rect, std::ceil(e.shadowRadius * 1.5) + 2, content, &covered);
    QImage shadow = layer;
    {
        QPainter s(&shadow);
        s.setCompositionMode(QPainter::CompositionMode_SourceIn);
        s.fillRect(QRectF(QPointF(0, 0), shadow.deviceIndependentSize()), GlassDrawing::withAlpha(m_color, e.shadowOpacity));
    }
    painter.drawImage(covered.topLeft(), BlurScaleFade::blurred(shadow, e.shadowRadius * shadow.devicePixelRatio()));
    painter.drawImage(covered.topLeft(), layer);
    painter.restore();
}

// MARK: LeadPainter

LeadPainter::LeadPainter(AnimationEngine* engine)
    : m_battery(engine)
    , m_logo(engine)
    , m_wiggle(engine, Animation::easeInOut(0.6).delayed(0.4), LoopingValue::Mode::restart)
{
    // The callbacks capture `this`, so a LeadPainter has to stay at one address while they are
    // set.
    m_battery.onChange = [this] { changed(); };
    m_logo.onChange = [this] { changed(); };
    m_wiggle.onChange = [this](double) { changed(); };
}

void LeadPainter::changed()
{
    if (onChange)
        onChange();
}

void LeadPainter::set(const PillContent::Lead& lead, bool wiggle, bool reduced)
{
    // Compared with the old lead before it is replaced. Only a change of kind replays an entrance;
    // a new battery level just animates from the present one.
    const bool newCase = lead.kind() != m_lead.kind();
    const bool same = lead == m_lead && wiggle == m_wiggleWanted && reduced == m_reduced;
    m_lead = lead;
    m_wiggleWanted = wiggle;
    m_reduced = reduced;
    m_logo.setReduced(reduced);
    if (const auto* b = lead.as<PillContent::Lead::Battery>()) {
        // Charging is shown in green whatever tint the lead carries.
        m_battery.set(b->level, b->charging, b->charging ? Palette::green() : color(b->tint), reduced);
        // Follows set(), because the entrance works from the level, charging state and reduced
        // flag stored there.
        if (newCase && m_shown)
            m_battery.appeared();
    }
    if (lead.kind() == PillContent::Lead::Case::logo && newCase && m_shown)
        m_logo.appeared();
    updateWiggle();
    if (!same)
        changed();
}

void LeadPainter::appeared()
{
    m_shown = true;
    if (m_lead.kind() == PillContent::Lead::Case::battery)
        m_battery.appeared();
    if (m_lead.kind() == PillContent::Lead::Case::logo)
        m_logo.appeared();
    updateWiggle();
}

void LeadPainter::disappeared()
{
    m_shown = false;
    updateWiggle();
}

void LeadPainter::updateWiggle()
{
    // Only symbols wiggle. All four conditions can change on their own, so set(), appeared() and
    // disappeared() each end up here.
    const bool on = m_shown && m_wiggleWanted && !m_reduced && m_lead.kind() == PillContent::Lead::Case::symbol;
    if (on)
        m_wiggle.start();
    else
        m_wiggle.stop(0);
}

double LeadPainter::wiggleAngle() const
{
    if (!m_wiggle.isRunning())
        return 0;
    // A short damped rotation: two swings settling back to rest within one run.
    const double p = m_wiggle.value();
    // Two full sine periods fade out over one run: at 0.125 the angle is 14 * 0.875 = 12.25
    // degrees, and at 1 it is 0, so the next run starts without a jump.
    return 14.0 * std::sin(p * 4 * std::numbers::pi) * (1 - p);
}

// Decoded pictures are kept for up to 32 combinations of path, modification time and pixel size,
// so an edited file is read again. A failed read is not stored and is tried again at the next
// call. Remote URLs and empty sizes give a null image.
QImage LeadPainter::thumbnailImage(const QUrl& url, const QSize& pixelSize)
{
    static QCache<QString, QImage> cache(32);
    if (!url.isLocalFile() || pixelSize.isEmpty())
        return {};
    const QString path = url.toLocalFile();
    const QFileInfo info(path);
    const QString key = QStringLiteral("%1|%2|%3x%4")
                            .arg(path)
                            .arg(info.lastModified().toMSecsSinceEpoch())
                            .arg(pixelSize.width())
                            .arg(pixelSize.height());
    if (QImage* hit = cache.object(key))
        return *hit;
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize full = reader.size();
    if (full.isValid() && full.width() > 0 && full.height() > 0) {
        // Decode only as large as the covering size needs.
        const double s = std::max(double(pixelSize.width()) / full.width(), double(pixelSize.height()) / full.height());
        // Only shrinks: a 416 by 312 picture for 52 by 36 pixels scales by 0.125 and is decoded at
        // 52 by 39. Smaller pictures are read at full size and enlarged when painted.
        if (s < 1)
            reader.setScaledSize(QSize(std::max(1, int(std::ceil(full.width() * s))), std::max(1, int(std::ceil(full.height() * s)))));
    }
    QImage img = reader.read();
    if (img.isNull())
        return {};
    // The cache owns this copy, which shares its pixels with the returned image.
    cache.insert(key, new QImage(img));
    return img;
}

QImage LeadPainter::artImage(const QByteArray& data)
{
    static QCache<QByteArray, QImage> cache(16);
    if (data.isEmpty())
        return {};
    // The hash stands in for the data, so the cache does not hold on to the encoded bytes as its
    // key.
    const QByteArray key = QCryptographicHash::hash(data, QCryptographicHash::Sha1);
    if (QImage* hit = cache.object(key))
        return *hit;
    QImage img = QImage::fromData(data);
    if (img.isNull())
        return {};
    cache.insert(key, new QImage(img));
    return img;
}

// Looks in the icon theme and takes the first match: "org.example.Viewer" is tried as it is, then
// in lower case, then as "viewer". Null when none is found.
QImage LeadPainter::appIconImage(const QString& bundleID, int pixelSize)
{
    if (bundleID.isEmpty() || pixelSize <= 0)
        return {};
    // Desktop ids usually name their icon; reverse-domain ids often end in it.
    const QStringList candidates{bundleID, bundleID.toLower(), bundleID.section(QLatin1Char('.'), -1).toLower()};
    for (const QString& name : candidates) {
        const QIcon icon = QIcon::fromTheme(name);
        if (!icon.isNull())
            return icon.pixmap(QSize(pixelSize, pixelSize)).toImage();
    }
    return {};
}

void LeadPainter::paint(QPainter& painter, const QRectF& frame) const
{
    using Lead = PillContent::Lead;
    const double dpr = deviceRatio(painter);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    switch (m_lead.kind()) {
    case Lead::Case::thumbnail: {
        const QRectF box = centred(frame, {26, 18});
        const QPainterPath clip = continuousRoundedRect(box, 3.6);
        const QImage img = thumbnailImage(m_lead.as<Lead::Thumbnail>()->url,
                                          QSize(int(std::ceil(26 * dpr)), int(std::ceil(18 * dpr))));
        // A picture that could not be read draws nothing here, which leaves just the border below.
        drawCovering(painter, img, box, clip);
        painter.setPen(QPen(GlassDrawing::withAlpha(Qt::white, 0.3), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(RoundedRectShape{3.6}.insetPath(box, 0.5));
        break;
    }
    case Lead::Case::symbol: {
        const auto* s = m_lead.as<Lead::Symbol>();
        const QRectF box = centred(frame, Symbols::sizeForPointSize(s->name, 20));
        const double angle = wiggleAngle();
        // Turns the symbol about its own centre; the final restore() undoes this.
        if (angle != 0) {
            painter.translate(box.center());
            painter.rotate(angle);
            painter.translate(-box.center());
        }
        Symbols::paint(painter, s->name, box, color(s->tint), Symbols::Weight::medium);
        break;
    }
    case Lead::Case::art: {
        const QRectF box = centred(frame, {30, 30});
        const auto& data = m_lead.as<Lead::Art>()->data;
        if (data) // an empty square when there is no picture
            drawCovering(painter, artImage(*data), box, continuousRoundedRect(box, 8));
        break;
    }
    case Lead::Case::appIcon: {
        const QRectF box = centred(frame, {28, 28});
        const auto& id = m_lead.as<Lead::AppIcon>()->bundleID;
        // The installed icon source is asked first, and the icon theme only when it gives nothing.
        QImage icon = id && m_iconSource ? m_iconSource(*id) : QImage();
        if (icon.isNull() && id)
            icon = appIconImage(*id, int(std::ceil(28 * dpr)));
        // No icon known: the generic application icon, as the notification views show it.
        AppIconTile::paint(painter, box, icon.isNull() ? std::nullopt : std::optional(icon));
        break;
    }
    case Lead::Case::battery: m_battery.paint(painter, frame); break;
    case Lead::Case::logo: m_logo.paint(painter, frame); break;
    }
    painter.restore();
}

QString LeadPainter::accessibilityLabel() const
{
    // Only the battery and the logo have a spoken label; the others give an empty string.
    if (m_lead.kind() == PillContent::Lead::Case::battery)
        return m_battery.accessibilityLabel();
    if (m_lead.kind() == PillContent::Lead::Case::logo)
        return VeskLogoReveal::accessibilityLabel();
    return {};
}

// MARK: LeadView

LeadView::LeadView(AnimationEngine* engine, QWidget* parent) : QWidget(parent), m_painter(engine)
{
    setAttribute(Qt::WA_TranslucentBackground);
    m_painter.onChange = [this] { update(); };
}

void LeadView::set(const PillContent::Lead& lead, bool wiggle, bool reduced)
{
    m_painter.set(lead, wiggle, reduced);
    // Read after set(), as the battery's label comes from the level just stored.
    setAccessibleName(m_painter.accessibilityLabel());
}

void LeadView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    m_painter.paint(p, QRectF(rect()));
}

// Each show event replays the battery or logo entrance and lets a wanted wiggle start.
void LeadView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_painter.appeared();
}

// Stops the wiggle while hidden; content set meanwhile gets its entrance at the next show.
void LeadView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_painter.disappeared();
}

} // namespace vesk
