/*
 * Sends a reply by driving the web messenger's page through a chain of scripts. send opens the
 * chat, types the text and presses the button; each step starts only after the one before has
 * answered as hoped, and any other answer ends the chain with a result. The page scripts report by
 * short words, which runInMessengerTab passes on together with its own "notab" and "failed", so
 * the words in the scripts and the comparisons in the C++ code must change together.
 */
#include "vesk/notifications/WebMessengerReply.h"

#include "vesk/core/TextSafety.h"
#include "vesk/music/VideoBrowser.h"
#include "vesk/notifications/ReplyEligibility.h"

namespace vesk {

namespace {

// Null for an unknown id, which tabScript turns into an empty script and runInMessengerTab into
// "notab".
const VideoBrowser* browserOf(const QString& browserID)
{
    for (const VideoBrowser& browser : VideoBrowser::all())
        if (browser.bundleID == browserID)
            return &browser;
    return nullptr;
}

// Here sent only means that the chat is open and the chain may go on. An error text such as "ERR
// JavaScript is off" gives scriptOff because it names JavaScript; other errors, and the runner's
// "failed", give failed.
WebMessengerResult openAnswer(const QString& answer)
{
    if (answer == QLatin1String("opened"))
        return WebMessengerResult::sent; // go on
    if (answer == QLatin1String("nochat"))
        return WebMessengerResult::noChat;
    if (answer == QLatin1String("notab"))
        return WebMessengerResult::noTab;
    if (answer.startsWith(QLatin1String("ERR")) && answer.contains(QLatin1String("javascript"), Qt::CaseInsensitive))
        return WebMessengerResult::scriptOff;
    return WebMessengerResult::failed;
}

} // namespace

WebMessengerReply::WebMessengerReply(ScriptRun run, std::shared_ptr<Scheduler> scheduler)
    : m_run(std::move(run))
    , m_steps(std::move(scheduler))
{
}

QString WebMessengerReply::tabScript(const QString& browserID, const QString& javaScript)
{
    const VideoBrowser* browser = browserOf(browserID);
    if (!browser)
        return {};
    // The browser's run fragment puts the source between double quotes itself.
    const QString literal = appleScriptLiteral(javaScript);
    const QString escaped = literal.mid(1, literal.size() - 2);
    // The return inside the loops ends the script at the first matching tab, even when the page
    // script fails there; later tabs are not tried. The try block turns a script error into an
    // "ERR" answer, which openAnswer can tell from a runner failure. Only when no tab matches is
    // the last return reached.
    return QStringList{
        QStringLiteral("tell application id ") + appleScriptLiteral(browser->bundleID),
        QStringLiteral("repeat with w in windows"),
        QStringLiteral("repeat with t in tabs of w"),
        QStringLiteral("if (URL of t) starts with \"https://") + QLatin1String(webMessengerHost) + QStringLiteral("\" then"),
        QStringLiteral("try"),
        QStringLiteral("return (") + browser->run(escaped) + QLatin1Char(')'),
        QStringLiteral("on error e"),
        QStringLiteral("return \"ERR \" & e"),
        QStringLiteral("end try"),
        QStringLiteral("end if"),
        QStringLiteral("end repeat"),
        QStringLiteral("end repeat"),
        QStringLiteral("return \"notab\""),
        QStringLiteral("end tell"),
    }.join(QLatin1Char('\n'));
}

QString WebMessengerReply::openChatScript(const QString& chat)
{
    // The title must equal the chat name exactly, and only a chat present in the page's list at
    // that moment can be found. The mouse events go to the enclosing row and bubble, so handlers
    // further up the page receive them too.
    return QStringLiteral("(function(){var n=") + javaScriptLiteral(chat)
        + QStringLiteral(";var e=Array.prototype.find.call(document.querySelectorAll('#pane-side span[title]'),"
                         "function(s){return s.getAttribute('title')===n;});"
                         "if(!e)return 'nochat';"
                         "var r=e.closest('[role=\"listitem\"]')||e.closest('[role=\"row\"]')||e;"
                         "['mousedown','mouseup','click'].forEach(function(k){r.dispatchEvent(new MouseEvent(k,{bubbles:true}));});"
                         "return 'opened';})()");
}

QString WebMessengerReply::typeScript(const QString& text)
{
    // A retry after a failed send finds the text still in the box: it is not typed a second time.
    return QStringLiteral("(function(){var b=document.querySelector('footer div[contenteditable=\"true\"]');"
                          "if(!b)return 'nobox';b.focus();var t=")
        + javaScriptLiteral(text)
        + QStringLiteral(";if(b.textContent!==t&&!document.execCommand('insertText',false,t)){"
                         "b.dispatchEvent(new InputEvent('beforeinput',{inputType:'insertText',data:t,bubbles:true,cancelable:true}));}"
                         "return b.textContent?'typed':'empty';})()");
}

QString WebMessengerReply::sendScript()
{
    // The selectors are tried in order, from the labelled button to two icon names; for an icon
    // the click goes to the button around it, if there is one.
    return QStringLiteral("(function(){var e=document.querySelector('footer button[aria-label=\"Send\"]')"
                          "||document.querySelector('footer span[data-icon=\"send\"]')"
                          "||document.querySelector('footer span[data-icon=\"wds-ic-send-filled\"]');"
                          "if(!e)return 'nosend';(e.closest('button')||e).click();return 'sent';})()");
}

void WebMessengerReply::runInMessengerTab(const QString& browserID, const QString& javaScript, std::function<void(QString)> done)
{
    const QString script = tabScript(browserID, javaScript);
    if (script.isEmpty() || !m_run)
        return done(QStringLiteral("notab"));
    m_run(script, 8.0, [done = std::move(done)](const AppleEvents::Result& result) {
        if (const auto* answer = std::get_if<QString>(&result))
            return done(*answer);
        done(QStringLiteral("failed"));
    });
}

// Nothing blocks: with 8 s for each of the three scripts and waits of 0.7 s and 0.25 s, the answer
// can take about 25 s. If the object goes during a wait, done is not called.
void WebMessengerReply::send(const QString& text, const QString& chat, const QString& browserID,
                             std::function<void(WebMessengerResult)> done)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return done(WebMessengerResult::failed);
    runInMessengerTab(browserID, openChatScript(chat), [this, trimmed, browserID, done](const QString& opened) {
        if (const WebMessengerResult result = openAnswer(opened); result != WebMessengerResult::sent)
            return done(result);
        // Gives the page time to show the opened chat; the compose box is looked up just once, and
        // a missing one ends the reply with noBox.
        m_steps.after(0.7, [this, trimmed, browserID, done] {
            runInMessengerTab(browserID, typeScript(trimmed), [this, browserID, done](const QString& typed) {
                if (typed == QLatin1String("nobox"))
                    return done(WebMessengerResult::noBox);
                if (typed != QLatin1String("typed"))
                    return done(WebMessengerResult::failed);
                // Lets the page react to the text first, as the send button is also looked up just
                // once.
                m_steps.after(0.25, [this, browserID, done] {
                    runInMessengerTab(browserID, sendScript(), [done](const QString& sent) {
                        done(sent == QLatin1String("sent") ? WebMessengerResult::sent : WebMessengerResult::noSendButton);
                    });
                });
            });
        });
    });
}

} // namespace vesk
