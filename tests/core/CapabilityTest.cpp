/*
 * Pins the fixed vocabulary of capabilities, permissions and implementation paths, then checks the
 * values built on it. Expected texts and names are spelled out as literals, so a changed label or
 * raw name fails here. The later tests combine the pieces: permissions go into a state, and a
 * minimal provider sends commands through the base class to see how an unhandled one is answered.
 * The tests share no state and need no order.
 */
#include "vesk/core/CapabilityProvider.h"

#include <gtest/gtest.h>

#include <QSet>

namespace vesk::test::capability_test {

using namespace vesk;

TEST(Capability, RawValuesRoundTripCaseSensitively)
{
    // The loop below checks only what the list holds, so a dropped entry would pass it unnoticed;
    // the count catches that.
    ASSERT_EQ(allCapabilities().size(), 32u);
    // Going out and back also proves the raw names distinct: if two capabilities shared one, at
    // least one of them would come back as the other.
    for (const Capability c : allCapabilities())
        EXPECT_EQ(capabilityFromRawValue(toString(c)), c) << toString(c).toStdString();
    EXPECT_EQ(capabilityFromRawValue(QStringLiteral("screenshot")), Capability::screenshot);
    // One capital letter is enough to miss. Unknown and null text both give nullopt, not some
    // fallback capability.
    EXPECT_EQ(capabilityFromRawValue(QStringLiteral("Screenshot")), std::nullopt);
    EXPECT_EQ(capabilityFromRawValue(QString()), std::nullopt);
    EXPECT_EQ(allCapabilities().front(), Capability::screenshot);
    EXPECT_EQ(allCapabilities().back(), Capability::callControls);
}

TEST(Capability, GroupsFollowPositionAndTitlesKeepTheirDashes)
{
    struct Case {
        Capability capability;
        CapabilityGroup group;
    };
    for (const Case c : {Case{Capability::outputDevice, CapabilityGroup::core},
                         Case{Capability::dragDrop, CapabilityGroup::files},
                         Case{Capability::downloads, CapabilityGroup::files},
                         Case{Capability::nowPlaying, CapabilityGroup::media},
                         Case{Capability::upNext, CapabilityGroup::media},
                         Case{Capability::notificationsRead, CapabilityGroup::communication},
                         Case{Capability::callControls, CapabilityGroup::communication}})
        EXPECT_EQ(group(c.capability), c.group) << toString(c.capability).toStdString();

    // The dash takes three bytes in a UTF-8 literal, so fromUtf8 is needed to read it as one
    // character. A plain hyphen would not match.
    EXPECT_EQ(title(Capability::messagesSend), QString::fromUtf8("Messages \u2014 send"));
    EXPECT_EQ(title(Capability::volumeKeys), QStringLiteral("Volume keys & HUD"));
    EXPECT_EQ(symbol(Capability::callDecline), QStringLiteral("phone.down.fill"));
    EXPECT_EQ(displayName(CapabilityGroup::communication), QStringLiteral("Communication"));
}

TEST(Capability, PathsOrderByRawValue)
{
    // Only these two pairs are pinned; the order between them is not checked here.
    EXPECT_LT(ImplementationPath::publicAPI, ImplementationPath::appSpecificAPI);
    EXPECT_LT(ImplementationPath::privateExperimental, ImplementationPath::unavailable);
    EXPECT_EQ(label(ImplementationPath::appSpecificAPI), QStringLiteral("App API"));
    EXPECT_EQ(label(ImplementationPath::privateExperimental), QStringLiteral("Private"));
}

TEST(Capability, PermissionDescriptionsAndIdentity)
{
    struct Case {
        Permission permission;
        const char* description;
    };
    for (const Case& c : {Case{Permission::automation(QStringLiteral("com.apple.Music")), "Automation (com.apple.Music)"},
                          Case{Permission::folder(Permission::Folder::downloads), "Downloads folder"},
                          Case{Permission::folder(Permission::Folder::desktop), "Desktop folder"},
                          Case{Permission::inputMonitoring(), "Input Monitoring"},
                          Case{Permission::pasteAccess(), "Paste access"},
                          Case{Permission::fullDiskAccess(), "Full Disk Access"}})
        EXPECT_EQ(c.permission.description(), QString::fromLatin1(c.description));

    // The bundle id or folder is part of a permission's identity, not just its kind.
    EXPECT_NE(Permission::automation(QStringLiteral("a")), Permission::automation(QStringLiteral("b")));
    EXPECT_NE(Permission::folder(Permission::Folder::desktop), Permission::folder(Permission::Folder::documents));
    // Hash and equality must agree for this: the two contacts entries collapse into one, and
    // automation makes two.
    const QSet<Permission> set{Permission::contacts(), Permission::contacts(), Permission::automation(QStringLiteral("x"))};
    EXPECT_EQ(set.size(), 2);
}

TEST(Capability, StateEqualityHonoursPermissionOrder)
{
    CapabilityState a{Capability::messagesSend, CapabilityStatus::requiresPermission, ImplementationPath::automation,
                      QStringLiteral("p"), std::nullopt, {Permission::accessibility(), Permission::contacts()}, std::nullopt};
    CapabilityState b = a;
    EXPECT_EQ(a, b);
    // The same two permissions in reverse order make a different state, so code that builds states
    // must list them in a steady order if it compares them.
    b.missingPermissions = {Permission::contacts(), Permission::accessibility()};
    EXPECT_NE(a, b);
}

namespace {

// Overrides what a provider must supply but not perform, so the base class version is what the
// test below reaches. It ignores the sink given to start and reports no events.
class SilentProvider final : public CapabilityProvider {
public:
    QString id() const override { return QStringLiteral("fs.screenshot-folder"); }
    ImplementationPath path() const override { return ImplementationPath::filesystem; }
    std::set<Capability> capabilities() const override { return {Capability::screenshot}; }
    CapabilityState state(Capability c) const override { return CapabilityState::unavailable(c, id(), QStringLiteral("x")); }
    void start(EventSink) override {}
    void stop() override {}
};

} // namespace

TEST(Capability, DefaultPerformNamesProviderAndCapability)
{
    SilentProvider provider;
    struct Case {
        SystemCommand command;
        const char* reason;
    };
    for (const Case& c : {Case{SystemCommand::startTimer(60), "fs.screenshot-folder does not handle Timer"},
                          Case{SystemCommand::toggleMute(), "fs.screenshot-folder does not handle Volume"}}) {
        // Starts empty, so a callback that never runs fails the comparison. The callback must run
        // before perform returns, because the answer is read straight after.
        std::optional<CommandResult> answer;
        provider.perform(c.command, [&](CommandResult r) { answer = r; });
        EXPECT_EQ(answer, CommandResult::unsupported(QString::fromLatin1(c.reason)));
    }
}

} // namespace vesk::test::capability_test
