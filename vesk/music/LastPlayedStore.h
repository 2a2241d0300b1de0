#pragma once

#include "vesk/core/Activity.h"
#include "vesk/core/Published.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace vesk {

class Defaults;

// The last track the music activity showed, with its picture, kept across launches: the track as
// JSON under "home.lastPlayed", the picture as "last-played-artwork" in the data folder. Only a
// changed track rewrites the setting, only a changed picture the file. Main thread only.
class LastPlayedStore final {
public:
    struct Track {
        QString trackID;
        QString title;
        QString artist;
        std::optional<QString> album;
        std::optional<double> duration; // seconds
        std::optional<QString> sourceID;
        std::optional<QString> url = std::nullopt; // the file or address the player had open

        bool operator==(const Track&) const = default;
        // None when the duration is not a finite number.
        std::optional<QByteArray> toJson() const;
        // None unless the three required members are texts; other members are ignored.
        static std::optional<Track> fromJson(const QByteArray& json);
    };

    // Larger pictures stay in memory only.
    static constexpr qsizetype maxArtworkFileBytes = 2'000'000;
    static constexpr auto artworkFileName = "last-played-artwork";

    // `folder` empty: nothing touches the disk for the picture.
    LastPlayedStore(const Published<QList<Activity>>& activities, Defaults& defaults, QString folder);
    LastPlayedStore(const LastPlayedStore&) = delete;
    LastPlayedStore& operator=(const LastPlayedStore&) = delete;

    // The data folder ($XDG_DATA_HOME/vesk); not created here.
    static QString defaultFolder();

    const Published<std::optional<Track>>& track() const { return m_track; }
    const Published<std::optional<QByteArray>>& artwork() const { return m_artwork; }

    void remember(const NowPlayingInfo& info);
    void storeArtwork(const std::optional<QByteArray>& bytes);

private:
    Defaults& m_defaults;
    QString m_artworkPath;
    Published<std::optional<Track>> m_track;
    Published<std::optional<QByteArray>> m_artwork;
    // The picture of the track before this one: a source that still hands it over has not read the
    // new track's picture yet.
    std::optional<QByteArray> m_previousArtwork;
    Subscription m_subscription;
};

} // namespace vesk
