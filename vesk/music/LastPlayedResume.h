#pragma once

#include "vesk/core/Published.h"
#include "vesk/core/Scheduler.h"
#include "vesk/music/LastPlayedStore.h"
#include "vesk/platform/MediaPlayers.h"

#include <QObject>
#include <QString>

namespace vesk {

class Workspace;

// Plays, skips or goes back in the player of the remembered track when nothing plays: at once when
// the player is on the bus; otherwise its application is started in the background and the command
// leaves when the player comes onto the bus, within `launchWait`. A player started here opens the
// remembered file on play, having nothing to resume. What keeps the command from working is one
// line in `problem`; empty while nothing went wrong. Main thread only.
class LastPlayedResume final : public QObject {
public:
    static constexpr double launchWait = 20; // seconds; a cold start on a loaded machine is slow

    LastPlayedResume(MediaPlayers& players, Workspace& workspace, Scheduler& scheduler, QObject* parent = nullptr);

    // `action`: "next", "previous", anything else plays.
    void resume(const LastPlayedStore::Track& track, const QString& action);
    const Published<QString>& problem() const { return m_problem; }
    bool isWaiting() const { return m_waitingFor.has_value(); }

private:
    struct Pending {
        QString appID;
        QString name;
        MediaPlayers::Command command;
        std::optional<QUrl> uri;
    };
    void send(const Pending& pending);
    void appeared(const QString& appID);

    MediaPlayers& m_players;
    Workspace& m_workspace;
    Scheduler& m_scheduler;
    Published<QString> m_problem;
    std::optional<Pending> m_waitingFor;
    ScheduledWork m_giveUp;
    quint64 m_generation = 0; // answers to an earlier press are not shown over a later one
};

} // namespace vesk
