#pragma once

#include "vesk/core/HomeTab.h"

#include <QColor>
#include <QList>
#include <QString>

namespace vesk::HomeUI {

// The panel's corner radius (the music detail surface's); cards derive theirs from it.
inline constexpr double panelCornerRadius = 32;

// One tab button: the tab, its symbol and its title (the accessible name).
struct TabEntry {
    HomeTab tab;
    QString symbol;
    QString title;
    bool operator==(const TabEntry&) const = default;
};

// The entries whose tab is not named in `hiddenSections` ("home.hiddenSections": raw values split
// at every comma, empty pieces dropped, pieces compared untrimmed).
QList<TabEntry> visibleTabs(const QList<TabEntry>& entries, const QString& hiddenSections);

// The accent of each tab (the music tab's without artwork).
QColor accent(HomeTab tab);

} // namespace vesk::HomeUI
