/*
 * Drives AppleEvents with a real child process as the script runner, a simulated permission
 * service and a ManualScheduler as the clock. Time-outs and waits pass when a test advances the
 * scheduler, while process exits and queued answers arrive in real time and are awaited with
 * QTest::qWaitFor. A fixture test describes the runner with answer(), starts a run or a status
 * check, moves the clock if needed and spins the event loop until the callback has stored its
 * result. The script scanner, the data decoder and the error printer are also checked on their
 * own, without a process.
 */
#include "vesk/core/AppleEvents.h"
#include "vesk/core/Scheduler.h"
#include "vesk/core/TextSafety.h"
#include "vesk/platform/linux/LinuxAutomationPermissions.h"
#include "vesk/platform/sim/SimAutomationPermissions.h"

#include "support/TestSupport.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>

namespace vesk::test::apple_events_test {
namespace {

using Error = AppleEvents::ScriptError;
using Result = AppleEvents::Result;

// The same identifier that tellMusic names, so isBusy(music) and the permission answers set for
// music apply to runs of that script.
const QString music = QStringLiteral("com.apple.Music");
const QString tellMusic = QStringLiteral("tell application id \"com.apple.Music\" to get name");

bool processGone(qint64 pid)
{
    // Signal 0 delivers nothing and just checks that the process exists. The ESRCH test matters
    // because a failure such as EPERM still means a live process. An exited child that nobody has
    // waited for still counts as existing, so a true result also shows that the runner was reaped.
    return ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

class AppleEventsTest : public ::testing::Test {
protected:
    AppleEventsTest() { events.setRunner({test::fixtureProgram(QStringLiteral("fake_script_runner")), {}}); }
    // The body runs before any member is destroyed, so permission queries still held by the
    // simulator are let go while events and sim both exist.
    ~AppleEventsTest() override { sim->setHanging(false); }

    // A runner that answers from `fixture`.
    void answer(QJsonObject fixture)
    {
        // Each call writes a new file (fixture-1.json, then fixture-2.json), so a test can
        // describe the next runner while an earlier one is still running on its own fixture.
        const QString path = dir.filePath(QStringLiteral("fixture-%1.json").arg(++fixtures));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(fixture).toJson());
        events.setRunner({test::fixtureProgram(QStringLiteral("fake_script_runner")), {path}});
    }
    // One path for the whole test. A test that starts several runners with this file must remove
    // it in between, or runnerStarted() returns at once with the old identifier.
    QString pidFile() const { return dir.filePath(QStringLiteral("runner.pid")); }
    // Waits for the hanging runner to have started; its process identifier.
    qint64 runnerStarted()
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(pidFile()); }, test::patienceMs));
        QFile file(pidFile());
        file.open(QIODevice::ReadOnly);
        return file.readAll().toLongLong();
    }

    std::shared_ptr<std::optional<Result>> start(const QString& script, double timeout)
    {
        // The callback shares ownership of the slot, so an answer that arrives after the test body
        // has returned early still writes to live memory.
        auto result = std::make_shared<std::optional<Result>>();
        events.run(script, timeout, nullptr, [result](const Result& r) { *result = r; });
        return result;
    }
    // Leaves the virtual clock where it is, so the time-out cannot pass however slow the real
    // process is. A run that never answers fails the expectation after patienceMs and yields
    // failed("no answer").
    Result runToEnd(const QString& script, double timeout = 4)
    {
        auto result = start(script, timeout);
        EXPECT_TRUE(QTest::qWaitFor([&] { return result->has_value(); }, test::patienceMs));
        return result->value_or(Error::failed(QStringLiteral("no answer")));
    }
    std::shared_ptr<std::optional<AutomationStatus>> askStatus(const QString& bundleID, bool ask)
    {
        auto answer = std::make_shared<std::optional<AutomationStatus>>();
        events.status(bundleID, ask, nullptr, [answer](AutomationStatus s) { *answer = s; });
        return answer;
    }
    // Works when the answer comes without virtual time passing. If a new query hangs, nothing here
    // advances the clock to end the wait: the expectation fails after patienceMs and the denied
    // returned is just a filler.
    AutomationStatus statusNow(const QString& bundleID, bool ask = false)
    {
        auto answer = askStatus(bundleID, ask);
        EXPECT_TRUE(QTest::qWaitFor([&] { return answer->has_value(); }, test::patienceMs));
        return answer->value_or(AutomationStatus::denied);
    }

    QTemporaryDir dir;
    int fixtures = 0;
    ManualScheduler scheduler;
    std::shared_ptr<SimAutomationPermissions> sim = std::make_shared<SimAutomationPermissions>();
    // Declared last because it is built from sim and scheduler, and so it is also destroyed before
    // them. Its dates move with the same scheduler as its time-outs, so one advance() ages
    // remembered answers and running scripts together.
    AppleEvents events{sim, scheduler, scheduler.clockFrom(QDateTime::fromSecsSinceEpoch(1800000000, Qt::UTC))};
};

TEST_F(AppleEventsTest, MapsTheRunnersExitStatusAndOutput)
{
    struct Case {
        const char* name;
        QJsonObject fixture;
        Result expected;
    };
    // Exit status 0 makes standard output the result, trimmed at both ends, whatever standard
    // error says. Any other status ignores the output, as "partial" shows, and turns standard
    // error into the error. The code -1743 or the words "not authorized" in any letter case then
    // mean notAuthorized, and other text is kept, trimmed, as the failure. The last row has both
    // refusal marks but exits with 0, so it stays a plain result.
    const std::vector<Case> cases = {
        {"trimmed output", {{"stdout", "  done \n"}}, QStringLiteral("done")},
        {"no output", {{"stdout", ""}}, QString()},
        {"refusal code", {{"exit", 1}, {"stderr", "execution error: Not allowed to send Apple events to Music. (-1743)\n"}},
         Error::notAuthorized()},
        {"refusal words", {{"exit", 1}, {"stderr", "MUSIC GOT AN ERROR: NOT AUTHORIZED"}}, Error::notAuthorized()},
        {"other error", {{"exit", 1}, {"stdout", "partial"}, {"stderr", "  syntax error: Expected end of line (-2741)\n"}},
         Error::failed(QStringLiteral("syntax error: Expected end of line (-2741)"))},
        {"silent error", {{"exit", 1}}, Error::failed(QString())},
        {"refusal words without a failure", {{"stdout", "not authorized"}, {"stderr", "-1743"}},
         QStringLiteral("not authorized")},
    };
    for (const Case& c : cases) {
        answer(c.fixture);
        EXPECT_EQ(runToEnd(tellMusic), c.expected) << c.name;
    }
    EXPECT_FALSE(events.isBusy(music));
}

// The script travels as one argument: no shell ever sees it, so quotes, $() and newlines in
// outside text spliced through the literal helper stay text.
TEST_F(AppleEventsTest, HandsTheScriptToTheRunnerAsOneArgument)
{
    answer({{"echoScript", true}});
    const QString hostile = QStringLiteral("\"; do shell script \"touch /tmp/x\" -- $(reboot) `id`\n\\\" end");
    const QString script = QStringLiteral("tell application id \"com.apple.MobileSMS\"\n  send ")
                           + appleScriptLiteral(hostile) + QStringLiteral(" to chat 1\nend tell");
    // The runner prints back the script it received, so equality covers the quotes, the backslash
    // and the line breaks. The script neither starts nor ends with white space, so trimming the
    // output cannot hide or cause a difference.
    EXPECT_EQ(runToEnd(script), Result(script));
}

TEST_F(AppleEventsTest, ARunnerThatCannotStartFails)
{
    // Nothing creates this file, so starting the process fails. The wording of that failure is
    // left open: the test asks just for the kind and for some text.
    events.setRunner({dir.filePath(QStringLiteral("no-such-runner")), {}});
    const Result missing = runToEnd(tellMusic);
    ASSERT_TRUE(std::holds_alternative<Error>(missing));
    EXPECT_EQ(std::get<Error>(missing).kind, Error::Kind::failed);
    EXPECT_FALSE(std::get<Error>(missing).text.isEmpty());

    // An empty runner is a different case from a missing program: the run is still answered
    // through its callback, with the same sentence that unavailableReason() gives.
    events.setRunner({});
    EXPECT_EQ(runToEnd(tellMusic), Result(Error::failed(QStringLiteral("no Apple-event script runner on this system"))));
    EXPECT_EQ(events.unavailableReason(), QStringLiteral("no Apple-event script runner on this system"));
    EXPECT_FALSE(events.isBusy(music));
}

TEST_F(AppleEventsTest, TimesOutOnlyForAnAuthorisedApplicationIdTarget)
{
    sim->setAnswer(music, AutomationStatus::granted);
    answer({{"hang", true}, {"pidFile", pidFile()}});
    auto result = start(tellMusic, 4);
    const qint64 pid = runnerStarted();
    // Stops 0.1 short of the time-out of 4. Had the permission check begun early, statusNow()
    // below would meet it in flight with nothing known yet and return notDetermined instead of
    // granted.
    scheduler.advance(3.9);
    // A time-out would have started its permission check by now, and a check in flight answers a
    // second caller from what is known without asking the system.
    EXPECT_EQ(statusNow(music), AutomationStatus::granted);
    // The one query is the one statusNow() has just made, so the run itself had not asked by 3.9.
    EXPECT_EQ(sim->queries().size(), 1u);
    ASSERT_TRUE(test::queuedCallsRan(&events));
    EXPECT_FALSE(result->has_value());
    // 3.9 + 0.1 reaches the limit of 4, where the granted target lets the run end as timedOut.
    scheduler.advance(0.1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return result->has_value(); }, test::patienceMs));
    EXPECT_EQ(**result, Result(Error::timedOut()));
    // The answer may come before the process has ended, so this waits for both the process to
    // disappear and the target to become free.
    EXPECT_TRUE(QTest::qWaitFor([&] { return processGone(pid) && !events.isBusy(music); }, test::patienceMs));
}

TEST_F(AppleEventsTest, WaitsForTheScriptWhenTheTargetIsNotAuthorisedOrNotNamedById)
{
    struct Case {
        const char* name;
        QString script;
        AutomationStatus permission;
        std::size_t queries;
    };
    // The count is the number of permission queries the time-out should cause. A script with an
    // application id outside literals costs one, and an answer other than granted keeps the run
    // waiting. The last two rows have no such id, so no query is made even though music is
    // granted.
    const std::vector<Case> cases = {
        {"consent prompt open", tellMusic, AutomationStatus::notDetermined, 1},
        {"denied", tellMusic, AutomationStatus::denied, 1},
        {"by name", QStringLiteral("tell application \"Music\" to get name"), AutomationStatus::granted, 0},
        // Outside text inside a literal cannot make a run look like it has an authorised target.
        {"target only inside a literal",
         QStringLiteral("tell application \"Music\" to search ")
             + appleScriptLiteral(QStringLiteral("application id \"com.apple.Music\"")),
         AutomationStatus::granted, 0},
    };
    for (const Case& c : cases) {
        // A new simulator and a new AppleEvents for each row start the query count at 0 and keep a
        // granted answer or a busy target from carrying over.
        sim = std::make_shared<SimAutomationPermissions>();
        sim->setAnswer(music, c.permission);
        AppleEvents fresh(sim, scheduler, scheduler.clockFrom(QDateTime::fromSecsSinceEpoch(1800000000, Qt::UTC)));
        // Without this, the second row would find the first row's file and advance the clock
        // before its own runner had started.
        QFile::remove(pidFile());
        answer({{"delayMs", 1500}, {"stdout", "late"}, {"pidFile", pidFile()}});
        // answer() configures the fixture's events object, so its runner has to be handed on to
        // the local one.
        fresh.setRunner(events.runner());
        std::optional<Result> result;
        fresh.run(c.script, 4, nullptr, [&](const Result& r) { result = r; });
        runnerStarted();
        // The runner needs 1.5 real seconds, while this jumps 4 virtual seconds as soon as it has
        // started. The time-out is therefore reached while the script is still running, and "late"
        // can arrive just because the run was left alone.
        scheduler.advance(4);
        // A query that should not happen cannot be waited for. Rows with 0 rely on the count
        // checked after the result has arrived.
        if (c.queries > 0) {
            EXPECT_TRUE(sim->waitForQueries(c.queries, test::patienceMs)) << c.name;
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, test::patienceMs)) << c.name;
        EXPECT_EQ(*result, Result(QStringLiteral("late"))) << c.name;
        EXPECT_EQ(sim->queries().size(), c.queries) << c.name;
    }
}

// A permission query that hangs while the time-out passes answers from what is known after its
// bounded wait, so an authorised target still times out.
TEST_F(AppleEventsTest, TimeOutSurvivesAHungPermissionQuery)
{
    sim->setAnswer(music, AutomationStatus::granted);
    // Makes query number 1 and leaves granted as the known answer that the hung check falls back
    // on later.
    EXPECT_EQ(statusNow(music), AutomationStatus::granted);
    scheduler.advance(AppleEvents::grantedReuse + 1); // the granted answer is no longer reused as is
    sim->setHanging(true);

    answer({{"hang", true}, {"pidFile", pidFile()}});
    auto result = start(tellMusic, 4);
    runnerStarted();
    scheduler.advance(4);
    // The second query is the one made by the time-out. The run stays open until that check gives
    // up, so its answer takes 4 plus statusWait of virtual time in total.
    ASSERT_TRUE(sim->waitForQueries(2, test::patienceMs));
    ASSERT_TRUE(test::queuedCallsRan(&events)); // the query hangs: only queued work could answer
    EXPECT_FALSE(result->has_value());
    scheduler.advance(AppleEvents::statusWait);
    ASSERT_TRUE(QTest::qWaitFor([&] { return result->has_value(); }, test::patienceMs));
    EXPECT_EQ(**result, Result(Error::timedOut()));
}

// Hung runs do not pile up: a poll skips its target while a run for it is in flight, and a run
// stays in flight until its runner is really gone.
TEST_F(AppleEventsTest, PollsDoNotPileUpBehindAHungRun)
{
    const QString browser = QStringLiteral("com.example.browser");
    const QString poll = QStringLiteral("tell application id \"com.example.browser\" to get URL of tabs of windows");
    // ignoreTerm keeps the process alive after the termination request, which separates the moment
    // the run is answered from the moment its target becomes free.
    answer({{"hang", true}, {"ignoreTerm", true}, {"pidFile", pidFile()}});
    auto first = std::make_shared<std::optional<Result>>();
    EXPECT_TRUE(events.runUnlessBusy(poll, 6, nullptr, [first](const Result& r) { *first = r; }));
    const qint64 pid = runnerStarted();
    EXPECT_TRUE(events.isBusy(browser));

    bool secondCalled = false;
    // A refused poll returns false and drops its callback: secondCalled is checked again at the
    // end, after the first run has timed out and been killed.
    EXPECT_FALSE(events.runUnlessBusy(poll, 6, nullptr, [&](const Result&) { secondCalled = true; }));
    // Another target is not held up.
    answer({{"stdout", "ok"}});
    bool otherDone = false;
    EXPECT_TRUE(events.runUnlessBusy(tellMusic, 4, nullptr, [&](const Result&) { otherDone = true; }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return otherDone; }, test::patienceMs));

    // The browser's consent is given meanwhile: the time-out ends the run, but the runner ignores
    // the termination request and the target stays busy until it is killed.
    sim->setAnswer(browser, AutomationStatus::granted);
    scheduler.advance(6);
    ASSERT_TRUE(QTest::qWaitFor([&] { return first->has_value(); }, test::patienceMs));
    EXPECT_EQ(**first, Result(Error::timedOut()));
    // The termination request went out before the answer and the runner ignores it.
    ASSERT_TRUE(test::queuedCallsRan(&events));
    EXPECT_FALSE(processGone(pid));
    EXPECT_TRUE(events.isBusy(browser));
    // Once the grace period is over the runner is killed, which it cannot ignore, and the target
    // is released when the process is gone.
    scheduler.advance(AppleEvents::killGrace);
    EXPECT_TRUE(QTest::qWaitFor([&] { return processGone(pid) && !events.isBusy(browser); }, test::patienceMs));
    EXPECT_FALSE(secondCalled);

    answer({{"stdout", "tabs"}});
    auto again = std::make_shared<std::optional<Result>>();
    EXPECT_TRUE(events.runUnlessBusy(poll, 6, nullptr, [again](const Result& r) { *again = r; }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return again->has_value(); }, test::patienceMs));
    EXPECT_EQ(**again, Result(QStringLiteral("tabs")));
}

TEST_F(AppleEventsTest, AnswersNobodyOnceTheContextIsGone)
{
    answer({{"stdout", "done"}});
    auto context = std::make_unique<QObject>();
    bool runCalled = false;
    bool statusCalled = false;
    events.run(tellMusic, 4, context.get(), [&](const Result&) { runCalled = true; });
    events.status(music, false, context.get(), [&](AutomationStatus) { statusCalled = true; });
    // The event loop has not run since the two calls, so both answers are still to come when their
    // context disappears.
    context.reset();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !events.isBusy(music) && sim->queries().size() == 1; }, test::patienceMs));
    // The check's answer comes back through the main thread's queue: a later check of the same
    // target is asked only once that one has returned, and its answer is queued behind.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        // While the first check is in flight this is answered without a query and the count stays
        // at 1. Once that check has returned, the next try makes query 2. The simulator must not
        // answer granted here, since a granted answer would be reused and the count would never
        // rise.
        statusNow(music);
        return sim->queries().size() == 2;
    }, test::patienceMs));
    ASSERT_TRUE(test::queuedCallsRan(&events));
    EXPECT_FALSE(runCalled);
    EXPECT_FALSE(statusCalled);
}

TEST(AppleEventsScript, FindsTheTargetOnlyOutsideLiteralsAndComments)
{
    struct Case {
        QString script;
        std::optional<QString> target;
    };
    // The keywords match in any letter case with any white space between them, the first target
    // wins, and an empty or unterminated identifier gives none. In the row with the escaped
    // backslash, the two backslashes form one escaped character, so the next quote closes the
    // literal and the id after it counts. In the last row the quote before com.apple.Music closes
    // the literal, so the identifier stands outside quotes and is no target.
    const std::vector<Case> cases = {
        {QStringLiteral("tell application id \"com.apple.Music\" to playpause"), QStringLiteral("com.apple.Music")},
        {QStringLiteral("tell Application  ID\t\"com.spotify.client\"\nnext track\nend tell"),
         QStringLiteral("com.spotify.client")},
        {QStringLiteral("tell application id \"a.first\" to tell application id \"b.second\" to run"),
         QStringLiteral("a.first")},
        {QStringLiteral("tell application \"Music\" to playpause"), std::nullopt},
        {QStringLiteral("set x to \"application id \\\"com.apple.Music\\\"\""), std::nullopt},
        {QStringLiteral("set x to ") + appleScriptLiteral(QStringLiteral("\" & application id \"com.evil\" & \"")),
         std::nullopt},
        {QStringLiteral("set x to \"a \\\\\" & (application id \"after.escaped.backslash\")"),
         QStringLiteral("after.escaped.backslash")},
        {QStringLiteral("-- application id \"in.comment\"\ntell application \"Music\" to play"), std::nullopt},
        {QStringLiteral("# application id \"in.comment\"\nplay"), std::nullopt},
        {QStringLiteral("(* outer (* application id \"nested\" *) still comment application id \"x\" *) play"),
         std::nullopt},
        {QStringLiteral("set |application id \"x\"| to 1"), std::nullopt},
        {QStringLiteral("tell myapplication id \"not.a.keyword\" to run"), std::nullopt},
        {QStringLiteral("tell application identity \"no\" to run"), std::nullopt},
        {QStringLiteral("tell application id someVariable to run"), std::nullopt},
        {QStringLiteral("tell application id \"\" to run"), std::nullopt},
        {QStringLiteral("tell application id \"unterminated"), std::nullopt},
        {QStringLiteral("set x to \"open literal application id \"com.apple.Music\""), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AppleEvents::scriptTarget(c.script), c.target) << c.script.toStdString();
}

TEST(AppleEventsData, DecodesTheRunnersDataForm)
{
    struct Case {
        QString text;
        std::optional<QByteArray> bytes;
    };
    // After "data " come exactly four characters of type and then pairs of hex digits in either
    // case. "JPG 12" has the type "JPG " with its space and one byte, 12, while "JP12" is used up
    // by the type and leaves no bytes, which gives no value. An odd digit count or a non-hex
    // character rejects the block, and of two blocks the first is taken.
    const std::vector<Case> cases = {
        {QStringLiteral("\u00ABdata tdta89504E47\u00BB"), QByteArray::fromHex("89504E47")},
        {QStringLiteral("artwork: \u00ABdata JPEGffd8ffe0\u00BB and \u00ABdata tdta00\u00BB"),
         QByteArray::fromHex("ffd8ffe0")},
        {QStringLiteral("\u00ABdata tdt 0a0B\u00BB"), QByteArray::fromHex("0a0b")},
        {QStringLiteral("\u00ABdata JPEG123\u00BB"), std::nullopt},
        {QStringLiteral("\u00ABdata JPG 12\u00BB"), QByteArray::fromHex("12")},
        {QStringLiteral("\u00ABdata JP12\u00BB"), std::nullopt},
        {QStringLiteral("\u00ABdata tdta\u00BB"), std::nullopt},
        {QStringLiteral("\u00ABdata tdta12zz\u00BB"), std::nullopt},
        {QStringLiteral("89504E47"), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AppleEvents::decodeData(c.text), c.bytes) << c.text.toStdString();
}

TEST_F(AppleEventsTest, DecodesDataFromARealRun)
{
    // The guillemets are not ASCII, so this also covers their way through the fixture file, the
    // runner's output and its decoding. The final newline is removed by the usual trimming.
    answer({{"stdout", "\u00ABdata tdta89504E470D0A1A0A\u00BB\n"}});
    const Result result = runToEnd(QStringLiteral("tell application id \"com.apple.Music\" to return data of artwork 1 of current track"));
    ASSERT_TRUE(std::holds_alternative<QString>(result));
    EXPECT_EQ(AppleEvents::decodeData(std::get<QString>(result)), QByteArray::fromHex("89504E470D0A1A0A"));
}

TEST(AppleEventsError, PrintsInTheTraceForm)
{
    EXPECT_EQ(toString(Error::notAuthorized()), QStringLiteral("notAuthorized"));
    EXPECT_EQ(toString(Error::timedOut()), QStringLiteral("timedOut"));
    // The input is say "hi", a real line break and one backslash. Quotes get a backslash, the line
    // break becomes \n and the backslash is doubled, so the printed form stays on one line.
    EXPECT_EQ(toString(Error::failed(QStringLiteral("say \"hi\"\n\\"))), QStringLiteral("failed(\"say \\\"hi\\\"\\n\\\\\")"));
}

// ---- Automation status ----

TEST_F(AppleEventsTest, ReusesAGrantedAnswerForThirtySeconds)
{
    sim->setAnswer(music, AutomationStatus::granted);
    EXPECT_EQ(statusNow(music), AutomationStatus::granted);
    EXPECT_EQ(sim->queries().size(), 1u);
    scheduler.advance(29.9);
    EXPECT_EQ(statusNow(music), AutomationStatus::granted);
    EXPECT_EQ(sim->queries().size(), 1u);
    // 29.9 + 0.1 makes the answer exactly 30 seconds old, and it is already asked again: the limit
    // itself is outside the reuse window.
    scheduler.advance(0.1);
    EXPECT_EQ(statusNow(music), AutomationStatus::granted);
    EXPECT_EQ(sim->queries().size(), 2u);
    // Asking always reaches the system.
    EXPECT_EQ(statusNow(music, true), AutomationStatus::granted);
    EXPECT_EQ(sim->queries().size(), 3u);
    EXPECT_EQ(sim->queries().back(), (SimAutomationPermissions::Query{music, true}));

    // Other answers are asked again every time.
    sim->setAnswer(QStringLiteral("com.spotify.client"), AutomationStatus::denied);
    EXPECT_EQ(statusNow(QStringLiteral("com.spotify.client")), AutomationStatus::denied);
    EXPECT_EQ(statusNow(QStringLiteral("com.spotify.client")), AutomationStatus::denied);
    // The three queries for music plus two for the denied target, which was not remembered between
    // its two calls.
    EXPECT_EQ(sim->queries().size(), 5u);
}

TEST_F(AppleEventsTest, AHungQueryAnswersFromWhatIsKnownAndDoesNotHoldItsTargetForever)
{
    sim->setAnswer(music, AutomationStatus::denied);
    // Query 1 leaves denied as the known answer, so the later fallbacks can be told apart from the
    // notDetermined given for an unseen identifier.
    EXPECT_EQ(statusNow(music), AutomationStatus::denied);
    sim->setHanging(true);

    auto first = askStatus(music, false);
    ASSERT_TRUE(sim->waitForQueries(2, test::patienceMs));
    // A second caller while the check is in flight: answered at once, no second query.
    EXPECT_EQ(statusNow(music), AutomationStatus::denied);
    EXPECT_EQ(sim->queries().size(), 2u);
    ASSERT_TRUE(test::queuedCallsRan(&events)); // the query hangs: only queued work could answer
    EXPECT_FALSE(first->has_value());
    scheduler.advance(AppleEvents::statusWait);
    EXPECT_TRUE(QTest::qWaitFor([&] { return first->has_value(); }, test::patienceMs));
    EXPECT_EQ(*first, AutomationStatus::denied);

    // An identifier never seen answers notDetermined.
    auto unseen = askStatus(QStringLiteral("com.example.unseen"), false);
    ASSERT_TRUE(sim->waitForQueries(3, test::patienceMs));
    scheduler.advance(AppleEvents::statusWait);
    EXPECT_TRUE(QTest::qWaitFor([&] { return unseen->has_value(); }, test::patienceMs));
    EXPECT_EQ(*unseen, AutomationStatus::notDetermined);

    // A check stuck for long stops holding its target back, up to a few outstanding queries.
    std::size_t queries = sim->queries().size();
    // The first hung check already counts as one, so the loop adds maxOutstandingChecks - 1 more
    // for music. Each round first ages the previous check past checkStaleAfter, or the new call
    // would be answered without a query. The check hanging for the unseen identifier does not use
    // up this allowance.
    for (int i = 1; i < AppleEvents::maxOutstandingChecks; ++i) {
        scheduler.advance(AppleEvents::checkStaleAfter);
        askStatus(music, false);
        ASSERT_TRUE(sim->waitForQueries(++queries, test::patienceMs));
    }
    scheduler.advance(AppleEvents::checkStaleAfter);
    EXPECT_EQ(statusNow(music), AutomationStatus::denied); // with a new query it would wait for the hung system
    EXPECT_EQ(sim->queries().size(), queries);

    // Once the system answers, the target is free again.
    sim->setAnswer(music, AutomationStatus::granted);
    // The new answer is set before the release, so the blocked queries return granted when they
    // are let go.
    sim->setHanging(false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return sim->blockedCount() == 0; }, test::patienceMs));
    // The released checks' answers come back through the main thread's queue.
    EXPECT_TRUE(QTest::qWaitFor([&] { return statusNow(music) == AutomationStatus::granted; }, test::patienceMs));
}

TEST_F(AppleEventsTest, AnAskingCheckIsNotSwallowedByOneInFlightThatDoesNotAsk)
{
    sim->setHanging(true);
    auto plain = askStatus(music, false);
    ASSERT_TRUE(sim->waitForQueries(1, test::patienceMs));
    auto asking = askStatus(music, true);
    ASSERT_TRUE(sim->waitForQueries(2, test::patienceMs));
    // Both checks are for music, so the flag shows that the second query is the asking one and not
    // a repeat of the first.
    EXPECT_EQ(sim->queries().at(1), (SimAutomationPermissions::Query{music, true}));
    // But a second prompt is never started while one may be showing.
    auto askingAgain = askStatus(music, true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return askingAgain->has_value(); }, test::patienceMs));
    EXPECT_EQ(sim->queries().size(), 2u);

    scheduler.advance(AppleEvents::statusWait);
    EXPECT_TRUE(QTest::qWaitFor([&] { return plain->has_value(); }, test::patienceMs));
    EXPECT_FALSE(asking->has_value()); // the prompt may stay open much longer
    // Together with the statusWait already passed, this brings the clock to askingStatusWait -
    // 0.1, just before the asking check would give up.
    scheduler.advance(AppleEvents::askingStatusWait - AppleEvents::statusWait - 0.1);
    ASSERT_TRUE(test::queuedCallsRan(&events)); // the query hangs: only queued work could answer
    EXPECT_FALSE(asking->has_value());

    sim->setAnswer(music, AutomationStatus::granted);
    sim->setHanging(false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return asking->has_value(); }, test::patienceMs));
    EXPECT_EQ(*asking, AutomationStatus::granted);
}

TEST(AppleEventsLinux, EveryTargetIsNotRunningAndAutomationIsUnavailable)
{
    ManualScheduler scheduler;
    // No runner is set, so unavailableReason() below reports on the default one. The status call
    // asks for a prompt, and the answer is notRunning all the same.
    AppleEvents events(std::make_shared<LinuxAutomationPermissions>(), scheduler);
    std::optional<AutomationStatus> status;
    events.status(QStringLiteral("com.apple.Music"), true, nullptr, [&](AutomationStatus s) { status = s; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return status.has_value(); }, test::patienceMs));
    EXPECT_EQ(status, AutomationStatus::notRunning);
    EXPECT_FALSE(events.unavailableReason().isEmpty());
    EXPECT_EQ(toString(AutomationStatus::notRunning), QStringLiteral("notRunning"));
}

} // namespace
} // namespace vesk::test::apple_events_test
