#pragma once

#include "vesk/music/PlayerSnapshot.h"

#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace vesk {

// Everything in which two scriptable players differ.
struct PlayerApp {
    QString name;
    QString bundleID;
    QString notification; // the distributed notification it posts when its playback changes
    std::function<std::optional<PlayerSnapshot>(const QVariantMap&)> parseNotification;
    QString statusScript;
    QString playPauseCommand;
    QString nextCommand;
    QString previousCommand;
    QString artworkScript;

    static PlayerApp music();
    static PlayerApp spotify();
};

} // namespace vesk
