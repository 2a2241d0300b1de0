#pragma once

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

namespace vesk {

// One entry of what plays next.
struct MusicQueueItem {
    QString id;
    QString title;
    QString artist;
    std::optional<double> duration; // seconds
    std::optional<QUrl> artwork;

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
