#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <cstdint>
#include <optional>

namespace vesk {

// Plain records that system providers report and that activities carry as payloads. Values only:
// copying a record copies its fields; equality is memberwise (texts by content, dates as instants,
// floating-point fields numerically, so a NaN never equals anything).

// A new screenshot file.
struct ScreenshotInfo {
    QUrl url = {};
    QDateTime date = {}; // as attached by the screenshot watcher

    bool operator==(const ScreenshotInfo&) const = default;
};

// An output device.
struct AudioDevice {
    std::uint32_t id = 0;
    QString name = {};

    bool operator==(const AudioDevice&) const = default;
};

// The state of the default output device.
struct VolumeInfo {
    float level = 0; // 0…1
    bool muted = false;
    AudioDevice device = {};

    bool operator==(const VolumeInfo&) const = default;
};

enum class PowerSource { battery, ac, unknown };

QString toString(PowerSource source);

// One reading of the internal battery.
struct BatteryInfo {
    int percentage = 0;
    bool isCharging = false;
    PowerSource source = PowerSource::unknown;
    std::optional<int> minutesToEmpty = std::nullopt;
    std::optional<int> minutesToFull = std::nullopt;

    bool operator==(const BatteryInfo&) const = default;
};

// The state of the island's countdown timer; one run keeps its `id` until it completes or is cancelled.
struct TimerInfo {
    QUuid id = {};
    double duration = 0; // seconds
    QDateTime endDate = {}; // when a running timer reaches zero
    std::optional<double> pausedRemaining = std::nullopt; // present exactly while paused
    std::optional<QString> label = std::nullopt;

    bool isPaused() const { return pausedRemaining.has_value(); }
    // Seconds left at `date`: the paused remainder, else the time to the end date floored at 0.
    double remaining(const QDateTime& date) const;

    bool operator==(const TimerInfo&) const = default;
};

// One download (or, for the download activity, the folded batch with id "downloads").
struct DownloadInfo {
    QString id = {};
    QString fileName = {};
    qint64 bytesReceived = 0;
    std::optional<qint64> bytesExpected = std::nullopt;
    QDateTime startedAt = {};
    // A finish found only as the newest file in the folder, not by the download's own name: the
    // file may be unrelated, so it is shown, never opened.
    bool finishGuessed = false;

    // Completed share, capped at 1; none without a total of at least one byte.
    std::optional<double> fraction() const;
    // Seconds left at `now` from the average rate since the start; none before any bytes arrived,
    // without a total, or within the first half second.
    std::optional<double> secondsRemaining(const QDateTime& now) const;

    bool operator==(const DownloadInfo&) const = default;
};

// What a music source is playing.
struct NowPlayingInfo {
    QString trackID = {};
    QString title = {};
    QString artist = {};
    std::optional<QString> album = std::nullopt;
    std::optional<double> duration = std::nullopt; // seconds, when known
    double elapsed = 0; // position measured at `elapsedAt`
    QDateTime elapsedAt = {};
    bool isPlaying = false;
    std::optional<QByteArray> artwork = std::nullopt; // encoded image
    bool positionKnown = false;
    std::optional<QString> sourceID = std::nullopt;
    std::optional<QString> url = std::nullopt; // the file or address the player has open, when it says

    // Playback position at `date`: advances only while playing, capped at the duration when known.
    double position(const QDateTime& date) const;

    bool operator==(const NowPlayingInfo&) const = default;
};

} // namespace vesk
