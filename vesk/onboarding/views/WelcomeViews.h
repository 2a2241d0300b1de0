#pragma once

#include "vesk/island/views/IslandViews.h"

namespace vesk {

class Onboarding;
class PermissionCenter;

namespace WelcomeViews {

// The welcome activity's pill and card, for the island's views.
IslandViewSet viewSet(Onboarding& tour, PermissionCenter* permissions);

} // namespace WelcomeViews

} // namespace vesk
