#pragma once

#include "vesk/core/Capability.h"
#include "vesk/core/CapabilityState.h"
#include "vesk/core/SystemEvent.h"
#include "vesk/core/SystemEventCommand.h"

#include <QString>

#include <functional>
#include <set>

namespace vesk {

// The interface of a provider of capabilities. The registry keeps providers by identity, asks them
// for their states, starts the ones that serve a capability and routes commands to them. All calls
// happen on the main thread.
class CapabilityProvider {
public:
    virtual ~CapabilityProvider() = default;

    // A stable identifier ("coreaudio.volume", "app.timer", …): the states' provider id and the key of
    // the registry's Labs opt-in set.
    virtual QString id() const = 0;
    // The provider's single way of reaching the system; the registry prefers smaller paths.
    virtual ImplementationPath path() const = 0;
    // The capabilities the provider speaks for; the registry asks it only about these.
    virtual std::set<Capability> capabilities() const = 0;
    // Whether it may serve only after the user opted in to it in the Labs pane.
    virtual bool requiresLabs() const { return false; }

    // Set by the registry on registration, replacing any earlier callback; the provider calls it
    // (through announceStateChange) whenever any of its states may have changed.
    void setStateDidChange(std::function<void()> callback) { m_stateDidChange = std::move(callback); }

    // The provider's state for a capability it lists. Must be quick and must not block: the registry
    // calls it for every listed capability on every resolve.
    virtual CapabilityState state(Capability capability) const = 0;

    // Begins the provider's work; it reports events through `sink` until stopped. The registry calls
    // it only while the provider is active for at least one capability, once per activation.
    // (Don't name the parameter `emit`: Qt defines that word as an empty macro.)
    virtual void start(EventSink sink) = 0;
    virtual void stop() = 0;

    // Carries out a command and answers through `done` exactly once. By default a provider handles
    // none: unsupported("<id> does not handle <capability title>").
    virtual void perform(const SystemCommand& command, CommandCompletion done);

protected:
    // Tells the registry that states may have changed. The callback is copied first, so the registry
    // may replace it while it runs.
    void announceStateChange() const
    {
        if (auto callback = m_stateDidChange)
            callback();
    }

private:
    std::function<void()> m_stateDidChange;
};

} // namespace vesk
