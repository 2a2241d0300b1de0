#pragma once

#include "vesk/platform/Accessibility.h"

#include <optional>

namespace vesk {

// The title of a notification's own action ("Name:<title>"), unless it is one of the standard ones
// (show details, close, reply, ...).
std::optional<QString> appActionTitle(const QString& actionName);
// The titles of a notification element's own actions, in order; empty when they cannot be read.
QStringList appActions(const Accessibility& ax, const AXElement& element);
// Performs the element's first action whose label is `title` (in any letter case); true when the
// system did it (success or cannotComplete).
bool performCustomAction(Accessibility& ax, const AXElement& element, const QString& title);

} // namespace vesk
