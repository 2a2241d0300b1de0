// The screen recorder's states and outcomes, and the recording activity.
#include "SystemTestSupport.h"

#include "core/ActivityTestSupport.h"
#include "support/TestSupport.h"
#include "vesk/core/FileLocations.h"
#include "vesk/platform/sim/SimFileOpener.h"
#include "vesk/platform/sim/SimFileReveal.h"
#include "vesk/platform/sim/SimScreenCapture.h"
#include "vesk/system/RecordingActivityController.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QScopeGuard>

#include <ctime>

#include <gtest/gtest.h>

namespace vesk::test::recording_test {

using namespace vesk;
using namespace vesk::test;

namespace {

using S = ScreenRecorder::State::Case;

// The recorder is built from the capture, the scheduler and the clock, so those members must stay
// declared above it. Each test gets its own temporary folder, which is removed with the rig.
struct RecorderRig {
    ScopedDefaults defaults;
    QTemporaryDir folder;
    SimScreenCapture capture;
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
    // The hour, minute and second are single digits on purpose: the expected name 09.05.07 also
    // proves the zero padding. The clock stands still until a test sets it.
    ManualClock clock{QDateTime(QDate(2025, 3, 14), QTime(9, 5, 7))};
    ScreenRecorder recorder{capture, scheduler, clock.clock()};
    std::vector<S> states;
    std::vector<ScreenRecorder::Outcome> outcomes;

    RecorderRig()
    {
        // Without this the movie path would follow the desktop's own folders, and no test could
        // predict it.
        defaults.screenCapture().write(Pref::ScreenCapture::location, folder.path());
        // The callbacks are attached after construction, so the lists hold changes only. The idle
        // state the recorder begins in never shows up in them.
        recorder.onChange = [this](const ScreenRecorder::State& s) { states.push_back(s.kind()); };
        recorder.onFinish = [this](const ScreenRecorder::Outcome& o) { outcomes.push_back(o); };
    }
};

} // namespace

// Each case replays its steps on a fresh rig and compares the full lists, so an extra state or a
// second outcome fails just as a missing one does.
TEST(ScreenRecorder, States)
{
    struct Step {
        const char* what;
        std::function<void(RecorderRig&)> act;
    };
    // The states are the expected changes in order. An empty list means the steps must not be
    // noticed at all, as with callbacks that arrive while idle.
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::vector<S> states;
        std::vector<ScreenRecorder::Outcome> outcomes;
    };
    const auto start = Step{"start", [](RecorderRig& r) { r.recorder.start(); }};
    const auto frame = Step{"first frame", [](RecorderRig& r) { r.capture.firstFrame(); }};
    const auto stop = Step{"stop", [](RecorderRig& r) { r.recorder.stop(); }};
    const auto finish = Step{"finished", [](RecorderRig& r) { r.capture.finish(); }};
    const auto fail = Step{"failed", [](RecorderRig& r) { r.capture.fail("No display to record"); }};
    const QString movie = QStringLiteral("/Screen Recording 2025-03-14 at 09.05.07.mov");
    // The temporary folder is not known until a rig exists, so a successful outcome is written as
    // "*" and filled in by the loop below. That is why the array is not const.
    Case cases[] = {
        {"a whole recording", {start, frame, stop, finish}, {S::starting, S::recording, S::stopping, S::idle}, {QString("*")}},
        {"twice quickly", {start, start, frame}, {S::starting, S::recording}, {}},
        {"stop while starting does nothing", {start, stop}, {S::starting}, {}},
        {"no display", {start, fail}, {S::starting, S::idle}, {ScreenRecorder::Failure{"No display to record"}}},
        {"the child vanished", {start, frame, fail}, {S::starting, S::recording, S::idle},
         {ScreenRecorder::Failure{"No display to record"}}},
        {"ended before a frame", {start, finish}, {S::starting, S::idle}, {ScreenRecorder::Failure{"Nothing was recorded"}}},
        {"callbacks while idle", {finish, fail, stop}, {}, {}},
        {"success after a failure", {start, frame, fail, finish}, {S::starting, S::recording, S::idle},
         {ScreenRecorder::Failure{"No display to record"}}},
    };
    for (Case& c : cases) {
        RecorderRig rig;
        for (const Step& s : c.steps)
            s.act(rig);
        EXPECT_EQ(rig.states, c.states) << c.name;
        // Only the outcomes that hold a QString are movie paths. Failures keep the text given in
        // the table.
        for (auto& o : c.outcomes)
            if (auto* p = std::get_if<QString>(&o))
                *p = rig.folder.path() + movie;
        EXPECT_EQ(rig.outcomes, c.outcomes) << c.name;
    }
}

// The clock does not move between the two starts, so both recordings ask for the same name and the
// second must step aside to one ending in " 2".
TEST(ScreenRecorder, TwoRecordingsInOneSecondGetTwoFiles)
{
    RecorderRig rig;
    const QString first = rig.folder.path() + "/Screen Recording 2025-03-14 at 09.05.07.mov";
    rig.recorder.start();
    EXPECT_EQ(rig.capture.starts, QStringList{first});
    // An empty file is enough, because the name only has to be taken on disk when the second start
    // looks for a free one.
    QFile(first).open(QIODevice::WriteOnly);
    rig.capture.firstFrame();
    // The recorder must be back at idle first, since a start during another recording is ignored.
    rig.recorder.stop();
    rig.capture.finish();
    rig.recorder.start();
    EXPECT_EQ(rig.capture.starts.last(), rig.folder.path() + "/Screen Recording 2025-03-14 at 09.05.07 2.mov");
}

TEST(ScreenRecorder, TheMovieIsNamedInLocalTimeInAFolderMadeIfNeeded)
{
    // Locals are destroyed in reverse order, so this guard has to be declared before the variable
    // it follows. Swapped, tzset would read Asia/Tokyo again and leave later tests in that zone.
    const auto zoneBack = qScopeGuard([] { tzset(); }); // after the variable is put back
    ScopedVariable zone("TZ", "Asia/Tokyo");
    // Changing TZ is not enough by itself: the C library takes up the new zone when tzset reads
    // it.
    tzset();
    RecorderRig rig;
    // The folder GNOME Shell would make with its first screenshot, not there yet.
    const QString folder = rig.folder.path() + "/Pictures/Screenshots";
    rig.defaults.screenCapture().write(Pref::ScreenCapture::location, folder);
    // Tokyo is nine hours ahead of UTC, so 00:05:07 UTC is 09:05:07 there. A name made from the
    // UTC value would say 00.05.07.
    rig.clock.set(QDateTime(QDate(2025, 3, 14), QTime(0, 5, 7), Qt::UTC));
    rig.recorder.start();
    EXPECT_EQ(rig.capture.starts, QStringList{folder + "/Screen Recording 2025-03-14 at 09.05.07.mov"});
    EXPECT_TRUE(QFileInfo(folder).isDir());
}

TEST(ScreenRecorder, AStopThatHangsIsKilledAfterTenSeconds)
{
    RecorderRig rig;
    const TraceMark mark;
    rig.recorder.start();
    rig.capture.firstFrame();
    rig.recorder.stop();
    // The two advances sit on either side of the limit: at 9.9 s nothing may happen yet, and the
    // last 0.1 s reaches exactly 10 s.
    rig.scheduler->advance(9.9);
    EXPECT_EQ(rig.recorder.state().kind(), S::stopping);
    EXPECT_EQ(rig.capture.kills, 0);
    rig.scheduler->advance(0.1);
    EXPECT_EQ(rig.capture.kills, 1);
    EXPECT_EQ(rig.recorder.state().kind(), S::idle);
    // The hang counts as one failure with its own text, and no movie path is reported.
    EXPECT_EQ(rig.outcomes, (std::vector<ScreenRecorder::Outcome>{
                                ScreenRecorder::Failure{"The recording did not stop within 10 seconds"}}));
    EXPECT_EQ(mark.lines("recording stop: "), QStringList{"recording stop: The recording did not stop within 10 seconds"});

    // A stop that finishes in time leaves no kill pending.
    rig.recorder.start();
    // This also shows that the recorder can be used again after a kill.
    rig.capture.firstFrame();
    rig.recorder.stop();
    rig.capture.finish();
    // Twice the limit goes by. The count stays at 1, which is the kill from the first half of the
    // test.
    rig.scheduler->advance(20);
    EXPECT_EQ(rig.capture.kills, 1);
}

namespace {

// The controller's clock comes from the same scheduler that drives the activities, so moving the
// time with at() moves both together. The controller takes references to the members above it and
// must stay last among them.
struct RecordingRig {
    ScopedDefaults defaults;
    ActivityRig activities;
    SimScreenCapture capture;
    SimFileOpener opener;
    SimFileReveal reveal;
    RecordingActivityController controller{activities.manager, capture, opener, reveal, activities.scheduler,
                                           activities.scheduler->clockFrom(kActivityEpoch)};
    QString desktop = FileLocations::homeDir() + "/Desktop";

    RecordingRig() { QDir().mkpath(desktop); }
};

} // namespace

TEST(RecordingActivityController, LiveOnlyWhileCapturingThenSaved)
{
    RecordingRig rig;
    std::vector<bool> recording;
    // The observer hears changes and not the value at the time of subscribing: the list is exactly
    // {true} after the first frame.
    auto sub = rig.controller.isRecording().observe([&](bool v) { recording.push_back(v); });
    // Toggle and first frame happen at different times, 1 and 2, so that createdAt can tell which
    // of them started the activity.
    rig.activities.at(1);
    rig.controller.toggle();
    EXPECT_EQ(rig.activities.stateOf("recording"), "-") << "nothing while starting";
    rig.activities.at(2);
    rig.capture.firstFrame();
    const auto live = rig.activities.manager.activity("recording");
    ASSERT_TRUE(live);
    EXPECT_EQ(live->state, ActivityState::active);
    EXPECT_EQ(live->createdAt, rig.activities.date(2)) << "the clock counts from the first frame";
    EXPECT_EQ(live->title, QStringLiteral("Screen recording"));
    EXPECT_EQ(recording, std::vector<bool>{true});

    // The stop goes through the activity manager, the way a button on the activity would, and not
    // straight to the recorder.
    rig.activities.manager.perform("stop", "recording");
    EXPECT_EQ(rig.controller.recorder().state().kind(), S::stopping);
    EXPECT_EQ(rig.activities.stateOf("recording"), "active") << "stays until the movie is written";
    rig.capture.finish();
    const auto saved = rig.activities.manager.activity("recording");
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->state, ActivityState::completed);
    EXPECT_EQ(saved->completion, (ActivityCompletion{"Recording saved", QStringLiteral("Desktop"), QStringLiteral("open"),
                                                     QStringLiteral("play.fill")}));
    // The artwork must point at the very path that was handed to the capture.
    EXPECT_EQ(saved->artwork->fileURL()->toLocalFile(), rig.capture.starts.last());
    EXPECT_EQ(recording, (std::vector<bool>{true, false}));

    rig.activities.manager.perform("open", "recording");
    EXPECT_EQ(rig.opener.opened, rig.capture.starts);
    EXPECT_EQ(rig.activities.stateOf("recording"), "ended dismissed") << "at once, not after 5 s";
}

TEST(RecordingActivityController, AFailureLeavesOnlyATraceLine)
{
    RecordingRig rig;
    const TraceMark mark;
    rig.controller.toggle();
    // This failure comes before any frame, so there was never an activity to end and the state
    // stays "-". The next one fails while live and has to dismiss what is showing.
    rig.capture.fail("No display to record");
    EXPECT_EQ(rig.activities.stateOf("recording"), "-");
    rig.controller.toggle();
    rig.capture.firstFrame();
    rig.capture.fail("ffmpeg exited with code 255");
    EXPECT_EQ(rig.activities.stateOf("recording"), "ended dismissed");
    EXPECT_FALSE(rig.controller.isRecording().value());
    // Each failure is traced once, with the capture's own message after the prefix.
    EXPECT_EQ(mark.lines("recording"),
              (QStringList{"recording failed: No display to record", "recording failed: ffmpeg exited with code 255"}));

    // "reveal" without a movie only ends the activity.
    rig.controller.toggle();
    rig.capture.firstFrame();
    rig.activities.manager.perform("reveal", "recording");
    EXPECT_EQ(rig.activities.stateOf("recording"), "ended dismissed");
}

} // namespace vesk::test::recording_test
