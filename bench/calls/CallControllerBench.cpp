// One poll of the in-call watch: the call app's microphone read from the sound server's picture and
// the call's state checked, four times a second for as long as a call runs.
#include "vesk/calls/CallActivityController.h"
#include "vesk/calls/CallAudio.h"
#include "vesk/core/ActivityManager.h"
#include "vesk/island/model/IslandVisibility.h"
#include "vesk/platform/sim/SimAppAudio.h"
#include "vesk/platform/sim/SimCallApps.h"

#include <benchmark/benchmark.h>

using namespace vesk;

namespace {

void BM_InCallPoll(benchmark::State& state)
{
    auto scheduler = std::make_shared<ManualScheduler>();
    ActivityManager manager(scheduler, scheduler->clockFrom(QDateTime(QDate(2026, 1, 1), QTime(9, 0), Qt::UTC)));
    SimAppAudio audio;
    SimCallApps apps;
    // A browser and a music player play while the phone app holds the microphone.
    audio.list = {AudioProcess{100, QStringLiteral("org.example.Browser"), false, true},
                  AudioProcess{200, QStringLiteral("org.example.Music"), false, true},
                  AudioProcess{300, QStringLiteral("com.apple.FaceTime"), true, true}};
    CallAudio callAudio(audio, apps);
    IslandVisibility visibility;
    CallActivityController controller(manager, scheduler, callAudio, visibility);
    CallBanner alert;
    alert.name = QStringLiteral("Anna Lopez");
    alert.answer = AXElement(1);
    alert.decline = AXElement(2);
    controller.callBannerChanged(alert);
    controller.startInCallWatch();
    for (auto _ : state)
        scheduler->advance(0.25);
    if (!controller.inCallWatchRunning())
        state.SkipWithError("the call ended");
}
BENCHMARK(BM_InCallPoll)->Name("in-call poll (3 audio processes)")->Unit(benchmark::kMicrosecond);

} // namespace
