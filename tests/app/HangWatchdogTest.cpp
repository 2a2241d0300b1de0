#include "vesk/app/HangWatchdog.h"
#include "vesk/app/MainLoopPulse.h"
#include "vesk/app/Relaunch.h"
#include "vesk/app/SingleInstance.h"
#include "vesk/core/Defaults.h"
#include "vesk/core/DiagnosticsLog.h"

#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

namespace vesk::test::hang_watchdog_test {
namespace {

const QDateTime start = QDateTime(QDate(2026, 3, 4), QTime(9, 5, 7), Qt::UTC);

// Stands in for everything the watchdog reaches, so the loop can be driven one check at a time.
struct Harness {
    // With a pulse, the main loop's own turns answer and its long turns are reported.
    explicit Harness(MainLoopPulse* pulse = nullptr)
    {
        HangWatchdog::Timing timing;
        timing.pauseBeforeKill = 0;
        HangWatchdog::Hooks hooks;
        hooks.uptimeNanoseconds = [this] { return qint64(uptime * 1e9); };
        hooks.clock = clock.clock();
        hooks.defaults = &*defaults;
        hooks.folder = dir.path();
        hooks.writeLine = [this](const QString& line) { lines << line; };
        hooks.postToMain = [this](std::function<void()> ping) { pings.push_back(std::move(ping)); };
        hooks.sample = [this](const QString& path) {
            samples << QFileInfo(path).fileName();
            QFile file(path);
            if (file.open(QIODevice::WriteOnly))
                file.write("sample\n");
        };
        hooks.relaunch = [this] { ++relaunches; };
        hooks.killProcess = [this] { ++kills; };
        if (pulse) {
            hooks.mainLoopServed = [pulse] { return pulse->servedSinceLastAsked(); };
            hooks.longestTurn = [pulse] { return pulse->takeLongestTurn(); };
            hooks.reportLongTurn = [this](double seconds) { longTurns.push_back(seconds); };
        }
        watchdog = std::make_unique<HangWatchdog>(timing, std::move(hooks));
    }

    // The main thread runs every ping posted so far.
    void answer()
    {
        for (auto& ping : pings)
            ping();
        pings.clear();
    }
    // One check at `seconds` of uptime.
    void checkAt(double seconds)
    {
        uptime = seconds;
        watchdog->check();
    }

    QTemporaryDir dir;
    test::ScopedDefaults defaults;
    ManualClock clock{start};
    double uptime = 0;
    std::vector<std::function<void()>> pings;
    QStringList lines;
    QStringList samples;
    int relaunches = 0;
    int kills = 0;
    std::vector<double> longTurns;
    std::unique_ptr<HangWatchdog> watchdog;
};

QString sampling(int seconds)
{
    return QStringLiteral("watchdog: main thread stuck %1 s \u2014 sampling").arg(seconds);
}
QString restarting(int seconds)
{
    return QStringLiteral("watchdog: main thread stuck %1 s \u2014 restarting vesk").arg(seconds);
}

TEST(HangWatchdog, AMainThreadThatAnswersIsNeverReported)
{
    Harness h;
    h.checkAt(2);
    EXPECT_EQ(h.pings.size(), 1u); // the first check only posts the first ping
    for (int i = 2; i <= 40; ++i) {
        h.answer();
        h.checkAt(2.0 * i);
        EXPECT_EQ(h.pings.size(), 1u);
    }
    EXPECT_TRUE(h.lines.isEmpty());
    EXPECT_TRUE(h.samples.isEmpty());
    EXPECT_EQ(h.relaunches, 0);
}

TEST(HangWatchdog, SamplesOnceAtTenSecondsAndRelaunchesAtTwentyFive)
{
    struct Case {
        const char* name;
        std::vector<double> stalls; // readings after the ping, in seconds
        QStringList lines;
        int samples;
        int relaunches;
    };
    const std::vector<Case> cases = {
        {"8 then 10.01", {8, 10.01}, {sampling(10)}, 1, 0},
        {"exactly 10", {10.0}, {sampling(10)}, 1, 0},
        {"just under 10", {9.99}, {}, 0, 0},
        {"one sample per ping", {10, 12, 14, 24.9}, {sampling(10)}, 1, 0},
        {"exactly 25", {10, 25.0}, {sampling(10), restarting(25)}, 1, 1},
        {"first measured at 26", {26}, {sampling(26), restarting(26)}, 1, 1},
    };
    for (const Case& c : cases) {
        Harness h;
        h.checkAt(98);
        h.answer(); // the loop serves
        h.checkAt(100); // posts the ping at 100 s of uptime
        for (double stall : c.stalls)
            h.checkAt(100 + stall);
        EXPECT_EQ(h.lines, c.lines) << c.name;
        EXPECT_EQ(h.samples.size(), c.samples) << c.name;
        EXPECT_EQ(h.relaunches, c.relaunches) << c.name;
        EXPECT_EQ(h.kills, c.relaunches) << c.name;
        EXPECT_EQ(h.pings.size(), 1u) << c.name; // never a second ping while one is outstanding
    }
}

TEST(HangWatchdog, AnAnsweredStallIsSampledAgainNextTime)
{
    Harness h;
    h.checkAt(-2);
    h.answer();
    h.checkAt(0);
    h.checkAt(10);
    h.answer(); // the main thread recovers
    h.checkAt(12);
    EXPECT_EQ(h.pings.size(), 1u);
    h.checkAt(22);
    EXPECT_EQ(h.lines, (QStringList{sampling(10), sampling(10)}));
    EXPECT_EQ(h.samples.size(), 2);
}

// The launch runs before the main loop's first turn, as one step: however long a busy machine
// takes over it, it is no stall, and nothing relaunches it; from the loop's first answer on, the
// watchdog watches.
TEST(HangWatchdog, TheLaunchBeforeTheLoopsFirstAnswerIsNoStall)
{
    Harness h;
    for (int i = 1; i <= 30; ++i)
        h.checkAt(2.0 * i);
    EXPECT_TRUE(h.lines.isEmpty());
    EXPECT_EQ(h.relaunches, 0);
    EXPECT_EQ(h.pings.size(), 1u);
    h.answer(); // the launch ended: the loop serves
    h.checkAt(62);
    h.checkAt(72);
    EXPECT_EQ(h.lines, QStringList{sampling(10)});
}

// A process held as a whole (stopped, then continued) held the main thread too: that time is no
// stall of it, and the wait for an answer goes on from where it was.
TEST(HangWatchdog, TimeTheWholeProcessWasHeldIsNoStall)
{
    Harness h;
    h.checkAt(2);
    h.answer();
    h.checkAt(4);
    h.checkAt(6); // the ping of 4 s is unanswered from here
    h.uptime = 46;
    h.watchdog->wasHeld(38);
    h.checkAt(46);
    EXPECT_TRUE(h.lines.isEmpty()) << "4 s of waiting, not 42";
    h.checkAt(52);
    h.checkAt(54);
    EXPECT_EQ(h.lines, QStringList{sampling(10)});
}

// With the main loop's pulse the loop's own turns answer: nothing is posted, a loop waiting for
// events counts as served however long it waits, and a loop stuck between waits is reported.
TEST(HangWatchdog, ThePulseAnswersWithoutPings)
{
    MainLoopPulse pulse;
    Harness h(&pulse);

    pulse.waitBegins(); // idle from the start: a minute of waiting is never a stall
    for (int i = 1; i <= 30; ++i)
        h.checkAt(2.0 * i);
    pulse.waitEnds(); // woken, then busy turning: served
    pulse.waitBegins();
    pulse.waitEnds();
    h.checkAt(62);
    // Stuck inside a handler from here: no wait begins, no turn is counted.
    h.checkAt(64);
    h.checkAt(72);
    EXPECT_TRUE(h.pings.empty());
    EXPECT_EQ(h.lines, QStringList{sampling(10)});
    EXPECT_EQ(h.samples.size(), 1);
    // It recovers: the next wait answers, and a later stall is sampled again.
    pulse.waitBegins();
    h.checkAt(74);
    pulse.waitEnds();
    h.checkAt(76);
    h.checkAt(86);
    EXPECT_EQ(h.lines, (QStringList{sampling(10), sampling(10)}));
}

// The pulse also times each turn, from a return from the wait to the next wait; each cycle the
// watchdog reports the longest turn since the last, when it was long.
TEST(HangWatchdog, ReportsTheLongestTurnOfACycleWhenItWasLong)
{
    MainLoopPulse pulse;
    Harness h(&pulse);
    const std::vector<double>& reported = h.longTurns;
    const auto turn = [&](double began, double ended) {
        pulse.waitEnds(qint64(began * 1e9));
        pulse.turnEnds(qint64(ended * 1e9));
        pulse.waitBegins();
    };

    turn(1.0, 1.05);
    turn(1.2, 1.29);
    h.checkAt(2);
    EXPECT_TRUE(reported.empty()) << "short turns are not reported";
    turn(2.5, 2.8);
    turn(3.0, 3.2);
    turn(3.5, 3.6);
    h.checkAt(4);
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_NEAR(reported[0], 0.3, 1e-6);
    h.checkAt(6);
    EXPECT_EQ(reported.size(), 1u) << "each turn is reported once";
    EXPECT_TRUE(h.lines.isEmpty()) << "the loop kept turning: no stall";
}

TEST(HangWatchdog, RelaunchesAtMostOnceInSixHundredSeconds)
{
    const double now = double(start.toSecsSinceEpoch());
    struct Case {
        const char* name;
        std::optional<double> lastRestart;
        std::optional<double> refusedFor; // attempts are refused from now until this many seconds on
    };
    const std::vector<Case> cases = {
        {"never restarted", std::nullopt, std::nullopt},
        {"300 s ago", now - 300, 300},
        {"exactly 600 s ago", now - 600, 0},
        {"in the future: the clock was set back", now + 100, 700},
    };
    for (const Case& c : cases) {
        Harness h;
        if (c.lastRestart)
            h.defaults->write(Pref::watchdogLastRestart, *c.lastRestart);
        if (c.refusedFor) {
            h.watchdog->relaunchAfterHang(25);
            h.clock.advance(*c.refusedFor);
            h.watchdog->relaunchAfterHang(27);
            EXPECT_TRUE(h.lines.isEmpty()) << c.name; // refusals write nothing
            EXPECT_EQ(h.relaunches, 0) << c.name;
            EXPECT_EQ(h.defaults->read(Pref::watchdogLastRestart), c.lastRestart.value_or(0)) << c.name;
            h.clock.advance(0.01);
        }
        h.watchdog->relaunchAfterHang(31.7);
        EXPECT_EQ(h.lines, QStringList{restarting(31)}) << c.name;
        EXPECT_EQ(h.relaunches, 1) << c.name;
        EXPECT_EQ(h.kills, 1) << c.name;
        EXPECT_DOUBLE_EQ(h.defaults->read(Pref::watchdogLastRestart),
                         double(h.clock.now().toMSecsSinceEpoch()) / 1000.0) << c.name;
        // And the stored time now gates the next attempt.
        h.clock.advance(599);
        h.watchdog->relaunchAfterHang(40);
        EXPECT_EQ(h.relaunches, 1) << c.name;
    }
}

TEST(HangWatchdog, KeepsTheFourNewestHangFilesBeforeEachSample)
{
    Harness h;
    const QStringList old = {QStringLiteral("hang-2026-03-01T00-00-00Z.txt"), QStringLiteral("hang-2026-03-02T00-00-00Z.txt"),
                             QStringLiteral("hang-2026-03-03T00-00-00Z.txt"), QStringLiteral("hang-2026-03-03T10-00-00Z.txt"),
                             QStringLiteral("hang-2026-03-04T08-00-00Z.txt"), QStringLiteral("hang-stray")};
    for (const QString& name : old + QStringList{QStringLiteral("diagnostics.log"), QStringLiteral("other-hang.txt")}) {
        QFile file(h.dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    h.watchdog->sampleHang();
    EXPECT_EQ(h.samples, QStringList{QStringLiteral("hang-2026-03-04T09-05-07Z.txt")});
    const QStringList left = QDir(h.dir.path()).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(left, (QStringList{QStringLiteral("diagnostics.log"), QStringLiteral("hang-2026-03-03T00-00-00Z.txt"),
                                 QStringLiteral("hang-2026-03-03T10-00-00Z.txt"), QStringLiteral("hang-2026-03-04T08-00-00Z.txt"),
                                 QStringLiteral("hang-2026-03-04T09-05-07Z.txt"), QStringLiteral("hang-stray"),
                                 QStringLiteral("other-hang.txt")}));

    // A missing folder is made for the sample.
    HangWatchdog::Hooks hooks;
    hooks.clock = h.clock.clock();
    hooks.folder = h.dir.filePath(QStringLiteral("logs"));
    QString written;
    hooks.sample = [&](const QString& path) { written = path; };
    HangWatchdog(HangWatchdog::Timing{}, hooks).sampleHang();
    EXPECT_TRUE(QFileInfo(hooks.folder).isDir());
    EXPECT_EQ(written, hooks.folder + QStringLiteral("/hang-2026-03-04T09-05-07Z.txt"));
}

TEST(HangWatchdog, HangFileNamesCarryTheUtcTime)
{
    EXPECT_EQ(HangWatchdog::hangFileName(start), QStringLiteral("hang-2026-03-04T09-05-07Z.txt"));
    const QDateTime local = QDateTime(QDate(2026, 3, 4), QTime(11, 5, 7, 999), Qt::OffsetFromUTC, 7200);
    EXPECT_EQ(HangWatchdog::hangFileName(local), QStringLiteral("hang-2026-03-04T09-05-07Z.txt"));
}

// The stack sample names every thread: through the debugger when there is one, else from /proc.
TEST(HangWatchdog, WritesAStackSampleOfEveryThread)
{
    QTemporaryDir dir;
    const QString mainThreadName = QStringLiteral("\"vesk_tests_app");
    const auto sampleText = [&](const QString& name) {
        const QString path = dir.filePath(name);
        HangWatchdog::writeStackSample(::getpid(), path, 60);
        struct stat st{};
        EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return QString::fromUtf8(file.readAll());
    };

    if (!QStandardPaths::findExecutable(QStringLiteral("gdb")).isEmpty()) {
        const QString text = sampleText(QStringLiteral("hang-gdb.txt"));
        EXPECT_TRUE(text.contains(QStringLiteral("Thread 1 "))) << text.left(2000).toStdString();
        EXPECT_TRUE(text.contains(mainThreadName)) << text.left(2000).toStdString();
    }

    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", dir.path().toLocal8Bit()); // no debugger to be found
    const QString text = sampleText(QStringLiteral("hang-proc.txt"));
    qputenv("PATH", path);
    EXPECT_TRUE(text.contains(QStringLiteral("/proc/%1/task").arg(::getpid()))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("thread %1 ").arg(::getpid()) + mainThreadName)) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("wchan: "))) << text.toStdString();
}

// The real thread against a main thread that really hangs: short intervals, the real sampler and the
// real diagnostics log; only the relaunch and the kill are stood in for.
// Counts the rounds the main thread answers, through its loop's pulse or through pings.
std::shared_ptr<std::atomic<int>> countAnsweredRounds(HangWatchdog::Hooks& hooks)
{
    auto answered = std::make_shared<std::atomic<int>>(0);
    if (hooks.mainLoopServed) {
        hooks.mainLoopServed = [served = hooks.mainLoopServed, answered] {
            const bool yes = served();
            if (yes)
                ++*answered;
            return yes;
        };
    } else {
        hooks.postToMain = [post = hooks.postToMain, answered](std::function<void()> ping) {
            post([ping = std::move(ping), answered] {
                ping();
                ++*answered;
            });
        };
    }
    return answered;
}

TEST(HangWatchdog, AHungMainThreadGetsAnAlarmASampleAndARelaunch)
{
    test::ScopedDefaults defaults;
    QTemporaryDir dir;
    HangWatchdog::Timing timing;
    timing.cycle = 0.02;
    timing.sampleAfter = 0.3;
    timing.relaunchAfter = 0.6;
    timing.samplerTimeLimit = 60;
    timing.pauseBeforeKill = 0;
    HangWatchdog::Hooks hooks = HangWatchdog::applicationHooks(timing);
    hooks.folder = dir.path();
    std::promise<void> relaunched;
    std::atomic<int> relaunches = 0;
    std::atomic<int> kills = 0;
    hooks.relaunch = [&] {
        if (relaunches++ == 0)
            relaunched.set_value();
    };
    hooks.killProcess = [&] { ++kills; };
    const auto answered = countAnsweredRounds(hooks);
    auto watchdog = std::make_unique<HangWatchdog>(timing, hooks);
    watchdog->start();

    // Let the first ping be posted and answered, then hang until the watchdog gives up on us.
    ASSERT_TRUE(QTest::qWaitFor([&] { return *answered >= 1; }, test::patienceMs));
    const auto hang = relaunched.get_future().wait_for(std::chrono::seconds(90));
    ASSERT_EQ(hang, std::future_status::ready);
    watchdog.reset();
    EXPECT_EQ(relaunches, 1);
    EXPECT_EQ(kills, 1);
    EXPECT_GT(defaults->read(Pref::watchdogLastRestart), 0.0);

    const QStringList samples = QDir(dir.path()).entryList({QStringLiteral("hang-*.txt")}, QDir::Files);
    ASSERT_EQ(samples.size(), 1);
    EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(^hang-\d{4}-\d\d-\d\dT\d\d-\d\d-\d\dZ\.txt$)")).match(samples.first()).hasMatch());
    QFile sample(dir.filePath(samples.first()));
    ASSERT_TRUE(sample.open(QIODevice::ReadOnly));
    EXPECT_TRUE(sample.readAll().contains("\"vesk.hang-watch")); // the watchdog's own thread, by name

    flushDiagnosticsLog();
    QFile log(diagnosticsLogPath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("  watchdog: main thread stuck \\d+ s \u2014 sampling\n"))))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("  watchdog: main thread stuck \\d+ s \u2014 restarting vesk\n"))))
        << text.toStdString();
}

TEST(HangWatchdog, AMainThreadServingItsLoopKeepsTheRealWatchdogQuiet)
{
    HangWatchdog::Timing timing;
    timing.cycle = 0.02;
    timing.sampleAfter = 2;
    timing.relaunchAfter = 4;
    HangWatchdog::Hooks hooks = HangWatchdog::applicationHooks(timing);
    std::atomic<int> alarms = 0;
    hooks.writeLine = [&](const QString&) { ++alarms; };
    hooks.sample = [&](const QString&) { ++alarms; };
    hooks.relaunch = [&] { ++alarms; };
    hooks.killProcess = [&] { ++alarms; };
    // Qt's loop here is GLib's: the watchdog reads its pulse and posts nothing.
    EXPECT_TRUE(hooks.mainLoopServed);
    const auto answered = countAnsweredRounds(hooks);
    HangWatchdog watchdog(timing, hooks);
    watchdog.start();
    EXPECT_TRUE(QTest::qWaitFor([&] { return *answered >= 10; }, test::patienceMs));
    EXPECT_EQ(alarms, 0);
}

// The relaunched copy keeps this copy's arguments (a copy on another display stays there) and is
// told, once, to wait for the dying copy's single-instance lock.
TEST(HangWatchdog, TheRelaunchedCopyKeepsItsArgumentsAndWaitsForTheLock)
{
    const QStringList wait{QStringLiteral("--wait-for-lock")};
    EXPECT_EQ(Relaunch::arguments(), wait);
    EXPECT_EQ(Relaunch::arguments({QStringLiteral("/usr/bin/vesk")}), wait);
    const QStringList launch{QStringLiteral("/usr/bin/vesk"), QStringLiteral("-display"), QStringLiteral(":7"),
                             QStringLiteral("--wait-for-lock"), QStringLiteral("-platform"), QStringLiteral("xcb")};
    EXPECT_EQ(Relaunch::arguments(launch), (QStringList{"-display", ":7", "-platform", "xcb", "--wait-for-lock"}));
    EXPECT_EQ(SingleInstance::waitRequested(Relaunch::arguments(launch)), SingleInstance::relaunchWait);
}

} // namespace
} // namespace vesk::test::hang_watchdog_test
