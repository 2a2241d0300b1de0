#pragma once

#include <QDateTime>

namespace vesk {

// Whether and where a source plays. A playing position is a reading with the instant it was taken,
// so nobody advances positions by a timer: readers extrapolate.
struct PlaybackState {
    enum class Kind { paused, playing, stopped };

    Kind kind = Kind::stopped;
    double position = 0; // seconds; paused and playing
    QDateTime at;        // playing only: when `position` was read

    static PlaybackState paused(double position) { return {Kind::paused, position, {}}; }
    static PlaybackState playing(double position, QDateTime at) { return {Kind::playing, position, std::move(at)}; }
    static PlaybackState stopped() { return {}; }

    bool isPlaying() const { return kind == Kind::playing; }
    // The position at `now`: extrapolated while playing, 0 when stopped.
    double livePosition(const QDateTime& now) const
    {
        switch (kind) {
        case Kind::paused:
            return position;
        case Kind::playing:
            return position + double(at.msecsTo(now)) / 1000.0;
        case Kind::stopped:
            break;
        }
        return 0;
    }

    bool operator==(const PlaybackState&) const = default;
};

} // namespace vesk
