#pragma once

#include <QColor>
#include <QString>

#include <array>
#include <optional>

namespace vesk {

// The panes of the settings window, in the order they are listed; the title is the pane's identity.
enum class SettingsPane { guide, abilities, permissions, general, capabilities, labs };

inline constexpr std::array<SettingsPane, 6> allSettingsPanes{SettingsPane::guide,   SettingsPane::abilities,
                                                              SettingsPane::permissions, SettingsPane::general,
                                                              SettingsPane::capabilities, SettingsPane::labs};

QString title(SettingsPane pane);
QString subtitle(SettingsPane pane);
// The base glyph; the selected row and the hero show the filled one.
QString baseSymbol(SettingsPane pane);
QString filledSymbol(SettingsPane pane);
QColor tint(SettingsPane pane);
// None for a text that is no pane's title.
std::optional<SettingsPane> settingsPaneNamed(const QString& title);

} // namespace vesk
