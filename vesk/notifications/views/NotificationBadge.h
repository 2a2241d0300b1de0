#pragma once

#include "vesk/core/Scheduler.h"
#include "vesk/island/motion/AnimationEngine.h"
#include "vesk/island/views/ActivityView.h"
#include "vesk/notifications/views/NotificationAppIcon.h"

namespace vesk {

class NotificationBell;
struct NotificationViewEnvironment;

// The unread badge: the application's icon (optional) and a bell that rings once when shown and
// slides away toward the notch 1.5 s later.
class NotificationBadge final : public ActivityView {
    Q_OBJECT
public:
    NotificationBadge(int count, std::optional<QString> iconKey, bool showsIcon, const NotificationViewEnvironment& env,
                      QWidget* parent = nullptr);
    void update(const ActivityViewInput& input) override;
    using ActivityView::update;

    static QString accessibilityLabel(int count);
    bool isGone() const { return m_gone; }
    NotificationBell* bell() const { return m_bell; }

private:
    void applyAway();

    NotificationAppIcon* m_icon = nullptr;
    NotificationBell* m_bell = nullptr;
    AnimatedValue m_away;
    bool m_gone = false;
    ScheduledWork m_goStep;
};

} // namespace vesk
