/*
 * Joins the welcome activity's pill function and a factory for its card into the set of views the
 * island takes.
 */
#include "vesk/onboarding/views/WelcomeViews.h"

#include "vesk/onboarding/PermissionCenter.h"
#include "vesk/onboarding/views/WelcomeDetail.h"

#include <QPointer>

namespace vesk::WelcomeViews {

IslandViewSet viewSet(Onboarding& tour, PermissionCenter* permissions, WelcomeUI::Motion motion)
{
    ActivityKindViews welcome;
    welcome.pillContent = &WelcomeUI::pillContent;
    QPointer<PermissionCenter> center(permissions);
    // The tour is captured by reference and must outlive the returned set; the center sits in a
    // QPointer, so a card made after it is destroyed receives null.
    welcome.detailView = [&tour, center, motion](const ActivityViewInput& in, const ActivityViewActions&) {
        return std::make_unique<WelcomeUI::Detail>(in, tour, center.data(), motion);
    };
    IslandViewSet set;
    set.kinds[ActivityKind::welcome] = std::move(welcome);
    return set;
}

} // namespace vesk::WelcomeViews
