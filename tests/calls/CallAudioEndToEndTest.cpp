// A call in progress followed by a softphone's real microphone stream on a private PulseAudio daemon.
#include "CallsTestSupport.h"

#include "platform/PrivateServices.h"
#include "vesk/core/ActivityManager.h"
#include "vesk/platform/linux/PostedCallApps.h"
#include "vesk/platform/linux/PulseAppAudio.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace vesk::test::call_audio_end_to_end_test {

using namespace vesk;
using namespace vesk::test;

namespace {

// Begins a call through the controller's banner and answer inputs, then lets pacat record from a
// private PulseAudio daemon in the softphone's place. The stream carries the application id
// registered with the call apps, so the call side can attribute the microphone to that app.
// Progress is read from trace lines written after the opening mark. The recording has to be seen
// as on before it is stopped, because the end of the call is expected to follow from the audio
// going off.
TEST(CallAudioEndToEnd, TheSoftphonesMicrophoneCarriesTheCall)
{
    PrivatePulse pulse;
    VESK_REQUIRE(pulse.running && !findTool("pacat").isEmpty(), "pulseaudio, pactl and pacat");
    const quint64 since = traceMark();
    auto scheduler = std::make_shared<MainQueueScheduler>();
    ActivityManager manager(scheduler);
    PulseAppAudio audio;
    PostedCallApps apps;
    apps.add(QStringLiteral("Softphone"), QStringLiteral("org.example.Softphone"));
    CallAudio callAudio(audio, apps);
    IslandVisibility visibility;
    CallActivityController controller(manager, scheduler, callAudio, visibility);

    controller.callBannerChanged(CallRig::alert(QStringLiteral("Anna Lopez"), QStringLiteral("Mobile")));
    controller.setAnsweredHere(true);
    controller.callBannerChanged(CallRig::inCall());
    ASSERT_TRUE(controller.ongoing());

    QProcess softphone;
    QProcessEnvironment env = pulse.env();
    env.insert(QStringLiteral("PULSE_SERVER"), pulse.server());
    // PULSE_PROP puts this property on the client's streams; it has to equal the id added to
    // `apps`, or the recording would not be reported under that id below.
    env.insert(QStringLiteral("PULSE_PROP"), QStringLiteral("application.id=org.example.Softphone"));
    softphone.setProcessEnvironment(env);
    softphone.start(findTool("pacat"), {"--record", "/dev/null"});
    const auto traced = [&](const char* line) { return traceLinesSince(since, QStringLiteral("call")).contains(QString::fromLatin1(line)); };
    // qWaitFor keeps processing events while it polls, so work queued on this thread can still
    // run; a plain blocking wait would hold it up.
    ASSERT_TRUE(QTest::qWaitFor([&] { return traced("call: audio on"); }, 30000));
    EXPECT_EQ(callAudio.describeInput(), "org.example.Softphone");

    softphone.terminate();
    softphone.waitForFinished(30000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return traced("call: ended"); }, 30000));
    // Checked without a further wait: the audio-off line has to be in the trace by the time the
    // call is reported ended.
    EXPECT_TRUE(traced("call: audio off"));
    const auto card = manager.activity(QStringLiteral("call"));
    ASSERT_TRUE(card && card->completion);
    EXPECT_EQ(card->completion->title, "Call Ended");
}

} // namespace

} // namespace vesk::test::call_audio_end_to_end_test
