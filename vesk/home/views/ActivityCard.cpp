#include "vesk/home/views/ActivityCard.h"

#include "vesk/island/drawing/GlassTile.h"
#include "vesk/island/drawing/Symbols.h"
#include "vesk/island/views/ClearableRow.h"
#include "vesk/island/views/PointerGlow.h"
#include "vesk/notifications/NotificationUI.h"
#include "vesk/notifications/ReplyEligibility.h"
#include "vesk/notifications/views/NotificationAppIcon.h"

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace vesk::HomeUI {

namespace {

constexpr double cardSidePadding = 12;
constexpr double cardGap = 10;

QColor cardWhite(double opacity)
{
    QColor c(Qt::white);
    c.setAlphaF(opacity);
    return c;
}

QFont cardFont(double pixels, QFont::Weight weight)
{
    QFont f;
    f.setPixelSize(int(pixels));
    f.setWeight(weight);
    return f;
}

QPainterPath activityCardShape(const QRectF& bounds)
{
    QPainterPath path;
    path.addRoundedRect(bounds, ActivityCard::radius, ActivityCard::radius);
    return path;
}

const NotificationInfo* notificationOf(const Activity& activity)
{
    return activity.payload ? std::get_if<NotificationInfo>(&*activity.payload) : nullptr;
}

} // namespace

QColor ActivityCard::glowBlue() { return QColor(10, 132, 255); }
QColor ActivityCard::unreadDot() { return QColor(143, 180, 255); }
QColor ActivityCard::callRed() { return QColor(255, 69, 58); }

QString ActivityCard::sourceLabel(const Activity& activity)
{
    if (const auto* info = notificationOf(activity))
        return info->appName.value_or(QStringLiteral("Notification"));
    switch (activity.kind) {
    case ActivityKind::screenshot:
        return QStringLiteral("Screenshot");
    case ActivityKind::download:
        return QStringLiteral("Downloads");
    case ActivityKind::recording:
        return QStringLiteral("Screen recording");
    case ActivityKind::call:
        return QStringLiteral("Phone");
    case ActivityKind::fileTray:
        return QStringLiteral("File Tray");
    default:
        return QStringLiteral("vesk");
    }
}

QString ActivityCard::detailText(const Activity& activity)
{
    if (const auto* info = notificationOf(activity))
        return isWebMessengerNotification(*info) ? dropMessengerHostParts(info->body) : info->body;
    return activity.subtitle.value_or(QString());
}

std::optional<QString> ActivityCard::iconKey(const Activity& activity)
{
    const auto* info = notificationOf(activity);
    return info ? NotificationUI::iconKey(*info) : std::nullopt;
}

QString ActivityCard::symbol(const Activity& activity)
{
    return activity.kind == ActivityKind::call ? QStringLiteral("phone.arrow.down.left") : activity.icon;
}

bool ActivityCard::hasStop(const Activity& activity)
{
    return activity.kind == ActivityKind::recording && !activity.state.is(ActivityState::Case::completed);
}

ActivityCard::ActivityCard(Activity activity, std::function<void()> onTap, std::function<void()> onStop, Options options,
                           QWidget* parent)
    : QWidget(parent), m_activity(std::move(activity)), m_onTap(std::move(onTap)), m_options(std::move(options))
{
    setFixedHeight(int(cardHeight));
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(sourceLabel(m_activity) + QStringLiteral(", ") + (notificationOf(m_activity) ? notificationOf(m_activity)->title : m_activity.title));
    if (isNotification()) {
        m_icon = new NotificationAppIcon(m_options.appIcon ? m_options.appIcon : NotificationAppIcon::IconLookup(
                                                                                      [](const QString&) { return std::optional<QImage>(); }),
                                         iconKey(m_activity), iconSide, this);
        m_icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    if (hasStop(m_activity))
        m_stop = CardUI::textAction(QStringLiteral("Stop"), callRed(), std::move(onStop), this);
    if (m_options.pointerGlow) {
        setMouseTracking(true);
        m_glow = new PointerGlow(glowBlue(), activityCardShape, m_options.engine, this);
        m_glow->setAttribute(Qt::WA_TransparentForMouseEvents);
        setToolTip(QStringLiteral("Shows it"));
    }
}

bool ActivityCard::isNotification() const { return notificationOf(m_activity) != nullptr; }

QSize ActivityCard::sizeHint() const { return QSize(370, int(cardHeight)); }

QRectF ActivityCard::iconRect() const { return QRectF(cardSidePadding, (cardHeight - iconSide) / 2, iconSide, iconSide); }

void ActivityCard::resizeEvent(QResizeEvent*)
{
    if (m_icon)
        m_icon->setGeometry(iconRect().toRect());
    if (m_stop) {
        const QSize hint = m_stop->sizeHint();
        m_stop->setGeometry(int(width() - cardSidePadding - hint.width()), (int(cardHeight) - hint.height()) / 2, hint.width(),
                            hint.height());
    }
    if (m_glow) {
        m_glow->setGeometry(rect());
        m_glow->raise();
    }
}

void ActivityCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QRectF bounds(rect());
    const GlassTile tile{activityCardShape(bounds)};
    tile.paintBackground(painter);

    const NotificationInfo* info = notificationOf(m_activity);
    if (!info) {
        const QRectF box = iconRect();
        const bool call = m_activity.kind == ActivityKind::call;
        painter.setPen(Qt::NoPen);
        painter.setBrush(call ? callRed() : cardWhite(0.14));
        painter.drawRoundedRect(box, 9, 9);
        Symbols::paint(painter, symbol(m_activity), box.adjusted(9.5, 9.5, -9.5, -9.5), Qt::white, Symbols::Weight::semibold);
    }

    const double left = cardSidePadding + iconSide + cardGap;
    const double right = width() - cardSidePadding - (m_stop ? m_stop->width() + cardGap : 0);
    const double w = std::max(0.0, right - left);
    const QString title = info ? info->title : m_activity.title;
    const QString detail = detailText(m_activity);
    const QFont sourceFont = cardFont(10, QFont::Normal);
    const QFont titleFont = cardFont(13, QFont::Medium);
    const QFont detailFont = cardFont(11, QFont::Normal);
    const double sourceH = QFontMetricsF(sourceFont).height();
    const double titleH = QFontMetricsF(titleFont).height();
    const double detailH = detail.isEmpty() ? 0 : QFontMetricsF(detailFont).height() + 1;
    double y = (cardHeight - (sourceH + 1 + titleH + detailH)) / 2;

    // Source line: the label, the age, and the unread dot at the trailing end.
    const double dot = m_activity.seen ? 0 : 6 + 6;
    const QString source = QFontMetricsF(sourceFont).elidedText(sourceLabel(m_activity), Qt::ElideRight, w * 0.6);
    const QDateTime when = info && info->date.isValid() ? info->date : m_activity.createdAt;
    const QString age = relativeTimeText(when, m_options.now ? m_options.now() : QDateTime::currentDateTimeUtc());
    painter.setFont(sourceFont);
    painter.setPen(cardWhite(0.5));
    painter.drawText(QRectF(left, y, w, sourceH), Qt::AlignLeft | Qt::AlignVCenter, source);
    const double ageLeft = left + QFontMetricsF(sourceFont).horizontalAdvance(source) + 6;
    painter.setPen(cardWhite(0.4));
    painter.drawText(QRectF(ageLeft, y, std::max(0.0, right - dot - ageLeft), sourceH), Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetricsF(sourceFont).elidedText(age, Qt::ElideRight, std::max(0.0, right - dot - ageLeft)));
    if (!m_activity.seen) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(unreadDot());
        painter.drawEllipse(QRectF(right - 6, y + sourceH / 2 - 3, 6, 6));
    }
    y += sourceH + 1;

    painter.setFont(titleFont);
    painter.setPen(Qt::white);
    painter.drawText(QRectF(left, y, w, titleH), Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetricsF(titleFont).elidedText(title.simplified(), Qt::ElideRight, w));
    y += titleH + 1;
    if (!detail.isEmpty()) {
        painter.setFont(detailFont);
        painter.setPen(cardWhite(0.62));
        painter.drawText(QRectF(left, y, w, detailH), Qt::AlignLeft | Qt::AlignVCenter,
                         QFontMetricsF(detailFont).elidedText(detail.simplified(), Qt::ElideRight, w));
    }
    tile.paintBorder(painter);
}

void ActivityCard::mousePressEvent(QMouseEvent* event)
{
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void ActivityCard::mouseReleaseEvent(QMouseEvent* event)
{
    const bool tap = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    if (tap && m_onTap)
        m_onTap();
}

void ActivityCard::mouseMoveEvent(QMouseEvent* event)
{
    if (m_glow)
        m_glow->pointerMoved(event->position());
    QWidget::mouseMoveEvent(event);
}

void ActivityCard::leaveEvent(QEvent*)
{
    if (m_glow)
        m_glow->pointerLeft();
}

} // namespace vesk::HomeUI
