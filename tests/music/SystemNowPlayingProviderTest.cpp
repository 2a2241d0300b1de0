/*
 * Feeds adapter output to the system-wide music source and checks the track, position, artwork and
 * queue text it makes of it. Output arrives as one JSON payload a line; a full payload replaces
 * the merged state, while a diff changes only the keys it names, and the track is read from the
 * result. The rig counts the announced changes and owns the clock, so positions are worked out
 * against a time the test moves itself. Commands go the other way: they run the fake adapter as a
 * separate process, which writes its arguments to a log that the test waits for.
 */
#include "music/MusicTestSupport.h"
#include "vesk/core/CappedText.h"
#include "vesk/core/PreferenceKeys.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonObject>
#include <QTest>

#include <csignal>
#include <cmath>

namespace vesk::test::SystemNowPlayingProviderTest {

// Base64 is plain ASCII, so reading it as Latin-1 changes nothing.
QString base64(const QByteArray& bytes) { return QString::fromLatin1(bytes.toBase64()); }

// A payload from "mpv" that is playing: the position was `elapsed` seconds at the time `stamp`.
// The source adds the time since the stamp on its own.
QJsonObject playing(const QString& title, double elapsed, const QString& stamp)
{
    return {{"title", title}, {"bundleIdentifier", "mpv"}, {"playing", true}, {"elapsedTime", elapsed}, {"timestamp", stamp}};
}

// Milliseconds are kept so that the extrapolated positions come out exact.
QString isoAt(const QDateTime& date) { return date.toUTC().toString(Qt::ISODateWithMs); }

TEST(SystemNowPlayingProvider, OutputIsReadLineByLineWhateverTheChunks)
{
    SystemSourceRig rig;
    const QByteArray first = payloadLine({{"title", "One"}});
    // Seven bytes are the start of a line and no more, so nothing may be announced until the rest
    // has arrived.
    rig.source.consumeAdapterOutput(first.left(7));
    EXPECT_EQ(rig.changes, 0);
    rig.source.consumeAdapterOutput(first.mid(7));
    EXPECT_EQ(rig.source.currentTrack()->title, "One");
    EXPECT_EQ(rig.changes, 1);

    // Two lines at once are handled in order; junk lines between are skipped.
    rig.source.consumeAdapterOutput(payloadLine({{"title", "Two"}}) + "not json\n[1,2]\n{\"payload\":3}\n"
                                    + payloadLine({{"artist", "Ann"}}, true));
    // The second payload is a diff, so it adds the artist and leaves the title. The two real lines
    // take the count from 1 to 3; the junk between them adds nothing.
    EXPECT_EQ(rig.source.currentTrack()->title, "Two");
    EXPECT_EQ(rig.source.currentTrack()->artist, "Ann");
    EXPECT_EQ(rig.changes, 3);

    // A line past the limit is dropped unread, in one chunk or many; the next line counts.
    const QByteArray huge = "{\"payload\":{\"title\":\"" + QByteArray(SystemNowPlayingProvider::maxLineBytes, 'x') + "\"}}\n";
    // The title alone fills the limit and the JSON around it takes the line over. The last chunk
    // carries the newline, which ends the skipping; the payload after it is read as usual.
    for (qsizetype at = 0; at < huge.size(); at += 4 * 1024 * 1024)
        rig.source.consumeAdapterOutput(huge.mid(at, 4 * 1024 * 1024));
    rig.source.consumeAdapterOutput(payloadLine({{"title", "Three"}}));
    EXPECT_EQ(rig.source.currentTrack()->title, "Three");
    // Up by one from 3: the dropped line announced nothing.
    EXPECT_EQ(rig.changes, 4);
}

TEST(SystemNowPlayingProvider, DiffsMergeAndFullPayloadsReplace)
{
    SystemSourceRig rig;
    rig.feed({{"title", "T"}, {"album", "Al"}, {"duration", 200}});
    rig.feed({{"album", QJsonValue::Null}, {"artist", "A"}}, true);
    // A null in a diff removes its key, so the album goes; title and duration were not named and
    // stay.
    EXPECT_EQ(rig.source.state(), (QJsonObject{{"title", "T"}, {"artist", "A"}, {"duration", 200}}));
    // With no id in the payload one is made of app, title and artist joined by bars. No app is
    // known here, hence the leading bar.
    EXPECT_EQ(rig.source.currentTrack(), (MusicTrack{"|T|A", "T", "A", std::nullopt, 200.0}));

    rig.feed({{"title", "U"}});
    // A full payload keeps nothing of what came before: the artist and the duration are gone too.
    EXPECT_EQ(rig.source.state(), (QJsonObject{{"title", "U"}}));

    // The title going clears the reading once; another title-less state tells nobody.
    const int before = rig.changes;
    rig.feed({{"title", QJsonValue::Null}}, true);
    EXPECT_FALSE(rig.source.currentTrack());
    EXPECT_EQ(rig.source.playbackState(), PlaybackState::stopped());
    rig.feed({{"artist", "B"}}, true);
    EXPECT_EQ(rig.changes, before + 1);
}

TEST(SystemNowPlayingProvider, TrackFieldsFromTheMergedState)
{
    // A payload fed to a fresh source, with the track and the app id expected from it. The track's
    // fields are id, title, artist, album and duration; empty braces in the last two mean none.
    struct Case {
        const char* name;
        QJsonObject payload;
        MusicTrack track;
        std::optional<QString> sourceID;
    };
    const Case cases[] = {
        {"fallback id with app", {{"title", "T"}, {"artist", "A"}, {"bundleIdentifier", "B"}}, {"B|T|A", "T", "A", {}, {}}, "B"},
        {"fallback id without app", {{"title", "T"}, {"artist", "A"}}, {"|T|A", "T", "A", {}, {}}, {}},
        {"parent app preferred", {{"title", "T"}, {"bundleIdentifier", "B"}, {"parentApplicationBundleIdentifier", "P"}},
         {"P|T|", "T", "Player P", {}, {}}, "P"},
        {"empty artist shows the app's name; the id keeps it empty",
         {{"title", "T"}, {"bundleIdentifier", "com.spotify.client"}},
         {"com.spotify.client|T|", "T", "Spotify", {}, {}}, "com.spotify.client"},
        {"content id preferred, empty accepted", {{"title", "T"}, {"contentItemIdentifier", ""}, {"uniqueIdentifier", 5}},
         {"", "T", "", {}, {}}, {}},
        {"unique id as decimal", {{"title", "T"}, {"uniqueIdentifier", 1234567}}, {"1234567", "T", "", {}, {}}, {}},
        {"zero duration is none", {{"title", "T"}, {"duration", 0}, {"album", "Al"}}, {"|T|", "T", "", "Al", {}}, {}},
        {"negative duration is none", {{"title", "T"}, {"duration", -3}}, {"|T|", "T", "", {}, {}}, {}},
        {"wrong types count as absent", {{"title", "T"}, {"artist", 3}, {"album", true}, {"duration", "9"}},
         {"|T|", "T", "", {}, {}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SystemSourceRig rig;
        // Names are needed only where the artist is empty and the app's name stands in. The id is
        // still built from the empty artist, so "P|T|" ends in a bar while the artist reads
        // "Player P".
        rig.workspace.namesByID.insert(QStringLiteral("com.spotify.client"), QStringLiteral("Spotify"));
        rig.workspace.namesByID.insert(QStringLiteral("P"), QStringLiteral("Player P"));
        rig.feed(c.payload);
        EXPECT_EQ(rig.source.currentTrack(), c.track);
        EXPECT_EQ(rig.source.sourceBundleID(), c.sourceID);
    }
}

// Megabytes of title would be measured by the pill and stored as the last-played track.
TEST(SystemNowPlayingProvider, EachTextIsCappedAtTheEntry)
{
    const QString huge = QString(3'200'000, QLatin1Char('t'));
    const QString capped = huge.left(maxMetadataTextLength);
    SystemSourceRig rig;
    rig.feed({{"title", huge}, {"artist", huge}, {"album", huge}, {"contentItemIdentifier", huge}, {"bundleIdentifier", huge}});
    // The id is cut like the other texts, because it comes from the payload as well.
    EXPECT_EQ(rig.source.currentTrack(), (MusicTrack{capped, capped, capped, capped, {}}));
    EXPECT_EQ(rig.source.sourceBundleID(), capped);

    // A cut never leaves half a surrogate pair.
    const QString emoji = QString(maxMetadataTextLength - 1, QLatin1Char('e')) + QString::fromUtf8("\xF0\x9F\x8E\xB5");
    // The note takes two UTF-16 units. After limit - 1 letters its first half would land on the
    // last allowed place, so the cut falls one earlier and the whole character is left out.
    rig.feed({{"title", emoji}});
    EXPECT_EQ(rig.source.currentTrack()->title, emoji.left(maxMetadataTextLength - 1));
}

TEST(SystemNowPlayingProvider, PositionRules)
{
    SystemSourceRig rig;
    // A reading 3 s old while playing has moved on by 3 s; one from the future has not moved.
    rig.feed(playing("T", 10, isoAt(rig.now().addSecs(-3))));
    // 10 s read 3 s ago gives 13.
    EXPECT_DOUBLE_EQ(rig.source.playbackState().position, 13);
    EXPECT_TRUE(rig.source.positionKnown());
    rig.feed(playing("U", 10, isoAt(rig.now().addSecs(5))));
    EXPECT_DOUBLE_EQ(rig.source.playbackState().position, 10);

    // The same reading again keeps the extrapolated position.
    rig.scheduler.advance(4);
    // After the 4 s advance, now + 1 is the same instant as the now + 5 sent before, so reading
    // and stamp are unchanged. The position has run on from 10 to 14 and must not start over.
    rig.feed(playing("U", 10, isoAt(rig.now().addSecs(1))));
    EXPECT_DOUBLE_EQ(rig.source.playbackState().livePosition(rig.now()), 14);

    // A fresh reading lagging by under 0.8 s does not move it back; by more it does.
    rig.feed(playing("U", 13.5, isoAt(rig.now())));
    // 13.5 is 0.5 s behind the running 14, which is taken as lag, so 14 stays.
    EXPECT_DOUBLE_EQ(rig.source.playbackState().position, 14);
    // 13.2 is 0.8 s behind and so no longer under the limit: the position moves back to it.
    rig.feed(playing("U", 13.2, isoAt(rig.now())));
    EXPECT_DOUBLE_EQ(rig.source.playbackState().position, 13.2);

    // Paused: the reading as it is, whatever the stamp.
    rig.feed({{"title", "U"}, {"bundleIdentifier", "mpv"}, {"elapsedTime", 7}, {"timestamp", isoAt(rig.now().addSecs(-9))}});
    // The payload has no "playing" key, which counts as paused. The stamp is 9 s old, yet nothing
    // is added to 7.
    EXPECT_EQ(rig.source.playbackState(), PlaybackState::paused(7));

    // No reading: position 0 and not known.
    rig.feed({{"title", "V"}, {"playing", true}});
    // Position 0 here only fills the gap; positionKnown() is what tells it from a track really at
    // its start.
    EXPECT_FALSE(rig.source.positionKnown());
    EXPECT_EQ(rig.source.playbackState(), PlaybackState::playing(0, rig.now()));
    // An unparsable stamp leaves the reading.
    rig.feed(playing("W", 4, QStringLiteral("yesterday")));
    EXPECT_DOUBLE_EQ(rig.source.playbackState().position, 4);
}

TEST(SystemNowPlayingProvider, ArtworkFollowsTheTrack)
{
    SystemSourceRig rig;
    const QByteArray red = pngBytes(Qt::red);
    rig.feed({{"title", "T"}, {"artworkData", base64(red)}});
    EXPECT_EQ(rig.source.artwork(), red);
    // Not Base64, or not a picture: the same track keeps its picture...
    const QString good = base64(red);
    // These are strings that are not Base64, sound Base64 of something that is no picture, and the
    // good text spoilt by a space, a line break, padding in the middle, a missing last character
    // or a letter outside the alphabet.
    const QString bads[] = {QStringLiteral("%%%"), base64("just text"), QStringLiteral("AAAA====x"), good.left(8) + ' ' + good.mid(8),
                            good.left(8) + '\n' + good.mid(8), good.left(8) + "====" + good.mid(8), good.left(good.size() - 1),
                            good.left(8) + QChar(0xe9) + good.mid(9), good.left(8) + QChar(0x4e00) + good.mid(9)};
    // The title stays "T" throughout, so each bad picture meets a track that still has its red
    // one.
    for (const QString& bad : bads) {
        rig.feed({{"title", "T"}, {"artworkData", bad}});
        EXPECT_EQ(rig.source.artwork(), red) << bad.toStdString();
    }
    // ...a new track drops it.
    rig.feed({{"title", "U"}, {"artworkData", QStringLiteral("%%%")}});
    EXPECT_FALSE(rig.source.artwork());
}

TEST(SystemNowPlayingProvider, CommandsRunTheAdapterWithTheirArguments)
{
    SystemSourceRig rig;
    const QString log = rig.dir.filePath(QStringLiteral("calls.log"));
    // The adapter gets this through its environment, which a process receives when it starts, so
    // it has to be set before the first command.
    qputenv("FAKE_NOWPLAYING_LOG", QFile::encodeName(log));
    rig.source.play();
    rig.source.pause();
    rig.source.next();
    rig.source.previous();
    rig.source.seek(-3);
    rig.source.seek(12.5);
    rig.source.seek(std::nan(""));
    rig.source.seek(INFINITY);
    // Eight calls give six lines. A seek before the start goes to 0, 12.5 s becomes 12500000
    // microseconds, and a seek to NaN or infinity runs nothing.
    const QStringList expected{"send 0", "send 1", "send 4", "send 5", "seek 0", "seek 12500000"};
    QStringList lines;
    EXPECT_TRUE(QTest::qWaitFor([&] {
        QFile file(log);
        lines = file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts) : QStringList();
        return lines.size() >= expected.size();
    }, patienceMs));
    qunsetenv("FAKE_NOWPLAYING_LOG");
    // The commands run as separate processes and may write in any order, so both lists are sorted
    // before they are compared.
    lines.sort();
    QStringList sorted = expected;
    sorted.sort();
    EXPECT_EQ(lines, sorted);
    // The adapter was installed owner-only.
    const auto permissions = QFileInfo(rig.installed()).permissions();
    // 0x0077 covers the read, write and execute bits of the group and of everyone else in Qt's
    // permission flags.
    EXPECT_EQ(permissions & 0x0077, 0);
    EXPECT_TRUE(permissions & QFileDevice::ExeOwner);
}

TEST(SystemNowPlayingProvider, QueueSaysThePlayerSharesNothing)
{
    SystemSourceRig rig;
    std::optional<MusicQueue> queue;
    // The callback has to run before queue() returns, because the next line reads the result
    // straight away. With no source yet, the sentence speaks of "Now Playing" instead of an app.
    rig.source.queue([&](MusicQueue q) { queue = q; });
    EXPECT_EQ(queue->unavailable, "Now Playing doesn’t share what plays next");
    rig.workspace.namesByID.insert(QStringLiteral("mpv"), QStringLiteral("mpv Media Player"));
    rig.feed({{"title", "T"}, {"bundleIdentifier", "mpv"}});
    rig.source.queue([&](MusicQueue q) { queue = q; });
    EXPECT_EQ(queue->unavailable, "mpv Media Player doesn’t share what plays next");
    EXPECT_TRUE(queue->items.isEmpty());
}

TEST(SystemNowPlayingProvider, MicrosecondsText)
{
    // Seconds are multiplied by a million and cut to a whole number, not rounded: 0.0000019 s is
    // 1.9 microseconds and gives "1".
    EXPECT_EQ(SystemNowPlayingProvider::microsecondsText(12.5), QByteArray("12500000"));
    EXPECT_EQ(SystemNowPlayingProvider::microsecondsText(-3), QByteArray("0"));
    EXPECT_EQ(SystemNowPlayingProvider::microsecondsText(0.0000019), QByteArray("1"));
    // Huge values stop at 9000000000000000000, which still fits a signed 64-bit integer.
    EXPECT_EQ(SystemNowPlayingProvider::microsecondsText(1e300), QByteArray("9000000000000000000"));
    // NaN and infinity give no text at all. Minus infinity is refused too, and not raised to 0 as
    // -3 is.
    EXPECT_FALSE(SystemNowPlayingProvider::microsecondsText(std::nan("")));
    EXPECT_FALSE(SystemNowPlayingProvider::microsecondsText(-INFINITY));
}

} // namespace vesk::test::SystemNowPlayingProviderTest
