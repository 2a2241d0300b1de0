#pragma once

#include <QStringList>

#include <optional>

namespace vesk {

class DisplayServer;

// Whether the GUI can start at all, and on what. Qt aborts the process when its platform plugin is
// missing or the X display can't be opened; this asks the same questions first, so the launch can
// end with one clear line instead. The platform comes from "-platform", else $QT_QPA_PLATFORM (a
// ";" list of choices), else it is xcb: every backend speaks X11, so on a Wayland session vesk runs
// through XWayland even where Qt's wayland plugin is installed. The X display comes from
// "-display", else $DISPLAY.
namespace DisplayCheck {

// The platform the user asked for, as given; none when neither "-platform" nor $QT_QPA_PLATFORM
// names one (the application then asks Qt for xcb).
std::optional<QString> requestedPlatform(const QStringList& arguments);

// Why no display can be opened with these arguments and this environment, or nullopt.
std::optional<QString> problem(const QStringList& arguments, const DisplayServer& server);

// For a platform the user chose that is not X11: one line naming what will not work; nullopt on xcb.
std::optional<QString> notX11(const QStringList& arguments);

} // namespace DisplayCheck
} // namespace vesk
