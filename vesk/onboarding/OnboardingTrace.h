#pragma once

#include "vesk/onboarding/PermissionKind.h"

#include <map>

// Named trace events of the tour, the permission center and its helper card.
namespace vesk::Trace {

// "permissions: <kind> granted|left"
void permissionChanged(PermissionKind kind, const std::map<PermissionKind, PermissionStatus>& status);
void permissionHelperShown(PermissionKind kind);
void permissionAllow(PermissionKind kind);
// "onboarding: start at <step>", "onboarding: practised <gesture>", "onboarding: take over [<set>]",
// "onboarding: done at <step>"
void onboardingStart(const QString& step);
void onboardingStep(const QString& step);
void onboardingPractised(const QString& gesture);
void onboardingTakeOver(const QString& chosen);
void onboardingDone(const QString& step);
// "onboarding: mouse at <step> (the swipe needs a touchpad)"
void onboardingMouseTried(const QString& step);
// "onboarding: card at rest (<step>)": the step's column has come in and stopped moving.
void onboardingCardAtRest(const QString& step);
// "screenshot preview: hidden|shown"
void screenshotPreview(bool hidden);

} // namespace vesk::Trace
