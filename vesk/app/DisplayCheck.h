#pragma once

#include <QStringList>

#include <optional>

namespace vesk {

// Whether the GUI can start at all. Qt aborts the process when its platform plugin is missing or
// the X display can't be opened; this asks the same questions first, so the launch can end with
// one clear line instead. The platform comes from "-platform", else $QT_QPA_PLATFORM (a ";" list
// of choices), else Qt's default; the X display from "-display", else $DISPLAY.
namespace DisplayCheck {

// Why no display can be opened with these arguments and this environment, or nullopt.
std::optional<QString> problem(const QStringList& arguments);

} // namespace DisplayCheck
} // namespace vesk
