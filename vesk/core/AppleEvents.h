#pragma once

#include "vesk/core/Clock.h"
#include "vesk/core/Scheduler.h"
#include "vesk/platform/AutomationPermissions.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <variant>

class QProcess;

namespace vesk {

// Runs Apple-event scripts in a child process of the script runner and reports this application's
// Automation permission toward other applications. Lives on the main thread; every answer is
// delivered there, at a later turn of the main queue, exactly once (and not at all once the
// caller's context object is gone).
class AppleEvents final : public QObject {
    Q_OBJECT
public:
    struct ScriptError {
        enum class Kind { failed, notAuthorized, timedOut };
        Kind kind = Kind::failed;
        QString text; // failed only: the launch error or the runner's standard error, trimmed

        static ScriptError failed(const QString& text) { return {Kind::failed, text}; }
        static ScriptError notAuthorized() { return {Kind::notAuthorized, {}}; }
        static ScriptError timedOut() { return {Kind::timedOut, {}}; }
        bool operator==(const ScriptError&) const = default;
    };
    // The script's trimmed output, or why it gave none.
    using Result = std::variant<QString, ScriptError>;
    using RunDone = std::function<void(const Result&)>;
    using StatusDone = std::function<void(AutomationStatus)>;

    // The script runner: `program` started with `arguments`, then "-e" and the script text. An empty
    // program means this system has none, and every run fails saying so.
    struct Runner {
        QString program;
        QStringList arguments;
        bool operator==(const Runner&) const = default;
    };

    // How long a permission check may keep its caller waiting before it answers from what is known.
    static constexpr double statusWait = 2.0;
    static constexpr double askingStatusWait = 120.0;
    // A granted answer younger than this is reused by callers that do not ask.
    static constexpr double grantedReuse = 30.0;
    // A check still unanswered after this long no longer holds back a new one for its target.
    static constexpr double checkStaleAfter = 30.0;
    static constexpr double askingCheckStaleAfter = 300.0;
    // At most this many system queries per target may be outstanding (hung queries included).
    static constexpr int maxOutstandingChecks = 3;
    // A timed-out runner that ignores the termination request is killed after this long.
    static constexpr double killGrace = 2.0;

    AppleEvents(std::shared_ptr<AutomationPermissions> permissions, Scheduler& scheduler,
                Clock clock = systemClock(), QObject* parent = nullptr);
    ~AppleEvents() override; // kills runners still running; their callers are not answered

    void setRunner(const Runner& runner);
    Runner runner() const { return m_runner; }

    // Runs `script`. The time-out applies only when the script names its target by
    // `application id "…"` (outside string literals and comments) and that target is authorised
    // when the time-out passes; otherwise the run waits for the runner to end.
    void run(const QString& script, double timeoutSeconds, QObject* context, RunDone done);
    // For pollers: starts the run only when no run for the same target (or, for a script without
    // one, the same script text) is still in flight; returns false, and never calls `done`, when
    // it skipped. A run stays in flight until its runner process has exited.
    bool runUnlessBusy(const QString& script, double timeoutSeconds, QObject* context, RunDone done);
    bool isBusy(const QString& target) const;

    // This application's Automation permission toward `bundleID`; with `ask`, the system may show its
    // consent prompt. Never fails: a query that does not answer in time gives the last known status,
    // or notDetermined.
    void status(const QString& bundleID, bool ask, QObject* context, StatusDone done);

    // Why automation cannot work here at all; empty when it can.
    QString unavailableReason() const;

    // The target of `script`: the text of the first `application id "…"` outside string literals,
    // comments and |identifiers|, or none.
    static std::optional<QString> scriptTarget(const QString& script);
    // The bytes of the first «data XXXX<hex digits>» in `text`; none without one or with an odd
    // number of digits.
    static std::optional<QByteArray> decodeData(const QString& text);

private:
    struct Waiter {
        QPointer<QObject> context;
        bool hasContext = false;
        bool live() const { return !hasContext || context; }
    };
    struct RunState {
        std::optional<QString> target;
        QString busyKey;
        QPointer<QProcess> process;
        Waiter waiter;
        RunDone done;
        bool answered = false;
        ScheduledWork timeout; // goes with the run
    };
    struct Known {
        AutomationStatus status = AutomationStatus::notDetermined;
        QDateTime at;
        quint64 check = 0; // the check that produced it: a later-started check wins
    };
    struct InFlight {
        quint64 check = 0;
        QDateTime startedAt;
    };
    struct StatusWaiter {
        QString bundleID;
        Waiter waiter;
        StatusDone done;
        ScheduledWork wait; // the end of the wait for an answer; goes with the waiter
    };

    void startRun(const QString& script, double timeoutSeconds, const QString& busyKey, QObject* context,
                  RunDone done);
    void answerRun(quint64 id, const Result& result);
    void endRun(quint64 id);
    void runnerFinished(quint64 id, int exitCode, bool crashed);
    void runTimedOut(quint64 id);
    void timedOutAuthorised(quint64 id);

    AutomationStatus knownOrNotDetermined(const QString& bundleID) const;
    bool holdsBack(const QHash<QString, InFlight>& checks, const QString& bundleID, double staleAfter) const;
    void statusWaitEnded(quint64 waiterId);
    void answerStatus(quint64 waiterId, AutomationStatus status);
    void checkReturned(const QString& bundleID, bool ask, quint64 check, AutomationStatus status);
    void deliverStatus(const Waiter& waiter, StatusDone done, AutomationStatus status);
    static QString busyKeyFor(const QString& script);

    std::shared_ptr<AutomationPermissions> m_permissions;
    Scheduler& m_scheduler;
    Clock m_clock;
    Runner m_runner;

    quint64 m_nextRun = 0;
    std::map<quint64, RunState> m_runs;
    QHash<QString, int> m_busy; // runs in flight per target (or per script text)

    quint64 m_nextCheck = 0;
    QHash<QString, Known> m_known;
    QHash<QString, InFlight> m_checks;       // checks without the prompt
    QHash<QString, InFlight> m_askingChecks; // checks that may show the prompt
    QHash<QString, int> m_outstanding;       // system queries not yet returned, per target
    quint64 m_nextStatusWaiter = 0;
    std::map<quint64, StatusWaiter> m_statusWaiters;
    std::map<quint64, quint64> m_waiterOfCheck; // check → status waiter still waiting for it
};

// "notAuthorized", "timedOut", or failed("…") with the text in its debug form.
QString toString(const AppleEvents::ScriptError& error);

} // namespace vesk
