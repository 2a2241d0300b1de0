#include "vesk/music/MusicSourcesCapability.h"
#include "vesk/music/ScriptablePlayerProvider.h"

#include "music/ScriptPlayerTestSupport.h"

#include <gtest/gtest.h>

namespace vesk::test::music_capability_test {
namespace {

using A = AutomationStatus;

struct CapabilityRig : ScriptRig {
    std::vector<std::shared_ptr<ScriptablePlayerProvider>> players;
    std::shared_ptr<MusicSourcesCapability> capability;
    QString runnerReason;
    int stateChanges = 0;

    CapabilityRig()
    {
        for (const PlayerApp& app : {PlayerApp::music(), PlayerApp::spotify()}) {
            ScriptablePlayerProvider::Setup setup;
            setup.app = app;
            setup.appleEvents = &events;
            setup.workspace = &workspace;
            setup.defaults = &*defaults;
            setup.scheduler = &scheduler;
            setup.clock = clock;
            players.push_back(std::make_shared<ScriptablePlayerProvider>(setup));
        }
        capability = MusicSourcesCapability::make(players, [this] { return runnerReason; });
        capability->setStateDidChange([this] { ++stateChanges; });
    }
    // Brings each player's Automation status to the given one (notRunning: not running).
    void set(A musicStatus, A spotifyStatus)
    {
        scheduler.advance(AppleEvents::grantedReuse + 1); // no remembered grant
        const std::array<A, 2> statuses{musicStatus, spotifyStatus};
        for (std::size_t i = 0; i < 2; ++i) {
            const QString id = players[i]->app().bundleID;
            workspace.running.removeAll(id);
            if (statuses[i] != A::notRunning)
                workspace.running << id;
            permissions->setAnswer(id, statuses[i]);
            players[i]->updateAutomation(false);
            EXPECT_TRUE(waitFor([&] { return players[i]->automation() == statuses[i]; }));
        }
    }
};

TEST(MusicSourcesCapabilityTest, StatesFollowThePlayers)
{
    struct Case {
        A music, spotify;
        CapabilityStatus nowPlaying, control;
        std::optional<QString> nowMethod, controlMethod, nowReason, controlReason;
        std::optional<QString> missing;
    };
    const QString track = QStringLiteral("Track names from Music & Spotify's announcements; allow Automation for artwork and position");
    const std::vector<Case> cases = {
        {A::notRunning, A::notRunning, CapabilityStatus::unavailable, CapabilityStatus::unavailable, {}, {},
         QStringLiteral("Open Music & Spotify to use it here"), QStringLiteral("Open Music & Spotify to use it here"), {}},
        {A::granted, A::notRunning, CapabilityStatus::available, CapabilityStatus::available,
         QStringLiteral("Music · artwork and position"), QStringLiteral("Music"), {}, {}, {}},
        {A::denied, A::granted, CapabilityStatus::available, CapabilityStatus::available,
         QStringLiteral("Spotify · artwork and position"), QStringLiteral("Spotify"), {}, {}, {}},
        {A::denied, A::notDetermined, CapabilityStatus::experimental, CapabilityStatus::requiresPermission, {}, {}, track,
         QStringLiteral("Turned off in Privacy & Security › Automation"), QStringLiteral("com.apple.Music")},
        {A::notRunning, A::notDetermined, CapabilityStatus::experimental, CapabilityStatus::requiresPermission, {}, {}, track,
         QStringLiteral("Asked the first time you press play, pause or skip"), QStringLiteral("com.spotify.client")},
    };
    CapabilityRig rig;
    for (const Case& c : cases) {
        rig.set(c.music, c.spotify);
        const CapabilityState now = rig.capability->state(Capability::nowPlaying);
        const CapabilityState control = rig.capability->state(Capability::playbackControl);
        EXPECT_EQ(now.status, c.nowPlaying);
        EXPECT_EQ(control.status, c.control);
        EXPECT_EQ(now.method, c.nowMethod);
        EXPECT_EQ(control.method, c.controlMethod);
        EXPECT_EQ(now.reason, c.nowReason);
        EXPECT_EQ(control.reason, c.controlReason);
        EXPECT_EQ(now.providerID, QStringLiteral("automation.music-players"));
        EXPECT_EQ(now.path, c.nowPlaying == CapabilityStatus::unavailable ? ImplementationPath::unavailable
                                                                           : ImplementationPath::automation);
        if (c.missing)
            EXPECT_EQ(control.missingPermissions, QList<Permission>{Permission::automation(*c.missing)});
        else
            EXPECT_TRUE(control.missingPermissions.isEmpty());
    }
}

TEST(MusicSourcesCapabilityTest, TellsTheRegistryOfEveryChangeAndAnswersNoCommand)
{
    CapabilityRig rig;
    rig.set(A::notDetermined, A::notRunning);
    const int before = rig.stateChanges;
    rig.set(A::granted, A::notRunning);
    EXPECT_EQ(rig.stateChanges, before + 1);

    // Without a script runner both are unavailable with the runner's reason.
    rig.runnerReason = QStringLiteral("no runner here");
    EXPECT_EQ(rig.capability->state(Capability::nowPlaying),
              CapabilityState::unavailable(Capability::nowPlaying, QStringLiteral("automation.music-players"), QStringLiteral("no runner here")));

    std::optional<CommandResult> result;
    rig.capability->perform(SystemCommand::toggleMute(), [&](CommandResult r) { result = r; });
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->text().startsWith(QStringLiteral("automation.music-players does not handle ")));
}

} // namespace
} // namespace vesk::test::music_capability_test
