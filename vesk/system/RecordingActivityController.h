#pragma once

#include "vesk/core/ActivityController.h"
#include "vesk/core/ActivityManager.h"
#include "vesk/core/Published.h"
#include "vesk/platform/FileOpener.h"
#include "vesk/platform/FileReveal.h"
#include "vesk/system/ScreenRecorder.h"

#include <memory>

namespace vesk {

// Connects the screen recorder to the "recording" activity: live while capture runs, completed as
// "Recording saved" when the movie is written, gone when it fails. The menu-bar panel follows
// isRecording and its record row calls toggle().
class RecordingActivityController final : public ActivityController {
public:
    RecordingActivityController(ActivityManager& manager, ScreenCapture& capture, FileOpener& opener, FileReveal& reveal,
                                std::shared_ptr<Scheduler> scheduler, Clock now = systemClock());
    ~RecordingActivityController() override;

    Published<bool>& isRecording() { return m_isRecording; }
    ScreenRecorder& recorder() { return m_recorder; }

    void toggle();
    void perform(const QString& actionID, const Activity& activity) override;

    static Activity recordingActivity(const QDateTime& since, const QDateTime& now);

private:
    void recorderChanged(const ScreenRecorder::State& state);
    void recorderFinished(const ScreenRecorder::Outcome& outcome);

    ActivityManager& m_manager;
    FileOpener& m_opener;
    FileReveal& m_reveal;
    ScreenRecorder m_recorder;
    Published<bool> m_isRecording{false};
    Subscription m_registration; // this kind's slot in the manager, given back when we go
};

} // namespace vesk
