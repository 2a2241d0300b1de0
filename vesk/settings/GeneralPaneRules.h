#pragma once

#include "vesk/core/HomeTab.h"

#include <QDateTime>
#include <QStringList>

#include <optional>

// The General pane's rules that don't need a window: the quiet-hours time conversion, which home
// toggles may change, the ignored-apps list and the desktop entries it is filled from.
namespace vesk::GeneralPaneRules {

// The time of day a stored number of minutes shows on `day` in local time. A time that a clock
// change skips shows the next time that exists; a value that makes no time of day (negative, a
// day or more) shows `now`.
QDateTime quietTime(qint64 minutes, const QDate& day, const QDateTime& now);
// What a chosen time stores: hour × 60 + minute.
qint64 quietMinutes(const QTime& time);

// A home toggle may be changed unless its tab is shown and three tabs are hidden already.
bool homeToggleEnabled(HomeTab tab);

// The list after appending `ids` not yet in it (exact comparison), in order.
QStringList withIgnored(QStringList list, const QStringList& ids);
QStringList withoutIgnored(QStringList list, const QString& id);

// The desktop id of a chosen ".desktop" file: its name without the extension. None for a file
// that isn't a readable regular desktop entry of at most `maxEntrySize` bytes with a
// [Desktop Entry] group.
inline constexpr qint64 maxEntrySize = 64 * 1024;
std::optional<QString> desktopIDOfFile(const QString& path);

} // namespace vesk::GeneralPaneRules
