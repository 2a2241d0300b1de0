#include "vesk/app/HangWatchdog.h"

#include "vesk/app/AppTrace.h"
#include "vesk/app/MainLoopPulse.h"
#include "vesk/app/Relaunch.h"

#include "vesk/app/SingleInstance.h"
#include "vesk/core/Defaults.h"
#include "vesk/core/DiagnosticsLog.h"
#include "vesk/core/MainThread.h"
#include "vesk/core/PrivateFiles.h"
#include "vesk/core/Trace.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace vesk {

struct HangWatchdog::PingBox {
    std::mutex mutex;
    bool answered = false;
};

namespace {

qint64 monotonicNanoseconds()
{
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts); // stops while the computer is suspended
    return qint64(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

void sleepSeconds(double seconds)
{
    if (seconds > 0)
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

bool createPrivateFile(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC,
                          0600);
    if (fd < 0)
        return false;
    ::fchmod(fd, 0600);
    ::close(fd);
    return true;
}

QByteArray readProcFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArrayLiteral("(unreadable)");
    return file.readAll().trimmed();
}

// The kernel's view of every thread: name, state line, wait channel and (for the privileged)
// kernel stack. Used when no debugger can attach.
QByteArray procDump(qint64 pid)
{
    const QString base = QStringLiteral("/proc/%1/task").arg(pid);
    QByteArray out = "--- /proc/" + QByteArray::number(pid) + "/task\n";
    const QStringList tasks = QDir(base).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& tid : tasks) {
        const QString dir = base + QLatin1Char('/') + tid + QLatin1Char('/');
        out += "\nthread " + tid.toLatin1() + " \"" + readProcFile(dir + QStringLiteral("comm")) + "\"\n";
        out += "stat: " + readProcFile(dir + QStringLiteral("stat")) + '\n';
        out += "wchan: " + readProcFile(dir + QStringLiteral("wchan")) + '\n';
        out += "stack:\n" + readProcFile(dir + QStringLiteral("stack")) + '\n';
    }
    return out;
}

// Runs the debugger against `pid`, its standard output appended to `path`. True when it ended on
// its own with a usable backtrace.
bool debuggerSample(qint64 pid, const QString& path, double timeLimit)
{
    const QString gdb = QStandardPaths::findExecutable(QStringLiteral("gdb"));
    if (gdb.isEmpty())
        return false;
#ifdef PR_SET_PTRACER
    // Under Yama's restricted ptrace only ancestors may attach; name ourselves as the tracer so
    // our own children (and nobody else) may.
    ::prctl(PR_SET_PTRACER, ::getpid(), 0, 0, 0);
#endif
    QProcess debugger;
    debugger.setProgram(gdb);
    debugger.setArguments({QStringLiteral("-p"), QString::number(pid), QStringLiteral("-batch"), QStringLiteral("-nx"),
                           QStringLiteral("-ex"), QStringLiteral("thread apply all bt")});
    debugger.setStandardInputFile(QProcess::nullDevice());
    debugger.setStandardOutputFile(path, QIODevice::Append);
    debugger.setStandardErrorFile(QProcess::nullDevice());
    debugger.start();
    if (!debugger.waitForStarted(5000))
        return false;
    if (!debugger.waitForFinished(int(timeLimit * 1000))) {
        // SIGTERM first: gdb then detaches, where a SIGKILL could leave this process stopped.
        debugger.terminate();
        if (!debugger.waitForFinished(3000)) {
            debugger.kill();
            debugger.waitForFinished(3000);
        }
        return false;
    }
    if (debugger.exitStatus() != QProcess::NormalExit || debugger.exitCode() != 0)
        return false;
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.readAll().contains("Thread ");
}

} // namespace

HangWatchdog::Hooks HangWatchdog::applicationHooks(const Timing& timing, const QStringList& launch)
{
    Hooks hooks;
    hooks.uptimeNanoseconds = monotonicNanoseconds;
    hooks.clock = systemClock();
    hooks.defaults = &Defaults::standard();
    hooks.folder = diagnosticsFolder();
    hooks.writeLine = [](const QString& line) { writeDiagnosticLine(line); };
    hooks.postToMain = [](std::function<void()> fn) { vesk::postToMain(std::move(fn)); };
    if (auto pulse = MainLoopPulse::install()) {
        hooks.mainLoopServed = [pulse] { return pulse->servedSinceLastAsked(); };
        hooks.longestTurn = [pulse] { return pulse->takeLongestTurn(); };
        hooks.reportLongTurn = [](double seconds) { Trace::longMainLoopTurn(seconds); };
    }
    hooks.sample = [limit = timing.samplerTimeLimit](const QString& path) { writeStackSample(::getpid(), path, limit); };
    hooks.relaunch = [program = QCoreApplication::applicationFilePath(), launch] { relaunchProgram(program, launch); };
    hooks.killProcess = [] { ::kill(::getpid(), SIGKILL); };
    return hooks;
}

HangWatchdog::HangWatchdog(Timing timing, Hooks hooks)
    : m_timing(timing), m_hooks(std::move(hooks)), m_ping(std::make_shared<PingBox>())
{
}

HangWatchdog::~HangWatchdog()
{
    {
        std::lock_guard lock(m_stopMutex);
        m_stop = true;
    }
    m_stopChanged.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void HangWatchdog::start()
{
    if (m_thread.joinable())
        return;
    m_thread = std::thread([this] { loop(); });
}

void HangWatchdog::loop()
{
    ::prctl(PR_SET_NAME, "vesk.hang-watchdog", 0, 0, 0); // the kernel keeps the first 15 bytes
    const auto cycle = std::chrono::duration<double>(m_timing.cycle);
    for (;;) {
        const qint64 asleep = m_hooks.uptimeNanoseconds();
        {
            std::unique_lock lock(m_stopMutex);
            if (m_stopChanged.wait_for(lock, cycle, [this] { return m_stop; }))
                return;
        }
        if (const double late = double(m_hooks.uptimeNanoseconds() - asleep) / 1e9 - m_timing.cycle; late >= m_timing.heldAfter)
            wasHeld(late);
        check();
    }
}

void HangWatchdog::wasHeld(double seconds)
{
    m_pingTime += qint64(seconds * 1e9);
}

void HangWatchdog::check()
{
    if (m_hooks.longestTurn && m_hooks.reportLongTurn)
        if (const double longest = double(m_hooks.longestTurn()) / 1e9; longest >= m_timing.longTurn)
            m_hooks.reportLongTurn(longest);
    const qint64 now = m_hooks.uptimeNanoseconds();
    bool answered = false;
    if (m_hooks.mainLoopServed) {
        answered = m_hooks.mainLoopServed();
    } else {
        std::lock_guard lock(m_ping->mutex);
        answered = m_ping->answered;
        m_ping->answered = false;
    }
    if (answered)
        m_serving = true;
    if (m_first || answered) {
        // Never more than one ping outstanding; it only flips the flag, so it is safe to run late.
        if (!m_hooks.mainLoopServed)
            m_hooks.postToMain([box = m_ping] {
                std::lock_guard lock(box->mutex);
                box->answered = true;
            });
        m_pingTime = now;
        m_sampled = false;
        m_first = false;
        return;
    }
    if (!m_serving)
        return; // still launching
    const double stall = double(now - m_pingTime) / 1e9;
    if (stall >= m_timing.sampleAfter && !m_sampled) {
        m_hooks.writeLine(QStringLiteral("watchdog: main thread stuck ") + wholeNumberText(stall)
                          + QStringLiteral(" s \u2014 sampling"));
        sampleHang();
        m_sampled = true;
        if (stall >= m_timing.relaunchAfter)
            relaunchAfterHang(stall);
        return;
    }
    if (stall >= m_timing.relaunchAfter)
        relaunchAfterHang(stall);
}

QString HangWatchdog::hangFileName(const QDateTime& time)
{
    QString stamp = time.toUTC().toString(Qt::ISODate); // 2026-03-04T09:05:07Z
    stamp.replace(QLatin1Char(':'), QLatin1Char('-'));
    return QStringLiteral("hang-") + stamp + QStringLiteral(".txt");
}

void HangWatchdog::sampleHang()
{
    const QString folder = m_hooks.folder;
    const QString path = folder + QLatin1Char('/') + hangFileName(m_hooks.clock());

    // Names carry the time in fixed width, so name order is time order. Failures are ignored.
    const QDir dir(folder);
    QStringList hangFiles;
    for (const QString& name : dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        if (name.startsWith(QLatin1String("hang-")))
            hangFiles << name;
    }
    std::sort(hangFiles.begin(), hangFiles.end(), std::greater<>());
    for (qsizetype i = hangFiles.size() - 1; i >= hangFilesKept; --i)
        QFile::remove(dir.filePath(hangFiles.at(i)));

    // The diagnostics log makes the folder with its first line, but that line is written on its
    // own queue and may not be there yet (or the log may be off): make sure the sample has a home.
    ensurePrivateDirectory(folder);
    if (m_hooks.sample)
        m_hooks.sample(path);
}

void HangWatchdog::writeStackSample(qint64 pid, const QString& path, double timeLimit)
{
    if (!createPrivateFile(path))
        return;
    if (debuggerSample(pid, path, timeLimit))
        return;
    QFile file(path);
    if (file.open(QIODevice::Append))
        file.write(procDump(pid));
}

void HangWatchdog::relaunchAfterHang(double stallSeconds)
{
    if (!m_hooks.defaults)
        return;
    const double last = m_hooks.defaults->read(Pref::watchdogLastRestart);
    const double now = double(m_hooks.clock().toMSecsSinceEpoch()) / 1000.0;
    // A stored time in the future (the clock was set back) refuses until it lies 600 s behind us.
    if (now - last <= m_timing.relaunchSpacing)
        return;
    m_hooks.defaults->write(Pref::watchdogLastRestart, double(m_hooks.clock().toMSecsSinceEpoch()) / 1000.0);
    m_hooks.writeLine(QStringLiteral("watchdog: main thread stuck ") + wholeNumberText(stallSeconds)
                      + QStringLiteral(" s \u2014 restarting vesk"));
    if (m_hooks.relaunch)
        m_hooks.relaunch();
    sleepSeconds(m_timing.pauseBeforeKill);
    if (m_hooks.killProcess)
        m_hooks.killProcess();
}

void HangWatchdog::relaunchProgram(const QString& program, const QStringList& launch)
{
    // The new copy starts while we still hold the single-instance lock; the flag makes it wait
    // for the lock (freed by the kernel when we are killed) instead of quitting.
    Relaunch::startDetached(program, Relaunch::arguments(launch));
}

std::unique_ptr<HangWatchdog> startHangWatchdog()
{
    HangWatchdog::Timing timing;
    auto watchdog = std::make_unique<HangWatchdog>(timing, HangWatchdog::applicationHooks(timing));
    watchdog->start();
    return watchdog;
}

} // namespace vesk
