/*
 * Turns a press on the remembered track into a command for its player. resume sends it at once
 * when the player is present; otherwise it starts the application and parks the command in
 * m_waitingFor. From there appeared takes it when the player shows up, or the m_giveUp timer drops
 * it after launchWait. Whatever goes wrong on the way ends as text in m_problem, which the next
 * press clears.
 */
#include "vesk/music/LastPlayedResume.h"

#include "vesk/platform/Workspace.h"

#include <QPointer>

namespace vesk {

LastPlayedResume::LastPlayedResume(MediaPlayers& players, Workspace& workspace, Scheduler& scheduler, QObject* parent)
    : QObject(parent), m_players(players), m_workspace(workspace), m_scheduler(scheduler)
{
    connect(&m_players, &MediaPlayers::playerAppeared, this, &LastPlayedResume::appeared);
}

void LastPlayedResume::resume(const LastPlayedStore::Track& track, const QString& action)
{
    ++m_generation;
    // A player being started is not started twice: the latest press waits for it instead.
    const std::optional<Pending> starting = m_waitingFor;
    m_waitingFor.reset();
    m_problem.set(QString());
    if (!track.sourceID || track.sourceID->isEmpty()) {
        m_problem.set(QString::fromUtf8("The player of this track didn\u2019t say which app it is"));
        return;
    }
    const QString appID = *track.sourceID;
    const QString name = m_workspace.applicationName(appID).value_or(appID);
    const auto command = action == QLatin1String("next")       ? MediaPlayers::Command::next
                         : action == QLatin1String("previous") ? MediaPlayers::Command::previous
                                                               : MediaPlayers::Command::play;
    // A player started here has nothing to resume: play opens the remembered file in it.
    std::optional<QUrl> uri;
    if (command == MediaPlayers::Command::play && track.url && !track.url->isEmpty())
        uri = QUrl(*track.url);
    // Play followed by next during one launch leaves only next waiting. The first press's timer
    // keeps running, so repeated presses don't extend the wait.
    if (starting && starting->appID == appID && !m_players.isPresent(appID)) {
        m_waitingFor = Pending{appID, name, command, uri};
        return;
    }
    // From here the earlier launch is no longer awaited; its timer would otherwise report on a
    // player this press may not concern.
    m_giveUp = {};
    if (m_players.isPresent(appID)) {
        // A player that runs keeps its own place: play resumes it there.
        send({appID, name, command, std::nullopt});
        return;
    }
    if (!m_workspace.hasApplication(appID)) {
        m_problem.set(QString::fromUtf8("%1 can\u2019t be started: no app entry for it").arg(name));
        return;
    }
    if (!m_workspace.openApplicationInBackground(appID)) {
        m_problem.set(QString::fromUtf8("%1 couldn\u2019t be started").arg(name));
        return;
    }
    // Set only after the start was accepted, so isWaiting stays false when the application is
    // unknown or refuses to open.
    m_waitingFor = Pending{appID, name, command, uri};
    m_giveUp = m_scheduler.schedule(launchWait, [this, name] {
        m_waitingFor.reset();
        m_problem.set(QString::fromUtf8("%1 started but takes no commands").arg(name));
    });
}

void LastPlayedResume::appeared(const QString& appID)
{
    if (!m_waitingFor || m_waitingFor->appID != appID)
        return;
    const Pending pending = *m_waitingFor;
    m_waitingFor.reset();
    // The timer goes together with the wait, or it would claim that the player takes no commands
    // after it was sent one.
    m_giveUp = {};
    send(pending);
}

void LastPlayedResume::send(const Pending& pending)
{
    // The press number is captured by value and compared when the outcome arrives. If press 1 is
    // refused after press 2 began, 1 differs from 2 and the message is dropped.
    const quint64 generation = m_generation;
    const bool opens = pending.uri.has_value();
    m_players.send(pending.appID, pending.command, pending.uri,
                   [self = QPointer(this), generation, opens, name = pending.name](MediaPlayers::Outcome outcome) {
                       if (!self || generation != self->m_generation)
                           return;
                       if (outcome == MediaPlayers::Outcome::refused)
                           self->m_problem.set(opens ? QString::fromUtf8("%1 can\u2019t open the last track").arg(name)
                                                     : QString::fromUtf8("%1 didn\u2019t take the command").arg(name));
                       else if (outcome == MediaPlayers::Outcome::gone)
                           self->m_problem.set(QString::fromUtf8("%1 quit before the command reached it").arg(name));
                   });
}

} // namespace vesk
