#pragma once

#include "vesk/core/HomeTab.h"

#include <QDateTime>
#include <QString>

#include <set>

// Readers of the preferences several subsystems share. Each reads the standard store at every call
// and applies the key's default when the key is missing or holds another type.
namespace vesk {

bool floatingIslandEnabled();
double pillDurationFactor(); // 0.7 short, 1.7 long, else 1.0
bool boolPreference(const QString& key, bool fallback);
qint64 quietFromMinutes();
qint64 quietToMinutes();
bool isWithinQuietHours(const QDateTime& date);
std::set<HomeTab> hiddenHomeSections();
HomeTab firstVisibleHomeTab();
// Shows or hides one home section; refuses to hide a fourth, so one always stays visible. The key
// is rewritten in canonical order on every call.
void setHiddenHomeSections(HomeTab tab, bool visible);

} // namespace vesk
