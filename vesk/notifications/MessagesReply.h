#pragma once

#include "vesk/core/AppleEvents.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <variant>

// Replies sent to a Messages conversation through Apple-event scripts: the chats are listed, the
// one chat of the sender (a person's name, a number, an address or a group's name) is found, and
// the text is sent to it by its id. Keeps no state between calls.
namespace vesk::MessagesReply {

// What sending a reply through Messages answered. Compared by position.
enum class Result { sent, noChat, ambiguous, notAllowed, failed };

QString toString(Result result);

// Sends a text to the chat of a name or handle and answers once, on the main thread.
using Sender = std::function<void(const QString& text, const QString& recipient, std::function<void(Result)> done)>;
// Runs one script (through the application's Apple-event runner) and answers once.
using ScriptRun = std::function<void(const QString& script, double timeoutSeconds, AppleEvents::RunDone done)>;

struct Person {
    std::optional<QString> name;
    QString handle; // never empty
    bool operator==(const Person&) const = default;
};

struct Chat {
    QString id;
    std::optional<QString> name;
    QList<Person> people;
    bool operator==(const Chat&) const = default;
};

struct NoMatch {
    bool operator==(const NoMatch&) const = default;
};
struct Ambiguous {
    bool operator==(const Ambiguous&) const = default;
};
// The id of the chosen chat, no match, or more than one fits.
using Match = std::variant<QString, NoMatch, Ambiguous>;

inline constexpr auto messagesID = "com.apple.MobileSMS";

// The script that lists every chat, one line each: id, name, then "full name|handle" per person,
// separated by tabs.
QString listingScript();
QList<Chat> parseChats(const QString& output);
Match matchChat(const QString& sender, const QList<Chat>& chats);
// 0 for iMessage and "any", 1 RCS, 2 SMS, 3 anything else: lower is preferred.
int serviceRank(const QString& chatID);
// The decimal digits of any script, in order.
QString digitsOnly(const QString& text);
// The script that sends `text` to the chat and answers "ok".
QString sendScript(const QString& text, const QString& chatID);

// Lists the chats (12 s), matches the sender and sends (10 s); answers once.
void send(const QString& text, const QString& sender, const ScriptRun& run, std::function<void(Result)> done);

} // namespace vesk::MessagesReply
