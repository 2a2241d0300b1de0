#pragma once

#include "vesk/notifications/CallBanner.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// Named trace events of notification capture: the banner reader, the banner window, the
// notification controller and the history folder.
namespace vesk::Trace {

void bannerObserverChanged(const QString& notification, qint32 result);
// `hits` after it was increased; only the first three are written.
void bannerObserverFired(int hits);
void bannerLookTiming(qint64 milliseconds);
void bannerWindowHidden(const QString& reason, const QString& detail, double x);
void callAlertParked();
void callAlertSpottedByWatch();
void callAlertControls(const QString& text);
void callBannerState(const std::optional<CallBanner>& banner);
// Calls `closeSongBanner` exactly once (it closes the banner) and writes the text it answers.
void musicAppBannerClosed(const std::function<QString()>& closeSongBanner);
void storeWriteFailed(const QString& fileName);
// "notification banners: <count> new"
void newNotificationBanners(qsizetype count);
// "call alert description: <n> parts [...], generic|a caller[ (digits)]"
void callAlertDescription(const QStringList& parts, bool generic);

} // namespace vesk::Trace
