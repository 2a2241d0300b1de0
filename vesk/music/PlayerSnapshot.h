#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

namespace vesk {

// One reading of a scriptable player: from its playback notification or its status script.
struct PlayerSnapshot {
    enum class State { playing, paused, stopped };

    State state = State::stopped;
    std::optional<QString> trackID;
    std::optional<QString> title;
    std::optional<QString> artist;
    std::optional<QString> album;
    std::optional<double> duration; // seconds
    std::optional<double> position; // seconds, when the reading tells it

    // The status script's answer: "stopped", or seven lines (state, id, name, artist, album,
    // duration, position); anything else gives none.
    static std::optional<PlayerSnapshot> parse(const QString& text);

    bool operator==(const PlayerSnapshot&) const = default;
};

// A state word ("playing", "paused", "stopped", any letter case); none for anything else.
std::optional<PlayerSnapshot::State> parsePlayerState(const QVariant& value);
// A script's decimal text with "," read as "."; none unless the whole text is a finite number.
std::optional<double> parseScriptNumber(const QString& text);

// Music gives the same track's persistent id as a number in its notification and as hexadecimal
// text to scripts: both become upper-case hexadecimal.
QString musicTrackID(const QVariant& value);

std::optional<PlayerSnapshot> parseMusicNotification(const QVariantMap& userInfo);
std::optional<PlayerSnapshot> parseSpotifyNotification(const QVariantMap& userInfo);

} // namespace vesk
