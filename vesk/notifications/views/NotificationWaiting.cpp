/*
 * Shows an unread notification's icon and badge on either side of the notch, then sends the icon
 * away. The constructor schedules that step, which springs m_away from 0 to 1; each change runs
 * place(), which derives the icon's position, size and opacity from this one value. update() takes
 * over the notch and the accessible name, but leaves the icon and its animation as they are.
 */
#include "vesk/notifications/views/NotificationWaiting.h"

#include "vesk/notifications/NotificationUI.h"
#include "vesk/notifications/views/NotificationAppIcon.h"
#include "vesk/notifications/views/NotificationBadge.h"
#include "vesk/notifications/views/NotificationViewEnvironment.h"

#include <QGraphicsOpacityEffect>

namespace vesk {

NotificationWaiting::NotificationWaiting(const ActivityViewInput& input, const NotificationViewEnvironment& env, QWidget* parent)
    : ActivityView(parent)
    , m_notch(input.notch)
    , m_away(env.engine)
{
    setAttribute(Qt::WA_TranslucentBackground);
    const NotificationInfo* info = NotificationUI::infoOf(input.activity);
    m_icon = new NotificationAppIcon(env.ui ? env.ui->appIcon : nullptr, info ? NotificationUI::iconKey(*info) : std::nullopt, 16, this);
    m_badge = new NotificationBadge(1, std::nullopt, false, env, this);
    setAccessibleName(accessibilityLabel(input.activity));
    m_away.onChange = [this](double) { place(); };
    // A notch 200 wide gives a view of 268; the height never falls below the icon's 16.
    resize(int(m_notch.width() + 68), int(std::max(m_notch.height(), 16.0)));
    place();
    if (env.scheduler)
        m_goStep = env.scheduler->schedule(1.5, [this] {
            // Set when the slide begins, so isGone() is already true while the icon is still
            // fading.
            m_gone = true;
            m_away.animateTo(1.0, Animation::springWith(SpringParameters::response(0.42, 0.8)));
        });
}

QString NotificationWaiting::accessibilityLabel(const Activity& activity)
{
    const NotificationInfo* info = NotificationUI::infoOf(activity);
    return QStringLiteral("Unread notification from ") + (info && info->appName ? *info->appName : QStringLiteral("an app"));
}

void NotificationWaiting::update(const ActivityViewInput& input)
{
    m_notch = input.notch;
    setAccessibleName(accessibilityLabel(input.activity));
    place();
}

void NotificationWaiting::resizeEvent(QResizeEvent*) { place(); }

void NotificationWaiting::place()
{
    // The icon goes right toward the notch, shrinking to 0.3 and fading.
    const double a = m_away.value();
    // The icon shrinks about its own centre, which moves from x 17 to 39, while its edge goes from
    // 16 to 4.8.
    const double edge = 16 * (1 - 0.7 * a);
    const double h = height();
    m_icon->setGeometry(QRectF(9 + 22 * a + (16 - edge) / 2, (h - edge) / 2, edge, edge).toRect());
    auto* fade = qobject_cast<QGraphicsOpacityEffect*>(m_icon->graphicsEffect());
    // The effect is created only once the slide has begun, then reused. Should the spring pass 1,
    // setOpacity() clamps the negative value to 0.
    if (!fade && a > 0) {
        fade = new QGraphicsOpacityEffect(m_icon);
        m_icon->setGraphicsEffect(fade);
    }
    if (fade)
        fade->setOpacity(1 - a);
    m_badge->move(int(width() - 13 - m_badge->width()), int((h - m_badge->height()) / 2));
}

} // namespace vesk
