#include "vesk/system/views/SystemViews.h"

#include "vesk/system/views/RecordingUI.h"
#include "vesk/system/views/ScreenshotUI.h"
#include "vesk/system/views/TimerUI.h"
#include "vesk/system/views/VolumeHUD.h"

namespace vesk::SystemViews {

IslandViewSet viewSet(const Context& c)
{
    IslandViewSet set;

    const ScreenshotUI::Environment shot{c.scheduler, c.engine, c.artwork, c.observeCopies};
    ActivityKindViews screenshot;
    screenshot.compactWings = [shot](const ActivityViewInput& in) {
        return std::make_unique<ScreenshotUI::CompactWings>(in, shot);
    };
    screenshot.wingGlyph = [shot](const ActivityViewInput& in) {
        return std::make_unique<ScreenshotUI::WingGlyph>(in, shot);
    };
    screenshot.detailView = [shot](const ActivityViewInput& in, const ActivityViewActions& actions) {
        return std::make_unique<ScreenshotUI::Detail>(in, actions, shot);
    };
    screenshot.pillContent = &ScreenshotUI::pillContent;
    set.kinds[ActivityKind::screenshot] = std::move(screenshot);

    const TimerUI::Environment timerEnv{c.scheduler, c.clock, c.engine};
    ActivityKindViews timer;
    timer.compactWings = [timerEnv](const ActivityViewInput& in) {
        return std::make_unique<TimerUI::CompactWings>(in, timerEnv);
    };
    timer.wingGlyph = [timerEnv](const ActivityViewInput& in) { return std::make_unique<TimerUI::WingGlyph>(in, timerEnv); };
    timer.detailView = [timerEnv](const ActivityViewInput& in, const ActivityViewActions& actions) {
        return std::make_unique<TimerUI::Detail>(in, actions, timerEnv);
    };
    timer.pillContent = &TimerUI::pillContent;
    set.kinds[ActivityKind::timer] = std::move(timer);

    const RecordingUI::Environment recordingEnv{c.scheduler, c.clock, c.engine};
    ActivityKindViews recording;
    recording.compactWings = [recordingEnv](const ActivityViewInput& in) {
        return std::make_unique<RecordingUI::CompactWings>(in, recordingEnv);
    };
    recording.pillContent = &RecordingUI::pillContent;
    set.kinds[ActivityKind::recording] = std::move(recording);
    AnimationEngine* engine = c.engine;
    set.compactParts.recordingDot = [engine](QWidget* parent) -> QWidget* { return new RecordingUI::Dot(engine, parent); };

    set.surfaces.volumeHUD = [engine](const SurfaceViewInput& in) {
        return std::make_unique<VolumeHUD::Wings>(in, engine);
    };
    return set;
}

} // namespace vesk::SystemViews
