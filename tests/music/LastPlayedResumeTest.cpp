/*
 * Drives LastPlayedResume with simulated players, a simulated workspace and a hand-moved
 * scheduler, so no bus, process or real waiting is involved. Each test hands resume() a remembered
 * track and an action, then makes a player appear or moves time on, and checks what was sent, what
 * was started and which reason problem() gives. A command to a present player goes out at once;
 * for an absent one it is held until that player's name appears or launchWait runs out. Outcomes
 * arrive on a later turn of the event loop, so a test calls answers() before it reads a reason
 * that depends on one.
 */
#include "support/TestSupport.h"
#include "vesk/music/LastPlayedResume.h"
#include "vesk/platform/sim/SimMediaPlayers.h"
#include "vesk/platform/sim/SimWorkspace.h"

#include <QCoreApplication>

namespace vesk::test::LastPlayedResumeTest {

using Command = MediaPlayers::Command;

// Passing std::nullopt as the source gives a track that names no player to start.
LastPlayedStore::Track track(std::optional<QString> source = QStringLiteral("mpv"),
                             std::optional<QString> url = QStringLiteral("file:///music/a.ogg"))
{
    return {QStringLiteral("/t/1"), QStringLiteral("Song"), QStringLiteral("Ann"), std::nullopt, 200.0, source, url};
}

// resume holds on to the three simulators, so it stands last: it is built after them and destroyed
// before them.
struct Rig {
    SimMediaPlayers players;
    SimWorkspace workspace;
    ManualScheduler scheduler;
    LastPlayedResume resume{players, workspace, scheduler};

    Rig()
    {
        // Just "mpv" has an app entry here. Any other ID, such as "gone.player", cannot be
        // started. The longer name is the one the reasons show.
        workspace.extraIDs << QStringLiteral("mpv");
        workspace.namesByID.insert(QStringLiteral("mpv"), QStringLiteral("mpv Media Player"));
    }
    // The players answer on a later turn.
    void answers() { QCoreApplication::processEvents(); }
};

TEST(LastPlayedResume, PlayerOnTheBusTakesTheCommandAtOnce)
{
    // A running player keeps its place: no file is opened, nothing is started.
    const struct {
        const char* action;
        // playPause is expected to arrive as play, not as a toggle, since a remembered track is to
        // be started.
        Command command;
    } cases[] = {{"play", Command::play}, {"playPause", Command::play}, {"next", Command::next}, {"previous", Command::previous}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        Rig rig;
        rig.players.present << QStringLiteral("mpv");
        rig.resume.resume(track(), QString::fromLatin1(c.action));
        rig.answers();
        ASSERT_EQ(rig.players.sent.size(), 1);
        EXPECT_EQ(rig.players.sent[0].appID, QStringLiteral("mpv"));
        EXPECT_EQ(rig.players.sent[0].command, c.command);
        EXPECT_FALSE(rig.players.sent[0].uri);
        EXPECT_TRUE(rig.workspace.openedInBackground.isEmpty());
        EXPECT_EQ(rig.resume.problem().value(), QString());
    }
}

TEST(LastPlayedResume, AbsentPlayerIsStartedAndTheCommandWaitsForItsName)
{
    Rig rig;
    rig.resume.resume(track(), QStringLiteral("play"));
    EXPECT_EQ(rig.workspace.openedInBackground, QStringList{QStringLiteral("mpv")});
    EXPECT_TRUE(rig.workspace.openedApplications.isEmpty()); // not raised
    // One step short of the limit, the command is still held and no reason is due.
    rig.scheduler.advance(LastPlayedResume::launchWait - 1);
    EXPECT_TRUE(rig.players.sent.isEmpty());
    // Another player's arrival does not release the command: it waits for the source of the track.
    rig.players.appear(QStringLiteral("other"));
    EXPECT_TRUE(rig.players.sent.isEmpty());
    rig.players.appear(QStringLiteral("mpv"));
    rig.answers();
    ASSERT_EQ(rig.players.sent.size(), 1);
    // A fresh player has nothing to resume: it opens the remembered file.
    EXPECT_EQ(rig.players.sent[0].uri, QUrl(QStringLiteral("file:///music/a.ogg")));
    // Moving far past the limit shows that a give-up left over from the wait does not set a reason
    // after success.
    rig.scheduler.advance(10 * LastPlayedResume::launchWait);
    EXPECT_EQ(rig.resume.problem().value(), QString()); // the give-up went with the wait
    EXPECT_FALSE(rig.resume.isWaiting());
}

TEST(LastPlayedResume, SkipsToAStartedPlayerWithoutOpeningTheFile)
{
    Rig rig;
    rig.resume.resume(track(), QStringLiteral("play"));
    rig.resume.resume(track(), QStringLiteral("next")); // while it starts: the latest press counts
    EXPECT_EQ(rig.workspace.openedInBackground.size(), 1); // started once
    rig.players.appear(QStringLiteral("mpv"));
    rig.answers();
    ASSERT_EQ(rig.players.sent.size(), 1);
    EXPECT_EQ(rig.players.sent[0].command, Command::next);
    // Only play hands a fresh player the file; a skip goes without one even though the track has
    // an address.
    EXPECT_FALSE(rig.players.sent[0].uri);
}

TEST(LastPlayedResume, SaysWhyWhenTheCommandCannotWork)
{
    const QString mpvName = QStringLiteral("mpv Media Player");
    {
        SCOPED_TRACE("no source");
        Rig rig;
        // The wording is left open here; what counts is that there is a reason and that nothing is
        // started.
        rig.resume.resume(track(std::nullopt), QStringLiteral("play"));
        EXPECT_FALSE(rig.resume.problem().value().isEmpty());
        EXPECT_TRUE(rig.workspace.openedInBackground.isEmpty());
    }
    {
        SCOPED_TRACE("no entry");
        Rig rig;
        // This ID has no display name either, so the reason falls back to the ID itself.
        rig.resume.resume(track(QStringLiteral("gone.player")), QStringLiteral("play"));
        EXPECT_EQ(rig.resume.problem().value(), QString::fromUtf8("gone.player can\u2019t be started: no app entry for it"));
        EXPECT_TRUE(rig.workspace.openedInBackground.isEmpty());
    }
    {
        SCOPED_TRACE("never comes onto the bus");
        Rig rig;
        rig.resume.resume(track(), QStringLiteral("play"));
        // Exactly launchWait is enough to give up. Together with the launchWait - 1 check above,
        // this pins the limit from both sides.
        rig.scheduler.advance(LastPlayedResume::launchWait);
        EXPECT_EQ(rig.resume.problem().value(), mpvName + QStringLiteral(" started but takes no commands"));
        rig.players.appear(QStringLiteral("mpv")); // too late: nothing leaves after the reason
        rig.answers();
        EXPECT_TRUE(rig.players.sent.isEmpty());
    }
    {
        SCOPED_TRACE("cannot open a file");
        Rig rig;
        // The same refusal reads differently by command: here play carried a file, so the file is
        // blamed, while a refused skip gets the general text.
        rig.players.answer = MediaPlayers::Outcome::refused;
        rig.resume.resume(track(), QStringLiteral("play"));
        rig.players.appear(QStringLiteral("mpv"));
        rig.answers();
        EXPECT_EQ(rig.resume.problem().value(), QString::fromUtf8("mpv Media Player can\u2019t open the last track"));
    }
    {
        SCOPED_TRACE("refuses a skip");
        Rig rig;
        rig.players.present << QStringLiteral("mpv");
        rig.players.answer = MediaPlayers::Outcome::refused;
        rig.resume.resume(track(), QStringLiteral("next"));
        rig.answers();
        EXPECT_EQ(rig.resume.problem().value(), QString::fromUtf8("mpv Media Player didn\u2019t take the command"));
    }
}

TEST(LastPlayedResume, ALaterPressClearsTheReasonAndOutlivesTheEarlierAnswer)
{
    Rig rig;
    rig.resume.resume(track(QStringLiteral("gone.player")), QStringLiteral("play"));
    ASSERT_FALSE(rig.resume.problem().value().isEmpty());
    rig.players.present << QStringLiteral("mpv");
    rig.players.answer = MediaPlayers::Outcome::refused;
    rig.resume.resume(track(), QStringLiteral("next"));
    // The old reason is gone as soon as the button is pressed, before any answer has come.
    EXPECT_EQ(rig.resume.problem().value(), QString());
    rig.players.answer = MediaPlayers::Outcome::sent;
    rig.resume.resume(track(), QStringLiteral("previous")); // before the refusal arrives
    // The outcomes of both presses are due by now. The refusal belongs to "next", which "previous"
    // has replaced, so it may not set a reason.
    rig.answers();
    EXPECT_EQ(rig.resume.problem().value(), QString());
}

} // namespace vesk::test::LastPlayedResumeTest
