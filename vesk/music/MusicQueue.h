#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

namespace vesk {

// One entry of what plays next.
struct MusicQueueItem {
    QString id; // handed back to MusicProvider::playQueueItem
    QString title;
    QString artist;
    std::optional<double> duration; // seconds
    std::optional<QByteArray> artwork; // encoded image, when the source delivered the picture itself
    std::optional<QUrl> artworkURL;    // where the picture is, when the source gives that instead

    bool operator==(const MusicQueueItem&) const = default;
};

// What plays next on the active source, or why that cannot be told.
struct MusicQueue {
    std::optional<QString> source;
    QList<MusicQueueItem> items;
    std::optional<QString> unavailable;

    bool operator==(const MusicQueue&) const = default;
};

} // namespace vesk
