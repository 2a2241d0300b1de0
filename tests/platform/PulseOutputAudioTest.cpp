// The PulseAudio backend against a private daemon with a null sink, driven by pactl.
#include "PrivateServices.h"

#include "vesk/platform/linux/PulseOutputAudio.h"

#include <QSignalSpy>

namespace vesk::test::pulse_output_audio_test {

using namespace vesk;
using namespace vesk::test;

TEST(PulseOutputAudio, FollowsTheDefaultSinkAndWritesAtOnce)
{
    PrivatePulse pulse;
    VESK_REQUIRE(pulse.running, "pulseaudio and pactl");
    PulseOutputAudio audio;
    ASSERT_TRUE(audio.isConnected());
    const auto index = audio.defaultSink();
    ASSERT_TRUE(index);
    EXPECT_EQ(QString::number(*index), pulse.pactl({"list", "short", "sinks"}).section(QLatin1Char('\t'), 0, 0));
    EXPECT_TRUE(audio.serverName().contains(QStringLiteral("pulseaudio"), Qt::CaseInsensitive)) << audio.serverName().toStdString();

    QCoreApplication::processEvents(); // the announcements of the first picture
    QSignalSpy changed(&audio, &OutputAudio::sinkChanged);
    pulse.pactl({"set-sink-volume", "@DEFAULT_SINK@", "30%"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return changed.size() >= 1; }, patienceMs));
    EXPECT_NEAR(audio.sink(*index)->volume, 0.3f, 0.001f);
    EXPECT_EQ(changed.at(0).at(0).value<std::uint32_t>(), *index);

    // Our write is read back at once, before the server confirms it.
    ASSERT_EQ(audio.setVolume(*index, 0.5625f), 0);
    EXPECT_FLOAT_EQ(audio.sink(*index)->volume, 0.5625f);
    ASSERT_EQ(audio.setMuted(*index, true), 0);
    EXPECT_TRUE(audio.sink(*index)->muted);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pulse.volumePercent() == 56; }, patienceMs)) << pulse.volumePercent();
    EXPECT_EQ(pulse.pactl({"get-sink-mute", "@DEFAULT_SINK@"}), QStringLiteral("Mute: yes"));

    // A new default sink.
    QSignalSpy moved(&audio, &OutputAudio::defaultSinkChanged);
    pulse.pactl({"load-module", "module-null-sink", "sink_name=vesk_other"});
    pulse.pactl({"set-default-sink", "vesk_other"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return audio.defaultSink() && *audio.defaultSink() != *index; }, patienceMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return moved.size() >= 1; }, patienceMs));

    // The server goes away: no output device.
    pulse.stop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !audio.defaultSink(); }, patienceMs));
    EXPECT_FALSE(audio.sink(*index));
    EXPECT_NE(audio.setVolume(*index, 0.5f), 0);
}

TEST(PulseOutputAudio, AServerStartedLaterOrRestartedIsFollowed)
{
    VESK_REQUIRE(!findTool("pulseaudio").isEmpty() && !findTool("pactl").isEmpty(), "pulseaudio and pactl");
    PrivatePulse pulse(false);
    qputenv("PULSE_SERVER", QFile::encodeName(pulse.server()));
    PulseOutputAudio audio;
    EXPECT_FALSE(audio.isConnected());
    EXPECT_FALSE(audio.defaultSink());
    QSignalSpy moved(&audio, &OutputAudio::defaultSinkChanged);

    // The sound server starts after us: its socket appearing brings the connection.
    pulse.start();
    ASSERT_TRUE(pulse.running);
    ASSERT_TRUE(QTest::qWaitFor([&] { return audio.defaultSink().has_value(); }, patienceMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !moved.isEmpty(); }, patienceMs));
    ASSERT_EQ(audio.setVolume(*audio.defaultSink(), 0.25f), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pulse.volumePercent() == 25; }, patienceMs)) << pulse.volumePercent();

    // It restarts: gone, then back.
    pulse.stop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !audio.defaultSink(); }, patienceMs));
    pulse.start();
    ASSERT_TRUE(pulse.running);
    ASSERT_TRUE(QTest::qWaitFor([&] { return audio.defaultSink().has_value(); }, patienceMs));
    ASSERT_EQ(audio.setMuted(*audio.defaultSink(), true), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pulse.pactl({"get-sink-mute", "@DEFAULT_SINK@"}) == QStringLiteral("Mute: yes"); },
                                patienceMs));
}

TEST(PulseConnection, FindsTheSocketWhereLibpulseLooks)
{
    const QByteArray server = qgetenv("PULSE_SERVER");
    const QByteArray runtime = qgetenv("PULSE_RUNTIME_PATH");
    const QByteArray xdg = qgetenv("XDG_RUNTIME_DIR");
    qunsetenv("PULSE_RUNTIME_PATH");
    qputenv("XDG_RUNTIME_DIR", "/run/user/7");
    struct Case {
        const char* server;
        const char* socket;
    } cases[] = {{"", "/run/user/7/pulse/native"},
                 {"unix:/tmp/p/native", "/tmp/p/native"},
                 {"tcp:host:4713 unix:/tmp/q", "/tmp/q"},
                 {"/tmp/r", "/tmp/r"},
                 {"tcp:host:4713", ""}};
    for (const Case& c : cases) {
        qputenv("PULSE_SERVER", c.server);
        if (!*c.server)
            qunsetenv("PULSE_SERVER");
        EXPECT_EQ(PulseConnection::socketPath(), QString::fromLatin1(c.socket)) << c.server;
    }
    qputenv("PULSE_RUNTIME_PATH", "/tmp/pulse-rt");
    qunsetenv("PULSE_SERVER");
    EXPECT_EQ(PulseConnection::socketPath(), QStringLiteral("/tmp/pulse-rt/native"));
    for (const auto& [name, value] : {std::pair{"PULSE_SERVER", server}, {"PULSE_RUNTIME_PATH", runtime}, {"XDG_RUNTIME_DIR", xdg}})
        value.isNull() ? qunsetenv(name) : qputenv(name, value);
}

TEST(PulseOutputAudio, WithoutAServerEverythingIsAbsent)
{
    qputenv("PULSE_SERVER", "unix:/nonexistent/vesk-pulse");
    PulseOutputAudio audio;
    qunsetenv("PULSE_SERVER");
    EXPECT_FALSE(audio.isConnected());
    EXPECT_FALSE(audio.defaultSink());
    EXPECT_NE(audio.setMuted(0, true), 0);
}

} // namespace vesk::test::pulse_output_audio_test
