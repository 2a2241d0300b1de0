#include "vesk/system/ScreenRecorder.h"

#include "vesk/system/FreePath.h"
#include "vesk/system/ScreenshotFolder.h"
#include "vesk/system/SystemTrace.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QObject>

namespace vesk {

QString toString(ScreenRecorder::State::Case c)
{
    using C = ScreenRecorder::State::Case;
    switch (c) {
    case C::recording: return QStringLiteral("recording");
    case C::idle: return QStringLiteral("idle");
    case C::starting: return QStringLiteral("starting");
    case C::stopping: return QStringLiteral("stopping");
    }
    return {};
}

ScreenRecorder::ScreenRecorder(ScreenCapture& capture, std::shared_ptr<Scheduler> scheduler, Clock now)
    : m_capture(capture), m_scheduler(std::move(scheduler)), m_now(std::move(now))
{
    m_capturing = QObject::connect(&m_capture, &ScreenCapture::capturing, &m_capture, [this] { captureStarted(); });
    m_finished = QObject::connect(&m_capture, &ScreenCapture::finished, &m_capture, [this] { finish(std::nullopt); });
    m_failed = QObject::connect(&m_capture, &ScreenCapture::failed, &m_capture,
                                [this](const QString& reason) { finish(reason); });
}

ScreenRecorder::~ScreenRecorder()
{
    QObject::disconnect(m_capturing);
    QObject::disconnect(m_finished);
    QObject::disconnect(m_failed);
}

QString ScreenRecorder::recordingOutputPath(const QDateTime& date)
{
    // The user's own time zone and locale, whatever zone the clock's date carries.
    const QString stamp = QLocale::system().toString(date.toLocalTime(), QStringLiteral("yyyy-MM-dd 'at' HH.mm.ss"));
    return firstFreePath(screenshotFolder() + QStringLiteral("/Screen Recording ") + stamp + QStringLiteral(".mov"));
}

void ScreenRecorder::setState(State state)
{
    m_state = std::move(state);
    if (onChange)
        onChange(m_state);
}

void ScreenRecorder::start()
{
    if (m_state.kind() != State::Case::idle)
        return;
    setState(State::starting());
    m_moviePath = recordingOutputPath(m_now());
    // The screenshot tool makes its folder with the first screenshot; a recording may come first.
    QDir().mkpath(QFileInfo(*m_moviePath).path());
    m_capture.start(*m_moviePath);
}

void ScreenRecorder::captureStarted()
{
    if (m_state.kind() == State::Case::starting)
        setState(State::recording(m_now()));
}

void ScreenRecorder::stop()
{
    if (m_state.kind() != State::Case::recording)
        return;
    setState(State::stopping());
    m_capture.stop();
    // A capture that ignores the request would hold the recorder in stopping for ever.
    m_stopDeadline = m_scheduler->schedule(stopTimeout, [this] {
        const QString error = QStringLiteral("The recording did not stop within 10 seconds");
        Trace::recordingStop(error);
        finish(error); // first, so the kill's own failure report finds the recorder idle
        m_capture.kill();
    });
}

void ScreenRecorder::finish(std::optional<QString> error)
{
    if (m_state.kind() == State::Case::idle)
        return;
    m_stopDeadline.cancel();
    const auto path = std::exchange(m_moviePath, std::nullopt);
    const bool captured = m_state.kind() != State::Case::starting;
    setState(State::idle());
    if (!onFinish)
        return;
    if (error)
        onFinish(Failure{*error});
    else if (!captured)
        onFinish(Failure{QStringLiteral("Nothing was recorded")});
    else if (path)
        onFinish(*path);
}

} // namespace vesk
