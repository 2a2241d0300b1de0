/*
 * Shows an optional icon beside a bell, rings the bell at once and later moves both out of sight
 * by animating a single value from 0 to 1. The scheduled step starts that animation, and applyAway
 * derives the position and opacity of both children from it.
 */
#include "vesk/notifications/views/NotificationBadge.h"

#include "vesk/notifications/NotificationUI.h"
#include "vesk/notifications/views/NotificationBell.h"
#include "vesk/notifications/views/NotificationViewEnvironment.h"

#include <QGraphicsOpacityEffect>

namespace vesk {

namespace {
constexpr Animation kSlide = Animation::springWith(SpringParameters::response(0.42, 0.8));
}

NotificationBadge::NotificationBadge(int count, std::optional<QString> iconKey, bool showsIcon, const NotificationViewEnvironment& env,
                                     QWidget* parent)
    : ActivityView(parent)
    , m_away(env.engine)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(accessibilityLabel(count));
    int x = 0;
    if (showsIcon) {
        // Without a UI object the icon gets an empty lookup function.
        m_icon = new NotificationAppIcon(env.ui ? env.ui->appIcon : nullptr, std::move(iconKey), 14, this);
        m_icon->move(0, 1);
        x = 14 + 6;
    }
    m_bell = new NotificationBell(env.engine, this);
    m_bell->move(x, 0);
    resize(x + m_bell->width(), 16);
    m_away.onChange = [this](double) { applyAway(); };
    m_bell->ring();
    // Without a scheduler the badge stays in place.
    if (env.scheduler)
        m_goStep = env.scheduler->schedule(1.5, [this] {
            // Set when the slide begins, not when it ends.
            m_gone = true;
            m_away.animateTo(1.0, kSlide);
        });
}

// The badge shows what it was constructed with; later input does not change it.
void NotificationBadge::update(const ActivityViewInput&) {}

QString NotificationBadge::accessibilityLabel(int count)
{
    return QString::number(count) + QStringLiteral(" new notification") + (count == 1 ? QString() : QStringLiteral("s"));
}

void NotificationBadge::applyAway()
{
    // Away toward the notch: 22 pt to the left, shrunk to 0.3 and faded.
    const double a = m_away.value();
    // Positions draw together about the badge's centre. At a = 1 with an icon the centre is 18 and
    // the scale 0.3: the icon goes to int(12.6) - 22 = -10 and the bell to int(18.6) - 22 = -4.
    const double scale = 1 - 0.7 * a;
    for (QWidget* child : {static_cast<QWidget*>(m_icon), static_cast<QWidget*>(m_bell)}) {
        if (!child)
            continue;
        auto* fade = qobject_cast<QGraphicsOpacityEffect*>(child->graphicsEffect());
        // The effect is created only once the slide has begun, so a resting badge is painted
        // directly.
        if (!fade && a > 0) {
            fade = new QGraphicsOpacityEffect(child);
            child->setGraphicsEffect(fade);
        }
        if (fade)
            fade->setOpacity(1 - a);
    }
    const QPointF c = QRectF(rect()).center();
    const int dx = int(std::round(-22 * a));
    if (m_icon)
        m_icon->move(int(c.x() + (0 - c.x()) * scale) + dx, 1);
    m_bell->move(int(c.x() + ((m_icon ? 20 : 0) - c.x()) * scale) + dx, 0);
}

} // namespace vesk
