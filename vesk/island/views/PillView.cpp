/*
 * Lays out, paints and handles the pointer for a capsule 44 high that holds a lead picture, one or
 * two texts, an optional attached picture and an optional trailing button. Setters store state and
 * end in a relayout or a repaint; the geometry itself is worked out afresh by the static layout
 * function, which painting, hit testing and child placement share. The widget paints the glass,
 * while a child layer on top paints the content, so an overlay can sit between the two. Layout
 * coordinates start at the capsule's corner, and the widget adds margins around it.
 */
#include "vesk/island/views/PillView.h"

#include "vesk/core/CappedText.h"
#include "vesk/island/drawing/NotchShape.h"
#include "vesk/island/drawing/Symbols.h"
#include "vesk/island/drawing/VeskGlass.h"
#include "vesk/island/drawing/VeskStyle.h"
#include "vesk/island/motion/AnimationEngine.h"
#include "vesk/island/motion/BlurScaleFade.h"
#include "vesk/island/motion/VeskMotion.h"
#include "vesk/island/views/FileDragSource.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vesk {

namespace {

constexpr double kHeight = 44;
constexpr double kSpacing = 10;
// Widest the text column gets. Beyond this the title and subtitle go on two lines and are cut with
// an ellipsis.
constexpr double kTextLimit = 250;
constexpr double kTitleTracking = -0.04;

// The title font with its tracking, used for drawing only. Measuring takes the plain font, and
// since the tracking is negative the drawn title comes out slightly narrower than the room
// reserved for it.
QFont titleFont()
{
    QFont f = VeskStyle::pillTitleFont();
    f.setLetterSpacing(QFont::AbsoluteSpacing, kTitleTracking);
    return f;
}

// What the pill measures and draws of a text: more than its widest line can show, so a runaway text
// costs no more than a long one.
QString shown(const QString& text)
{
    // Measuring, drawing and the accessible name go through this same cut, so the reserved width
    // matches the text that is drawn.
    return cappedText(text, PillView::maxShownLength);
}

// Rounded up so that a fractional font height cannot shave the line's box.
double lineHeight(const QFont& font)
{
    return std::ceil(QFontMetricsF(font).height());
}

} // namespace

// The lead, text, picture and trailing button, drawn above the celebration overlay.
class PillView::ContentLayer final : public QWidget {
public:
    explicit ContentLayer(PillView* pill) : QWidget(pill), m_pill(pill)
    {
        // The layer covers the whole pill, so without this it would swallow the presses and moves
        // meant for the pill below it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_TranslucentBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        m_pill->paintContent(p);
    }

private:
    PillView* m_pill;
};

// MARK: Measuring and layout

double PillView::textWidth(const PillContent& content)
{
    // Width of the texts side by side on one line, with a gap of 8 before the subtitle. It is not
    // limited here: callers compare it with the limit to choose between one line and two.
    double w = QFontMetricsF(VeskStyle::pillTitleFont()).horizontalAdvance(shown(content.title));
    if (content.subtitle)
        w += QFontMetricsF(VeskStyle::pillSubtitleFont()).horizontalAdvance(shown(*content.subtitle)) + 8;
    return w;
}

// Gives the lead's square frame and the space before it. For the frames of 28 and 30 that space
// equals the one above and below: (44 − 28) / 2 = 8 and (44 − 30) / 2 = 7. Art has 3 above and
// below but 6 in front.
PillView::LeadMetrics PillView::leadMetrics(PillContent::Lead::Case c)
{
    using Case = PillContent::Lead::Case;
    switch (c) {
    case Case::symbol:
    case Case::battery:
    case Case::logo: return {28, 8};
    case Case::thumbnail:
    case Case::appIcon: return {30, 7};
    case Case::art: return {38, 6};
    }
    // Reached only by a value outside the listed cases, which then gets the symbol's metrics.
    return {28, 8};
}

// The width that layout arrives at, without building the rectangles, so the two must change
// together. Trailing is 10 + 28 + 8 = 46 with a button and 16 without; an attachment adds 10 + 26
// = 36. A symbol with a text 100 wide and nothing else gives 8 + 28 + 10 + 100 + 16 = 162.
double PillView::estimatedWidth(const PillContent& content, bool hasAttachment)
{
    const LeadMetrics lead = leadMetrics(content.lead.kind());
    const double trailing = content.trailing ? 46 : 16;
    const double attachment = hasAttachment && content.showsAttachment ? 36 : 0;
    return lead.padding + lead.frame + kSpacing + std::min(textWidth(content), kTextLimit) + trailing + attachment;
}

// Walks x from the leading edge and places the parts in order, centring them vertically. An
// optional part that is missing leaves its rectangle unset and takes no room, and painting and hit
// testing rely on that to know whether it is there.
PillLayout PillView::layout(const PillContent& content, bool hasAttachment)
{
    PillLayout l;
    const LeadMetrics lead = leadMetrics(content.lead.kind());
    double x = lead.padding;
    l.lead = QRectF(x, (kHeight - lead.frame) / 2, lead.frame, lead.frame);
    x += lead.frame + kSpacing;

    const double text = textWidth(content);
    const QFontMetricsF titleMetrics(VeskStyle::pillTitleFont());
    const QFontMetricsF subtitleMetrics(VeskStyle::pillSubtitleFont());
    const double titleW = titleMetrics.horizontalAdvance(shown(content.title));
    const double titleH = lineHeight(VeskStyle::pillTitleFont());
    const double subH = lineHeight(VeskStyle::pillSubtitleFont());
    // The sum decides, not the longer text: a title of 180 and a subtitle of 90 make 180 + 8 + 90
    // = 278, which is over 250, so they stack although either would fit alone. A long title
    // without a subtitle also counts as stacked, as a block of one line.
    l.stacked = text > kTextLimit;
    if (!l.stacked) {
        l.title = QRectF(x, (kHeight - titleH) / 2, titleW, titleH);
        if (content.subtitle)
            l.subtitle = QRectF(x + titleW + 8, (kHeight - subH) / 2,
                                subtitleMetrics.horizontalAdvance(shown(*content.subtitle)), subH);
    } else {
        // The two lines are centred as one block with a gap of 1 between them.
        const double block = content.subtitle ? titleH + 1 + subH : titleH;
        const double top = (kHeight - block) / 2;
        l.title = QRectF(x, top, std::min(titleW, kTextLimit), titleH);
        if (content.subtitle)
            l.subtitle = QRectF(x, top + titleH + 1,
                                std::min(subtitleMetrics.horizontalAdvance(shown(*content.subtitle)), kTextLimit), subH);
    }
    // Stacked text takes the full 250 even if both lines are shorter, as with 180 and 90 above.
    // This keeps the width equal to the estimate.
    x += std::min(text, kTextLimit);

    if (hasAttachment && content.showsAttachment) {
        x += kSpacing;
        l.attachment = QRectF(x, (kHeight - 26) / 2, 26, 26);
        x += 26;
    }
    if (content.trailing) {
        x += kSpacing;
        l.trailing = QRectF(x, (kHeight - 28) / 2, 28, 28);
        x += 28 + 8;
    } else {
        x += 16;
    }
    l.width = x;
    l.capsule = QRectF(0, 0, x, kHeight);
    return l;
}

// The lead is set before the view is handed out, so its first show already starts the right
// entrance. The view belongs to the parent if one is given, otherwise to the caller.
LeadView* PillView::leadView(const PillContent::Lead& lead, bool wiggle, bool reduced, AnimationEngine* engine,
                             QWidget* parent)
{
    auto* view = new LeadView(engine, parent);
    view->set(lead, wiggle, reduced);
    return view;
}

// Room around the capsule for its shadow. The top keeps at least 2 because hovering lifts the
// capsule by 1, which would otherwise be clipped at the widget's edge.
QMarginsF PillView::margins()
{
    const QMarginsF shadow = VeskGlass::shadowMargins();
    return {shadow.left(), std::max(shadow.top(), 1.0) + 1, shadow.right(), shadow.bottom()};
}

// MARK: Life

PillView::PillView(AnimationEngine* engine, const PillServices* services, QWidget* parent)
    : QWidget(parent)
    , m_services(services)
    , m_engine(engine)
    , m_hover(engine, 0)
    , m_press(engine, 0)
    , m_leadOpacity(engine, 1)
    , m_textOpacity(engine, 1)
    , m_dark(engine, 0)
    , m_lead(engine)
    , m_glow(engine)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setMouseTracking(true);
    // Must exist before the animation hooks can fire and before setAttachments and relayout run
    // below, since they use the layer without a null check.
    m_layer = new ContentLayer(this);

    // Hover and press move the glass and the content together, so both widgets repaint. The hooks
    // after these two repaint only the surface their value affects.
    auto repaintAll = [this](double) {
        update();
        m_layer->update();
    };
    m_hover.onChange = repaintAll;
    m_press.onChange = repaintAll;
    m_dark.onChange = [this](double) { update(); };
    m_leadOpacity.onChange = [this](double) { m_layer->update(); };
    m_textOpacity.onChange = [this](double) { m_layer->update(); };
    m_lead.onChange = [this] { m_layer->update(); };
    if (m_services)
        m_lead.setIconSource(m_services->appIcon);
    m_glow.onChange = [this] { m_layer->update(); };

    setAttachments(m_services ? m_services->attachments : nullptr);
    relayout();
}

PillView::~PillView()
{
    // The drag source goes first, unwatched, while the pill is still whole.
    if (m_dragSource) {
        m_dragSource->removeEventFilter(this);
        delete m_dragSource;
    }
}

// Either source is enough: the flag set on this pill or the display's own setting.
bool PillView::reduceMotion() const
{
    return m_envReduceMotion || VeskMotion::display().reduceMotion();
}

void PillView::setAttachments(AttachmentImages* images)
{
    // The old subscription ends before the source is swapped, so a late announcement from the
    // former source cannot put its picture back.
    m_attachmentsSub.reset();
    m_attachments = images;
    m_picture.reset();
    if (images) // the announcement carries the new map before it is stored
        m_attachmentsSub = images->subscribe([this](const QHash<QString, QImage>& map) { pictureChanged(map); });
    relayout();
}

// Looks up the picture for the current content's id in the map it is given. A missing entry and a
// null image both count as no picture.
void PillView::pictureChanged(const QHash<QString, QImage>& images)
{
    std::optional<QImage> picture;
    if (auto it = images.constFind(m_content.id); it != images.constEnd() && !it->isNull())
        picture = *it;
    const bool had = m_picture.has_value();
    m_picture = picture;
    // The slot has a fixed size of 26 × 26, so swapping one picture for another only repaints;
    // gaining or losing one changes the pill's width.
    if (had != m_picture.has_value())
        relayout();
    else
        m_layer->update();
}

bool PillView::hasAttachment() const
{
    return m_picture.has_value();
}

void PillView::setContent(const PillContent& content)
{
    // Equal content leaves running animations and the layout untouched.
    if (content == m_content)
        return;
    const bool idChanged = content.id != m_content.id;
    m_content = content;
    setAccessibleName(content.subtitle ? shown(content.title) + QStringLiteral(", ") + shown(*content.subtitle)
                                       : shown(content.title));
    // The new content must be stored by now, because the lookup uses its id. Without this the
    // previous content's picture would stay until the next announcement.
    if (idChanged && m_attachments)
        pictureChanged(m_attachments->value());
    updateLeadState();
    relayout();
}

void PillView::setContentBlur(double radius)
{
    // Brought into range before the comparison, so that −3 on a pill already at 0 counts as no
    // change.
    radius = std::max(0.0, finiteOrZero(radius));
    if (radius == m_blur)
        return;
    m_blur = radius;
    m_layer->update();
}

void PillView::setContentOpacity(double opacity)
{
    opacity = std::clamp(finiteOrZero(opacity), 0.0, 1.0);
    // Compared with the target and not with the animated value, so repeating a call in the middle
    // of a fade does not start it again.
    if (opacity == m_targetOpacity)
        return;
    m_targetOpacity = opacity;
    // Fading in, the lead starts at 0.08 s and the text just after it at 0.1 s; fading out, both
    // leave at once.
    if (opacity > 0) {
        m_leadOpacity.animateTo(opacity, VeskMotion::standard.delayed(0.08));
        m_textOpacity.animateTo(opacity, VeskMotion::standard.delayed(0.1));
    } else {
        m_leadOpacity.animateTo(opacity, VeskMotion::standard);
        m_textOpacity.animateTo(opacity, VeskMotion::standard);
    }
    // The attached picture takes the target opacity directly and not an animated one, so it needs
    // a repaint of its own even before the delayed fades begin.
    m_layer->update();
}

void PillView::setSinking(bool sinking)
{
    if (sinking == m_sinking)
        return;
    m_sinking = sinking;
    if (sinking) { // a fresh fill starts light each time the pill starts sinking
        m_dark.setImmediately(0);
        m_dark.animateTo(1, Animation::easeIn(0.18));
    }
    // Sinking removes the celebration overlay, and coming back creates it again if the content
    // still asks for one.
    updateChildren();
    update();
}

void PillView::setBare(bool bare)
{
    if (bare == m_bare)
        return;
    m_bare = bare;
    update();
}

void PillView::setReduceMotion(bool reduce)
{
    if (reduce == m_envReduceMotion)
        return;
    m_envReduceMotion = reduce;
    updateLeadState();
}

// Hands the content and the current motion setting to the lead and its glow. Reduced motion
// switches the glow off altogether, while the lead is told and decides for itself. Without an
// ambient colour the glow is white.
void PillView::updateLeadState()
{
    const bool reduced = reduceMotion();
    m_lead.set(m_content.lead, m_content.leadWiggle, reduced);
    m_glow.setOn(m_content.leadGlow && !reduced, m_content.ambient.value_or(QColor(Qt::white)));
}

PillLayout PillView::currentLayout() const
{
    return layout(m_content, hasAttachment());
}

// The capsule at rest, in widget coordinates. Painting applies the hover and press transform on
// top; hit tests use this rectangle as it is, so the lift and the shrink do not move the edge
// under the pointer.
QRectF PillView::capsuleRect() const
{
    const QMarginsF m = margins();
    const PillLayout l = currentLayout();
    return {m.left(), m.top(), l.width, kHeight};
}

QTransform PillView::capsuleTransform() const
{
    const QRectF c = capsuleRect();
    const double s = 1.0 - 0.03 * m_press.value();
    QTransform t;
    t.translate(0, -1.0 * m_hover.value());
    t.translate(c.center().x(), c.center().y());
    t.scale(s, s);
    t.translate(-c.center().x(), -c.center().y());
    return t;
}

QSize PillView::sizeHint() const
{
    const QMarginsF m = margins();
    const PillLayout l = currentLayout();
    return {int(std::ceil(l.width + m.left() + m.right())), int(std::ceil(kHeight + m.top() + m.bottom()))};
}

// For changes that can alter the width: tells the parent's layout, places the children again and
// repaints both surfaces.
void PillView::relayout()
{
    updateGeometry();
    updateChildren();
    update();
    m_layer->update();
}

// Brings the children in line with the content and the geometry: creates, configures or deletes
// the overlay and the drag source, then restores the stacking. It runs on every relayout and
// resize, so it has to be repeatable without rebuilding what still fits.
void PillView::updateChildren()
{
    m_layer->setGeometry(rect());
    const QRectF capsule = capsuleRect();
    const PillLayout l = currentLayout();

    // The celebration overlay, only while not sinking.
    const std::optional<Celebration::Kind> kind = m_sinking ? std::nullopt : m_content.celebrate;
    // An overlay of the same kind is kept, so a resize does not restart it. If one is wanted but
    // none exists, because no factory was there or it returned null, the next pass tries again.
    if (kind != m_celebrationKind || (kind && !m_celebration)) {
        delete m_celebration;
        m_celebration = nullptr;
        m_celebrationKind = kind;
        if (kind && m_services && m_services->celebration) {
            m_celebration = m_services->celebration(*kind, this);
            if (m_celebration) {
                m_celebration->setAttribute(Qt::WA_TransparentForMouseEvents);
                m_celebration->show();
            }
        }
    }
    if (m_celebration)
        m_celebration->setGeometry(capsule.toAlignedRect());

    // The file drag source over the capsule, except over the trailing button, which stays a button.
    if (m_content.dragURL) {
        if (!m_dragSource) {
            m_dragSource = new FileDragSource(this);
            m_dragSource->installEventFilter(this);
            m_dragSource->show();
        }
        // The callbacks are held by the drag source and guard against the pill being gone by the
        // time they run.
        QPointer<PillView> self(this);
        m_dragSource->configure(
            *m_content.dragURL,
            [self] {
                if (self && self->onTap)
                    self->onTap();
            },
            [self] {
                if (self && self->onDragBegan)
                    self->onDragBegan();
            },
            [self](bool dropped) {
                if (!self)
                    return;
                // A drag can end without a mouse release passing through the event filter, so the
                // pressed look is cleared here too.
                self->setPressed(false);
                if (self->onDragEnded)
                    self->onDragEnded(dropped);
            });
        m_dragSource->setGeometry(capsule.toAlignedRect());
        // The mask is relative to the drag source's own corner, which lies at the capsule's, so
        // the button's layout rectangle can be subtracted without shifting it.
        QPainterPath shape = CapsuleShape{}.path(QRectF(QPointF(0, 0), capsule.size()));
        if (l.trailing) {
            QPainterPath button;
            button.addEllipse(*l.trailing);
            shape = shape.subtracted(button);
        }
        // A mask also limits mouse input: presses on the cut-out circle or outside the capsule's
        // curve fall through to the pill's own handlers.
        m_dragSource->setMask(QRegion(shape.toFillPolygon().toPolygon()));
    } else if (m_dragSource) {
        // The filter goes first so that events sent during the deletion do not come back to the
        // pill.
        m_dragSource->removeEventFilter(this);
        delete m_dragSource;
        m_dragSource = nullptr;
    }

    if (m_celebration)
        m_celebration->raise();
    // Each raise puts its widget on top, so the order of the calls is the stacking: overlay, then
    // content, then the drag source, which draws the clicks to itself.
    m_layer->raise();
    if (m_dragSource)
        m_dragSource->raise();
}

void PillView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    updateChildren();
}

void PillView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_shown = true;
    // Read again before the entrances start, because the display's motion setting may have changed
    // while the pill was hidden and the entrances depend on it.
    updateLeadState();
    m_lead.appeared();
    m_glow.appeared();
}

void PillView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_shown = false;
    m_lead.disappeared();
    m_glow.disappeared();
    // A pill hidden under the pointer may get no leave or release event, so both states are undone
    // here. A listener is told that hovering ended if it was on.
    setHovering(false);
    setPressed(false);
}

// MARK: Painting

void PillView::paintEvent(QPaintEvent*)
{
    // Only the glass is left out; the content layer is a widget of its own and still paints.
    if (m_bare)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setTransform(capsuleTransform());
    const QRectF capsule = capsuleRect();
    const GlassContext context{VeskMotion::display().reduceTransparency(), this};
    VeskGlass glass{CapsuleShape{}, m_content.ambient};
    glass.paint(p, capsule, context);
    if (m_sinking) { // the sinking fill: the same glass under a black capsule coming in
        const double dark = std::clamp(m_dark.value(), 0.0, 1.0);
        if (dark > 0)
            p.fillPath(CapsuleShape{}.path(capsule), GlassDrawing::withAlpha(Qt::black, dark));
    }
}

// Draws in the layer, which has the pill's geometry, so the same transform keeps the content fixed
// to the glass. The translation then moves the origin to the capsule's corner, where layout
// coordinates begin.
void PillView::paintContent(QPainter& painter)
{
    const PillLayout l = currentLayout();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setTransform(capsuleTransform());
    const QMarginsF m = margins();
    painter.translate(m.left(), m.top());
    if (m_blur <= 0) {
        paintContentUnblurred(painter, l);
    } else {
        const double dpr = std::max(1.0, devicePixelRatioF());
        // Margin for the blur to spread into, so it is not cut off at the image's edge. A radius
        // of 4 gives 6 + 2 = 8; a pill 162 wide at a ratio of 2 then needs (162 + 16) × 2 = 356 by
        // (44 + 16) × 2 = 120 pixels.
        const double pad = std::ceil(m_blur * 1.5) + 2;
        QImage img(int(std::ceil((l.width + 2 * pad) * dpr)), int(std::ceil((kHeight + 2 * pad) * dpr)),
                   QImage::Format_ARGB32_Premultiplied);
        img.setDevicePixelRatio(dpr);
        // A new image holds undefined pixels, which would show up around the content.
        img.fill(Qt::transparent);
        {
            // The inner block ends this painter before the image is read for blurring.
            QPainter ip(&img);
            ip.setRenderHint(QPainter::Antialiasing);
            ip.translate(pad, pad);
            paintContentUnblurred(ip, l);
        }
        // The radius is scaled because the blur works on device pixels, and the offset of −pad
        // puts the content back where it would be unblurred.
        painter.drawImage(QPointF(-pad, -pad), BlurScaleFade::blurred(img, m_blur * dpr));
    }
    if (l.trailing) { // the trailing button is neither blurred nor faded
        painter.setPen(Qt::NoPen);
        painter.setBrush(GlassDrawing::withAlpha(Qt::white, 0.12));
        painter.drawEllipse(*l.trailing);
        const QString symbol = m_content.trailing->symbol;
        const QSizeF s = Symbols::sizeForPointSize(symbol, 13);
        Symbols::paint(painter, symbol,
                       QRectF(l.trailing->center().x() - s.width() / 2, l.trailing->center().y() - s.height() / 2,
                              s.width(), s.height()),
                       Qt::white, Symbols::Weight::medium);
    }
}

// Draws in layout coordinates, either straight to the layer or into the image to be blurred. The
// parts have their own opacities inside save and restore pairs, so one fade does not leak into the
// next.
void PillView::paintContentUnblurred(QPainter& painter, const PillLayout& l)
{
    // Lead, with its glow.
    painter.save();
    painter.setOpacity(std::clamp(m_leadOpacity.value(), 0.0, 1.0));
    m_glow.paint(painter, l.lead, [&](QPainter& p) { m_lead.paint(p, l.lead); });
    painter.restore();

    // Text, one line each, truncated where it does not fit.
    painter.save();
    painter.setOpacity(std::clamp(m_textOpacity.value(), 0.0, 1.0));
    const QFont tf = titleFont();
    painter.setFont(tf);
    painter.setPen(Qt::white);
    const QFontMetricsF tm(tf);
    // The extra 1 in both the box and the elision width absorbs rounding, so a title that just
    // fits does not end in an ellipsis.
    painter.drawText(l.title.adjusted(0, 0, 1, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     tm.elidedText(shown(m_content.title), Qt::ElideRight, l.title.width() + 1));
    if (l.subtitle && m_content.subtitle) {
        const QFont sf = VeskStyle::pillSubtitleFont();
        painter.setFont(sf);
        painter.setPen(GlassDrawing::withAlpha(Qt::white, 0.62));
        painter.drawText(l.subtitle->adjusted(0, 0, 1, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         QFontMetricsF(sf).elidedText(shown(*m_content.subtitle), Qt::ElideRight, l.subtitle->width() + 1));
    }
    painter.restore();

    // The attached picture.
    if (l.attachment && m_picture) {
        painter.save();
        painter.setOpacity(m_targetOpacity);
        painter.setClipPath(continuousRoundedRect(*l.attachment, 6), Qt::IntersectClip);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QSizeF src = m_picture->deviceIndependentSize();
        // Takes the larger ratio so the picture covers the square and the clip cuts the excess. A
        // picture of 100 × 50 gives max(0.26, 0.52) = 0.52 and is drawn 52 × 26, losing 13 on
        // either side. The inner maximum avoids dividing by zero.
        const double s = std::max(26.0 / std::max(1.0, src.width()), 26.0 / std::max(1.0, src.height()));
        const QSizeF drawn(src.width() * s, src.height() * s);
        painter.drawImage(QRectF(l.attachment->center().x() - drawn.width() / 2,
                                 l.attachment->center().y() - drawn.height() / 2, drawn.width(), drawn.height()),
                          *m_picture);
        painter.restore();
    }
}

// MARK: Pointer

void PillView::setHovering(bool hovering)
{
    // Called for every mouse move, so only a real change restarts the animation and reaches the
    // listener.
    if (hovering == m_hovering)
        return;
    m_hovering = hovering;
    m_hover.animateTo(hovering ? 1 : 0, VeskMotion::choose(VeskMotion::hover, reduceMotion()));
    if (onHover)
        onHover(hovering);
}

void PillView::setPressed(bool pressed)
{
    if (pressed == m_pressed)
        return;
    m_pressed = pressed;
    m_press.animateTo(pressed ? 1 : 0, VeskMotion::choose(pressed ? VeskMotion::press : VeskMotion::release, reduceMotion()));
}

void PillView::mousePressEvent(QMouseEvent* event)
{
    const QPointF pos = event->position();
    // Other buttons and presses in the margins or beyond the rounded ends are ignored, which lets
    // the parent have them.
    if (event->button() != Qt::LeftButton || !CapsuleShape{}.path(capsuleRect()).contains(pos)) {
        event->ignore();
        return;
    }
    const PillLayout l = currentLayout();
    const QPointF local = pos - capsuleRect().topLeft();
    // Where the press began decides what the release may trigger. The button is tested as a
    // circle, so the corners of its box count as the pill.
    m_pressOnTrailing = l.trailing && QPainterPath([&] {
                                          QPainterPath b;
                                          b.addEllipse(*l.trailing);
                                          return b;
                                      }()).contains(local);
    m_pressInside = true;
    setPressed(true);
    event->accept();
}

void PillView::mouseMoveEvent(QMouseEvent* event)
{
    // Tested against the capsule's shape, since the widget also receives moves over the shadow
    // margins.
    setHovering(CapsuleShape{}.path(capsuleRect()).contains(event->position()));
    event->ignore();
}

void PillView::mouseReleaseEvent(QMouseEvent* event)
{
    // A release counts only after a press this pill accepted.
    if (!m_pressInside) {
        event->ignore();
        return;
    }
    m_pressInside = false;
    // The press is settled before a callback runs, and nothing of the pill is used after one
    // returns, since a handler may change or remove it.
    setPressed(false);
    const QPointF pos = event->position();
    const PillLayout l = currentLayout();
    const QPointF local = pos - capsuleRect().topLeft();
    event->accept();
    // A press that began on the button fires it only when released on it. Released elsewhere it
    // does nothing, not even a tap on the pill.
    if (m_pressOnTrailing) {
        QPainterPath button;
        button.addEllipse(*l.trailing);
        if (button.contains(local) && onTrailing)
            onTrailing();
        return;
    }
    if (CapsuleShape{}.path(capsuleRect()).contains(pos) && onTap)
        onTap();
}

void PillView::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    setHovering(false);
}

// Mirrors the drag source's pointer events in the pill's look and passes them on to it. The tap
// itself comes back through the callback given to configure, so it is not raised here.
bool PillView::eventFilter(QObject* watched, QEvent* event)
{
    // The drag source takes the clicks of a draggable pill; the pill still shows the press.
    if (watched == m_dragSource) {
        if (event->type() == QEvent::MouseButtonPress)
            setPressed(true);
        else if (event->type() == QEvent::MouseButtonRelease)
            setPressed(false);
        else if (event->type() == QEvent::MouseMove || event->type() == QEvent::Enter)
            setHovering(true);
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace vesk
