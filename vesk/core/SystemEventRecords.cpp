/*
 * Works out times and shares from a record's fields for a date the caller passes in; no clock is
 * read here, so equal input gives equal answers.
 */
#include "vesk/core/SystemEventRecords.h"

#include <algorithm>
#include <cmath>

namespace vesk {

namespace {

// Seconds from `from` to `to`; 0 when either date is invalid.
double secondsBetween(const QDateTime& from, const QDateTime& to)
{
    if (!from.isValid() || !to.isValid())
        return 0;
    // Negative when `to` is the earlier date; callers deal with that themselves.
    return double(from.msecsTo(to)) / 1000.0;
}

} // namespace

QString toString(PowerSource source)
{
    switch (source) {
    case PowerSource::battery: return QStringLiteral("battery");
    case PowerSource::ac: return QStringLiteral("ac");
    case PowerSource::unknown: return QStringLiteral("unknown");
    }
    return {};
}

// A paused remainder is returned as stored, whatever the date.
double TimerInfo::remaining(const QDateTime& date) const
{
    if (pausedRemaining)
        return *pausedRemaining;
    const double left = secondsBetween(date, endDate);
    return (left > 0) ? left : 0.0; // also 0 for a NaN difference
}

std::optional<double> DownloadInfo::fraction() const
{
    // Keeps a total of 0 out of the division below.
    if (!bytesExpected || *bytesExpected < 1)
        return std::nullopt;
    return std::min(double(bytesReceived) / double(*bytesExpected), 1.0);
}

std::optional<double> DownloadInfo::secondsRemaining(const QDateTime& now) const
{
    if (!bytesExpected || bytesReceived <= 0)
        return std::nullopt;
    if (!now.isValid() || !startedAt.isValid())
        return std::nullopt;
    const double elapsed = secondsBetween(startedAt, now);
    if (!(elapsed > 0.5))
        return std::nullopt;
    // More bytes than expected count as nothing left, not as negative time.
    const double left = double(std::max<qint64>(*bytesExpected - bytesReceived, 0));
    const double rate = double(bytesReceived) / elapsed;
    // 25 of 100 bytes after 5 s: 75 left at 5 per second, so 15 s.
    return left / rate;
}

double NowPlayingInfo::position(const QDateTime& date) const
{
    double advance = 0;
    if (isPlaying) {
        const double since = secondsBetween(elapsedAt, date);
        advance = (since > 0) ? since : 0.0;
    }
    const double at = elapsed + advance;
    // Playing from 58 s, 5 s later, with a duration of 60: 63 is capped to 60.
    if (duration)
        return std::min(at, *duration);
    return at;
}

} // namespace vesk
