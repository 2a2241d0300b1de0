#include "music/MusicTestSupport.h"
#include "platform/PrivateServices.h"
#include "support/FifoReleaser.h"
#include "vesk/core/CappedText.h"
#include "vesk/music/MusicSourceRouter.h"
#include "vesk/platform/linux/DesktopEntryWorkspace.h"
#include "vesk/platform/linux/ProcProcessTable.h"

#include <QBuffer>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <csignal>
#include <sys/stat.h>

namespace vesk::test::NowPlayingAdapterTest {

QString adapterProgram() { return veskBinaryDir() + QStringLiteral("/vesk-nowplaying"); }

// The adapter's streamed lines as they come, and the state they add up to.
struct Stream {
    QProcess process;
    QByteArray pending;
    QList<QJsonObject> lines;
    QJsonObject state;

    Stream(const QProcessEnvironment& env)
    {
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel); // sanitizer reports show
        process.start(adapterProgram(), {"stream", "--debounce=60"});
        process.waitForStarted(patienceMs);
    }
    ~Stream()
    {
        process.terminate();
        process.waitForFinished(patienceMs);
    }
    void read()
    {
        pending += process.readAllStandardOutput();
        qsizetype newline;
        while ((newline = pending.indexOf('\n')) >= 0) {
            const QJsonObject line = QJsonDocument::fromJson(pending.left(newline)).object();
            pending.remove(0, newline + 1);
            lines << line;
            const QJsonObject payload = line.value("payload").toObject();
            if (!line.value("diff").toBool())
                state = QJsonObject();
            for (auto it = payload.begin(); it != payload.end(); ++it)
                if (it.value().isNull())
                    state.remove(it.key());
                else
                    state.insert(it.key(), it.value());
        }
    }
    // Waits for a line that `test` accepts; answers it.
    std::optional<QJsonObject> waitForLine(const std::function<bool(const QJsonObject&)>& test)
    {
        qsizetype seen = 0;
        std::optional<QJsonObject> found;
        // The answer is `found`, empty when the patience ran out.
        (void)QTest::qWaitFor([&] {
            read();
            for (; seen < lines.size() && !found; ++seen)
                if (test(lines[seen]))
                    found = lines[seen];
            return found.has_value();
        }, patienceMs);
        return found;
    }
    bool waitForState(const std::function<bool(const QJsonObject&)>& test)
    {
        return QTest::qWaitFor([&] {
            read();
            return test(state);
        }, patienceMs);
    }
};

QJsonObject payloadOf(const QJsonObject& line) { return line.value("payload").toObject(); }

struct FakePlayerRig {
    PrivateBus bus;
    QTemporaryDir runtime;
    std::unique_ptr<Client> player;

    bool startPlayer()
    {
        if (bus.address.isEmpty())
            return false;
        player = std::make_unique<Client>(bus, fixtureProgram(QStringLiteral("fake_mpris_player")), QStringList());
        return player->waitFor("ready\n");
    }
    QProcessEnvironment env() const
    {
        QProcessEnvironment e = bus.environment();
        e.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        return e;
    }
    void tell(const QByteArray& command) { player->process.write(command + '\n'); }
    int adapter(const QStringList& arguments, const QProcessEnvironment& environment) const
    {
        QProcess p;
        p.setProcessEnvironment(environment);
        p.start(adapterProgram(), arguments);
        (void)QTest::qWaitFor([&] { return p.state() == QProcess::NotRunning; }, patienceMs);
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }
};

TEST(NowPlayingAdapter, FollowsTheFakePlayerAndReachesIt)
{
    const QString playerctl = findTool("playerctl");
    VESK_REQUIRE_TOOL(playerctl, "playerctl");
    FakePlayerRig rig;
    VESK_REQUIRE(!rig.bus.address.isEmpty(), "dbus-daemon");
    ASSERT_TRUE(rig.startPlayer());
    rig.tell("entry spotify");
    rig.tell("title First");
    rig.tell("artist Ann");
    rig.tell("length 200000000");
    rig.tell("status Playing");
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return rig.bus.run(playerctl, {"-p", "vesktest", "metadata", "title"}).trimmed() == "First";
    }, patienceMs));
    rig.bus.run(playerctl, {"-p", "vesktest", "next"});
    EXPECT_TRUE(rig.player->waitFor("call Next\n"));

    Stream stream(rig.env());
    // The first line is a whole payload.
    const auto first = stream.waitForLine([](const QJsonObject&) { return true; });
    ASSERT_TRUE(first);
    EXPECT_FALSE(first->contains("diff"));
    EXPECT_EQ(payloadOf(*first).value("title"), "First");
    EXPECT_EQ(payloadOf(*first).value("artist"), "Ann");
    EXPECT_EQ(payloadOf(*first).value("duration").toDouble(), 200);
    EXPECT_EQ(payloadOf(*first).value("bundleIdentifier"), "com.spotify.client");
    EXPECT_EQ(payloadOf(*first).value("contentItemIdentifier"), "/vesktest/track/1");
    EXPECT_EQ(payloadOf(*first).value("playing"), true);

    rig.tell("title Second");
    const auto second = stream.waitForLine([](const QJsonObject& l) { return payloadOf(l).value("title") == "Second"; });
    ASSERT_TRUE(second);
    EXPECT_EQ(second->value("diff"), true);

    // Texts are cut before they are sent: a player may report megabytes.
    rig.tell("title " + QByteArray(200'000, 'l'));
    const auto longTitle = stream.waitForLine([](const QJsonObject& l) {
        return payloadOf(l).value("title").toString().startsWith("llll");
    });
    ASSERT_TRUE(longTitle);
    EXPECT_EQ(payloadOf(*longTitle).value("title").toString(), QString(maxMetadataTextLength, QLatin1Char('l')));

    rig.tell("status Paused");
    EXPECT_TRUE(stream.waitForLine([](const QJsonObject& l) { return payloadOf(l).value("playing") == false; }));

    rig.tell("seeked 30000000");
    const auto seeked = stream.waitForLine([](const QJsonObject& l) { return payloadOf(l).value("elapsedTime") == 30; });
    ASSERT_TRUE(seeked);
    const QDateTime stamp = QDateTime::fromString(payloadOf(*seeked).value("timestamp").toString(), Qt::ISODateWithMs);
    EXPECT_TRUE(stamp.isValid());
    EXPECT_EQ(stamp.timeSpec(), Qt::UTC);

    QTemporaryDir pictures;
    const QString cover = pictures.filePath("cover.png");
    QFile file(cover);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(pngBytes());
    file.close();
    rig.tell("art " + QUrl::fromLocalFile(cover).toEncoded());
    EXPECT_TRUE(stream.waitForState([](const QJsonObject& s) {
        return s.value("artworkData").toString() == QString::fromLatin1(pngBytes().toBase64());
    }));
    // A new track drops the picture until its own is read; one that is no picture never comes.
    QFile text(pictures.filePath("notes.png"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a picture");
    text.close();
    rig.tell("trackid /vesktest/track/2");
    rig.tell("art " + QUrl::fromLocalFile(text.fileName()).toEncoded());
    EXPECT_TRUE(stream.waitForState([](const QJsonObject& s) { return !s.contains("artworkData"); }));

    // Commands reach the player the stream follows.
    EXPECT_EQ(rig.adapter({"send", "4"}, rig.env()), 0);
    EXPECT_TRUE(rig.player->waitFor("call Next\ncall Next\n"));
    EXPECT_EQ(rig.adapter({"seek", "12500000"}, rig.env()), 0);
    EXPECT_TRUE(rig.player->waitFor("call SetPosition /vesktest/track/2 12500000\n"));
    EXPECT_EQ(rig.adapter({"seek", "900000000"}, rig.env()), 0); // clamped to the length
    EXPECT_TRUE(rig.player->waitFor("call SetPosition /vesktest/track/2 200000000\n"));
    rig.tell("can CanPause false");
    EXPECT_TRUE(stream.waitForLine([](const QJsonObject&) { return true; }));
    rig.adapter({"send", "1"}, rig.env());
    EXPECT_EQ(rig.adapter({"send", "0"}, rig.env()), 0);
    EXPECT_TRUE(rig.player->waitFor("call Play\n"));
    EXPECT_FALSE(rig.player->output.contains("call Pause"));

    // Bad arguments and a missing bus.
    for (const QStringList& bad : QList<QStringList>{{}, {"send", "2"}, {"send", "-1"}, {"seek", "1.5"}, {"seek", "12e3"},
                                                     {"stream", "--debounce=x"}, {"dance"}})
        EXPECT_EQ(rig.adapter(bad, rig.env()), 64) << bad.join(' ').toStdString();
    QProcessEnvironment noBus = rig.env();
    noBus.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + rig.runtime.filePath("no-bus"));
    EXPECT_EQ(rig.adapter({"send", "0"}, noBus), 2);

    // The player going leaves nothing.
    rig.tell("quit");
    const auto gone = stream.waitForLine([](const QJsonObject& l) { return !l.contains("diff") && payloadOf(l).isEmpty(); });
    EXPECT_TRUE(gone) << "last line " << QJsonDocument(stream.lines.constLast()).toJson().toStdString() << "player "
                      << rig.player->process.state() << ", stream " << stream.process.state() << " "
                      << stream.process.exitCode();
}

TEST(NowPlayingAdapter, WebArtworkOnlyFromASuccessfulAnswerThatIsAPicture)
{
    FakePlayerRig rig;
    VESK_REQUIRE(!rig.bus.address.isEmpty(), "dbus-daemon");
    ASSERT_TRUE(rig.startPlayer());
    QTemporaryDir files;
    auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile file(files.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    write("cover.png", pngBytes());
    write("notes.txt", "not a picture");
    write("huge.png", pngBytes() + QByteArray(10 * 1024 * 1024, '\0'));
    Client server(rig.bus, fixtureProgram(QStringLiteral("http_file_server")), {files.path()});
    ASSERT_TRUE(server.waitFor("\n"));
    const QByteArray base = "http://127.0.0.1:" + server.output.split(' ').value(1).trimmed();

    rig.tell("title Web");
    rig.tell("status Playing");
    Stream stream(rig.env());
    ASSERT_TRUE(stream.waitForState([](const QJsonObject& s) { return s.value("title") == "Web"; }));
    int track = 0;
    // Each address is a new track's picture; a marker change after the request shows what came of it.
    for (const QByteArray& path : {QByteArray("/404/cover.png"), QByteArray("/200/notes.txt"), QByteArray("/200/huge.png")}) {
        SCOPED_TRACE(path.toStdString());
        rig.tell("trackid /web/" + QByteArray::number(++track));
        rig.tell("art " + base + path);
        ASSERT_TRUE(server.waitFor("GET " + path));
        rig.tell("album marker " + QByteArray::number(track));
        ASSERT_TRUE(stream.waitForState([&](const QJsonObject& s) { return s.value("album") == QString("marker %1").arg(track); }));
        EXPECT_FALSE(stream.state.contains("artworkData"));
    }
    rig.tell("trackid /web/ok");
    rig.tell("art " + base + "/200/cover.png");
    EXPECT_TRUE(stream.waitForState([](const QJsonObject& s) {
        return s.value("artworkData").toString() == QString::fromLatin1(pngBytes().toBase64());
    }));
}

// A local artwork path is read only as a regular file of sane size: a FIFO, a device or a huge file
// there never holds the adapter, which goes on reporting the player.
TEST(NowPlayingAdapter, LocalArtworkThatIsNoPlainFileIsPassedOver)
{
    FakePlayerRig rig;
    VESK_REQUIRE(!rig.bus.address.isEmpty(), "dbus-daemon");
    ASSERT_TRUE(rig.startPlayer());
    QTemporaryDir files;
    const QString fifo = files.filePath("fifo.png");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString huge = files.filePath("huge.png");
    QFile file(huge);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(pngBytes());
    ASSERT_TRUE(file.resize(2LL * 1024 * 1024 * 1024));
    file.close();

    rig.tell("title Local");
    rig.tell("status Playing");
    Stream stream(rig.env());
    ASSERT_TRUE(stream.waitForState([](const QJsonObject& s) { return s.value("title") == "Local"; }));
    FifoReleaser releaser(QFile::encodeName(fifo));
    int track = 0;
    for (const QString& path : {fifo, QStringLiteral("/dev/zero"), huge}) {
        SCOPED_TRACE(path.toStdString());
        rig.tell("trackid /local/" + QByteArray::number(++track));
        rig.tell("art " + QUrl::fromLocalFile(path).toEncoded());
        rig.tell("album marker " + QByteArray::number(track));
        ASSERT_TRUE(stream.waitForState([&](const QJsonObject& s) { return s.value("album") == QString("marker %1").arg(track); }));
        EXPECT_FALSE(stream.state.contains("artworkData"));
    }
    EXPECT_FALSE(releaser.finish());
}

// A call of 64 MiB sent to the adapter's connection: libdbus would stop reading it for good once
// 63 MiB are in hand; the stream goes on following the player.
TEST(NowPlayingAdapter, KeepsReadingAfterAHugeMessage)
{
    FakePlayerRig rig;
    VESK_REQUIRE(!rig.bus.address.isEmpty(), "dbus-daemon");
    ASSERT_TRUE(rig.startPlayer());
    rig.tell("title First");
    rig.tell("status Playing");
    Stream stream(rig.env());
    ASSERT_TRUE(stream.waitForState([](const QJsonObject& s) { return s.value("title") == "First"; }));

    QString adapter;
    {
        QDBusConnection bus = QDBusConnection::connectToBus(rig.bus.address, QStringLiteral("vesk-adapter-test"));
        for (const QString& name : bus.interface()->registeredServiceNames().value())
            if (name.startsWith(QLatin1Char(':')) && bus.interface()->servicePid(name).value() == uint(stream.process.processId()))
                adapter = name;
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("vesk-adapter-test"));
    ASSERT_FALSE(adapter.isEmpty());
    const QByteArray answer = rig.bus.run(fixtureProgram(QStringLiteral("huge_notify")), {"64", adapter});
    EXPECT_TRUE(answer.startsWith("error ")) << answer.constData();
    rig.tell("title After");
    EXPECT_TRUE(stream.waitForState([](const QJsonObject& s) { return s.value("title") == "After"; }))
        << "stream " << stream.process.state() << ", last title " << stream.state.value("title").toString().left(20).toStdString();
}

TEST(NowPlayingAdapter, TheStreamDiesWithItsParent)
{
    FakePlayerRig rig;
    VESK_REQUIRE(!rig.bus.address.isEmpty(), "dbus-daemon");
    // A parent that starts the stream and waits, then dies without a word once the stream runs.
    const QString output = rig.runtime.filePath("stream.out");
    QProcess parent;
    parent.setProcessEnvironment(rig.env());
    parent.start("/bin/sh", {"-c", "\"$0\" stream --debounce=60 </dev/null >\"$1\" & echo $!; wait", adapterProgram(), output});
    ASSERT_TRUE(parent.waitForStarted(patienceMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return parent.canReadLine(); }, patienceMs));
    const pid_t stream = pid_t(parent.readLine().trimmed().toInt());
    ASSERT_GT(stream, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(output).size() > 0; }, patienceMs)); // its first line
    parent.kill();
    ASSERT_TRUE(parent.waitForFinished(patienceMs));
    EXPECT_TRUE(QTest::qWaitFor([&] { return ::kill(stream, 0) != 0; }, patienceMs));
    ::kill(stream, SIGKILL);
}

TEST(NowPlayingAdapter, FollowsThePlayerThatStartedPlayingLast)
{
    FakePlayerRig rig;
    VESK_REQUIRE(!rig.bus.address.isEmpty(), "dbus-daemon");
    ASSERT_TRUE(rig.startPlayer());
    Client second(rig.bus, fixtureProgram(QStringLiteral("fake_mpris_player")), {"vesksecond"});
    ASSERT_TRUE(second.waitFor("ready\n"));
    rig.tell("title From first");
    rig.tell("status Playing");
    second.process.write("entry google-chrome\ntitle From second\nstatus Paused\n");

    Stream stream(rig.env());
    EXPECT_TRUE(stream.waitForState([](const QJsonObject& s) { return s.value("title") == "From first"; }));
    // The second player starts: a whole payload of it.
    second.process.write("status Playing\n");
    const auto switched = stream.waitForLine([](const QJsonObject& l) { return payloadOf(l).value("title") == "From second"; });
    ASSERT_TRUE(switched);
    EXPECT_FALSE(switched->contains("diff"));
    EXPECT_EQ(payloadOf(*switched).value("bundleIdentifier"), "com.google.Chrome");
    // Commands go to the player the stream follows.
    EXPECT_EQ(rig.adapter({"send", "4"}, rig.env()), 0);
    EXPECT_TRUE(second.waitFor("call Next\n"));
    EXPECT_FALSE(rig.player->output.contains("call Next"));
    // It pauses while the first still plays: back to the first.
    second.process.write("status Paused\n");
    EXPECT_TRUE(stream.waitForLine([](const QJsonObject& l) {
        return !l.contains("diff") && payloadOf(l).value("title") == "From first";
    }));
}

struct MpvRig : FakePlayerRig {
    QTemporaryDir music;
    QProcess mpv;

    bool startMpv(const QString& program)
    {
        QFile song(music.filePath("song.wav"));
        QFile cover(music.filePath("cover.png"));
        if (!song.open(QIODevice::WriteOnly) || !cover.open(QIODevice::WriteOnly))
            return false;
        song.write(taggedWav());
        cover.write(pngBytes());
        song.close();
        cover.close();
        QProcessEnvironment e = env();
        e.insert("HOME", music.path());
        e.insert("XDG_CONFIG_HOME", music.filePath("config"));
        mpv.setProcessEnvironment(e);
        mpv.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        mpv.setStandardOutputFile(QProcess::nullDevice());
        mpv.start(program, {"--no-video", "--ao=null", "--loop=inf", "--no-terminal", song.fileName()});
        return mpv.waitForStarted(patienceMs);
    }
    ~MpvRig()
    {
        mpv.terminate();
        if (!mpv.waitForFinished(patienceMs))
            mpv.kill();
    }
};

bool mprisPluginInstalled() { return QFile::exists("/etc/mpv/scripts/mpris.so") || QFile::exists("/usr/lib/mpv-mpris/mpris.so"); }

TEST(NowPlayingAdapter, ReportsWhatMpvPlays)
{
    const QString mpv = findTool("mpv");
    VESK_REQUIRE_TOOL(mpv, "mpv");
    VESK_REQUIRE(mprisPluginInstalled(), "mpv-mpris");
    MpvRig rig;
    VESK_REQUIRE(!rig.bus.address.isEmpty(), "dbus-daemon");
    ASSERT_TRUE(rig.startMpv(mpv));
    Stream stream(rig.env());
    ASSERT_TRUE(stream.waitForState([](const QJsonObject& s) {
        return s.value("title") == "Vesk Song" && s.contains("artworkData") && s.value("playing") == true;
    })) << QJsonDocument(stream.state).toJson().toStdString();
    EXPECT_EQ(stream.state.value("artist"), "Vesk Band");
    EXPECT_EQ(stream.state.value("album"), "Vesk Album");
    EXPECT_NEAR(stream.state.value("duration").toDouble(), 1.0, 0.05);
    EXPECT_EQ(stream.state.value("bundleIdentifier"), "mpv");
    EXPECT_EQ(stream.state.value("artworkData").toString(), QString::fromLatin1(pngBytes().toBase64()));
}

// The processes of this user running exactly these leading arguments.
QList<pid_t> processesRunning(const QStringList& arguments)
{
    QList<pid_t> found;
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool numeric = false;
        const pid_t pid = pid_t(entry.toInt(&numeric));
        QFile file("/proc/" + entry + "/cmdline");
        if (!numeric || !file.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> args = file.readAll().split('\0');
        QStringList texts;
        for (const QByteArray& a : args)
            texts << QString::fromLocal8Bit(a);
        if (texts.mid(0, arguments.size()) == arguments)
            found << pid;
    }
    return found;
}

TEST(NowPlayingAdapter, TheSystemSourceFollowsMpvThroughTheAdapter)
{
    const QString mpv = findTool("mpv");
    VESK_REQUIRE_TOOL(mpv, "mpv");
    VESK_REQUIRE(mprisPluginInstalled(), "mpv-mpris");
    MpvRig rig;
    VESK_REQUIRE(!rig.bus.address.isEmpty(), "dbus-daemon");
    ScopedEnv env;
    env.set("DBUS_SESSION_BUS_ADDRESS", rig.bus.address);
    env.set("XDG_RUNTIME_DIR", rig.runtime.path());
    ScopedDefaults defaults;
    QTemporaryDir data;
    MainQueueScheduler scheduler;
    DesktopEntryWorkspace workspace({data.path()});
    ProcProcessTable processes;
    auto system = std::make_shared<SystemNowPlayingProvider>(
        SystemNowPlayingProvider::Adapter{adapterProgram(), data.filePath("vesk")}, scheduler, systemClock(), &workspace,
        &processes);
    MusicSourceRouter router({system}, systemClock());
    const quint64 since = traceMark();
    auto traces = [&] { return traceLinesSince(since); };

    ASSERT_TRUE(rig.startMpv(mpv));
    system->start();
    EXPECT_TRUE(traces().contains("now playing (system): stream started"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return traces().contains("music source → SystemNowPlayingProvider mpv"); }, patienceMs))
        << traces().join('\n').toStdString();
    // mpv names the track after its file until it has read the file's tags.
    EXPECT_TRUE(QTest::qWaitFor([&] { return router.currentTrack() && router.currentTrack()->title == "Vesk Song"; }, patienceMs))
        << (router.currentTrack() ? router.currentTrack()->title.toStdString() : std::string("no track"));
    EXPECT_TRUE(router.playbackState().isPlaying());
    EXPECT_TRUE(QTest::qWaitFor([&] { return bool(router.artwork()); }, patienceMs));

    // Killed: the end is reported with its signal, and a new stream starts two seconds later.
    const QStringList command{data.filePath("vesk/vesk-nowplaying"), "stream"};
    const QList<pid_t> running = processesRunning(command);
    ASSERT_EQ(running.size(), 1);
    ::kill(running.first(), SIGKILL);
    EXPECT_TRUE(QTest::qWaitFor([&] { return traces().contains("now playing (system): stream ended (9)"); }, patienceMs));
    EXPECT_TRUE(QTest::qWaitFor([&] { return traces().count("now playing (system): stream started") == 2; }, patienceMs));

    // mpv quits: nothing plays.
    rig.mpv.terminate();
    EXPECT_TRUE(QTest::qWaitFor([&] { return traces().endsWith("music source → none") || traces().contains("music source → none"); },
                                patienceMs));
    EXPECT_EQ(router.active(), nullptr);
    system->stop();
    EXPECT_TRUE(QTest::qWaitFor([&] { return processesRunning(command).isEmpty(); }, patienceMs));
}

} // namespace vesk::test::NowPlayingAdapterTest
