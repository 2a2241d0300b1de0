/*
 * Paints the whole card by hand and finds what was pressed from the same rectangles it paints, so
 * iconRect(), switchRect() and closeRect() are the one place to move a control. Two scheduled
 * chains run the demonstration: demoStep() flips the target and books its own opposite, while
 * switchFrame() moves m_position towards that target until it settles. The switch is only a
 * picture and answers no press of its own. A press picks a mode in m_press, and the move and
 * release handlers act on that mode.
 */
#include "vesk/onboarding/views/HelperCard.h"

#include "vesk/island/drawing/NotchShape.h"
#include "vesk/island/drawing/Symbols.h"
#include "vesk/island/drawing/VeskGlass.h"
#include "vesk/island/drawing/VeskStyle.h"

#include <QApplication>
#include <QDrag>
#include <QHelpEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace vesk {

namespace {

constexpr double padding = 16;
constexpr double spacing = 14;
constexpr double iconSide = 52;
constexpr double radius = 22;

QFont cardFont(double points, QFont::Weight weight)
{
    QFont f = QApplication::font();
    f.setPointSizeF(points);
    f.setWeight(weight);
    return f;
}

const QString bodyText = QStringLiteral("Find vesk in the list and switch it on. Not there? Drag this icon into the list.");

} // namespace

HelperCard::HelperCard(PermissionKind kind, QIcon icon, QString executablePath, std::shared_ptr<Scheduler> scheduler,
                       Callbacks callbacks, QWidget* parent)
    : QWidget(parent)
    , m_kind(kind)
    , m_icon(std::move(icon))
    , m_executablePath(std::move(executablePath))
    , m_scheduler(std::move(scheduler))
    , m_callbacks(std::move(callbacks))
{
    setAttribute(Qt::WA_TranslucentBackground);
    resize(cardSize);
    // Without a scheduler the switch stays drawn off, and demoStep() and switchFrame(), which use
    // m_scheduler unchecked, are never reached.
    if (m_scheduler)
        m_demo = m_scheduler->schedule(demoOffDelay, [this] { demoStep(true); });
}

HelperCard::~HelperCard() = default;

QString HelperCard::title() const { return QStringLiteral("Turn on vesk for ") + vesk::title(m_kind); }

QRectF HelperCard::iconRect() const { return {padding, (cardSize.height() - iconSide) / 2, iconSide, iconSide}; }
QRectF HelperCard::closeRect() const
{
    return {cardSize.width() - padding - 20, (cardSize.height() - 20) / 2.0, 20, 20};
}
QRectF HelperCard::switchRect() const
{
    // Placed from the close button leftwards: that one starts at 440 - 16 - 20 = 404, so the
    // switch starts at 404 - 14 - 38 = 352.
    return {closeRect().left() - spacing - 38, (cardSize.height() - 22) / 2.0, 38, 22};
}

QMimeData* HelperCard::iconDragData() const
{
    auto* mime = new QMimeData;
    mime->setUrls({QUrl::fromLocalFile(m_executablePath)});
    return mime;
}

void HelperCard::demoStep(bool turnOn)
{
    m_on = turnOn;
    const bool reduce = m_callbacks.reduceMotion ? m_callbacks.reduceMotion() : VeskMotion::display().reduceMotion();
    m_motion = VeskMotion::choose(turnOn ? switchOnMotion : switchOffMotion, reduce);
    m_elapsed = 0;
    // Both starting points take the knob's present place, not 0 or 1, so a step that arrives
    // during a movement carries on from there without a jump.
    m_from = m_position;
    m_spring = {m_position, 0};
    m_frame = m_scheduler->schedule(frameSeconds, [this] { switchFrame(); });
    // The delay belongs to the state just entered: after turning on it waits 1.6 s, after turning
    // off 0.9 s.
    m_demo = m_scheduler->schedule(turnOn ? demoOnDelay : demoOffDelay, [this, turnOn] { demoStep(!turnOn); });
}

void HelperCard::switchFrame()
{
    const double target = m_on ? 1 : 0;
    m_elapsed += frameSeconds;
    bool settled = false;
    if (m_motion.kind == Animation::Kind::spring) {
        m_spring = stepSpring(m_motion.spring, m_spring, target, frameSeconds);
        settled = springSettled(m_spring, target);
    } else {
        // A curve without a duration counts as finished, which avoids dividing by zero and puts
        // the knob at its target on this frame. At 0.25 s the movement takes about 15 frames.
        const double t = m_motion.duration > 0 ? std::min(1.0, m_elapsed / m_motion.duration) : 1.0;
        m_spring = {m_from + (target - m_from) * curveProgress(m_motion.kind, t), 0};
        settled = t >= 1;
    }
    // The last frame lands exactly on 0 or 1, so no small remainder is carried into the next
    // movement's start.
    m_position = settled ? target : m_spring.value;
    // Only the switch is repainted, with 2 px around it for smoothed edges and a knob that a
    // spring carries a little past its end.
    update(switchRect().adjusted(-2, -2, 2, 2).toAlignedRect());
    if (!settled)
        m_frame = m_scheduler->schedule(frameSeconds, [this] { switchFrame(); });
}

void HelperCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The dark material in a continuous-cornered card, with a faint border kept inside its edge
    // (a stroke twice as wide, clipped to the shape).
    const QRectF card(0, 0, cardSize.width(), cardSize.height());
    const QPainterPath shape = continuousRoundedRect(card, radius);
    p.fillPath(shape, QColor(36, 36, 40, 242));
    p.save();
    p.setClipPath(shape);
    p.strokePath(shape, QPen(QColor(255, 255, 255, 26), 1.2));
    p.restore();

    const QRectF icon = iconRect();
    // Application icons are rounded squares inset a little in their frame: the soft shadow
    // follows that outline.
    GlassDrawing::paintShadow(p, continuousRoundedRect(icon.adjusted(3, 3, -3, -3), 11), 0.35, 6, QPointF(0, 3));
    m_icon.paint(&p, icon.toAlignedRect());

    const double textLeft = icon.right() + spacing;
    // The text runs from 16 + 52 + 14 = 82 to 352 - 14 - 4 - 14 = 320, so both texts have 238 px.
    const double textRight = switchRect().left() - spacing - 4 - spacing;
    const QFont titleFont = cardFont(14, QFont::DemiBold);
    const QFont bodyFont = cardFont(11.5, QFont::Normal);
    const QFontMetricsF titleMetrics(titleFont);
    // The 1000 px height only leaves room for wrapping. The height really used is needed first,
    // because title and body are centred on the card as one block.
    const QRectF bodyBounds = QFontMetricsF(bodyFont).boundingRect(QRectF(0, 0, textRight - textLeft, 1000),
                                                                   Qt::TextWordWrap, bodyText);
    const double blockHeight = titleMetrics.height() + 3 + bodyBounds.height();
    double y = (cardSize.height() - blockHeight) / 2;
    p.setPen(Qt::white);
    p.setFont(titleFont);
    p.drawText(QRectF(textLeft, y, textRight - textLeft, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
               titleMetrics.elidedText(title(), Qt::ElideRight, textRight - textLeft));
    y += titleMetrics.height() + 3;
    p.setPen(QColor(255, 255, 255, 140));
    p.setFont(bodyFont);
    p.drawText(QRectF(textLeft, y, textRight - textLeft, bodyBounds.height()), Qt::AlignLeft | Qt::TextWordWrap, bodyText);

    // The fill blends from grey to the accent as the knob travels (a spring may overshoot: the
    // blend stops at the ends, the knob does not).
    const QRectF sw = switchRect();
    const double k = std::clamp(m_position, 0.0, 1.0);
    const QColor off(142, 142, 147, 115);
    const QColor on = VeskStyle::accent();
    const auto mix = [k](int a, int b) { return int(std::lround(a + (b - a) * k)); };
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(mix(off.red(), on.red()), mix(off.green(), on.green()), mix(off.blue(), on.blue()),
                      mix(off.alpha(), on.alpha())));
    p.drawRoundedRect(sw, sw.height() / 2, sw.height() / 2);
    // The 18 px knob keeps 2 px from either end, which leaves 38 - 22 = 16 px of travel: its left
    // edge goes from 2 to 18 inside the track.
    const QRectF knob(sw.left() + 2 + (sw.width() - 22) * m_position, sw.top() + 2, 18, 18);
    p.setBrush(QColor(0, 0, 0, 84));
    p.drawEllipse(knob.translated(0, 0.5));
    p.setBrush(Qt::white);
    p.drawEllipse(knob);

    const QRectF close = closeRect();
    p.setBrush(QColor(255, 255, 255, 20));
    p.drawEllipse(close);
    Symbols::paint(p, QStringLiteral("xmark"), close.adjusted(6, 6, -6, -6), QColor(255, 255, 255, 140), Symbols::Weight::bold);
}

void HelperCard::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPointF at = event->position();
    // Kept in global coordinates because a background drag moves the window under the pointer,
    // which would change local positions as it goes.
    m_pressGlobal = event->globalPosition();
    if (closeRect().contains(at))
        m_press = Press::close;
    else if (iconRect().contains(at))
        m_press = Press::icon;
    else {
        m_press = Press::background;
        if (m_callbacks.dragBegan)
            m_callbacks.dragBegan();
    }
}

void HelperCard::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF moved = event->globalPosition() - m_pressGlobal;
    if (m_press == Press::background) {
        if (m_callbacks.dragged)
            m_callbacks.dragged(moved);
    } else if (m_press == Press::icon && moved.manhattanLength() >= QApplication::startDragDistance()) {
        // Cleared before exec(), which runs until the drop: the release may never reach this
        // widget, and a later move must not start a second drag.
        m_press = Press::none;
        auto* drag = new QDrag(this);
        // The drag takes over the mime data, which settles the ownership iconDragData() leaves to
        // its caller. Qt deletes the drag object itself when it is done.
        drag->setMimeData(iconDragData());
        drag->setPixmap(m_icon.pixmap(QSize(52, 52)));
        drag->setHotSpot(QPoint(26, 26));
        drag->exec(Qt::CopyAction | Qt::LinkAction);
    }
}

void HelperCard::mouseReleaseEvent(QMouseEvent* event)
{
    // The mode ends with every release, wherever it happens. Closing also needs the release to be
    // over the button, so a user can slide off it to change their mind. The callback comes last,
    // after the card's own state is settled.
    const Press press = std::exchange(m_press, Press::none);
    if (press == Press::close && closeRect().contains(event->position()) && m_callbacks.close)
        m_callbacks.close();
}

bool HelperCard::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        if (iconRect().contains(help->pos()))
            QToolTip::showText(help->globalPos(), QStringLiteral("Drag vesk into the list"), this);
        else if (closeRect().contains(help->pos()))
            QToolTip::showText(help->globalPos(), QStringLiteral("Not now"), this);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

} // namespace vesk
