#pragma once

#include "vesk/core/Scheduler.h"
#include "vesk/island/motion/AnimationEngine.h"
#include "vesk/island/views/ActivityView.h"

namespace vesk {

class NotificationAppIcon;
class NotificationBadge;
struct NotificationViewEnvironment;

// An unread notification beside the notch: its application's icon on the left and a ringing bell
// on the right, the icon sliding into the notch after 1.5 s.
class NotificationWaiting final : public ActivityView {
    Q_OBJECT
public:
    NotificationWaiting(const ActivityViewInput& input, const NotificationViewEnvironment& env, QWidget* parent = nullptr);
    void update(const ActivityViewInput& input) override;
    using ActivityView::update;

    bool isGone() const { return m_gone; }
    static QString accessibilityLabel(const Activity& activity);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();

    QSizeF m_notch;
    NotificationAppIcon* m_icon;
    NotificationBadge* m_badge;
    AnimatedValue m_away;
    bool m_gone = false;
    ScheduledWork m_goStep;
};

} // namespace vesk
