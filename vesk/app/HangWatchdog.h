#pragma once

#include "vesk/core/Clock.h"

#include <QString>
#include <QStringList>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace vesk {

class Defaults;

// Notices when the main thread stops serving its event loop. A thread of its own posts a ping to
// the main thread and checks every cycle whether it has run. It watches from the loop's first
// answer: the launch before it is one long step, which a busy machine may take well over
// `sampleAfter` to finish, and which a relaunch would only begin again. After `sampleAfter` seconds
// without an answer it writes an alarm line to the diagnostics log and a stack sample of every thread into
// a "hang-<UTC time>.txt" file beside the log; after `relaunchAfter` seconds it starts a new copy
// of vesk and kills this one, at most once per `relaunchSpacing` ("watchdog.lastRestart").
class HangWatchdog final {
public:
    struct Timing {
        double cycle = 2.0;
        double sampleAfter = 10.0;
        double relaunchAfter = 25.0;
        double relaunchSpacing = 600.0;
        double samplerTimeLimit = 15.0; // the debugger must be done by then
        double pauseBeforeKill = 0.3;
        double longTurn = 0.1; // a turn of the main loop at least this long is reported
        double heldAfter = 5.0; // a wake this much later than the cycle: the whole process was held
    };
    // Hang files kept before a new sample is added.
    static constexpr int hangFilesKept = 4;

    // Everything the watchdog reaches outside itself, so tests can stand in for each part.
    struct Hooks {
        std::function<qint64()> uptimeNanoseconds; // monotonic; does not advance while suspended
        Clock clock;                               // file names and "watchdog.lastRestart"
        Defaults* defaults = nullptr;              // holds "watchdog.lastRestart"
        QString folder;                            // where hang files go
        std::function<void(const QString&)> writeLine;              // the alarm lines
        std::function<void(std::function<void()>)> postToMain;      // delivers the ping
        // When set, asked instead of posting pings: whether the main loop has turned or sat
        // waiting for events since the last question (MainLoopPulse).
        std::function<bool()> mainLoopServed;
        // With it: the longest turn of the main loop since the last question (nanoseconds), and
        // where a long one is reported.
        std::function<qint64()> longestTurn;
        std::function<void(double seconds)> reportLongTurn;
        std::function<void(const QString& path)> sample;            // writes a stack sample there
        std::function<void()> relaunch;                             // starts the new copy
        std::function<void()> killProcess;                          // ends this process
    };
    // The real ones: CLOCK_MONOTONIC, the system clock, the standard settings store, the
    // diagnostics folder and log, the main event loop (its pulse when it runs on GLib, else
    // pings), writeStackSample, relaunchProgram with this
    // program's path (read now, not by the hung process later) and `launch`, this copy's command
    // line as main() saw it, and SIGKILL. Call on the main thread.
    static Hooks applicationHooks(const Timing& timing, const QStringList& launch = {});

    HangWatchdog(Timing timing, Hooks hooks);
    // Stops and joins the thread. The application keeps its watchdog until it quits.
    ~HangWatchdog();
    HangWatchdog(const HangWatchdog&) = delete;
    HangWatchdog& operator=(const HangWatchdog&) = delete;

    // Starts the thread "vesk.hang-watchdog" (once); its first check comes one cycle later.
    void start();

    // One pass of the loop as the thread runs it after each cycle's sleep: report the cycle's
    // longest turn when it was long, then post a ping when the last one was answered (or none was
    // posted yet), else measure the stall and act on it. With `mainLoopServed` the loop's own turns
    // answer, and nothing is posted.
    // Public so tests can drive the loop by hand without the thread.
    void check();
    // The thread woke `seconds` later than its cycle: the whole process was held (stopped, or given
    // no processor), the main thread with it, so that time is no stall of the main thread.
    void wasHeld(double seconds);
    // Prunes all but the newest hang files, then writes a new sample.
    void sampleHang();
    // Relaunches and kills the process when the last relaunch is more than `relaunchSpacing`
    // ago; otherwise does nothing.
    void relaunchAfterHang(double stallSeconds);

    // "hang-2026-03-04T09-05-07Z.txt" for that moment (UTC, whole seconds, "-" for ":").
    static QString hangFileName(const QDateTime& time);
    // A stack sample of every thread of `pid` into `path` (created owner-only): a debugger in batch
    // mode ("gdb -p <pid> -batch -ex 'thread apply all bt'") given `timeLimit` seconds, and when that
    // gives nothing, a dump of /proc/<pid>/task/*/{comm,stat,wchan,stack}.
    static void writeStackSample(qint64 pid, const QString& path, double timeLimit);
    // Starts a new copy of `program` with `launch`'s arguments that waits for our single-instance
    // lock (detached, its output to the null device). Failures are ignored.
    static void relaunchProgram(const QString& program, const QStringList& launch);

private:
    struct PingBox;
    void loop();

    Timing m_timing;
    Hooks m_hooks;
    std::shared_ptr<PingBox> m_ping;
    // Loop state, owned by the watchdog thread.
    qint64 m_pingTime = 0;
    bool m_sampled = false;
    bool m_first = true;
    bool m_serving = false; // the main loop answered once: the launch before is one step, not a stall

    std::mutex m_stopMutex;
    std::condition_variable m_stopChanged;
    bool m_stop = false;
    std::thread m_thread;
};

// Starts the application's watchdog with the real hooks. Keep it until the application quits.
std::unique_ptr<HangWatchdog> startHangWatchdog();

} // namespace vesk
