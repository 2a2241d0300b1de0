#include "vesk/core/CapabilityRegistry.h"

#include "vesk/core/MainThread.h"

#include <QCoreApplication>

#include <algorithm>

namespace vesk {

namespace {

const QString notBuiltYet = QStringLiteral("Not built yet");

CapabilityState notBuiltYetState(Capability capability)
{
    return CapabilityState::unavailable(capability, std::nullopt, notBuiltYet);
}

// The registry's preference among candidate states; higher is better.
int rank(CapabilityStatus status)
{
    switch (status) {
    case CapabilityStatus::available: return 4;
    case CapabilityStatus::requiresPermission: return 3;
    case CapabilityStatus::experimental: return 2;
    case CapabilityStatus::mock: return 1;
    case CapabilityStatus::unavailable: return 0;
    }
    return 0;
}

struct Candidate {
    std::shared_ptr<CapabilityProvider> provider;
    ImplementationPath path;
    CapabilityState state;
};

} // namespace

CapabilityRegistry::CapabilityRegistry() = default;

CapabilityRegistry::~CapabilityRegistry() = default;

void CapabilityRegistry::setLabsEnabled(std::set<QString> ids)
{
    m_labsEnabled.set(std::move(ids));
    resolve();
}

void CapabilityRegistry::setLabEnabled(const QString& providerID, bool enabled)
{
    auto ids = m_labsEnabled.value();
    if (enabled)
        ids.insert(providerID);
    else
        ids.erase(providerID);
    setLabsEnabled(std::move(ids));
}

void CapabilityRegistry::registerProvider(std::shared_ptr<CapabilityProvider> provider)
{
    if (!provider)
        return;
    m_providers.push_back(provider);
    std::weak_ptr<int> alive = m_alive;
    provider->setStateDidChange([this, alive] {
        if (alive.lock())
            resolve();
    });
    resolve();
}

void CapabilityRegistry::setEmit(EventSink sink)
{
    m_emit = std::move(sink);
    resolve();
}

void CapabilityRegistry::resolve()
{
    // Providers and sinks may ask for a resolve from inside one (a state change reported from
    // state/start/stop, a sink reacting to capabilityChanged). Nesting would act on a half-built
    // active set and then let the outer pass overwrite the newer result; instead the request is
    // remembered and served by another full pass once this one is done.
    if (m_resolving) {
        m_resolveAgain = true;
        return;
    }
    const std::weak_ptr<int> alive = m_alive;
    m_resolving = true;
    do {
        m_resolveAgain = false;
        resolvePass();
        if (alive.expired())
            return; // a callback destroyed the registry
    } while (m_resolveAgain);
    m_resolving = false;
}

void CapabilityRegistry::resolvePass()
{
    const std::weak_ptr<int> alive = m_alive;
    // A provider registered from inside a callback joins the next pass, not this one.
    const auto providers = m_providers;
    std::vector<std::set<Capability>> listed;
    listed.reserve(providers.size());
    for (const auto& provider : providers)
        listed.push_back(provider->capabilities());
    const auto labs = m_labsEnabled.value();

    std::map<Capability, CapabilityState> newStates;
    std::map<Capability, std::shared_ptr<CapabilityProvider>> newActive;

    for (const Capability capability : allCapabilities()) {
        std::vector<Candidate> candidates;
        for (std::size_t i = 0; i < providers.size(); ++i)
            if (listed[i].contains(capability))
                candidates.push_back(Candidate{providers[i], providers[i]->path(), providers[i]->state(capability)});

        if (candidates.empty()) {
            newStates.emplace(capability, notBuiltYetState(capability));
            continue;
        }

        // By the provider's own path (not the one inside its state); equal paths keep registration order.
        std::stable_sort(candidates.begin(), candidates.end(),
                         [](const Candidate& a, const Candidate& b) { return a.path < b.path; });

        const auto winner = std::find_if(candidates.begin(), candidates.end(), [&](const Candidate& c) {
            return c.state.status == CapabilityStatus::available
                   && (!c.provider->requiresLabs() || labs.contains(c.provider->id()));
        });
        if (winner != candidates.end()) {
            newActive.emplace(capability, winner->provider);
            newStates.emplace(capability, winner->state);
            continue;
        }

        const Candidate* best = &candidates.front();
        for (const auto& candidate : candidates)
            if (rank(candidate.state.status) > rank(best->state.status))
                best = &candidate;
        CapabilityState state = best->state;
        if (state.status == CapabilityStatus::available) {
            // Available, but its provider waits for the user's opt-in.
            state.status = CapabilityStatus::experimental;
            state.reason = QStringLiteral("Turn on in Labs");
        }
        newStates.emplace(capability, std::move(state));
    }

    m_active = std::move(newActive);

    std::vector<Capability> changed;
    const auto& previous = m_states.value();
    for (const Capability capability : allCapabilities()) {
        const auto before = previous.find(capability);
        if (before == previous.end() || !(before->second == newStates.at(capability)))
            changed.push_back(capability);
    }

    m_states.set(newStates);
    if (alive.expired())
        return;

    if (m_emit) {
        const EventSink sink = m_emit;
        for (const Capability capability : changed) {
            sink(SystemEvent::capabilityChanged(newStates.at(capability)));
            if (alive.expired())
                return;
        }
    }

    startStopProviders(alive);
}

bool CapabilityRegistry::startStopProviders(const std::weak_ptr<int>& alive)
{
    if (!m_emit)
        return true;
    // A newer resolve is already due: it acts on a fresh active set, so this pass must not start
    // providers that one is about to drop.
    if (m_resolveAgain)
        return true;

    std::set<const CapabilityProvider*> activeSet;
    for (const auto& [capability, provider] : m_active)
        activeSet.insert(provider.get());

    const auto providers = m_providers;
    for (const auto& provider : providers) {
        if (!m_emit || m_resolveAgain)
            return true; // the next pass finishes the job with the state it finds
        const bool isActive = activeSet.contains(provider.get());
        const bool isStarted = m_started.contains(provider.get());
        if (isActive && !isStarted) {
            m_started.insert(provider.get());
            provider->start(m_emit);
        } else if (!isActive && isStarted) {
            m_started.erase(provider.get());
            provider->stop();
        } else {
            continue;
        }
        if (alive.expired())
            return false;
    }
    return true;
}

CapabilityState CapabilityRegistry::state(Capability capability) const
{
    const auto& published = m_states.value();
    const auto it = published.find(capability);
    return it != published.end() ? it->second : notBuiltYetState(capability);
}

std::shared_ptr<CapabilityProvider> CapabilityRegistry::activeProvider(Capability capability) const
{
    const auto it = m_active.find(capability);
    return it != m_active.end() ? it->second : nullptr;
}

void CapabilityRegistry::perform(const SystemCommand& command, CommandCompletion done)
{
    if (!done)
        done = [](CommandResult) {};
    const Capability capability = capabilityFor(command);

    if (QCoreApplication::instance() && !isMainThread()) {
        const std::weak_ptr<int> alive = m_alive;
        postToMain([this, alive, command, done, capability] {
            if (alive.lock())
                perform(command, done);
            else
                done(CommandResult::unsupported(title(capability) + QStringLiteral(" is unavailable")));
        });
        return;
    }

    const auto& published = m_states.value();
    const auto state = published.find(capability);
    if (const auto provider = activeProvider(capability);
        provider && state != published.end() && state->second.status == CapabilityStatus::available) {
        // The provider's answer comes back unchanged, even if it stops being active meanwhile.
        provider->perform(command, std::move(done));
        return;
    }
    if (state != published.end() && state->second.reason) {
        done(CommandResult::unsupported(*state->second.reason));
        return;
    }
    done(CommandResult::unsupported(title(capability) + QStringLiteral(" is unavailable")));
}

} // namespace vesk
