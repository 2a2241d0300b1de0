/*
 * Exercises the scripted provider for Music and Spotify with simulated services around it.
 * Snapshots, notifications and commands go in; playback state, logged scripts and trace lines are
 * checked coming out. Two kinds of time are involved: script answers and permission queries arrive
 * in real time and must be waited for, while retries, polling and playback position follow the
 * manual scheduler. A test therefore has to let pending answers arrive before it advances the
 * scheduler or counts scripts. Script counts are compared with an earlier count where the rig has
 * already run some, because the log grows over the rig's whole life.
 */
#include "vesk/core/PreferenceKeys.h"
#include "vesk/music/MusicTrace.h"
#include "vesk/music/QueueArtwork.h"
#include "vesk/music/ScriptablePlayerProvider.h"
#include "vesk/platform/sim/SimDistributedNotifications.h"

#include "music/ScriptPlayerTestSupport.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

#include <cmath>

namespace vesk::test::scriptable_player_test {
namespace {

const QString music = QStringLiteral("com.apple.Music");
const QString spotify = QStringLiteral("com.spotify.client");

// Encodes a real picture, so the tests can compare artwork byte for byte with what they served.
QByteArray pngBytes()
{
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Builds the text AppleScript prints for raw PNG data: the bytes 89 50 become «data PNGf8950».
QString dataText(const QByteArray& bytes)
{
    return QStringLiteral("«data PNGf") + QString::fromLatin1(bytes.toHex()).toUpper() + QStringLiteral("»");
}

// The provider keeps plain pointers to the other members and to those of the base. It is declared
// after them so that it is destroyed before they are.
struct PlayerRig : ScriptRig {
    SimDistributedNotifications notifications;
    QueueArtwork queueArtwork;
    std::unique_ptr<ScriptablePlayerProvider> player;
    // Calls of the two callbacks are counted, so a test can tell one announcement from two, or
    // from none.
    int changes = 0;
    int statusChanges = 0;

    explicit PlayerRig(const PlayerApp& app = PlayerApp::music(), AutomationStatus status = AutomationStatus::granted)
    {
        // An identifier in extraIDs counts as installed, one in running as started. Both are set,
        // with the permission answer, before the provider exists, so it meets a consistent state
        // from its first query.
        workspace.extraIDs << app.bundleID;
        workspace.running << app.bundleID;
        permissions->setAnswer(app.bundleID, status);
        ScriptablePlayerProvider::Setup setup;
        setup.app = app;
        setup.appleEvents = &events;
        setup.workspace = &workspace;
        setup.notifications = &notifications;
        setup.loader = &loader;
        setup.queueArtwork = &queueArtwork;
        setup.defaults = &*defaults;
        setup.scheduler = &scheduler;
        setup.clock = clock;
        player = std::make_unique<ScriptablePlayerProvider>(setup);
        // Both callbacks capture this, so the rig must stay at the address where it was built.
        player->setOnChange([this] { ++changes; });
        player->setOnStatusChange([this] { ++statusChanges; });
    }
    // Started, with its first Automation answer in.
    void start(AutomationStatus expected = AutomationStatus::granted)
    {
        // The status is notRunning until the first answer comes, so waiting for the expected value
        // shows that the query has finished. Settling afterwards keeps scripts run by the start
        // out of later counts.
        player->start();
        EXPECT_TRUE(waitFor([&] { return player->automation() == expected; }));
        settle();
    }
    void playing(const QString& id, const QString& title)
    {
        // Here the album is missing, the duration is 200 s and the position 5 s.
        player->apply(PlayerSnapshot{PlayerSnapshot::State::playing, id, title, QStringLiteral("Artist"), std::nullopt, 200.0, 5.0},
                      false);
    }
};

TEST(PlayerSnapshotTest, ReadsStatusAnswersAndNotifications)
{
    // A bare "stopped" is a complete answer, whereas a playing answer with three lines is refused
    // below. "notrunning" gives no snapshot at all, which differs from a stopped one.
    EXPECT_EQ(PlayerSnapshot::parse(QStringLiteral("stopped")), PlayerSnapshot{});
    EXPECT_FALSE(PlayerSnapshot::parse(QStringLiteral("notrunning")));
    EXPECT_FALSE(PlayerSnapshot::parse(QStringLiteral("playing\nid\ntitle")));
    // Seven lines are enough, but the state word is unknown, so the whole answer is refused.
    EXPECT_FALSE(PlayerSnapshot::parse(QStringLiteral("buffering\n1\n2\n3\n4\n5\n6")));

    // The state word is read without regard to case, and a decimal comma is accepted: "212,5"
    // gives 212.5. 1e400 is beyond the range of a double, which costs the position but not the
    // rest of the reading.
    const auto read = PlayerSnapshot::parse(QStringLiteral("Playing\nABC\nSong\nArtist\nAlbum\n212,5\n1e400"));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->state, PlayerSnapshot::State::playing);
    EXPECT_EQ(read->duration, 212.5);
    EXPECT_FALSE(read->position); // not a finite number
    // A title with a line feed shifts the fields: they are taken by line number.
    const auto shifted = PlayerSnapshot::parse(QStringLiteral("paused\nABC\nTwo\nLines\nArtist\nAlbum\n200\n3"));
    ASSERT_TRUE(shifted);
    // The second half of the title lands in the artist field, "Artist" in the album, and "Album"
    // where the duration belongs. That is no number, so the duration stays empty.
    EXPECT_EQ(shifted->album, QStringLiteral("Artist"));
    EXPECT_FALSE(shifted->duration);

    // Spotify gives the duration in milliseconds but the position in seconds: 200000 becomes
    // 200.0, while 12.5 is kept as it is.
    const auto spot = parseSpotifyNotification({{"Player State", "Playing"}, {"Track ID", "spotify:track:1"},
                                                {"Name", "Song"}, {"Duration", 200000}, {"Playback Position", 12.5}});
    ASSERT_TRUE(spot);
    EXPECT_EQ(spot->duration, 200.0);
    EXPECT_EQ(spot->position, 12.5);
    EXPECT_FALSE(parseSpotifyNotification({{"Player State", "Rewinding"}, {"Name", "Song"}}));
    EXPECT_FALSE(parseMusicNotification({{"Player State", 3}}));

    // Music names one track by a number in its notification and by hexadecimal text to scripts.
    const auto note = parseMusicNotification({{"Player State", "Playing"}, {"PersistentID", qint64(-5)}, {"Name", 7}});
    ASSERT_TRUE(note);
    // The signed number is written as its 64-bit two's complement in sixteen upper-case digits: -5
    // is 2^64 - 5, or FFFFFFFFFFFFFFFB.
    EXPECT_EQ(note->trackID, QStringLiteral("FFFFFFFFFFFFFFFB"));
    EXPECT_FALSE(note->title); // not a text
    // Lower-case digits from a script are raised to upper case, so both spellings compare as the
    // same track.
    EXPECT_EQ(musicTrackID(QStringLiteral("fffffffffffffffb")), note->trackID);
}

TEST(ScriptablePlayerProviderTest, AppliesReadingsAndKeepsThePositionOfTheSameTrack)
{
    const quint64 since = traceMark();
    // With Automation denied, no status read follows a notification, so what is applied here is
    // not overwritten by a script's answer.
    PlayerRig rig(PlayerApp::music(), AutomationStatus::denied);
    rig.start(AutomationStatus::denied);
    const QDateTime t0 = rig.clock();

    rig.player->apply(PlayerSnapshot{PlayerSnapshot::State::playing, QStringLiteral("a1"), QStringLiteral("Song"),
                                     std::nullopt, std::nullopt, std::nullopt, 30.0},
                      false);
    // Music's identifiers are normalised on the way in. Without that, the notification for "A1"
    // below would look like a new track and lose the position.
    EXPECT_EQ(rig.player->currentTrack()->id, QStringLiteral("A1"));
    EXPECT_EQ(rig.player->currentTrack()->artist, QString());
    EXPECT_TRUE(rig.player->positionKnown());
    rig.scheduler.advance(10);
    // A notification without a position continues the same track from where it would be.
    rig.notifications.post(QStringLiteral("com.apple.Music.playerInfo"),
                           {{"Player State", "Paused"}, {"PersistentID", QStringLiteral("A1")}, {"Name", "Song"}});
    // The position was 30 when applied and 10 s have passed on the scheduler, so the pause lands
    // at 40.
    EXPECT_EQ(rig.player->playbackState(), PlaybackState::paused(40));
    EXPECT_EQ(rig.changes, 2);
    // Another player's notification and a reading without a title.
    rig.notifications.post(QStringLiteral("com.spotify.client.PlaybackStateChanged"), {{"Player State", "Stopped"}});
    EXPECT_TRUE(rig.player->currentTrack());
    // Playing without a title is treated as having no track, and that counts as one change.
    rig.player->apply(PlayerSnapshot{PlayerSnapshot::State::playing}, false);
    EXPECT_FALSE(rig.player->currentTrack());
    EXPECT_EQ(rig.changes, 3);
    rig.player->apply(PlayerSnapshot{}, false);
    EXPECT_EQ(rig.changes, 3); // already stopped: nothing to tell
    // The track was seen twice, playing and then paused, yet the skipped artwork is traced once.
    EXPECT_EQ(traceLinesSince(since, QStringLiteral("music Music artwork skipped")).size(), 1);
    EXPECT_TRUE(rig.scripts().filter(QStringLiteral("player state")).size() <= 1); // no follow-up read while denied
    Q_UNUSED(t0);
}

TEST(ScriptablePlayerProviderTest, AGrantedNotificationReadsTheStatusAndFetchesArtworkOnce)
{
    PlayerRig rig;
    const QByteArray png = pngBytes();
    // The identifier is padded to sixteen digits because 0xA1 from the notification takes that
    // form; the two must match to count as one track.
    rig.answer({ScriptRig::rule(QStringLiteral("player state"),
                                {QStringLiteral("playing\n00000000000000A1\nSong\nArtist\nAlbum\n200\n12,5")}),
                ScriptRig::rule(QStringLiteral("data of artwork 1 of current track"), {dataText(png)})});
    rig.start();
    rig.settle();
    // Starting may read the status itself, so the notification's read is counted from here.
    const int readsAtStart = rig.scriptsWith(QStringLiteral("player state")).size();

    rig.notifications.post(QStringLiteral("com.apple.Music.playerInfo"),
                           {{"Player State", "Playing"}, {"PersistentID", qint64(0xA1)}, {"Name", "Song"}, {"Artist", "Artist"}});
    EXPECT_TRUE(ScriptRig::waitFor([&] { return rig.player->artwork() == png; }));
    rig.settle();
    EXPECT_EQ(rig.scriptsWith(QStringLiteral("player state")).size(), readsAtStart + 1);
    // The notification carries no position, so 12.5 can come only from the status script's "12,5".
    EXPECT_EQ(rig.player->playbackState().position, 12.5);
    // The same reading again: told again, no second fetch.
    const int fetches = rig.scriptsWith(QStringLiteral("artwork 1 of current track")).size();
    rig.playing(QStringLiteral("00000000000000A1"), QStringLiteral("Song"));
    rig.settle();
    EXPECT_EQ(rig.scriptsWith(QStringLiteral("artwork 1 of current track")).size(), fetches);
    // Telling an application something launches it if it is not running. The guard at the head of
    // each script prevents that if the player quits between the check and the run.
    for (const QString& script : rig.scripts())
        EXPECT_TRUE(script.startsWith(QStringLiteral("if application id \"com.apple.Music\" is running then\n")));
}

TEST(ScriptablePlayerProviderTest, ArtworkRetriesOnItsScheduleThenGivesUp)
{
    PlayerRig rig(PlayerApp::spotify());
    rig.answer({ScriptRig::failing(QStringLiteral("artwork url"), QStringLiteral("not ready"))});
    rig.start();
    const quint64 since = traceMark();
    rig.player->apply(PlayerSnapshot{PlayerSnapshot::State::playing, QStringLiteral("old"), QStringLiteral("Old"),
                                     std::nullopt, std::nullopt, std::nullopt, 1.0},
                      false);
    // A picture left from an earlier track.
    rig.answer({ScriptRig::rule(QStringLiteral("artwork url"), {QStringLiteral("http://i.example/a.png")}),
                ScriptRig::rule(QStringLiteral("player state"), {QStringLiteral("stopped")})});
    // The picture is served under https alone, while the script answers with http, so its arrival
    // shows that the scheme was changed.
    rig.loader.responses.insert(QUrl(QStringLiteral("https://i.example/a.png")), {200, pngBytes()});
    // The body is a valid picture, so the status code is the only ground for refusing it.
    rig.loader.responses.insert(QUrl(QStringLiteral("https://i.example/404.png")), {404, pngBytes()});
    ASSERT_TRUE(ScriptRig::waitFor([&] { return rig.player->artwork().has_value(); })); // http became https
    rig.settle();

    rig.answer({ScriptRig::rule(QStringLiteral("artwork url"), {QStringLiteral("https://i.example/404.png")})});
    rig.playing(QStringLiteral("new"), QStringLiteral("New"));
    // Taken after the new track was applied, so the track change itself is not counted.
    const int changesBefore = rig.changes;
    const int base = rig.scriptsWith(QStringLiteral("artwork url")).size();
    // In seconds: four doubling pauses between the five attempts, then a long one that would
    // expose a sixth.
    const std::array<double, 5> pauses{0.4, 0.8, 1.6, 3.2, 10};
    const QString failed = QStringLiteral("music Spotify artwork empty (url fetch failed)");
    for (int attempt = 1; attempt <= 5; ++attempt) {
        // Both the script and the failed download must be in before time moves. Otherwise the next
        // retry would not be scheduled yet, and the advance would pass without triggering it.
        ASSERT_TRUE(ScriptRig::waitFor([&] { return rig.scriptsWith(QStringLiteral("artwork url")).size() >= base + attempt; }));
        ASSERT_TRUE(ScriptRig::waitFor([&] { return traceLinesSince(since, failed).size() >= attempt; })); // the download's answer
        rig.settle();
        rig.scheduler.advance(pauses[std::size_t(attempt - 1)]);
    }
    rig.settle();
    EXPECT_EQ(rig.scriptsWith(QStringLiteral("artwork url")).size(), base + 5);
    const QStringList lines = traceLinesSince(since, failed);
    EXPECT_EQ(lines.size(), 5); // a 404 page is no picture
    // The stale picture is removed once, when the fetch gives up.
    EXPECT_FALSE(rig.player->artwork());
    // The old picture stays through the retries, so giving up makes the one change.
    EXPECT_EQ(rig.changes, changesBefore + 1);
}

TEST(ScriptablePlayerProviderTest, ArtworkNotReadyTracesTheFirstFortyCharacters)
{
    // The cut is by length alone, so it falls inside "timedOut" after "tim".
    EXPECT_EQ(Trace::artworkFailureText(AppleEvents::ScriptError::timedOut()), QStringLiteral("failure(vesk.AppleEvents.ScriptError.tim"));
    EXPECT_EQ(Trace::artworkFailureText(AppleEvents::ScriptError::failed(QStringLiteral("x"))).size(), 40);
}

TEST(ScriptablePlayerProviderTest, SendsCommandsOnlyToARunningPlayer)
{
    PlayerRig rig;
    rig.start();
    // A negative position is clamped to 0.00, and 83.456 is rounded to two decimals as 83.46.
    rig.player->seek(-3);
    rig.player->seek(83.456);
    rig.player->seek(std::nan(""));
    rig.player->previous();
    // The hyphen, the quote and the x are dropped from the identifier, leaving 4F2A00B1. A quote
    // left in would end the string literal in the script early.
    rig.player->playQueueItem(QStringLiteral("4F2A-00B1\"x"));
    rig.settle();
    EXPECT_EQ(rig.scriptsWith(QStringLiteral("set player position to 0.00")).size(), 1);
    EXPECT_EQ(rig.scriptsWith(QStringLiteral("set player position to 83.46")).size(), 1);
    EXPECT_EQ(rig.scriptsWith(QStringLiteral("set player position")).size(), 2); // not-a-number refused
    EXPECT_EQ(rig.scriptsWith(QStringLiteral("\nback track\n")).size(), 1);
    EXPECT_EQ(rig.scriptsWith(QStringLiteral("persistent ID is \"4F2A00B1\")")).size(), 1);

    // The list is emptied directly, without announcing a quit, so the command itself has to find
    // out that the player is gone.
    rig.workspace.running.clear();
    const int before = rig.scripts().size();
    rig.player->play();
    rig.settle();
    EXPECT_EQ(rig.scripts().size(), before);
}

TEST(ScriptablePlayerProviderTest, ARefusedCommandIsTracedAndTheRefusalStored)
{
    PlayerRig rig(PlayerApp::spotify());
    rig.start();
    const quint64 since = traceMark();
    // With no rules, every script gets this failure; -1743 is the macOS error for a refused
    // Automation permission.
    rig.answer({}, {{"exit", 1}, {"stderr", "Not authorized to send Apple events (-1743)"}});
    rig.permissions->setAnswer(spotify, AutomationStatus::denied);
    // Within the reuse time the earlier grant would still be used, and the new denial would not be
    // seen.
    rig.scheduler.advance(AppleEvents::grantedReuse + 1); // the grant is no longer reused
    rig.player->playQueueItem(QStringLiteral("1")); // Spotify has no queue to play from
    rig.player->next();
    EXPECT_TRUE(ScriptRig::waitFor([&] { return rig.player->automation() == AutomationStatus::denied; }));
    EXPECT_EQ(traceLinesSince(since, QStringLiteral("music Spotify next track failed: notAuthorized")).size(), 1);
    EXPECT_EQ(rig.statusChanges, 2); // notRunning → granted → denied
    EXPECT_TRUE(rig.scriptsWith(QStringLiteral("persistent ID")).isEmpty());
}

TEST(ScriptablePlayerProviderTest, LaunchAndSendWaitsForThePlayer)
{
    PlayerRig rig;
    rig.workspace.running.clear();
    rig.player->launchAndSend(QStringLiteral("play"));
    EXPECT_EQ(rig.workspace.openedInBackground, QStringList{music});
    // The player is looked for every 0.25 s. Three checks fail, and the fourth, at 1.0 s, finds
    // it.
    rig.scheduler.advance(0.25 * 3);
    rig.workspace.running << music; // found by the fourth check
    rig.scheduler.advance(0.25);
    // The command goes out 0.8 s after the player is found, so at 0.79 s nothing may have been
    // sent.
    rig.scheduler.advance(0.79);
    rig.settle();
    EXPECT_TRUE(rig.scriptsWith(QStringLiteral("\nplay\n")).isEmpty());
    rig.scheduler.advance(0.01);
    EXPECT_TRUE(ScriptRig::waitFor([&] { return rig.scriptsWith(QStringLiteral("\nplay\n")).size() == 1; }));

    // Never starting: 40 checks, then 0.8 s, then the command is dropped.
    PlayerRig never;
    never.workspace.running.clear();
    never.player->launchAndSend(QStringLiteral("play"));
    // 40 checks of 0.25 s and the 0.8 s pause make 10.8 s, well within the 60.
    never.scheduler.advance(60);
    never.settle();
    EXPECT_TRUE(never.scripts().isEmpty());
    // Not installed: nothing at all.
    PlayerRig missing;
    missing.workspace.running.clear();
    missing.workspace.extraIDs.clear();
    missing.player->launchAndSend(QStringLiteral("play"));
    EXPECT_TRUE(missing.workspace.openedInBackground.isEmpty());
}

TEST(ScriptablePlayerProviderTest, ReadsMusicsQueueCachesItAndFetchesQueuedPictures)
{
    // The single word "shuffle" is a signal from the script, not the name of a playlist.
    EXPECT_EQ(ScriptablePlayerProvider::parseQueue(QStringLiteral("shuffle")).unavailable,
              QStringLiteral("Shuffle is on, so the order isn’t known"));
    // The first line names the source; with no rows after it, the source is kept and a reason is
    // given for the empty list.
    const MusicQueue lonely = ScriptablePlayerProvider::parseQueue(QStringLiteral("Mix\n"));
    EXPECT_EQ(lonely.source, QStringLiteral("Mix"));
    EXPECT_EQ(lonely.unavailable, QStringLiteral("Nothing queued after this song"));
    // Rows are identifier, title, artist and duration, split by tabs. The row with three fields is
    // dropped, while an unreadable duration costs just that value, so B1 and B2 remain.
    const MusicQueue read = ScriptablePlayerProvider::parseQueue(QStringLiteral("Mix\nB1\tOne\tArt\t245,3\nbad\tline\tonly\nB2\tTwo\tArt\tx\n"));
    ASSERT_EQ(read.items.size(), 2);
    EXPECT_EQ(read.items[0].duration, 245.3);
    EXPECT_FALSE(read.items[1].duration);

    PlayerRig rig;
    const QByteArray png = pngBytes();
    // B2's picture script matches no rule and gets the default empty output.
    rig.answer({ScriptRig::rule(QStringLiteral("shuffle enabled"), {QStringLiteral("Mix\nB1\tOne\tArt\t245\nB2\tTwo\tArt\t200\n")}),
                ScriptRig::rule(QStringLiteral("persistent ID is \"B1\""), {dataText(png)})});
    rig.start();
    rig.playing(QStringLiteral("A1"), QStringLiteral("Song"));
    std::optional<MusicQueue> answer;
    rig.player->queue([&](MusicQueue q) { answer = q; });
    ASSERT_TRUE(ScriptRig::waitFor([&] { return answer.has_value(); }));
    EXPECT_EQ(answer->items.size(), 2);
    // The pictures come after the queue's own answer and are shared through QueueArtwork, so they
    // need a separate wait.
    EXPECT_TRUE(ScriptRig::waitFor([&] { return rig.queueArtwork.images().value().value(QStringLiteral("B1")) == png; }));
    rig.settle();
    const int reads = rig.scriptsWith(QStringLiteral("shuffle enabled")).size();
    answer.reset();
    rig.player->queue([&](MusicQueue q) { answer = q; });
    ASSERT_TRUE(ScriptRig::waitFor([&] { return answer.has_value(); }));
    EXPECT_EQ(rig.scriptsWith(QStringLiteral("shuffle enabled")).size(), reads); // cached for this track
    EXPECT_FALSE(rig.queueArtwork.images().value().contains(QStringLiteral("B2"))); // no picture: skipped

    // Spotify lists nothing and runs nothing.
    PlayerRig spot(PlayerApp::spotify());
    answer.reset();
    spot.player->queue([&](MusicQueue q) { answer = q; });
    ASSERT_TRUE(ScriptRig::waitFor([&] { return answer.has_value(); }));
    EXPECT_EQ(answer->unavailable, QStringLiteral("Spotify doesn’t share its queue with other apps"));
}

TEST(ScriptablePlayerProviderTest, AsksForAutomationOncePerPlayerAndOnlyWithoutTheSystemSource)
{
    {
        PlayerRig rig(PlayerApp::spotify(), AutomationStatus::notDetermined);
        rig.start(AutomationStatus::notDetermined);
        for (const auto& q : rig.permissions->queries())
            EXPECT_FALSE(q.ask); // the system-wide source is on
    }
    PlayerRig rig(PlayerApp::spotify(), AutomationStatus::notDetermined);
    // Written before the start, so that the first look at the permission already finds the
    // system-wide source off.
    rig.defaults->write(Pref::nowPlayingSystemWide, false);
    rig.start(AutomationStatus::notDetermined);
    // The first query looks without asking; the second, made because the status is undetermined,
    // puts the question to the user.
    EXPECT_TRUE(rig.permissions->waitForQueries(2, patienceMs));
    EXPECT_TRUE(rig.permissions->queries().back().ask);
    EXPECT_TRUE(rig.defaults->read(Pref::automationAsked, spotify));
    // The stored mark for this player keeps a second update from asking again, though the status
    // is still undetermined.
    rig.player->updateAutomation(false);
    rig.settle();
    const auto queries = rig.permissions->queries();
    EXPECT_EQ(std::count_if(queries.begin(), queries.end(), [](const auto& q) { return q.ask; }), 1);

    // The player quits: the track goes, then the status.
    rig.playing(QStringLiteral("t"), QStringLiteral("Song"));
    const int changes = rig.changes;
    // Unlike emptying the running list, this announces the quit, and the provider reacts before
    // the call returns.
    rig.workspace.terminate(spotify);
    EXPECT_FALSE(rig.player->currentTrack());
    EXPECT_EQ(rig.changes, changes + 1);
    EXPECT_EQ(rig.player->automation(), AutomationStatus::notRunning);
    // The quit of an unrelated application leaves the provider unchanged.
    rig.workspace.terminate(QStringLiteral("org.other"));
    EXPECT_EQ(rig.changes, changes + 1);
}

} // namespace
} // namespace vesk::test::scriptable_player_test
