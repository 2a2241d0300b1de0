#pragma once

#include "vesk/notifications/MessagesReply.h"
#include "vesk/notifications/PendingSteps.h"
#include "vesk/notifications/WebMessengerResult.h"

#include <memory>

namespace vesk {

// Replies typed into the web messenger's page in a browser tab: the chat is opened from the chat
// list, the text typed into the compose box and Send pressed, each step a page script run through
// the browser's Apple-event scripting (8 s each), with short waits between them. Two replies are
// not coordinated. Main thread only; pending waits go with the object.
class WebMessengerReply final {
public:
    // Runs one Apple-event script and answers once.
    using ScriptRun = MessagesReply::ScriptRun;

    WebMessengerReply(ScriptRun run, std::shared_ptr<Scheduler> scheduler);

    // Answers "notab" without running anything for a browser that is not supported; "failed" for
    // any failure of the runner; otherwise the script's answer.
    void runInMessengerTab(const QString& browserID, const QString& javaScript, std::function<void(QString)> done);
    void send(const QString& text, const QString& chat, const QString& browserID, std::function<void(WebMessengerResult)> done);

    // The Apple-event script that evaluates `javaScript` in the first tab of the messenger; empty for
    // a browser that is not supported.
    static QString tabScript(const QString& browserID, const QString& javaScript);
    // The three page scripts: open the chat, type the text, press Send.
    static QString openChatScript(const QString& chat);
    static QString typeScript(const QString& text);
    static QString sendScript();

private:
    ScriptRun m_run;
    PendingSteps m_steps;
};

} // namespace vesk
