// The music activity: presenting, new songs, the stop grace, hiding, and the action table.
#include "music/MusicTestSupport.h"
#include "vesk/music/MusicActivityController.h"
#include "vesk/music/MusicSourceRouter.h"
#include "vesk/platform/sim/SimWindowList.h"

#include <cmath>

namespace vesk::test::music_activity_controller_test {

using Kind = PlaybackState::Kind;

// One set of collaborators for each test, with two fake sources behind a real router and a real
// activity manager. The controller gets plain pointers to the members above it, so it has to stay
// below them to be destroyed first. It is not built by the constructor, which lets a test prepare
// sources, applications or windows beforehand.
struct Rig {
    ScopedDefaults defaults;
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
    // A fixed start date taken from the manual scheduler keeps the run independent of the wall
    // clock for timers such as the stop grace.
    Clock clock = scheduler->clockFrom(QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC));
    ActivityManager manager{scheduler, clock};
    std::shared_ptr<FakeSource> music = std::make_shared<FakeSource>();
    std::shared_ptr<FakeSource> spotify = std::make_shared<FakeSource>();
    MusicSourceRouter router{{music, spotify}, clock};
    SimWorkspace workspace;
    SimWindowList windows;
    std::unique_ptr<MusicActivityController> controller;
    bool expanded = false;
    // Taken when the rig is made, so that trace lines of earlier rigs in the same process do not
    // count.
    quint64 since = traceMark();

    Rig()
    {
        // The source name ends up in the action trace ("via Music"), and the bundle ID is what
        // showApp looks for. Tests overwrite the latter to stand for another player.
        music->sourceName = QStringLiteral("Music");
        music->bundleID = QStringLiteral("com.apple.Music");
        spotify->sourceName = QStringLiteral("Spotify");
        spotify->bundleID = QStringLiteral("com.spotify.client");
    }
    void build()
    {
        controller = std::make_unique<MusicActivityController>(
            MusicActivityController::Setup{&manager, &router, scheduler.get(), nullptr, &workspace, &windows});
        // The lambda reads the flag at the time of each question, so a test can flip expanded
        // after build().
        controller->setIsExpanded([this] { return expanded; });
    }
    // Changes the source without telling the router; report() below does both. A stopped source
    // still keeps its track here, unlike after silence().
    static void set(FakeSource& source, const QString& title, Kind kind, const QString& artist = QStringLiteral("Artist"))
    {
        source.track = song(title, artist);
        source.state = kind == Kind::playing ? PlaybackState::playing(0, QDateTime::currentDateTimeUtc())
                       : kind == Kind::paused ? PlaybackState::paused(0)
                                              : PlaybackState::stopped();
    }
    void report(FakeSource& source, const QString& title, Kind kind = Kind::playing,
                const QString& artist = QStringLiteral("Artist"))
    {
        set(source, title, kind, artist);
        source.report();
    }
    // Clearing the track as well as stopping is what makes this "nothing plays". A paused source
    // keeps its track and its activity.
    void silence(FakeSource& source)
    {
        source.track.reset();
        source.state = PlaybackState::stopped();
        source.report();
    }
    std::optional<Activity> live() const { return manager.activity("music"); }
    // Reads through the optional unchecked, so call it only while the activity is live.
    ActivityState::Case state() const { return live()->state.kind(); }
    // Ten seconds are enough for the entrance or new-song beats to finish, after which the state
    // is active.
    void settle() { scheduler->advance(10); }
    QStringList newSongs() const { return traceLinesSince(since, QStringLiteral("music: new song")); }
};

TEST(MusicActivityController, ShownAtLaunchPlayingWithBeatsPausedAtOnce)
{
    for (const Kind kind : {Kind::playing, Kind::paused}) {
        Rig rig;
        Rig::set(*rig.music, "Night Drive", kind);
        // The report comes before build(), so the controller has to pick the song up as it is
        // constructed, not from a later change.
        rig.music->report(); // the router learns of it
        rig.build();
        ASSERT_TRUE(rig.live());
        const Activity a = *rig.live();
        EXPECT_EQ(a.kind, ActivityKind::music);
        EXPECT_EQ(a.category, ActivityCategory::media);
        EXPECT_EQ(a.title, "Night Drive");
        EXPECT_EQ(a.subtitle, "Artist");
        EXPECT_EQ(a.icon, "music.note");
        EXPECT_EQ(a.expiration, ActivityExpiration::untilDismissed);
        ASSERT_EQ(a.actions.size(), 3);
        EXPECT_EQ(a.actions[0].id, "previous");
        EXPECT_EQ(a.actions[1].symbol, "pause.fill"); // paused or not
        EXPECT_EQ(a.actions[2].symbol, "forward.fill");
        EXPECT_EQ(std::get<NowPlayingInfo>(*a.payload).isPlaying, kind == Kind::playing);
        if (kind == Kind::playing)
            EXPECT_NE(a.state.kind(), ActivityState::Case::active) << "announced through its beats";
        else
            EXPECT_EQ(a.state.kind(), ActivityState::Case::active) << "no announcement";
        // Settling brings the playing song to active too, and leaves the paused one where it
        // already was.
        rig.settle();
        EXPECT_EQ(rig.state(), ActivityState::Case::active);
    }
}

TEST(MusicActivityController, NewSongsAreAnnouncedOnlyWhenSettledPlayingAndClosed)
{
    Rig rig;
    rig.build();
    // This presents the activity and starts its beats. No time passes before the next report, so
    // "Two" falls within them.
    rig.report(*rig.music, "One");
    // Changed during the entrance beats: updated, not announced.
    rig.report(*rig.music, "Two");
    EXPECT_EQ(rig.live()->title, "Two");
    EXPECT_TRUE(rig.newSongs().isEmpty());
    rig.settle();

    // Title and artist both change, so both are named in the trace line. The activity stays the
    // same one and is announced again.
    rig.report(*rig.music, "Three", Kind::playing, "Other");
    EXPECT_EQ(rig.newSongs(), QStringList{"music: new song (title artist )"});
    EXPECT_TRUE(rig.live()->reannouncing);
    rig.settle();
    EXPECT_EQ(rig.state(), ActivityState::Case::active);

    // Skipping while paused, or with the home panel open: updated silently.
    rig.report(*rig.music, "Four", Kind::paused, "Other");
    // Playing on after the pause brings no new song: "Four" was already taken over silently while
    // paused.
    rig.report(*rig.music, "Four", Kind::playing, "Other");
    rig.expanded = true;
    rig.report(*rig.music, "Five", Kind::playing, "Other");
    EXPECT_EQ(rig.live()->title, "Five");
    // The one line is still that of "Three"; neither "Four" nor "Five" has added any.
    EXPECT_EQ(rig.newSongs().size(), 1);
    EXPECT_EQ(rig.state(), ActivityState::Case::active);

    // The same song from another source is a new song.
    rig.expanded = false;
    // The first source goes silent so that the router turns to the other. No time passes, so the
    // grace has not ended the activity and the switch counts as a change of song, not as a fresh
    // presentation.
    rig.silence(*rig.music);
    rig.report(*rig.spotify, "Five", Kind::playing, "Other");
    // value(1) yields an empty string when there is no second line, so a missing announcement
    // fails the check without an index out of range.
    EXPECT_EQ(rig.newSongs().value(1), "music: new song (source)");
}

TEST(MusicActivityController, NewSongMessages)
{
    // A std::nullopt source stands for a song whose player is not known.
    auto info = [](QString title, QString artist, std::optional<QString> source) {
        NowPlayingInfo i;
        i.title = title;
        i.artist = artist;
        i.sourceID = source;
        return i;
    };
    // The message names the parts that differ, not their texts, so no title gets into the trace.
    // Title and artist each bring a trailing space and source does not: A/X/s to B/X/s gives
    // "(title )", and A/X/s to B/Y/none gives "(title artist source)". A source that appears or
    // disappears counts as different, while two missing ones are equal, which leaves "()".
    const struct {
        NowPlayingInfo old, now;
        const char* text;
    } cases[] = {
        {info("A", "X", "s"), info("B", "X", "s"), "music: new song (title )"},
        {info("A", "X", "s"), info("B", "Y", "s"), "music: new song (title artist )"},
        {info("A", "X", "s"), info("A", "X", "t"), "music: new song (source)"},
        {info("A", "X", std::nullopt), info("A", "X", "t"), "music: new song (source)"},
        {info("A", "X", std::nullopt), info("A", "X", std::nullopt), "music: new song ()"},
        {info("A", "X", "s"), info("B", "Y", std::nullopt), "music: new song (title artist source)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MusicActivityController::newSongMessage(c.old, c.now), c.text);
}

TEST(MusicActivityController, SilenceEndsAfterTheGraceAndTheNextSongIsPresentedAfresh)
{
    Rig rig;
    rig.build();
    rig.report(*rig.music, "One");
    rig.settle();
    rig.report(*rig.music, "One", Kind::paused);
    rig.scheduler->advance(60);
    EXPECT_TRUE(rig.live()) << "pausing never ends it";

    rig.silence(*rig.music);
    // 2.4 seconds is still inside the grace. The five seconds after the new report run well past
    // the original end, which shows that the report cancelled it and did not just come first.
    rig.scheduler->advance(2.4);
    rig.report(*rig.music, "One");
    rig.scheduler->advance(5);
    ASSERT_TRUE(rig.live()) << "a report within the grace keeps it";

    rig.silence(*rig.music);
    rig.silence(*rig.music); // a second silent report schedules no second end
    // 2.49 seconds leave the activity alive and another 0.02 end it, so the limit lies between
    // 2.49 and 2.51 seconds after the silence.
    rig.scheduler->advance(2.49);
    EXPECT_TRUE(rig.live());
    rig.scheduler->advance(0.02);
    EXPECT_FALSE(rig.live());
    // An end by silence goes into the history as dismissed.
    EXPECT_EQ(rig.manager.history().value().first().state, ActivityState::dismissed);

    // With no activity left there is no old song to compare with, so "Two" is presented from the
    // start and no new-song line is written.
    rig.report(*rig.music, "Two");
    EXPECT_TRUE(rig.live());
    EXPECT_TRUE(rig.newSongs().isEmpty()) << "the first song after an end is not new";
}

TEST(MusicActivityController, HiddenSongStaysHiddenUntilAnotherPlays)
{
    Rig rig;
    rig.build();
    rig.report(*rig.music, "One");
    // Hiding takes the activity away but sends the source no command, so the player's later
    // reports of the same song have to be ignored.
    rig.manager.perform("hide", "music");
    EXPECT_FALSE(rig.live());
    EXPECT_EQ(rig.music->commands, QStringList()) << "the source keeps playing";
    rig.report(*rig.music, "One");
    EXPECT_FALSE(rig.live());
    // Another song lifts the hiding by itself; no action is needed to bring the activity back.
    rig.report(*rig.music, "Two");
    ASSERT_TRUE(rig.live());
    EXPECT_EQ(rig.live()->title, "Two");

    // Hidden while nothing plays: no song stays hidden.
    rig.controller->perform("hide", *rig.live());
    rig.silence(*rig.music);
    // "Two" was hidden just before. Hiding again while no source has a track replaces it with no
    // song at all, so the next report of "Two" is shown.
    rig.controller->perform("hide", Activity());
    rig.report(*rig.music, "Two");
    EXPECT_TRUE(rig.live());
}

TEST(MusicActivityController, ActionsReachTheActiveSourceAndAreTraced)
{
    // Each row gives the action, the state it meets, the commands the source should receive and
    // the trace line. playPause turns to pause only while playing; paused and stopped both give
    // play. An action is traced even when it sends nothing, as with an unreadable seek or an
    // unknown name. The trace leaves out what follows the colon, whereas playQueue passes it on
    // whole, with slash and space.
    const struct {
        const char* action;
        Kind kind;
        QStringList commands;
        const char* trace;
    } cases[] = {
        {"playPause", Kind::playing, {"pause"}, "music action: playPause via Music"},
        {"playPause", Kind::paused, {"play"}, "music action: playPause via Music"},
        {"playPause", Kind::stopped, {"play"}, "music action: playPause via Music"},
        {"play", Kind::paused, {"play"}, "music action: play via Music"},
        {"pause", Kind::playing, {"pause"}, "music action: pause via Music"},
        {"next", Kind::playing, {"next"}, "music action: next via Music"},
        {"previous", Kind::playing, {"previous"}, "music action: previous via Music"},
        {"seek:93.5", Kind::playing, {"seek 93.5"}, "music action: seek via Music"},
        {"seek:12", Kind::playing, {"seek 12"}, "music action: seek via Music"},
        {"seek:abc", Kind::playing, {}, "music action: seek via Music"},
        {"seek:nan", Kind::playing, {}, "music action: seek via Music"},
        {"seek:inf", Kind::playing, {}, "music action: seek via Music"},
        {"seek:12abc", Kind::playing, {}, "music action: seek via Music"},
        {"seek:", Kind::playing, {}, "music action: seek via Music"},
        {"playQueue:a/b c", Kind::playing, {"playQueue a/b c"}, "music action: playQueue via Music"},
        {"pip", Kind::playing, {}, "music action: pip via Music"},
        {"dance", Kind::playing, {}, "music action: dance via Music"},
    };
    for (const auto& c : cases) {
        Rig rig;
        rig.build();
        // The stopped row still reports a track, so there is an activity for the action to act on.
        rig.report(*rig.music, "One", c.kind);
        rig.manager.perform(c.action, "music");
        EXPECT_EQ(rig.music->commands, c.commands) << c.action;
        EXPECT_EQ(traceLinesSince(rig.since, "music action: "), QStringList{c.trace}) << c.action;
    }
    // Commas and exponents are not decimal seconds here.
    for (const char* text : {"1,5", "1e3", " 5", "0x10"})
        EXPECT_FALSE(MusicActivityController::parseSeconds(text)) << text;
    // A minus sign is accepted: parsing checks the form of the number, not whether the position
    // lies within the song.
    EXPECT_EQ(MusicActivityController::parseSeconds("-2.25"), -2.25);
}

TEST(MusicActivityController, ShowingThePlayerOpensItsApplication)
{
    Rig rig;
    // Both IDs must be known to the workspace for their applications to be opened.
    rig.workspace.extraIDs = {"com.spotify.client", "mpv"};
    rig.build();
    // Set before the report, so the router and controller see the changed ID together with the
    // song.
    rig.music->bundleID = "mpv";
    rig.report(*rig.music, "One");
    rig.manager.perform("showApp", "music");
    rig.spotify->report(); // nothing new
    // The first source has to fall silent before the second reports, so that Spotify becomes the
    // one whose player is shown.
    rig.silence(*rig.music);
    rig.report(*rig.spotify, "Two");
    // Without a script runner the song cannot be asked for: Spotify itself opens.
    rig.manager.perform("showSong", "music");
    EXPECT_EQ(rig.workspace.openedApplications, (QStringList{"mpv", "com.spotify.client"}));
    EXPECT_EQ(traceLinesSince(rig.since, "music: showed "), (QStringList{"music: showed the app", "music: showed the song"}));

    // Nothing reported: nothing shown.
    rig.silence(*rig.spotify);
    // Called on the controller itself with an empty activity, so no activity needs to be live.
    // With no active source there is no application to open, and the count stays at two.
    rig.controller->perform("showApp", Activity());
    EXPECT_EQ(rig.workspace.openedApplications.size(), 2);
}

TEST(MusicActivityController, ShowingARunningPlayerRaisesItsWindow)
{
    Rig rig;
    rig.workspace.extraIDs = {"mpv"};
    // The workspace maps process IDs to applications. This is how a window, which knows just its
    // process, is matched to the player.
    rig.workspace.idsByProcess = {{41, "org.example.Other"}, {42, "mpv"}};
    // Window 7 belongs to another application. Windows 8 and 9 both belong to process 42, but 8 is
    // on layer 3, so 9 on layer 0 is the one to raise even though it comes later in the list.
    rig.windows.setWindows({{7, 41, 0, QRectF(0, 0, 100, 100), false},
                            {8, 42, 3, QRectF(0, 0, 10, 10), false}, // a utility window: not the one to raise
                            {9, 42, 0, QRectF(0, 0, 100, 100), false}});
    rig.build();
    rig.music->bundleID = "mpv";
    rig.report(*rig.music, "One");
    rig.manager.perform("showApp", "music");
    // The activation pairs process 42 with window 9, so one particular window is raised.
    EXPECT_EQ(rig.windows.activations(), (std::vector<RunningApplication>{{42, 9}}));
    EXPECT_TRUE(rig.workspace.openedApplications.isEmpty()) << "no second instance";

    // Once it has no window any more it is launched.
    rig.windows.setWindows({});
    rig.manager.perform("showApp", "music");
    EXPECT_EQ(rig.workspace.openedApplications, QStringList{"mpv"});
}

} // namespace vesk::test::music_activity_controller_test
