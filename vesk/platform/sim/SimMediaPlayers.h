#pragma once

#include "vesk/platform/MediaPlayers.h"

#include <QList>
#include <QStringList>

namespace vesk {

// Players a test puts on the bus; every command is recorded and answered with `answer`, queued.
class SimMediaPlayers final : public MediaPlayers {
public:
    struct Sent {
        QString appID;
        Command command;
        std::optional<QUrl> uri;
    };

    QStringList present;
    QList<Sent> sent;
    Outcome answer = Outcome::sent;

    bool isPresent(const QString& appID) const override { return present.contains(appID); }
    void send(const QString& appID, Command command, const std::optional<QUrl>& uri,
              std::function<void(Outcome)> done) override
    {
        const Outcome outcome = present.contains(appID) ? answer : Outcome::gone;
        if (outcome != Outcome::gone)
            sent.append({appID, command, uri});
        QMetaObject::invokeMethod(this, [done = std::move(done), outcome] { if (done) done(outcome); },
                                  Qt::QueuedConnection);
    }

    void appear(const QString& appID)
    {
        present << appID;
        emit playerAppeared(appID);
    }
};

} // namespace vesk
