#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace vesk {

// The media players that take remote commands on this desktop (MPRIS on the session bus), named by
// the application identifier of their desktop entry (AppIdentifiers.h). Announces a player that
// comes onto the bus on the main thread.
class MediaPlayers : public QObject {
    Q_OBJECT
public:
    enum class Command { play, next, previous };
    enum class Outcome {
        sent,    // the player took the command
        refused, // the player answered with an error (it cannot do that)
        gone,    // no such player on the bus by the time the command left
    };

    using QObject::QObject;
    ~MediaPlayers() override = default;

    virtual bool isPresent(const QString& appID) const = 0;
    // Sends `command` to the player of `appID`; a play with `uri` opens that address in the player
    // instead. `done` runs on the main thread, later, with the player's answer.
    virtual void send(const QString& appID, Command command, const std::optional<QUrl>& uri,
                      std::function<void(Outcome)> done) = 0;

signals:
    void playerAppeared(const QString& appID);
};

} // namespace vesk
