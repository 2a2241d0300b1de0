/*
 * Checks how CapabilityRegistry chooses one provider per capability, starts and stops the chosen
 * ones, publishes their states and routes commands to them. FakeProvider supplies the statuses and
 * logs its start and stop calls, and Sink gathers the state changes the registry emits. A typical
 * test registers fakes, connects an output with setEmit(), which is what lets providers start,
 * then changes a status and compares log, events and published state. One-shot hooks inside the
 * fake let a change arrive in the middle of a resolve, the hardest case for the registry.
 */
#include "vesk/core/CapabilityRegistry.h"
#include "vesk/core/KnownLimitationsProvider.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <algorithm>
#include <set>
#include <type_traits>
#include <vector>

using namespace vesk;

namespace vesk {
// GoogleTest finds this by argument-dependent lookup, so it has to sit in the namespace of
// CapabilityState and not in the test's own. The path and the reason are not printed: two states
// that look alike in a failure message may differ there.
void PrintTo(const CapabilityState& s, std::ostream* os)
{
    *os << toString(s.capability).toStdString() << " " << toString(s.status).toStdString() << " via "
        << s.providerID.value_or(QStringLiteral("-")).toStdString();
}
} // namespace vesk

namespace vesk::test::capability_registry_test {

namespace {

// A provider whose statuses the test sets; it records start/stop in a shared log and can run a hook
// from inside state(), start() or stop() to provoke re-entrant resolves.
class FakeProvider final : public CapabilityProvider {
public:
    // Without a log the provider records nothing, which suits tests that look just at states and
    // commands.
    FakeProvider(QString id, ImplementationPath path, std::map<Capability, CapabilityStatus> statuses,
                 QStringList* log = nullptr, bool labs = false)
        : m_id(std::move(id)), m_path(path), m_statuses(std::move(statuses)), m_log(log), m_labs(labs)
    {
    }

    QString id() const override { return m_id; }
    ImplementationPath path() const override { return m_path; }
    // The listed capabilities are the keys of the status map, so set() on a capability that was
    // not there before also adds it to the list.
    std::set<Capability> capabilities() const override
    {
        std::set<Capability> listed;
        for (const auto& [c, s] : m_statuses)
            listed.insert(c);
        return listed;
    }
    bool requiresLabs() const override { return m_labs; }

    // Throws std::out_of_range for a capability the fake does not list. The reason is built from
    // the id, so a test can tell whose reason was published.
    CapabilityState state(Capability c) const override
    {
        // The answer is taken before the hook runs, so a change reported meanwhile leaves it stale.
        CapabilityState answer{c, m_statuses.at(c), statePath.value_or(m_path), m_id, std::nullopt, {}, m_id + QStringLiteral(" reason")};
        // The hook is emptied before it is called. It therefore runs once, and a resolve it
        // provokes can call state() again without recursing into it.
        if (onState)
            std::exchange(onState, {})();
        return answer;
    }
    // The two log entries enclose the hook. Had the registry started or stopped a provider from
    // within it, that call's entries would land between "start" and "started".
    void start(EventSink sink) override
    {
        sinkGiven = std::move(sink);
        record(QStringLiteral("start "));
        if (onStart)
            std::exchange(onStart, {})();
        record(QStringLiteral("started "));
    }
    void stop() override
    {
        record(QStringLiteral("stop "));
        if (onStop)
            std::exchange(onStop, {})();
        record(QStringLiteral("stopped "));
    }
    void perform(const SystemCommand& command, CommandCompletion done) override
    {
        // By default the base class answers commands. Tests that want to answer themselves set
        // handles.
        if (!handles)
            return CapabilityProvider::perform(command, std::move(done));
        // performed and pending grow together, so the same index in both belongs to one command.
        performed.push_back(command);
        pending.push_back(std::move(done)); // answered later, as a real provider would
    }

    // Changes one status and tells the registry.
    void set(Capability c, CapabilityStatus s)
    {
        m_statuses[c] = s;
        announceStateChange();
    }
    // Lets a test change several statuses and have them seen by a single resolve, which a later
    // announce() or set() triggers.
    void setQuietly(Capability c, CapabilityStatus s) { m_statuses[c] = s; }
    void announce() { announceStateChange(); }

    // Mutable because state() is const and still has to clear the hook.
    mutable std::function<void()> onState;
    std::function<void()> onStart;
    std::function<void()> onStop;
    std::optional<ImplementationPath> statePath;
    // Replaced by each start and kept after a stop, so it is the output from the latest start.
    EventSink sinkGiven;
    bool handles = false;
    std::vector<SystemCommand> performed;
    std::vector<CommandCompletion> pending;

private:
    // The id is appended to the word, giving entries such as "start vol", which the tests compare
    // as whole strings.
    void record(const QString& what)
    {
        if (m_log)
            m_log->append(what + m_id);
    }

    QString m_id;
    ImplementationPath m_path;
    std::map<Capability, CapabilityStatus> m_statuses;
    QStringList* m_log;
    bool m_labs;
};

using Status = CapabilityStatus;
using Path = ImplementationPath;

struct Spec {
    const char* id;
    Path path;
    Status status;
    bool labs = false;
};

// Collects the events the registry emits.
struct Sink {
    std::vector<CapabilityState> changes;
    // The callback captures this, so the Sink must stay where it is for as long as the registry
    // may emit. Events that carry no capability state are ignored.
    EventSink callback()
    {
        return [this](const SystemEvent& e) {
            if (const auto* s = e.capabilityState())
                changes.push_back(*s);
        };
    }
};

} // namespace

TEST(CapabilityRegistry, ResolvesEachCapabilityByPathStatusAndLabs)
{
    struct Case {
        const char* name;
        std::vector<Spec> providers; // in registration order, all listing `volume`
        std::set<QString> labs;
        const char* active;          // expected active provider, or null
        Status status;               // published status
        const char* providerID;      // published provider id, or null
        const char* reason;          // published reason, or null
    };
    // A usable provider beats a better path that is not available; paths decide between equal
    // statuses, and registration order decides between equal paths. In "status ranks before path",
    // mock on publicAPI and experimental on automation both lose to requiresPermission on
    // accessibility, so ax is published. A Labs provider without opt-in counts as experimental
    // with a fixed reason, whatever it reports itself.
    const Case cases[] = {
        {"none", {}, {}, nullptr, Status::unavailable, nullptr, "Not built yet"},
        {"same path: first registered", {{"a", Path::publicAPI, Status::available}, {"b", Path::publicAPI, Status::available}}, {}, "a", Status::available, "a", "a reason"},
        {"smaller path wins whatever the order", {{"ax", Path::accessibility, Status::available}, {"pub", Path::publicAPI, Status::available}}, {}, "pub", Status::available, "pub", "pub reason"},
        {"available on a worse path beats permission on a better one", {{"pub", Path::publicAPI, Status::requiresPermission}, {"ax", Path::accessibility, Status::available}}, {}, "ax", Status::available, "ax", "ax reason"},
        {"all unavailable: best path, its own reason", {{"late", Path::accessibility, Status::unavailable}, {"fs", Path::filesystem, Status::unavailable}, {"fs2", Path::filesystem, Status::unavailable}}, {}, nullptr, Status::unavailable, "fs", "fs reason"},
        {"status ranks before path", {{"pub", Path::publicAPI, Status::mock}, {"auto", Path::automation, Status::experimental}, {"ax", Path::accessibility, Status::requiresPermission}}, {}, nullptr, Status::requiresPermission, "ax", "ax reason"},
        {"mock ranks above unavailable", {{"pub", Path::publicAPI, Status::unavailable}, {"ax", Path::accessibility, Status::mock}}, {}, nullptr, Status::mock, "ax", "ax reason"},
        {"Labs provider without opt-in", {{"lab", Path::privateExperimental, Status::available, true}}, {}, nullptr, Status::experimental, "lab", "Turn on in Labs"},
        {"Labs provider with opt-in", {{"lab", Path::privateExperimental, Status::available, true}}, {QStringLiteral("lab")}, "lab", Status::available, "lab", "lab reason"},
        {"Labs provider loses to a plain one on a worse path", {{"lab", Path::publicAPI, Status::available, true}, {"ax", Path::accessibility, Status::available}}, {}, "ax", Status::available, "ax", "ax reason"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CapabilityRegistry registry;
        registry.setLabsEnabled(c.labs);
        for (const Spec& s : c.providers)
            registry.registerProvider(std::make_shared<FakeProvider>(QString::fromLatin1(s.id), s.path,
                                                                     std::map<Capability, Status>{{Capability::volume, s.status}},
                                                                     nullptr, s.labs));
        // The row without providers registers nothing, so this call makes sure that it too has
        // been resolved before its states are read.
        registry.resolve();

        // The active provider and the published one are separate answers: in the all-unavailable
        // row nobody is active, yet the state still names fs and gives its reason.
        const auto active = registry.activeProvider(Capability::volume);
        EXPECT_EQ(active ? active->id() : QString(), c.active ? QString::fromLatin1(c.active) : QString());
        const CapabilityState state = registry.state(Capability::volume);
        EXPECT_EQ(state.status, c.status);
        EXPECT_EQ(state.providerID, c.providerID ? std::optional(QString::fromLatin1(c.providerID)) : std::nullopt);
        EXPECT_EQ(state.reason, c.reason ? std::optional(QString::fromLatin1(c.reason)) : std::nullopt);
        // The fakes list nothing but volume, so the count shows that capabilities without a
        // provider get a state too. It has to change when a capability is added or removed.
        EXPECT_EQ(registry.states().value().size(), 32u);
        EXPECT_EQ(registry.state(Capability::timer).reason, QStringLiteral("Not built yet"));
    }
}

TEST(CapabilityRegistry, OrdersCandidatesByTheProvidersPathNotTheStatesPath)
{
    CapabilityRegistry registry;
    auto fs = std::make_shared<FakeProvider>(QStringLiteral("fs"), Path::filesystem,
                                             std::map<Capability, Status>{{Capability::volume, Status::available}});
    // Ranked by this claim, fs would win with publicAPI. Ranked by path(), automation comes ahead
    // of filesystem, so the provider registered second is expected to win and registration order
    // cannot explain the result.
    fs->statePath = Path::publicAPI; // claims a better path in its state
    auto automation = std::make_shared<FakeProvider>(QStringLiteral("auto"), Path::automation,
                                                     std::map<Capability, Status>{{Capability::volume, Status::available}});
    registry.registerProvider(fs);
    registry.registerProvider(automation);
    EXPECT_EQ(registry.activeProvider(Capability::volume), automation);
}

TEST(CapabilityRegistry, StartsOnlyOnceConnectedAndReportsOnlyChanges)
{
    QStringList log;
    CapabilityRegistry registry;
    auto volume = std::make_shared<FakeProvider>(QStringLiteral("vol"), Path::publicAPI,
                                                 std::map<Capability, Status>{{Capability::volume, Status::available}}, &log);
    auto limited = std::make_shared<KnownLimitationsProvider>();
    registry.registerProvider(volume);
    registry.registerProvider(limited);
    EXPECT_TRUE(log.isEmpty()); // nothing starts while the output is absent
    // Registering is enough to publish a state. Being connected decides whether providers run, not
    // whether they are chosen.
    EXPECT_EQ(registry.state(Capability::volume).status, Status::available);

    Sink sink;
    // Connecting starts the chosen provider but does not replay states that were settled earlier,
    // not even those of the limitations provider.
    registry.setEmit(sink.callback());
    EXPECT_EQ(log, QStringList({"start vol", "started vol"}));
    EXPECT_TRUE(sink.changes.empty()); // nothing changed since the last resolve

    // A state reported before the connection is not reported late, and an unchanged resolve is quiet.
    registry.resolve();
    EXPECT_TRUE(sink.changes.empty());

    // available → requiresPermission → available: stopped, then started again with the current output.
    volume->set(Capability::volume, Status::requiresPermission);
    // Losing availability gives one event and one stop, and getting it back gives a second event
    // and a new start. Neither set() is followed by an explicit resolve, so the announcement alone
    // has to cause it.
    ASSERT_EQ(sink.changes.size(), 1u);
    EXPECT_EQ(sink.changes[0].status, Status::requiresPermission);
    volume->set(Capability::volume, Status::available);
    EXPECT_EQ(log, QStringList({"start vol", "started vol", "stop vol", "stopped vol", "start vol", "started vol"}));
    ASSERT_EQ(sink.changes.size(), 2u);
    EXPECT_EQ(sink.changes[1].status, Status::available);

    // The provider's events go straight to the output.
    volume->sinkGiven(SystemEvent::capabilityChanged(CapabilityState::unavailable(Capability::clipboard, std::nullopt, "x")));
    EXPECT_EQ(sink.changes.size(), 3u);
}

TEST(CapabilityRegistry, StopsAProviderOnlyWhenItLosesEveryCapability)
{
    QStringList log;
    CapabilityRegistry registry;
    auto both = std::make_shared<FakeProvider>(
        QStringLiteral("both"), Path::publicAPI,
        std::map<Capability, Status>{{Capability::volume, Status::available}, {Capability::timer, Status::available}}, &log);
    registry.registerProvider(both);
    Sink sink;
    registry.setEmit(sink.callback());
    // Timer is still served, so the provider must keep running and the log must not grow.
    both->set(Capability::volume, Status::unavailable);
    EXPECT_EQ(log, QStringList({"start both", "started both"}));
    both->set(Capability::timer, Status::unavailable);
    EXPECT_EQ(log, QStringList({"start both", "started both", "stop both", "stopped both"}));
    // Resolving again with nothing left to serve must not stop the provider a second time, so the
    // log keeps its four entries.
    registry.resolve();
    EXPECT_EQ(log.size(), 4);
}

TEST(CapabilityRegistry, LabsOptInStartsAndWithdrawalStops)
{
    QStringList log;
    CapabilityRegistry registry;
    registry.registerProvider(std::make_shared<FakeProvider>(
        QStringLiteral("lab"), Path::privateExperimental,
        std::map<Capability, Status>{{Capability::brightnessExternal, Status::available}}, &log, true));
    Sink sink;
    registry.setEmit(sink.callback());
    // An output is connected and the provider reports available, so the missing opt-in alone holds
    // back the start.
    EXPECT_TRUE(log.isEmpty());
    EXPECT_EQ(registry.state(Capability::brightnessExternal).reason, QStringLiteral("Turn on in Labs"));

    // The opt-ins are observed, never written, from outside: every change goes through a resolve.
    static_assert(std::is_const_v<std::remove_reference_t<decltype(registry.labsEnabled())>>);
    static_assert(std::is_const_v<std::remove_reference_t<decltype(registry.states())>>);
    std::vector<std::set<QString>> announced;
    const Subscription watch = registry.labsEnabled().observe([&](const std::set<QString>& ids) { announced.push_back(ids); });

    registry.setLabEnabled(QStringLiteral("lab"), true);
    // The set that was current when observing began is not announced: the one entry comes from the
    // change that follows.
    EXPECT_EQ(announced, (std::vector<std::set<QString>>{{QStringLiteral("lab")}}));
    EXPECT_EQ(log, QStringList({"start lab", "started lab"}));
    EXPECT_EQ(registry.state(Capability::brightnessExternal).status, Status::available);
    registry.setLabEnabled(QStringLiteral("lab"), false);
    EXPECT_EQ(log, QStringList({"start lab", "started lab", "stop lab", "stopped lab"}));
    // One change from experimental to available and one back. The states present at connection are
    // not among them.
    EXPECT_EQ(sink.changes.size(), 2u);
}

TEST(CapabilityRegistry, RoutesCommandsToTheActiveProvider)
{
    CapabilityRegistry fresh;
    std::vector<CommandResult> answers;
    const auto collect = [&](CommandResult r) { answers.push_back(r); };

    // Before any resolve; then with no providers at all.
    EXPECT_EQ(fresh.state(Capability::volume).reason, QStringLiteral("Not built yet"));
    // Before the first resolve a refusal names the capability, even though state() already gives
    // "Not built yet". After a resolve the refusal uses the published reason, as the timer command
    // shows.
    fresh.perform(SystemCommand::toggleMute(), collect);
    fresh.resolve();
    fresh.perform(SystemCommand::startTimer(60), collect);
    EXPECT_EQ(answers, (std::vector{CommandResult::unsupported(QStringLiteral("Volume is unavailable")),
                                    CommandResult::unsupported(QStringLiteral("Not built yet"))}));
    answers.clear();

    CapabilityRegistry registry;
    auto volume = std::make_shared<FakeProvider>(QStringLiteral("vol"), Path::publicAPI,
                                                 std::map<Capability, Status>{{Capability::volume, Status::available}});
    volume->handles = true;
    auto timer = std::make_shared<FakeProvider>(QStringLiteral("timer"), Path::publicAPI,
                                                std::map<Capability, Status>{{Capability::timer, Status::unavailable}});
    registry.registerProvider(volume);
    registry.registerProvider(timer);
    Sink sink;
    registry.setEmit(sink.callback());

    registry.perform(SystemCommand::setVolume(0.5f), collect);
    registry.perform(SystemCommand::startTimer(60), collect);
    // The volume command has reached its provider, but its completion is still waiting in pending,
    // so the timer's refusal is the single answer so far.
    EXPECT_EQ(answers, (std::vector{CommandResult::unsupported(QStringLiteral("timer reason"))}));
    ASSERT_EQ(volume->performed, (std::vector{SystemCommand::setVolume(0.5f)}));

    // The provider answers later, after it stopped being active: its answer comes back unchanged.
    volume->set(Capability::volume, Status::unavailable);
    // Called by hand after the provider was stopped. The completion has to outlive the provider's
    // active role, and the registry must not swap its result for a refusal.
    volume->pending.front()(CommandResult::failed(QStringLiteral("device gone")));
    EXPECT_EQ(answers.back(), CommandResult::failed(QStringLiteral("device gone")));
    registry.perform(SystemCommand::toggleMute(), collect);
    EXPECT_EQ(answers.back(), CommandResult::unsupported(QStringLiteral("vol reason")));
    // Still 1: the refused toggleMute was answered by the registry and did not reach the provider.
    EXPECT_EQ(volume->performed.size(), 1u);
}

// A provider that reports a change from inside resolve (while asked for its state, while being
// started or stopped), or a sink that triggers one, must not leave the registry acting on a stale
// active set: the registry resolves again after the current pass, and what it publishes, reports
// and runs agrees with the providers' final states.
TEST(CapabilityRegistry, ReentrantChangesResolveAgainAfterThePass)
{
    struct Case {
        const char* name;
        // Arms a hook and/or changes statuses; `connect` assigns the output.
        std::function<void(FakeProvider& a, FakeProvider& b, bool& armSink, const std::function<void()>& connect)> run;
    };
    const Case cases[] = {
        {"from start: a loses volume while being started",
         [](FakeProvider& a, FakeProvider&, bool&, const auto& connect) {
             // Armed before connecting, because connecting is what starts a. The volume then has
             // to pass to b although the running pass had already chosen a.
             a.onStart = [&a] { a.set(Capability::volume, Status::unavailable); };
             connect();
         }},
        {"from state: a loses volume while asked for it",
         [](FakeProvider& a, FakeProvider&, bool&, const auto& connect) {
             // state() returns the available it read before the hook ran, so this pass works with
             // an outdated answer. Without a second resolve, a would stay active while being
             // unavailable.
             a.onState = [&a] { a.set(Capability::volume, Status::unavailable); };
             connect();
         }},
        {"from stop: a comes back while b is being stopped",
         [](FakeProvider& a, FakeProvider& b, bool&, const auto& connect) {
             connect();
             a.set(Capability::volume, Status::unavailable); // b serves volume and timer
             // Stopping b, which has lost both capabilities, makes a available again in the middle
             // of the pass. A second resolve must give volume back to a and start it.
             b.onStop = [&a] { a.set(Capability::volume, Status::available); };
             b.setQuietly(Capability::timer, Status::unavailable);
             b.set(Capability::volume, Status::unavailable); // b loses both and is stopped
         }},
        {"from the sink: b's timer changes while the pass still reports",
         [](FakeProvider& a, FakeProvider& b, bool& armSink, const auto& connect) {
             connect();
             // Both changes stay silent until a.announce(), so a single pass has two to report:
             // volume moving to b and timer losing its permission. The sink reverses the timer
             // change during the first report, and a stale timer state must not be the last one
             // sent.
             a.setQuietly(Capability::volume, Status::unavailable);
             b.setQuietly(Capability::timer, Status::requiresPermission);
             armSink = true; // on the first change (volume) the sink makes b's timer available again
             a.announce();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList log;
        CapabilityRegistry registry;
        auto a = std::make_shared<FakeProvider>(QStringLiteral("a"), Path::publicAPI,
                                                std::map<Capability, Status>{{Capability::volume, Status::available}}, &log);
        auto b = std::make_shared<FakeProvider>(QStringLiteral("b"), Path::accessibility,
                                                std::map<Capability, Status>{{Capability::volume, Status::available},
                                                                             {Capability::timer, Status::available}},
                                                &log);
        registry.registerProvider(a);
        registry.registerProvider(b);

        std::vector<CapabilityState> events;
        bool armSink = false;
        // Left to each case to call, since some hooks must be armed before providers start and
        // others need them already running.
        const auto connect = [&] {
            registry.setEmit([&](const SystemEvent& e) {
                // Dereferenced without a check because the fakes here send no events of their own,
                // so what arrives are the registry's state changes.
                events.push_back(*e.capabilityState());
                // The flag is cleared before set() runs, because set() can lead to another event
                // and so back into this callback.
                if (std::exchange(armSink, false))
                    b->set(Capability::timer, Status::available);
            });
        };
        c.run(*a, *b, armSink, connect);

        for (const Capability cap : {Capability::volume, Capability::timer}) {
            // The published state is the serving provider's current one…
            const auto active = registry.activeProvider(cap);
            const CapabilityState published = registry.state(cap);
            if (active) {
                // Asks the provider afresh, with its one-shot hook already spent, so the
                // comparison is with its final state and not with an answer given during the pass.
                EXPECT_EQ(published, active->state(cap)) << toString(cap).toStdString();
            } else {
                EXPECT_NE(published.status, Status::available) << toString(cap).toStdString();
            }
            // …and the last change reported for a capability is the published state.
            const auto last = std::find_if(events.rbegin(), events.rend(),
                                           [&](const CapabilityState& s) { return s.capability == cap; });
            if (last != events.rend()) {
                EXPECT_EQ(*last, published) << toString(cap).toStdString();
            }
        }
        // a has the better path of the two, so it must serve volume exactly when its final status
        // is available.
        EXPECT_EQ(registry.activeProvider(Capability::volume) == a,
                  a->state(Capability::volume).status == Status::available);
        // Exactly the providers that serve something run…
        for (const auto& p : {a, b}) {
            const bool serves =
                registry.activeProvider(Capability::volume) == p || registry.activeProvider(Capability::timer) == p;
            // Entries are matched whole, so "start a" does not count "started a". A provider that
            // runs at the end has one start more than stops, and one that is idle has equally
            // many, even if it was restarted in between.
            const auto starts = log.count(QStringLiteral("start ") + p->id());
            const auto stops = log.count(QStringLiteral("stop ") + p->id());
            EXPECT_EQ(starts - stops, serves ? 1 : 0) << p->id().toStdString() << ": " << log.join(", ").toStdString();
        }
        // …and no start or stop ran nested inside another one.
        bool nested = false;
        // Read in pairs: an entry at an even index must be followed by the finishing entry of the
        // same provider. "start a, started a, stop b, stopped b" passes, while "start a, start b,
        // started b, started a" fails at the first pair. A log of odd length fails as well,
        // because its last entry has no partner.
        for (qsizetype i = 0; i < log.size(); i += 2)
            nested = nested || !(i + 1 < log.size() && log[i + 1].endsWith(log[i].section(QLatin1Char(' '), 1))
                                 && (log[i + 1].startsWith(QStringLiteral("started "))
                                     || log[i + 1].startsWith(QStringLiteral("stopped "))));
        EXPECT_FALSE(nested) << log.join(", ").toStdString();
    }
}

TEST(CapabilityRegistry, StateChangeAfterTheRegistryIsGoneDoesNothing)
{
    QStringList log;
    Sink sink;
    auto provider = std::make_shared<FakeProvider>(QStringLiteral("p"), Path::publicAPI,
                                                   std::map<Capability, Status>{{Capability::volume, Status::available}}, &log);
    {
        // The inner scope destroys the registry while the test still owns the provider, so the
        // provider's link for announcing changes outlives its receiver.
        CapabilityRegistry registry;
        registry.registerProvider(provider);
        registry.setEmit(sink.callback());
    }
    // Taken after the registry is gone, so anything its destruction logged is already included and
    // the comparison covers just the late change.
    const QStringList logBefore = log;
    const std::size_t changesBefore = sink.changes.size();
    provider->set(Capability::volume, Status::unavailable); // must not touch the destroyed registry
    EXPECT_EQ(log, logBefore) << "no resolve stops or starts a provider after the registry is gone";
    EXPECT_EQ(sink.changes.size(), changesBefore);
}

} // namespace vesk::test::capability_registry_test
