// Which clients record and play, read from a private PulseAudio daemon with a null sink.
#include "PrivateServices.h"

#include "vesk/platform/linux/PulseAppAudio.h"
#include "vesk/platform/linux/PulseOutputAudio.h"

#include <QProcess>
#include <QSignalSpy>

namespace vesk::test::pulse_app_audio_test {

using namespace vesk;
using namespace vesk::test;

namespace {

// A recording or playing client of the private daemon, named by its application id.
std::unique_ptr<QProcess> startClient(const PrivatePulse& pulse, const QString& appID, const QStringList& arguments)
{
    auto p = std::make_unique<QProcess>();
    QProcessEnvironment env = pulse.env();
    env.insert(QStringLiteral("PULSE_SERVER"), pulse.server());
    env.insert(QStringLiteral("PULSE_PROP"), QStringLiteral("application.id=") + appID);
    p->setProcessEnvironment(env);
    p->start(findTool("pacat"), arguments);
    return p;
}

std::optional<AudioProcess> find(const PulseAppAudio& audio, const QString& appID)
{
    for (const AudioProcess& p : audio.processes())
        if (p.bundleID == appID)
            return p;
    return std::nullopt;
}

TEST(PulseAppAudio, RecordingAndPlayingClients)
{
    PrivatePulse pulse;
    VESK_REQUIRE(pulse.running && !findTool("pacat").isEmpty(), "pulseaudio, pactl and pacat");
    PulseAppAudio audio;
    QCoreApplication::processEvents();
    EXPECT_TRUE(audio.processes().isEmpty());
    EXPECT_FALSE(audio.defaultInputRunning());

    QSignalSpy changed(&audio, &AppAudio::changed);
    const QString phone = QStringLiteral("org.example.Softphone");
    auto recorder = startClient(pulse, phone, {"--record", "/dev/null"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return find(audio, phone) && find(audio, phone)->input; }, patienceMs));
    // The snapshot changes on the pulse thread; the announcement reaches the main thread a turn later.
    EXPECT_TRUE(QTest::qWaitFor([&] { return changed.size() >= 1; }, patienceMs));
    EXPECT_EQ(find(audio, phone)->pid, std::int32_t(recorder->processId()));
    EXPECT_FALSE(find(audio, phone)->output);
    EXPECT_TRUE(QTest::qWaitFor([&] { return audio.defaultInputRunning(); }, patienceMs));

    const QString player = QStringLiteral("org.example.Player");
    auto playing = startClient(pulse, player, {"--playback", "/dev/zero"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return find(audio, player) && find(audio, player)->output; }, patienceMs));
    EXPECT_FALSE(find(audio, player)->input);
    // In the server's client order: the recorder connected first.
    EXPECT_EQ(audio.processes().first().bundleID, phone);

    recorder->terminate();
    recorder->waitForFinished(patienceMs);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !find(audio, phone); }, patienceMs));
    playing->terminate();
    playing->waitForFinished(patienceMs);
    ASSERT_TRUE(QTest::qWaitFor([&] { return audio.processes().isEmpty(); }, patienceMs));
}

TEST(PulseAppAudio, SharesOneConnectionWithTheVolumeAndOutlivesItsPartner)
{
    PrivatePulse pulse;
    VESK_REQUIRE(pulse.running && !findTool("pacat").isEmpty(), "pulseaudio, pactl and pacat");
    auto connection = std::make_shared<PulseConnection>();
    auto volume = std::make_unique<PulseOutputAudio>(connection);
    PulseAppAudio audio(connection);
    ASSERT_TRUE(volume->defaultSink());
    EXPECT_TRUE(volume->isConnected());

    // Each hears its own facilities: a recorder reaches the call side while the volume still reads.
    const QString phone = QStringLiteral("org.example.Softphone");
    auto recorder = startClient(pulse, phone, {"--record", "/dev/null"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return find(audio, phone) && find(audio, phone)->input; }, patienceMs));
    const std::uint32_t sink = *volume->defaultSink();
    EXPECT_EQ(volume->setVolume(sink, 0.3f), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::abs(volume->sink(sink)->volume - 0.3f) < 0.01f; }, patienceMs));

    // One user going leaves the connection to the other.
    volume.reset();
    recorder->terminate();
    recorder->waitForFinished(patienceMs);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !find(audio, phone); }, patienceMs));
}

} // namespace

} // namespace vesk::test::pulse_app_audio_test
