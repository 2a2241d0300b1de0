#pragma once

#include <QString>

#include <functional>

namespace vesk::MessagesReply {

// What sending a reply through Messages answered. Compared by position.
enum class Result { sent, noChat, ambiguous, notAllowed, failed };

QString toString(Result result);

// Sends a text to the chat of a name or handle and answers once, on the main thread.
using Sender = std::function<void(const QString& text, const QString& recipient, std::function<void(Result)> done)>;

} // namespace vesk::MessagesReply
