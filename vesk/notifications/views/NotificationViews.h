#pragma once

#include "vesk/island/views/IslandViews.h"
#include "vesk/notifications/views/NotificationViewEnvironment.h"

namespace vesk {

// The island views of the notification kind, as one set the composition root merges into the
// island's views: pill, card and its surface, the unread view beside the notch and its badge.
namespace NotificationViews {

IslandViewSet viewSet(const NotificationViewEnvironment& env);
// Loads what a notification card's first paint needs and keeps (faces, symbol outlines), so the
// first card doesn't load them within a frame of its opening. Once, after launch.
void warmUp();
// The pills' festive overlay: looping at half strength.
std::function<QWidget*(Celebration::Kind, QWidget*)> pillCelebration(const NotificationViewEnvironment& env);

} // namespace NotificationViews

} // namespace vesk
