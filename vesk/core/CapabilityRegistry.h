#pragma once

#include "vesk/core/CapabilityProvider.h"
#include "vesk/core/Published.h"

#include <QString>

#include <map>
#include <memory>
#include <set>
#include <vector>

namespace vesk {

// The single place that knows which provider serves which capability. On every resolve it asks the
// providers that list a capability for their states, picks at most one active (available) provider
// per capability by path and registration order, publishes all 32 states, reports each changed
// state as a capabilityChanged event, and starts and stops providers as they win and lose
// capabilities. Commands reach providers only through perform(). Main thread only.
class CapabilityRegistry final {
public:
    CapabilityRegistry();
    ~CapabilityRegistry();
    CapabilityRegistry(const CapabilityRegistry&) = delete;
    CapabilityRegistry& operator=(const CapabilityRegistry&) = delete;

    using States = std::map<Capability, CapabilityState>;

    // The resolved state of every capability; after the first resolve it holds all 32. Announced on
    // every resolve, also when nothing changed.
    const Published<States>& states() const { return m_states; }
    // Ids of the providers the user opted in to in the Labs pane (not persisted). Observe it here;
    // change it only through setLabsEnabled / setLabEnabled, which resolve afterwards.
    const Published<std::set<QString>>& labsEnabled() const { return m_labsEnabled; }

    void setLabsEnabled(std::set<QString> ids);
    void setLabEnabled(const QString& providerID, bool enabled);

    // Appends the provider, takes over its state-change callback (which then resolves while the
    // registry exists) and resolves. There is no unregistering.
    void registerProvider(std::shared_ptr<CapabilityProvider> provider);
    const std::vector<std::shared_ptr<CapabilityProvider>>& providers() const { return m_providers; }

    // The single event output, also handed to every provider the registry starts. Assigning it
    // resolves; the first assignment is what first starts the providers.
    void setEmit(EventSink sink);

    // Resolves every capability again. A resolve asked for while one runs (a provider announcing a
    // change from inside state/start/stop, or a sink reacting to an event) runs right after the
    // current pass, never nested inside it.
    void resolve();

    // The published state, or "Not built yet" (unavailable, no provider) when none is published.
    CapabilityState state(Capability capability) const;
    // The provider serving the capability, or null.
    std::shared_ptr<CapabilityProvider> activeProvider(Capability capability) const;

    // Routes the command to the active provider of the capability it needs and answers its result
    // unchanged; otherwise answers unsupported with the published reason, or "<title> is
    // unavailable". Called off the main thread, it hops to the main thread first.
    void perform(const SystemCommand& command, CommandCompletion done);

private:
    void resolvePass();
    bool startStopProviders(const std::weak_ptr<int>& alive);

    Published<States> m_states;
    Published<std::set<QString>> m_labsEnabled;
    std::vector<std::shared_ptr<CapabilityProvider>> m_providers;
    std::map<Capability, std::shared_ptr<CapabilityProvider>> m_active;
    std::set<const CapabilityProvider*> m_started;
    EventSink m_emit;

    bool m_resolving = false;
    bool m_resolveAgain = false;
    // Callbacks handed out hold this weakly and do nothing once the registry is gone.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

} // namespace vesk
