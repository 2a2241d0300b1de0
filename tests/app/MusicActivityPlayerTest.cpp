// A player on a private session bus becomes the island's music activity, and its actions reach it.
#include "music/MusicTestSupport.h"
#include "platform/PrivateServices.h"
#include "vesk/app/MusicSources.h"
#include "vesk/core/ActivityManager.h"
#include "vesk/platform/linux/DesktopEntryWorkspace.h"
#include "vesk/platform/linux/ProcProcessTable.h"

#include <QTest>

namespace vesk::test::music_activity_player_test {

// Each wait below spins the event loop, which MainQueueScheduler and the player's process need to
// make progress, so a plain sleep would not do in its place.
TEST(MusicActivityPlayer, APlayingPlayerIsTheMusicActivityUntilItQuits)
{
    PrivateBus bus;
    VESK_REQUIRE(!bus.address.isEmpty(), "dbus-daemon");
    QTemporaryDir runtime;
    ScopedEnv env;
    // Nothing in Setup names a bus, so the environment is what leads to the private one. It has to
    // be set before music.start().
    env.set("DBUS_SESSION_BUS_ADDRESS", bus.address);
    env.set("XDG_RUNTIME_DIR", runtime.path());
    Client player(bus, fixtureProgram("fake_mpris_player"), {});
    ASSERT_TRUE(player.waitFor("ready\n"));
    auto tell = [&](const QByteArray& line) { player.process.write(line + '\n'); };
    tell("title Night Drive");
    tell("artist Vesk Band");
    // MPRIS counts in microseconds, so this is a 20 second song.
    tell("length 20000000");
    tell("status Playing");

    ScopedDefaults defaults;
    QTemporaryDir data;
    auto scheduler = std::make_shared<MainQueueScheduler>();
    ActivityManager manager(scheduler, systemClock());
    DesktopEntryWorkspace workspace({data.path()});
    ProcProcessTable processes;
    MusicSources::Setup setup;
    // Setup keeps raw pointers, so what they point to is declared before the MusicSources and
    // outlives it.
    setup.scheduler = scheduler.get();
    setup.clock = systemClock();
    setup.workspace = &workspace;
    setup.processes = &processes;
    setup.adapter = {veskBinaryDir() + "/vesk-nowplaying", data.filePath("vesk")};
    setup.defaults = &*defaults;
    setup.lastPlayedFolder = data.filePath("vesk");
    setup.manager = &manager;
    MusicSources music(setup, manager.activities());
    // Marked before the start, so the counts below cover this run alone.
    const quint64 since = traceMark();
    auto traces = [&](const QString& prefix) { return traceLinesSince(since, prefix); };
    music.start();

    auto isActive = [&](const QString& title) {
        const std::optional<Activity> a = manager.activity("music");
        return a && a->title == title && a->state == ActivityState::active;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return isActive("Night Drive"); }, patienceMs));
    EXPECT_EQ(manager.activity("music")->subtitle, "Vesk Band");

    manager.perform("playPause", "music");
    EXPECT_TRUE(player.waitFor("call Pause"));
    manager.perform("seek:10", "music");
    // The action carries seconds and the player receives microseconds: seek:10 becomes 10 ×
    // 1,000,000 = 10000000, half of the song.
    EXPECT_TRUE(player.waitFor("call SetPosition /vesktest/track/1 10000000"));
    EXPECT_EQ(traces("music action: ").size(), 2);
    // value(1) yields an empty string when the second line is absent, so the check fails without
    // reading out of range.
    EXPECT_TRUE(traces("music action: ").value(1).startsWith("music action: seek via ")) << traces("").join('\n').toStdString();

    // A new song while settled and playing is announced.
    tell("title Morning Run");
    // The list is matched by whole lines, so the title must be the only change named.
    EXPECT_TRUE(QTest::qWaitFor([&] { return traces("music: new song").contains("music: new song (title )"); }, patienceMs));

    // The player goes away: the activity ends after the grace.
    tell("quit");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !manager.activity("music"); }, patienceMs));
    // An ended activity moves to the front of the history.
    EXPECT_EQ(manager.history().value().value(0).id, "music");
    music.stop();
}

} // namespace vesk::test::music_activity_player_test
