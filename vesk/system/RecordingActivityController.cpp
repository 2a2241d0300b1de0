/*
 * Shows a screen recording as one activity, from start to saved file. The recorder drives it
 * through two callbacks: a state change publishes the activity, and the finish either dismisses it
 * or completes it with the file. The file's path travels in the activity's artwork, where perform
 * finds it again when the user opens or reveals the recording. All steps address the activity by
 * the same fixed id.
 */
#include "vesk/system/RecordingActivityController.h"

#include "vesk/system/SystemTrace.h"

#include <QFileInfo>

namespace vesk {

namespace {

const QString recordingID = QStringLiteral("recording");

} // namespace

RecordingActivityController::RecordingActivityController(ActivityManager& manager, ScreenCapture& capture,
                                                         FileOpener& opener, FileReveal& reveal,
                                                         std::shared_ptr<Scheduler> scheduler, Clock now)
    : m_manager(manager), m_opener(opener), m_reveal(reveal), m_recorder(capture, std::move(scheduler), std::move(now))
{
    m_registration = m_manager.registerController(ActivityKind::recording, this);
    // The recorder is a member: its callbacks never outlive this controller.
    m_recorder.onChange = [this](const ScreenRecorder::State& state) { recorderChanged(state); };
    m_recorder.onFinish = [this](const ScreenRecorder::Outcome& outcome) { recorderFinished(outcome); };
}

RecordingActivityController::~RecordingActivityController() = default;

Activity RecordingActivityController::recordingActivity(const QDateTime& since, const QDateTime& now)
{
    Activity a;
    a.id = recordingID;
    a.kind = ActivityKind::recording;
    a.category = ActivityCategory::critical;
    a.title = QStringLiteral("Screen recording");
    a.subtitle = QStringLiteral("Full screen");
    a.icon = QStringLiteral("record.circle");
    a.state = ActivityState::idle;
    a.createdAt = since;
    a.updatedAt = now;
    // The action ids are matched as text in perform, so a renamed id has to change in both places.
    a.actions = {{QStringLiteral("stop"), QStringLiteral("Stop"), std::nullopt, ActivityActionItem::Role::destructive}};
    a.expiration = ActivityExpiration::untilDismissed;
    a.interaction = ActivityInteraction::none;
    a.showsInNotch = true;
    return a;
}

// Only asks the recorder; m_isRecording changes when the recorder reports back through its
// callbacks.
void RecordingActivityController::toggle()
{
    if (m_isRecording())
        m_recorder.stop();
    else
        m_recorder.start();
}

void RecordingActivityController::recorderChanged(const ScreenRecorder::State& state)
{
    switch (state.kind()) {
    case ScreenRecorder::State::Case::idle:
        m_isRecording.setIfChanged(false);
        break;
    case ScreenRecorder::State::Case::recording:
        m_isRecording.setIfChanged(true);
        // The recording state must carry its start time, which is dereferenced unchecked. It
        // becomes createdAt, while updatedAt takes the manager's clock.
        m_manager.upsert(recordingActivity(*state.since(), m_manager.now()));
        m_manager.activate(recordingID, false);
        break;
    default:
        break;
    }
}

void RecordingActivityController::recorderFinished(const ScreenRecorder::Outcome& outcome)
{
    m_isRecording.setIfChanged(false);
    // The outcome is either a failure or the path of the finished file, so after this branch the
    // path can be taken directly.
    if (const auto* failure = std::get_if<ScreenRecorder::Failure>(&outcome)) {
        Trace::recordingFailed(failure->error);
        m_manager.end(recordingID, ActivityState::dismissed);
        return;
    }
    const QString path = std::get<QString>(outcome);
    // Works on a copy and sets it back as a whole. If the activity is already gone, nothing is
    // set.
    QList<Activity> list = m_manager.activities().value();
    for (Activity& a : list)
        if (a.id == recordingID) {
            a.artwork = ActivityArtwork::file(QUrl::fromLocalFile(path));
            a.updatedAt = m_manager.now();
            // The list being looped over is moved away here, so the loop must end at once.
            m_manager.activities().set(std::move(list));
            break;
        }
    // The second text is the name of the folder holding the file: for “/data/Videos/a.mp4” it is
    // “Videos”. The “open” action is handled in perform.
    m_manager.complete(recordingID,
                       ActivityCompletion{QStringLiteral("Recording saved"), QFileInfo(QFileInfo(path).path()).fileName(),
                                          QStringLiteral("open"), QStringLiteral("play.fill")},
                       5);
}

void RecordingActivityController::perform(const QString& actionID, const Activity& activity)
{
    // Without artwork, or with one that is not a local file, there is no path; open and reveal
    // then just dismiss the activity.
    const auto url = activity.artwork ? activity.artwork->fileURL() : std::nullopt;
    const std::optional<QString> path = url && url->isLocalFile() ? std::optional(url->toLocalFile()) : std::nullopt;
    if (actionID == QLatin1String("stop")) {
        // The activity is not ended here, because recorderFinished settles it once the recorder
        // has its outcome.
        m_recorder.stop();
    } else if (actionID == QLatin1String("open")) {
        if (path)
            m_opener.open(*path, nullptr);
        m_manager.end(activity.id, ActivityState::dismissed);
    } else if (actionID == QLatin1String("reveal")) {
        if (path)
            m_reveal.reveal(*path);
        m_manager.end(activity.id, ActivityState::dismissed);
    }
}

} // namespace vesk
