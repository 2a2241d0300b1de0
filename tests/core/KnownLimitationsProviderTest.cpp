/*
 * Checks how a registry chooses between the known-limitations provider and a rival for one
 * capability, and what that provider answers when it is asked directly. The rival is a stub that
 * claims tapbacks only and reports the path and status each case gives it. Both go into a fresh
 * registry as shared pointers, and the state that comes back shows whose answer won, so the order
 * of registration is part of the input.
 */
#include "vesk/core/CapabilityRegistry.h"
#include "vesk/core/KnownLimitationsProvider.h"

#include <gtest/gtest.h>

namespace vesk::test::known_limitations_provider_test {

using namespace vesk;

namespace {

// Path and status are fixed at construction, so a case can vary one ranking input at a time.
// Starting it drops the event sink, so it never reports a change after registration.
class TapbackProvider final : public CapabilityProvider {
public:
    TapbackProvider(ImplementationPath path, CapabilityStatus status) : m_path(path), m_status(status) {}
    QString id() const override { return QStringLiteral("other"); }
    ImplementationPath path() const override { return m_path; }
    std::set<Capability> capabilities() const override { return {Capability::tapbacks}; }
    CapabilityState state(Capability c) const override
    {
        // The id goes into the state, which is how the ranking test tells who won.
        return CapabilityState{c, m_status, m_path, id(), std::nullopt, {}, QStringLiteral("other reason")};
    }
    void start(EventSink) override {}
    void stop() override {}

private:
    ImplementationPath m_path;
    CapabilityStatus m_status;
};

} // namespace

TEST(KnownLimitationsProvider, PublishesItsReasonUnlessAnotherProviderRanksHigher)
{
    const auto tapbacks = [](CapabilityRegistry& r) { return r.state(Capability::tapbacks); };
    {
        CapabilityRegistry registry;
        registry.registerProvider(std::make_shared<KnownLimitationsProvider>());
        EXPECT_EQ(tapbacks(registry),
                  CapabilityState::unavailable(Capability::tapbacks, QStringLiteral("known-limitations"),
                                               QStringLiteral("Messages offers no supported way to send tapbacks")));
        // Publishing a reason does not make a provider active: the state above carries its id, yet
        // the registry names nobody as serving tapbacks.
        EXPECT_EQ(registry.activeProvider(Capability::tapbacks), nullptr);
    }
    struct Case {
        const char* name;
        ImplementationPath path;
        CapabilityStatus status;
        bool otherFirst;
        const char* winner;
    };
    // The first row beats known-limitations on status alone (mock over unavailable), the second on
    // path alone (accessibility over unavailable). The last two tie on both, so whichever was
    // registered first wins.
    const Case cases[] = {
        {"better status", ImplementationPath::unavailable, CapabilityStatus::mock, false, "other"},
        {"better path", ImplementationPath::accessibility, CapabilityStatus::unavailable, false, "other"},
        {"same path and status, registered earlier", ImplementationPath::unavailable, CapabilityStatus::unavailable, true, "other"},
        {"same path and status, registered later", ImplementationPath::unavailable, CapabilityStatus::unavailable, false, "known-limitations"},
    };
    for (const Case& c : cases) {
        CapabilityRegistry registry;
        auto other = std::make_shared<TapbackProvider>(c.path, c.status);
        auto known = std::make_shared<KnownLimitationsProvider>();
        // Exactly one of the two checks on otherFirst registers the rival, either before or after
        // the provider under test.
        if (c.otherFirst)
            registry.registerProvider(other);
        registry.registerProvider(known);
        if (!c.otherFirst)
            registry.registerProvider(other);
        EXPECT_EQ(tapbacks(registry).providerID, QString::fromLatin1(c.winner)) << c.name;
    }
}

TEST(KnownLimitationsProvider, EmptyTableAndDirectQuestions)
{
    CapabilityRegistry registry;
    const KnownLimitationsProvider::Reasons none;
    auto empty = std::make_shared<KnownLimitationsProvider>(none);
    EXPECT_TRUE(empty->capabilities().empty());
    registry.registerProvider(empty);
    // An empty table claims no capability, so registering it leaves the registry's own default
    // reason in place everywhere.
    for (const Capability c : allCapabilities())
        EXPECT_EQ(registry.state(c).reason, QStringLiteral("Not built yet"));

    const KnownLimitationsProvider provider;
    // Asked without a registry, the provider gives its own generic text, not the registry's "Not
    // built yet".
    EXPECT_EQ(provider.state(Capability::volume).reason, QStringLiteral("Not supported"));
    std::optional<CommandResult> answer;
    // The optional starts empty and is compared right after the call, so the reply must arrive
    // before perform returns. The refusal names the capability behind the command, Volume, not the
    // command itself.
    KnownLimitationsProvider(none).perform(SystemCommand::toggleMute(), [&](CommandResult r) { answer = r; });
    EXPECT_EQ(answer, CommandResult::unsupported(QStringLiteral("known-limitations does not handle Volume")));
}

} // namespace vesk::test::known_limitations_provider_test
