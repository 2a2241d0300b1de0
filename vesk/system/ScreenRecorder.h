#pragma once

#include "vesk/core/Clock.h"
#include "vesk/core/Scheduler.h"
#include "vesk/platform/ScreenCapture.h"

#include <QDateTime>
#include <QMetaObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace vesk {

// Records the screen to a movie in the screenshot folder, one recording at a time, and reports each
// state change and the outcome of each recording (the movie's path, or an error text).
class ScreenRecorder final {
public:
    class State {
    public:
        enum class Case { recording, idle, starting, stopping };

        static State recording(const QDateTime& since) { return State(Case::recording, since); }
        static State idle() { return State(Case::idle, {}); }
        static State starting() { return State(Case::starting, {}); }
        static State stopping() { return State(Case::stopping, {}); }

        Case kind() const { return m_case; }
        std::optional<QDateTime> since() const { return m_case == Case::recording ? std::optional(m_since) : std::nullopt; }
        bool operator==(const State&) const = default;

    private:
        State(Case c, QDateTime since) : m_case(c), m_since(std::move(since)) {}
        Case m_case;
        QDateTime m_since;
    };

    struct Failure {
        QString error;
        bool operator==(const Failure&) const = default;
    };
    // The movie's path, or why the recording failed.
    using Outcome = std::variant<QString, Failure>;

    // How long a requested stop may take before the capture is killed.
    static constexpr double stopTimeout = 10;

    ScreenRecorder(ScreenCapture& capture, std::shared_ptr<Scheduler> scheduler, Clock now = systemClock());
    ~ScreenRecorder();
    ScreenRecorder(const ScreenRecorder&) = delete;
    ScreenRecorder& operator=(const ScreenRecorder&) = delete;

    const State& state() const { return m_state; }
    std::function<void(const State&)> onChange;
    std::function<void(const Outcome&)> onFinish;

    // Only from idle.
    void start();
    // Only while recording.
    void stop();

    // "<screenshot folder>/Screen Recording yyyy-MM-dd at HH.mm.ss.mov" in local time, numbered " 2", " 3", ...
    // when a file of that name exists (two recordings within one second).
    static QString recordingOutputPath(const QDateTime& date);

private:
    void setState(State state);
    void captureStarted();
    void finish(std::optional<QString> error);

    ScreenCapture& m_capture;
    std::shared_ptr<Scheduler> m_scheduler;
    Clock m_now;
    State m_state = State::idle();
    std::optional<QString> m_moviePath;
    ScheduledWork m_stopDeadline;
    QMetaObject::Connection m_capturing;
    QMetaObject::Connection m_finished;
    QMetaObject::Connection m_failed;
};

QString toString(ScreenRecorder::State::Case c);

} // namespace vesk
