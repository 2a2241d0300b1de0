#pragma once

#include "vesk/core/Published.h"
#include "vesk/settings/SettingsPane.h"

#include <optional>

namespace vesk {

// Which pane the settings window shows. Callers set the pane and then open the window; the value
// stays while the window is closed, so reopening shows the last pane. None counts as General.
class SettingsRouter final {
public:
    Published<std::optional<SettingsPane>> pane{SettingsPane::general};

    SettingsPane shown() const { return pane.value().value_or(SettingsPane::general); }
};

} // namespace vesk
