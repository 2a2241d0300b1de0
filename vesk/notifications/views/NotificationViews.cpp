/*
 * Builds the notification kind's views as a set of factories that run later, each with the
 * activity it is given. They capture the ui pointer or a copy of env, so the caller's env may go
 * away, but the objects it points to must stay.
 */
#include "vesk/notifications/views/NotificationViews.h"

#include "vesk/notifications/NotificationUI.h"
#include "vesk/notifications/views/CelebrationOverlay.h"
#include "vesk/notifications/views/NotificationBadge.h"
#include "vesk/notifications/views/NotificationDetail.h"
#include "vesk/notifications/views/NotificationWaiting.h"

#include <QApplication>

namespace vesk::NotificationViews {

void warmUp() { NotificationDetail::warmUp(QApplication::font()); }

IslandViewSet viewSet(const NotificationViewEnvironment& env)
{
    IslandViewSet set;
    ActivityKindViews views;
    NotificationUI* ui = env.ui;
    views.pillContent = [ui](const Activity& a) { return ui->pillContent(a); };
    views.detailView = [env](const ActivityViewInput& in, const ActivityViewActions& actions) {
        return std::make_unique<NotificationDetail>(in, actions, env);
    };
    // Asks about inline reply and chips at each call, so the surface follows the activity as it is
    // then.
    views.detailSurface = [ui](const Activity& a, int level) {
        return ActivityUI::notificationDetailSurface(a, level, ui->canReplyInline(a), ui->showsChips(a));
    };
    views.missedCompact = [env](const ActivityViewInput& in) { return std::make_unique<NotificationWaiting>(in, env); };
    views.missedGlyph = [env](const ActivityViewInput& in) {
        const NotificationInfo* info = NotificationUI::infoOf(in.activity);
        // The count is at least 1: an unread of 0 gives 1, while 4 stays 4.
        return std::make_unique<NotificationBadge>(std::max(in.unread, 1), info ? NotificationUI::iconKey(*info) : std::nullopt, true, env);
    };
    set.kinds[ActivityKind::notification] = std::move(views);
    return set;
}

std::function<QWidget*(Celebration::Kind, QWidget*)> pillCelebration(const NotificationViewEnvironment& env)
{
    return [env](Celebration::Kind kind, QWidget* parent) -> QWidget* {
        // Passes the query and not its present answer, so a looping overlay can notice when Reduce
        // Motion changes.
        return new CelebrationOverlay(kind, true, 0.5, env.engine, env.motionReducedQuery(), parent);
    };
}

} // namespace vesk::NotificationViews
