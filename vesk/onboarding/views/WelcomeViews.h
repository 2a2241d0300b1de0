#pragma once

#include "vesk/island/views/IslandViews.h"
#include "vesk/onboarding/views/WelcomeDetail.h"

namespace vesk {

class Onboarding;
class PermissionCenter;

namespace WelcomeViews {

// The welcome activity's pill and card, for the island's views.
IslandViewSet viewSet(Onboarding& tour, PermissionCenter* permissions, WelcomeUI::Motion motion = {});

} // namespace WelcomeViews

} // namespace vesk
