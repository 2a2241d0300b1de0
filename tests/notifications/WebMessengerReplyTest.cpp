// Replies typed into the web messenger's tab: the three page scripts in order with their waits, the
// answers mapped to results, and the scripts run for real in node against a tiny page.
#include "NotificationTestSupport.h"

#include "vesk/notifications/WebMessengerReply.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <gtest/gtest.h>

namespace vesk::test::web_messenger_reply_test {

using namespace vesk;

namespace {

const QString kChrome = QStringLiteral("com.google.Chrome");

// Answers each script in turn from `answers` and keeps the scripts.
struct FakeRunner {
    // Used up from the front, one per script. Once none is left the runner answers "?", so an
    // unexpected extra script is still recorded and answered.
    QList<AppleEvents::Result> answers;
    QStringList scripts;
    QList<double> timeouts;
    WebMessengerReply::ScriptRun run()
    {
        // The closure holds this runner's address, so the runner must stay in place while the
        // reply can call it. The script is recorded before `done`, which runs at once and may lead
        // to the next step, so `scripts` keeps the order of the calls.
        return [this](const QString& script, double timeout, AppleEvents::RunDone done) {
            scripts << script;
            timeouts << timeout;
            done(answers.isEmpty() ? AppleEvents::Result(QStringLiteral("?")) : answers.takeFirst());
        };
    }
};

// Member order matters: `reply` is built from `runner` and `scheduler`, so both come first and are
// destroyed after it. Sharing the scheduler lets a test keep it beyond the rig. `result` stays
// empty until the reply reports its outcome.
struct Rig {
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
    FakeRunner runner;
    WebMessengerReply reply{runner.run(), scheduler};
    std::optional<WebMessengerResult> result;
    void send(const QString& text, const QString& chat = QStringLiteral("Ann"), const QString& browser = kChrome)
    {
        reply.send(text, chat, browser, [this](WebMessengerResult r) { result = r; });
    }
};

// The page script a tab script carries, with the AppleScript string escaping undone.
QString pageScriptOf(const QString& tabScript)
{
    const QString start = QStringLiteral("execute t javascript \"");
    const qsizetype from = tabScript.indexOf(start) + start.size();
    // This marker holds a real line break, while line breaks inside the page script are escaped,
    // so the search cannot stop early within it. Both markers must be present in the script passed
    // in.
    const qsizetype to = tabScript.indexOf(QStringLiteral("\")\non error"));
    QString escaped = tabScript.mid(from, to - from);
    QString out;
    for (qsizetype i = 0; i < escaped.size(); ++i) {
        // One pass from left to right takes each backslash together with the character after it.
        // An escaped backslash followed by the letter n thus gives a backslash and an n; separate
        // replacements could read that pair as a line break.
        if (escaped[i] == u'\\' && i + 1 < escaped.size()) {
            ++i;
            out += escaped[i] == u'n' ? QChar(u'\n') : escaped[i] == u'r' ? QChar(u'\r') : escaped[i];
        } else {
            out += escaped[i];
        }
    }
    return out;
}

} // namespace

TEST(WebMessengerReply, OpensTypesAndSendsWithWaitsBetween)
{
    Rig r;
    r.runner.answers = {QStringLiteral("opened"), QStringLiteral("typed"), QStringLiteral("sent")};
    // The outer spaces and the line break are there to be trimmed: the typing script is expected
    // with the text from "See" to the closing quote mark.
    r.send(QStringLiteral("  See you \"soon\"\n"));
    ASSERT_EQ(r.runner.scripts.size(), 1);
    // The first tab whose URL has the prefix ends the search, even if the script fails there. "ERR
    // " marks an error raised while running it, and "notab" means the loops ended without a match.
    EXPECT_EQ(r.runner.scripts[0],
              "tell application id \"com.google.Chrome\"\n"
              "repeat with w in windows\n"
              "repeat with t in tabs of w\n"
              "if (URL of t) starts with \"https://web.whatsapp.com\" then\n"
              "try\n"
              "return (execute t javascript \"" + WebMessengerReply::openChatScript(QStringLiteral("Ann")).replace(u'"', QStringLiteral("\\\"")) + "\")\n"
              "on error e\n"
              "return \"ERR \" & e\n"
              "end try\n"
              "end if\n"
              "end repeat\n"
              "end repeat\n"
              "return \"notab\"\n"
              "end tell");
    // 0.69 s is too early and 0.70 s is enough, which fixes the first wait. The second is over at
    // most 0.25 s later.
    r.scheduler->advance(0.69);
    EXPECT_EQ(r.runner.scripts.size(), 1);
    r.scheduler->advance(0.01);
    ASSERT_EQ(r.runner.scripts.size(), 2);
    EXPECT_EQ(pageScriptOf(r.runner.scripts[1]), WebMessengerReply::typeScript(QStringLiteral("See you \"soon\"")));
    r.scheduler->advance(0.25);
    ASSERT_EQ(r.runner.scripts.size(), 3);
    EXPECT_EQ(pageScriptOf(r.runner.scripts[2]), WebMessengerReply::sendScript());
    EXPECT_EQ(r.result, WebMessengerResult::sent);
    EXPECT_EQ(r.runner.timeouts, (QList<double>{8.0, 8.0, 8.0}));
}

TEST(WebMessengerReply, EachStepsAnswerDecidesTheResult)
{
    using R = WebMessengerResult;
    const AppleEvents::Result refused = AppleEvents::ScriptError::notAuthorized();
    struct Case {
        const char* name;
        QList<AppleEvents::Result> answers;
        R expected;
        int scripts;
    };
    // The same refusal gives `failed` at the first step but `noSendButton` at the third, when the
    // text has already been typed. Answers starting with "ERR" are told apart by their text:
    // JavaScript being turned off has its own result, other errors are `failed`.
    const std::vector<Case> cases{
        {"no chat", {QString("nochat")}, R::noChat, 1},
        {"no tab", {QString("notab")}, R::noTab, 1},
        {"scripting off", {QString("ERR Executing JavaScript through AppleScript is turned off")}, R::scriptOff, 1},
        {"other page error", {QString("ERR boom")}, R::failed, 1},
        {"runner refused", {refused}, R::failed, 1},
        {"no box", {QString("opened"), QString("nobox")}, R::noBox, 2},
        {"box stays empty", {QString("opened"), QString("empty")}, R::failed, 2},
        {"no send control", {QString("opened"), QString("typed"), QString("nosend")}, R::noSendButton, 3},
        {"send step refused", {QString("opened"), QString("typed"), refused}, R::noSendButton, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig r;
        r.runner.answers = c.answers;
        r.send(QStringLiteral("hi"));
        // Longer than both waits together, about 0.95 s, so any further step would have run by now
        // and would show in the script count.
        r.scheduler->advance(2);
        EXPECT_EQ(r.result, c.expected);
        EXPECT_EQ(r.runner.scripts.size(), c.scripts);
    }
    // A text that trims to nothing and a browser the reply does not handle both end before the
    // runner is asked, each with its own result.
    Rig blank;
    blank.send(QStringLiteral(" \n "));
    EXPECT_EQ(blank.result, R::failed);
    Rig unknown;
    unknown.send(QStringLiteral("hi"), QStringLiteral("Ann"), QStringLiteral("org.mozilla.firefox"));
    EXPECT_EQ(unknown.result, R::noTab);
    EXPECT_TRUE(blank.runner.scripts.isEmpty() && unknown.runner.scripts.isEmpty());

    // A reply still pending when the route goes runs no further step.
    auto gone = std::make_unique<Rig>();
    gone->runner.answers = {QStringLiteral("opened")};
    gone->send(QStringLiteral("hi"));
    // Copied so that the scheduler, with the wait before the typing step, survives the rig. No
    // expectation follows: advancing must simply not reach into the destroyed runner.
    auto scheduler = gone->scheduler;
    gone.reset();
    scheduler->advance(2);
}

// The page scripts run in node on a page with a chat list, a compose box and a Send button: awkward
// chat names and replies arrive unchanged, through the JSON literal and the AppleScript escaping.
TEST(WebMessengerReply, PageScriptsRoundTripInNode)
{
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    VESK_REQUIRE_TOOL(node, "node");
    // U+2028 and U+2029 may stand unescaped in JSON, yet older JavaScript ends a line at them
    // inside a string literal. The emoji takes two UTF-16 units, which must stay together.
    const QString chat = QStringLiteral("Ann \"A\" O'Neil \\ \u2028\u2029 \U0001F389");
    const QString text = QStringLiteral("It's \"fine\" \\o/\r\nline two \u2028 \U0001F44D");
    const QString open = pageScriptOf(WebMessengerReply::tabScript(kChrome, WebMessengerReply::openChatScript(chat)));
    const QString type = pageScriptOf(WebMessengerReply::tabScript(kChrome, WebMessengerReply::typeScript(text)));
    const QString send = pageScriptOf(WebMessengerReply::tabScript(kChrome, WebMessengerReply::sendScript()));

    // The fake page: a chat row holding a span whose title is the chat's name, a compose box whose
    // insertText appends, and a Send button that records the box's text.
    const QString harness = QStringLiteral(R"JS(
const vm = require('vm');
const fs = require('fs');
const scripts = JSON.parse(fs.readFileSync(0, 'utf8'));
const log = [];
function el(props) { return Object.assign({ closest() { return null; }, dispatchEvent(e) { log.push(e.type); return true; } }, props); }
const row = el({ dispatchEvent(e) { log.push('row:' + e.type); return true; } });
const span = el({ getAttribute: () => scripts.chat, closest: (s) => s === '[role="listitem"]' ? row : null });
const box = el({ textContent: '', focus() {} });
const sent = [];
const button = el({ click() { sent.push(box.textContent); box.textContent = ''; } });
const sendIcon = el({ closest: (s) => s === 'button' ? button : null });
const document = {
  querySelectorAll: (s) => s === '#pane-side span[title]' ? [span] : [],
  querySelector: (s) => s === 'footer div[contenteditable="true"]' ? box : s === 'footer span[data-icon="send"]' ? sendIcon : null,
  execCommand: (cmd, ui, t) => { if (cmd !== 'insertText') return false; box.textContent += t; return true; },
};
class MouseEvent { constructor(type) { this.type = type; } }
class InputEvent { constructor(type) { this.type = type; } }
const ctx = vm.createContext({ document, MouseEvent, InputEvent, Array });
const answers = [vm.runInContext(scripts.open, ctx), vm.runInContext(scripts.type, ctx), vm.runInContext(scripts.type, ctx)];
const typedOnce = box.textContent;
answers.push(vm.runInContext(scripts.send, ctx));
process.stdout.write(JSON.stringify({ answers, log, typedOnce, sent }));
)JS");
    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    file.write(harness.toUtf8());
    file.close();
    QProcess process;
    process.start(node, {file.fileName()});
    const QJsonObject input{{"chat", chat}, {"open", open}, {"type", type}, {"send", send}};
    process.write(QJsonDocument(input).toJson());
    // The harness reads its input to the end, so with this channel left open node would wait until
    // the timeout.
    process.closeWriteChannel();
    ASSERT_TRUE(process.waitForFinished(patienceMs)) << "node did not finish";
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    const QJsonObject out = QJsonDocument::fromJson(process.readAllStandardOutput()).object();
    EXPECT_EQ(out["answers"].toArray(), (QJsonArray{"opened", "typed", "typed", "sent"}));
    // The box would log its events too, so this list also says that typing through `execCommand`
    // dispatches none of its own.
    EXPECT_EQ(out["log"].toArray(), (QJsonArray{"row:mousedown", "row:mouseup", "row:click"}));
    // Typing again (a retry after a failed send) leaves the box with one copy of the reply.
    EXPECT_EQ(out["typedOnce"].toString(), text.trimmed());
    EXPECT_EQ(out["sent"].toArray(), QJsonArray{text.trimmed()});
}

} // namespace vesk::test::web_messenger_reply_test
