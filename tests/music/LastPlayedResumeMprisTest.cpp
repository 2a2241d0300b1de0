// The last-played track resumed in a real mpv (with mpv-mpris) on a private session bus: the player
// is started from its desktop entry when it is gone and opens the file it last had.
#include "music/MusicTestSupport.h"
#include "platform/PrivateServices.h"
#include "vesk/music/LastPlayedResume.h"
#include "vesk/platform/linux/DesktopEntryWorkspace.h"
#include "vesk/platform/linux/MprisMediaPlayers.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

namespace vesk::test::LastPlayedResumeMprisTest {

// The object path is the same for each MPRIS player, so the helpers below tell players apart by
// service name alone.
const QString mprisPath = QStringLiteral("/org/mpris/MediaPlayer2");

// A property of the first player on the bus whose DesktopEntry is "mpv".
QVariant mpvProperty(QDBusConnection& bus, const QString& name,
                     const QString& interface = QStringLiteral("org.mpris.MediaPlayer2.Player"))
{
    // The name list is read afresh on each call, so a player that joined or left since the last
    // poll is seen. Matching by prefix also finds an instance whose name carries a suffix after
    // "mpv".
    for (const QString& service : bus.interface()->registeredServiceNames().value()) {
        if (!service.startsWith(QStringLiteral("org.mpris.MediaPlayer2.mpv")))
            continue;
        QDBusMessage get = QDBusMessage::createMethodCall(service, mprisPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                          QStringLiteral("Get"));
        get << interface << name;
        // The call blocks for at most patienceMs. An error reply moves on to the next matching
        // service, and with none left the caller gets an invalid QVariant, whose toString() is
        // empty.
        const QDBusReply<QDBusVariant> reply = bus.call(get, QDBus::Block, patienceMs);
        if (reply.isValid())
            return reply.value().variant();
    }
    return {};
}

QString mpvUrl(QDBusConnection& bus)
{
    // Metadata is a map nested in a variant, which QtDBus hands over still marshalled as a
    // QDBusArgument, so it has to be streamed into a QVariantMap before a key can be read. A
    // missing xesam:url gives an empty string, which the test polls on as "not loaded yet".
    const QVariant metadata = mpvProperty(bus, QStringLiteral("Metadata"));
    QVariantMap map;
    metadata.value<QDBusArgument>() >> map;
    return map.value(QStringLiteral("xesam:url")).toString();
}

void quitMpv(QDBusConnection& bus)
{
    // Quit belongs to the root MPRIS interface, not to the Player one. The test holds no QProcess
    // for the player that resume() starts, so it ends that one over the bus.
    for (const QString& service : bus.interface()->registeredServiceNames().value())
        if (service.startsWith(QStringLiteral("org.mpris.MediaPlayer2.mpv")))
            bus.call(QDBusMessage::createMethodCall(service, mprisPath, QStringLiteral("org.mpris.MediaPlayer2"), QStringLiteral("Quit")),
                     QDBus::Block, patienceMs);
}

TEST(LastPlayedResumeMpris, PlayStartsTheGonePlayerAndItPlaysTheRememberedFile)
{
    const QString mpv = findTool("mpv");
    VESK_REQUIRE_TOOL(mpv, "mpv");
    VESK_REQUIRE_TOOL(findTool("gio"), "gio");
    VESK_REQUIRE(QFile::exists("/etc/mpv/scripts/mpris.so"), "mpv-mpris");
    PrivateBus privateBus;
    VESK_REQUIRE(!privateBus.address.isEmpty(), "dbus-daemon");
    // The address is passed explicitly because DBUS_SESSION_BUS_ADDRESS is set further down. The
    // private bus keeps a player on the user's own session out of the test.
    QDBusConnection bus = QDBusConnection::connectToBus(privateBus.address, QStringLiteral("last-played-resume"));
    ASSERT_TRUE(bus.isConnected());

    QTemporaryDir home;
    QFile song(home.filePath("song.wav"));
    ASSERT_TRUE(song.open(QIODevice::WriteOnly));
    song.write(taggedWav(30));
    song.close();
    // The player's own entry, quiet for the test: no window, no sound card.
    ASSERT_TRUE(QDir().mkpath(home.filePath("data/applications")));
    // The file name gives the entry its ID, "mpv", which has to equal the source ID in the track
    // below. The workspace gets the parent folder "data" and the entry lies in its "applications"
    // folder.
    QFile entry(home.filePath("data/applications/mpv.desktop"));
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    // The entry passes no file, and mpv without one would exit at once. With --idle=yes it stays
    // on the bus to take the command.
    entry.write("[Desktop Entry]\nType=Application\nName=mpv Media Player\nExec=" + QFile::encodeName(mpv)
                + " --idle=yes --no-video --ao=null --no-terminal\n");
    entry.close();
    ScopedEnv env;
    env.set("DBUS_SESSION_BUS_ADDRESS", privateBus.address); // the entry's player joins this bus
    env.set("HOME", home.path());

    MprisMediaPlayers players(bus);
    DesktopEntryWorkspace workspace({home.filePath("data")});
    MainQueueScheduler scheduler;
    LastPlayedResume resume(players, workspace, scheduler);

    // mpv plays the song; the track remembered is what its MPRIS side reports.
    QProcess player;
    player.setProcessEnvironment(privateBus.environment());
    player.start(mpv, {"--no-video", "--ao=null", "--no-terminal", song.fileName()});
    ASSERT_TRUE(player.waitForStarted(patienceMs));
    // qWaitFor keeps the event loop turning, so bus signals can be delivered while the test waits.
    ASSERT_TRUE(QTest::qWaitFor([&] { return players.isPresent(QStringLiteral("mpv")); }, patienceMs));
    QString url;
    // The name can be on the bus before the file is loaded, so an empty address means try again.
    // The lambda leaves the first non-empty one in url.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !(url = mpvUrl(bus)).isEmpty(); }, patienceMs));
    player.terminate();
    ASSERT_TRUE(player.waitForFinished(patienceMs));
    // The process having ended is not enough: as long as players still lists mpv, the command
    // would go to it directly and nothing would be started from the entry.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !players.isPresent(QStringLiteral("mpv")); }, patienceMs));

    // The address is the one mpv reported, not one built from the path, so plays() later compares
    // two strings written by the same player.
    LastPlayedStore::Track track{QStringLiteral("/t/1"), QStringLiteral("Song"), QString(), std::nullopt, 30.0,
                                 QStringLiteral("mpv"), url};
    resume.resume(track, QStringLiteral("play"));
    // The started player opens the file when it lists its scheme; one that does not says so on the card.
    const QString cannotOpen = QString::fromUtf8("mpv Media Player can\u2019t open the last track");
    // Both parts are needed: an idle mpv has no matching address, and a loaded but paused one is
    // not "Playing".
    const auto plays = [&] {
        return mpvProperty(bus, QStringLiteral("PlaybackStatus")).toString() == QLatin1String("Playing") && mpvUrl(bus) == url;
    };
    // Either outcome ends the wait. Which of them is right depends on the started player's own
    // scheme list and is checked below.
    EXPECT_TRUE(QTest::qWaitFor([&] { return resume.problem().value() == cannotOpen || plays(); }, patienceMs))
        << "status " << mpvProperty(bus, QStringLiteral("PlaybackStatus")).toString().toStdString() << ", url "
        << mpvUrl(bus).toStdString() << " (remembered " << url.toStdString() << "), waiting " << resume.isWaiting()
        << ", reason " << resume.problem().value().toStdString();
    ASSERT_TRUE(players.isPresent(QStringLiteral("mpv"))) << "started from its entry";
    const QStringList schemes =
        mpvProperty(bus, QStringLiteral("SupportedUriSchemes"), QStringLiteral("org.mpris.MediaPlayer2")).toStringList();
    if (schemes.contains(QStringLiteral("file")))
        EXPECT_TRUE(plays()) << resume.problem().value().toStdString();
    else
        EXPECT_EQ(resume.problem().value(), cannotOpen);
    quitMpv(bus);
}

} // namespace vesk::test::LastPlayedResumeMprisTest
