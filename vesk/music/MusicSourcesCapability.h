#pragma once

#include "vesk/core/CapabilityProvider.h"

#include <functional>
#include <memory>
#include <vector>

namespace vesk {

class ScriptablePlayerProvider;

// Reports how far the scriptable players serve now playing and playback control, from their
// Automation status and whether they run. It does no work of its own. Without a script runner
// both capabilities are unavailable with the runner's reason.
class MusicSourcesCapability final : public CapabilityProvider,
                                     public std::enable_shared_from_this<MusicSourcesCapability> {
public:
    // `runnerUnavailable` answers why scripts cannot run here at all (empty when they can).
    static std::shared_ptr<MusicSourcesCapability> make(std::vector<std::shared_ptr<ScriptablePlayerProvider>> players,
                                                        std::function<QString()> runnerUnavailable = {});

    QString id() const override { return QStringLiteral("automation.music-players"); }
    ImplementationPath path() const override { return ImplementationPath::automation; }
    std::set<Capability> capabilities() const override { return {Capability::nowPlaying, Capability::playbackControl}; }
    CapabilityState state(Capability capability) const override;
    void start(EventSink) override {}
    void stop() override {}

private:
    MusicSourcesCapability(std::vector<std::shared_ptr<ScriptablePlayerProvider>> players,
                           std::function<QString()> runnerUnavailable);

    // The registry may outlive the players' owner: a player gone is left out.
    std::vector<std::weak_ptr<ScriptablePlayerProvider>> m_players;
    std::function<QString()> m_runnerUnavailable;
};

} // namespace vesk
