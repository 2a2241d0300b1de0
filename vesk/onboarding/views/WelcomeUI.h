#pragma once

#include "vesk/core/Activity.h"
#include "vesk/island/drawing/PillContent.h"
#include "vesk/onboarding/Onboarding.h"
#include "vesk/onboarding/PermissionKind.h"

#include <QColor>
#include <QString>

#include <map>
#include <optional>

namespace vesk {

// The views of the tour's "welcome" activity: its pill and the expanded card of each step.
namespace WelcomeUI {

// What one step's card says.
struct Card {
    std::optional<QString> demo; // the gesture demonstration's kind; none on the permission and take-over steps
    QString title;
    QString text;
    bool operator==(const Card&) const = default;
};

Card card(Onboarding::Step step);
PillContent pillContent(const Activity& activity);

// The permission a step asks for (the four steps after `quiet`).
std::optional<PermissionKind> permissionKind(Onboarding::Step step);

// The practice steps whose gesture is a two-finger swipe, which a mouse cannot make: the island
// takes a plain wheel as scrolling, never as a swipe.
bool needsTouchpad(Onboarding::Step step);
// The pulsing line under a practice step's text ("Try it now").
QString tryHint(Onboarding::Step step);
// What a swipe step says once the mouse was tried on it: how a mouse does the same where it can,
// and in every case what moves the tour on.
QString mouseHint(Onboarding::Step step);

// What the footer shows, from the tour and the permission center as they stand.
struct FooterInput {
    Onboarding::Step step = Onboarding::Step::hello;
    Onboarding::Step firstStep = Onboarding::Step::hello;
    bool practiced = false;
    bool mouseTried = false; // the wheel or a drag on a step that needs a touchpad
    std::optional<PermissionKind> guiding;
    std::map<PermissionKind, PermissionStatus> status;
};
struct Primary {
    QString title;
    enum class Look { blue, green, plain } look = Look::blue;
    bool relaunch = false; // a plain "Relaunch" beside it
    bool operator==(const Primary&) const = default;
};
bool isGranted(const FooterInput& in, PermissionKind kind);
// "Back", "Skip", "Not now", or empty for no button.
QString secondaryTitle(const FooterInput& in);
Primary primary(const FooterInput& in);
// "3 of 11"; empty unless the run began at `hello`.
QString progressText(const FooterInput& in);

QColor blue();  // 10, 132, 255
QColor green(); // 48, 209, 88

} // namespace WelcomeUI

} // namespace vesk
