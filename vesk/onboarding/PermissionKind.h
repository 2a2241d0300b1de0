#pragma once

#include <QString>

#include <array>

namespace vesk {

// The four permissions the tour and the settings ask for, and what is known of each.
enum class PermissionKind { accessibility, screenRecording, contacts, messages };
enum class PermissionStatus { granted, notYet, denied, whenUsed };

inline constexpr std::array<PermissionKind, 4> allPermissionKinds{
    PermissionKind::accessibility, PermissionKind::screenRecording, PermissionKind::contacts, PermissionKind::messages};

QString toString(PermissionKind kind);   // the case name
QString title(PermissionKind kind);      // "Accessibility", "Screen Recording", "Contacts", "Messages"
QString toString(PermissionStatus status);

} // namespace vesk
