#pragma once

#include <QString>

#include <functional>

namespace vesk {

// What typing a reply into the web messenger's browser tab answered. Compared by position.
enum class WebMessengerResult { sent, noTab, noChat, noBox, noSendButton, scriptOff, failed };

QString toString(WebMessengerResult result);

// Types a reply into the chat of a name in a browser's tab (browser id last); answers once, on the
// main thread.
using WebMessengerSender = std::function<void(const QString& text, const QString& chat, const QString& browserID,
                                              std::function<void(WebMessengerResult)> done)>;

} // namespace vesk
