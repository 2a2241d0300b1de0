#pragma once

#include <QString>

#include <optional>

namespace vesk {

// What a music source says is playing.
struct MusicTrack {
    QString id; // the source's own identifier of the track
    QString title;
    QString artist; // may be empty
    std::optional<QString> album;
    std::optional<double> duration; // seconds
    std::optional<QString> url = std::nullopt; // the file or address playing, when the source says

    bool operator==(const MusicTrack&) const = default;
};

} // namespace vesk
