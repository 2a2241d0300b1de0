#include "vesk/music/MusicSourcesCapability.h"

#include "vesk/music/ScriptablePlayerProvider.h"

#include <QStringList>

namespace vesk {

MusicSourcesCapability::MusicSourcesCapability(std::vector<std::shared_ptr<ScriptablePlayerProvider>> players,
                                               std::function<QString()> runnerUnavailable)
    : m_players(players.begin(), players.end()), m_runnerUnavailable(std::move(runnerUnavailable))
{
}

std::shared_ptr<MusicSourcesCapability> MusicSourcesCapability::make(
    std::vector<std::shared_ptr<ScriptablePlayerProvider>> players, std::function<QString()> runnerUnavailable)
{
    std::shared_ptr<MusicSourcesCapability> capability(
        new MusicSourcesCapability(std::move(players), std::move(runnerUnavailable)));
    std::weak_ptr<MusicSourcesCapability> weak = capability;
    for (const auto& weakPlayer : capability->m_players)
        if (const auto player = weakPlayer.lock())
            player->setOnStatusChange([weak] {
            if (auto self = weak.lock())
                self->announceStateChange();
        });
    return capability;
}

CapabilityState MusicSourcesCapability::state(Capability capability) const
{
    if (m_runnerUnavailable)
        if (const QString reason = m_runnerUnavailable(); !reason.isEmpty())
            return CapabilityState::unavailable(capability, id(), reason);

    QStringList names;
    std::vector<std::shared_ptr<const ScriptablePlayerProvider>> running;
    for (const auto& weakPlayer : m_players) {
        const auto player = weakPlayer.lock();
        if (!player)
            continue;
        names << player->app().name;
        if (player->automation() != AutomationStatus::notRunning)
            running.push_back(player);
    }
    const QString allNames = names.join(QStringLiteral(" & "));
    if (running.empty())
        return CapabilityState::unavailable(capability, id(), QStringLiteral("Open ") + allNames + QStringLiteral(" to use it here"));

    CapabilityState state;
    state.capability = capability;
    state.path = ImplementationPath::automation;
    state.providerID = id();
    QStringList granted;
    for (const auto& player : running)
        if (player->automation() == AutomationStatus::granted)
            granted << player->app().name;
    if (!granted.isEmpty()) {
        state.status = CapabilityStatus::available;
        state.method = granted.join(QStringLiteral(" & "))
                       + (capability == Capability::nowPlaying ? QStringLiteral(" · artwork and position") : QString());
        return state;
    }
    const auto& first = running.front();
    state.missingPermissions = {Permission::automation(first->app().bundleID)};
    if (capability == Capability::nowPlaying) {
        state.status = CapabilityStatus::experimental;
        state.reason = QStringLiteral("Track names from ") + allNames
                       + QStringLiteral("'s announcements; allow Automation for artwork and position");
    } else {
        state.status = CapabilityStatus::requiresPermission;
        state.reason = first->automation() == AutomationStatus::denied
                           ? QStringLiteral("Turned off in Privacy & Security › Automation")
                           : QStringLiteral("Asked the first time you press play, pause or skip");
    }
    return state;
}

} // namespace vesk
