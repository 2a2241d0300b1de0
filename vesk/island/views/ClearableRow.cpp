/*
 * Wraps a row's content in a widget that can be cleared by a button or by the shared swipe, and
 * holds small helpers for the same cards: a missed dot, a text button and relative times. Hovering
 * drives most of the row: it shows the button, enables its clicks, claims the row for the next
 * swipe and installs an application event filter that feeds the pointer glow. The swipe model
 * announces target, offset and commit to its subscribed rows, and each compares the target with
 * its own id to decide whether to move, fade or clear.
 */
#include "vesk/island/views/ClearableRow.h"

#include "vesk/island/drawing/NotchShape.h"
#include "vesk/island/drawing/Symbols.h"
#include "vesk/island/drawing/VeskGlass.h"
#include "vesk/island/drawing/VeskStyle.h"
#include "vesk/island/model/IslandTrace.h"
#include "vesk/island/motion/AnimationEngine.h"
#include "vesk/island/motion/VeskMotion.h"

#include <QApplication>
#include <QEnterEvent>
#include <QGraphicsOpacityEffect>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

namespace vesk {

namespace {

} // namespace

namespace CardUI {

const QColor& missedTint()
{
    // A function-local static keeps the returned reference valid for later callers.
    static const QColor c(143, 180, 255);
    return c;
}

const QColor& alertTint()
{
    static const QColor c(255, 69, 58);
    return c;
}

// MARK: ClearableRow parts

// The round clear button: an "xmark" over a faint glass circle, 20 × 20, round hit area, pressed
// down to 0.97.
class ClearableRow::ClearButton final : public QWidget {
public:
    // The button keeps just its press state; how visible it is comes from the row's presence
    // value.
    ClearButton(ClearableRow* row, AnimationEngine* engine) : QWidget(row), m_row(row), m_press(engine, 0)
    {
        setAttribute(Qt::WA_TranslucentBackground);
        setAccessibleName(QStringLiteral("Clear"));
        setFixedSize(20, 20);
        m_press.onChange = [this](double) { update(); };
    }

    std::function<void()> onClick;

protected:
    bool hit(const QPointF& pos) const
    {
        // Measured from the centre (10, 10) with radius 10. The point (1, 1) is about 12.7 away,
        // so the square's corners do not count as the button.
        const QPointF d = pos - QRectF(rect()).center();
        return std::hypot(d.x(), d.y()) <= width() / 2.0;
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        if (e->button() != Qt::LeftButton || !hit(e->position()) || !m_row->m_hovering) {
            // An ignored press goes on to the parent row instead of ending here.
            e->ignore();
            return;
        }
        m_down = true;
        m_press.animateTo(1, VeskMotion::choose(VeskMotion::press, VeskMotion::display().reduceMotion()));
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        // A click needs a press that began on the button and a release still inside the circle;
        // dragging off cancels it.
        const bool click = m_down && hit(e->position());
        m_down = false;
        m_press.animateTo(0, VeskMotion::choose(VeskMotion::release, VeskMotion::display().reduceMotion()));
        // The callback runs last, after the press state is settled, so no member is touched once
        // clearing has begun.
        if (click && onClick)
            onClick();
    }
    void paintEvent(QPaintEvent*) override
    {
        // Clamped because it serves as an opacity, which must stay between 0 and 1 whatever the
        // animation delivers.
        const double presence = std::clamp(m_row->m_presence.value(), 0.0, 1.0);
        if (presence <= 0)
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setOpacity(presence);
        const QRectF r(rect());
        // The button grows from 0.8 to full size as it appears, and a full press takes off 3
        // percent. At presence 0.5 and no press the scale is 0.9.
        const double s = (0.8 + 0.2 * presence) * (1.0 - 0.03 * m_press.value());
        // Moving the centre to the origin and back makes the scale act around the middle rather
        // than the top-left corner.
        p.translate(r.center());
        p.scale(s, s);
        p.translate(-r.center());
        // The shared round glass without system glass: a faint circle of the tint with a thin rim.
        const QRectF circle = r.adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(Qt::NoPen);
        p.setBrush(GlassDrawing::withAlpha(Qt::white, 0.32));
        p.drawEllipse(circle);
        QLinearGradient rim(circle.topLeft(), circle.bottomRight());
        rim.setColorAt(0, GlassDrawing::withAlpha(Qt::white, 0.45));
        rim.setColorAt(1, GlassDrawing::withAlpha(Qt::white, 0.08));
        p.setPen(QPen(QBrush(rim), 0.6));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(circle);
        const QSizeF glyph = Symbols::sizeForPointSize(QStringLiteral("xmark"), 8);
        Symbols::paint(p, QStringLiteral("xmark"),
                       QRectF(r.center().x() - glyph.width() / 2, r.center().y() - glyph.height() / 2, glyph.width(),
                              glyph.height()),
                       Qt::white, Symbols::Weight::bold);
    }

private:
    ClearableRow* m_row;
    AnimatedValue m_press;
    bool m_down = false;
};

// MARK: ClearableRow

ClearableRow::ClearableRow(const QString& id, const QColor& glow, double radius, std::function<void()> onClear,
                           QWidget* content, CardSwipe& swipe, AnimationEngine* engine, QWidget* parent)
    : QWidget(parent)
    , m_id(id)
    , m_radius(std::max(0.0, finiteOrZero(radius)))
    , m_onClear(onClear ? std::move(onClear) : [] {})
    , m_content(content)
    , m_swipe(swipe)
    , m_presence(engine, 0)
{
    setAttribute(Qt::WA_TranslucentBackground);
    if (m_content)
        m_content->setParent(this);
    const double cornerRadius = m_radius;
    // The radius is captured by value, so the shape callback does not depend on the row itself.
    m_glowLayer = new PointerGlow(
        glow, [cornerRadius](const QRectF& bounds) { return RoundedRectShape{cornerRadius}.path(bounds); }, engine, this);
    m_clearButton = new ClearButton(this, engine);
    m_clearButton->setAttribute(Qt::WA_TransparentForMouseEvents); // only while hovering
    m_clearButton->onClick = [this] { m_onClear(); };

    // The button paints from the row's presence, so the row has to request its repaint.
    m_presence.onChange = [this](double) { m_clearButton->update(); };

    // Announcements carry the new value before the model stores it: keep what was announced.
    m_targetSub = m_swipe.target.subscribe([this](const std::optional<QString>& t) {
        // Between swipes the target is empty and equals no id, so no row counts as target.
        m_isTarget = t == m_id;
        applyOffset();
    });
    m_offsetSub = m_swipe.shownOffset.subscribe([this](double v) {
        m_offsetNow = v;
        applyOffset();
    });
    m_committedSub = m_swipe.committed.observe([this](const std::optional<QString>& c) {
        if (c == m_id)
            m_onClear(); // clearing starts together with the slide-out; nothing may follow it here
    });
}

ClearableRow::~ClearableRow()
{
    // The application must not keep calling a destroyed filter, and the swipe model must not pick
    // up a row that is gone.
    if (m_tracking)
        qApp->removeEventFilter(this);
    if (m_swipe.hovered == m_id)
        m_swipe.hovered.reset();
}

QWidget* ClearableRow::clearButton() const
{
    return m_clearButton;
}

double ClearableRow::opacityFor(double offset)
{
    // At −90 the row is at 0.7. From −180 on the fade stops at 0.4, and a rightward offset, which
    // would give more than 1, stays at 1.
    return std::min(1.0, 1.0 - std::min(-finiteOrZero(offset) / 300.0, 0.6));
}

double ClearableRow::rowOffset() const
{
    // The offset is shared by all rows of the model, so a row that is not the target reports 0
    // instead.
    return m_isTarget ? m_offsetNow : 0.0;
}

double ClearableRow::rowOpacity() const
{
    return m_isTarget ? opacityFor(m_offsetNow) : 1.0;
}

QRectF ClearableRow::clearButtonRect(const QRectF& bounds)
{
    return {bounds.right() - 6 - 20, bounds.top() + 6, 20, 20};
}

QSize ClearableRow::sizeHint() const
{
    return m_content ? m_content->sizeHint() : QSize();
}

void ClearableRow::applyOffset()
{
    // Widget geometry is in whole pixels; the clamp keeps the rounded value well within int.
    const int x = int(std::lround(std::clamp(rowOffset(), -100000.0, 100000.0)));
    if (m_content)
        m_content->setGeometry(x, 0, width(), height());
    // The glow gets the same frame as the content, so the two stay aligned while sliding.
    m_glowLayer->setGeometry(x, 0, width(), height());
    const double opacity = rowOpacity();
    if (m_content) {
        if (opacity < 1) {
            if (!m_fade) {
                // The effect exists only while the row is translucent, so a resting row paints
                // without the offscreen pass an effect costs.
                m_fade = new QGraphicsOpacityEffect(m_content);
                m_content->setGraphicsEffect(m_fade);
            }
            m_fade->setOpacity(opacity);
        } else if (m_fade) {
            m_content->setGraphicsEffect(nullptr); // deletes the effect
            m_fade = nullptr;
        }
    }
}

void ClearableRow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    applyOffset();
    // In a row 300 wide the button spans x 274 to 294. It is placed from the row's bounds, so it
    // stays put while the content slides.
    m_clearButton->setGeometry(clearButtonRect(QRectF(rect())).toAlignedRect());
    // The stacking order from the bottom is content, glow, button. Raising the button last keeps
    // it clickable.
    m_glowLayer->raise();
    m_clearButton->raise();
}

void ClearableRow::setHovering(bool hovering)
{
    // Enter, leave and hide all end up here, so repeated calls must not restart the animation or
    // install the filter twice.
    if (hovering == m_hovering)
        return;
    m_hovering = hovering;
    m_presence.animateTo(hovering ? 1 : 0, VeskMotion::choose(VeskMotion::standard, VeskMotion::display().reduceMotion()));
    // A hidden button lets clicks through to what lies under it.
    m_clearButton->setAttribute(Qt::WA_TransparentForMouseEvents, !hovering);
    m_clearButton->raise();
    if (hovering) {
        m_swipe.hovered = m_id;
    } else if (m_swipe.hovered == m_id) {
        m_swipe.hovered.reset(); // a row left after another was entered keeps the other's claim
    }
    // Pointer moves over the row's own children reach us through the application's filter.
    if (hovering && !m_tracking) {
        qApp->installEventFilter(this);
        m_tracking = true;
    } else if (!hovering && m_tracking) {
        qApp->removeEventFilter(this);
        m_tracking = false;
    }
    // The filter is gone by now, so no further move would take the glow away.
    if (!hovering)
        m_glowLayer->pointerLeft();
}

void ClearableRow::pointerMoved(const QPointF& local) { m_glowLayer->pointerMoved(local); }

void ClearableRow::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    setHovering(true);
    // The glow layer is shifted with the row, so the offset is taken off to get its coordinates.
    // With the row at −40, a pointer at 100 is at 140 in the layer.
    pointerMoved(event->position() - QPointF(rowOffset(), 0));
}

void ClearableRow::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    setHovering(false);
}

void ClearableRow::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Hiding ends the hover as well, so a row out of sight gives up its swipe claim and its
    // filter.
    setHovering(false);
}

bool ClearableRow::eventFilter(QObject* watched, QEvent* event)
{
    if (m_tracking && event->type() == QEvent::MouseMove) {
        const auto* me = static_cast<QMouseEvent*>(event);
        // The event may belong to any widget in the application, so its local position is useless
        // here; the global one is mapped into this row.
        const QPointF local = mapFromGlobal(me->globalPosition());
        if (rect().contains(local.toPoint()))
            pointerMoved(local - QPointF(rowOffset(), 0));
    }
    // The event is only observed, and goes on to its receiver.
    return QWidget::eventFilter(watched, event);
}

// MARK: MissedDot

MissedDot::MissedDot(const QSizeF& notch, QWidget* parent) : QWidget(parent), m_notch(notch)
{
    setAttribute(Qt::WA_TranslucentBackground);
    // The dot is purely a marker; clicks pass to whatever is beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(QStringLiteral("Missed activity"));
}

QRectF MissedDot::dotRect(const QSizeF& notch, double width)
{
    const double h = std::max(0.0, finiteOrZero(notch.height()));
    // With width 268 and height 32 the dot sits at x 249, y 12. Only the notch's height matters
    // here.
    return {width - 11 - 8, (h - 8) / 2, 8, 8};
}

QSize MissedDot::sizeHint() const
{
    // A notch 180 wide gives 268. The limits keep odd or huge sizes convertible to int.
    const double w = 44 + std::max(0.0, finiteOrZero(m_notch.width())) + 44;
    return {int(std::ceil(std::min(w, 100000.0))), int(std::ceil(std::clamp(finiteOrZero(m_notch.height()), 0.0, 100000.0)))};
}

void MissedDot::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(missedTint());
    p.drawEllipse(dotRect(QSizeF(width(), height()), width()));
}

// MARK: TextAction

GlassButton* textAction(const QString& title, const std::optional<QColor>& fill, std::function<void()> action,
                        QWidget* parent)
{
    auto* button = new GlassButton(title, parent);
    QFont f = VeskStyle::emphasisFont();
    f.setLetterSpacing(QFont::AbsoluteSpacing, -0.052);
    button->setFont(f);
    button->setTint(fill);
    button->setControlSize(GlassButton::ControlSize::large);
    // The button is also the connection's context, so the stored action goes away with it. An
    // empty action is never connected, as calling it would throw.
    if (action)
        QObject::connect(button, &QAbstractButton::clicked, button, [action = std::move(action)] { action(); });
    return button;
}

} // namespace CardUI

// MARK: relativeTimeText

QString relativeTimeText(const QDateTime& date, const QDateTime& reference)
{
    if (!date.isValid() || !reference.isValid())
        return QStringLiteral("Just now");
    // Negative for a date after the reference, which the next test catches.
    const qint64 seconds = date.secsTo(reference);
    if (seconds < 60)
        return QStringLiteral("Just now");
    // Each division rounds down, so 119 seconds is 1 minute and 47 hours is 1 day.
    const qint64 minutes = seconds / 60, hours = minutes / 60, days = hours / 24;
    if (hours < 1)
        return QStringLiteral("%1 min. ago").arg(minutes);
    if (days < 1)
        return QStringLiteral("%1 hr. ago").arg(hours);
    if (days < 7)
        return days == 1 ? QStringLiteral("1 day ago") : QStringLiteral("%1 days ago").arg(days);
    // Weeks run from 7 to 29 days, so 13 days reads as 1 week and 29 days as 4.
    if (days < 30)
        return QStringLiteral("%1 wk. ago").arg(days / 7);
    // Months count as 30 days, so 364 days gives 12 months, while 365 moves on to 1 year.
    if (days < 365)
        return QStringLiteral("%1 mo. ago").arg(days / 30);
    return QStringLiteral("%1 yr. ago").arg(days / 365);
}

} // namespace vesk
