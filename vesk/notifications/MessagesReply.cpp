/*
 * Finds the Messages chat that belongs to a sender and sends a reply there, in two script runs
 * chained by callbacks. send runs the listing script, parseChats turns its output into chats,
 * matchChat picks one chat id or reports none or several, and only a single id leads to the
 * sending script. A failure at any step ends the chain with its own result, and nothing is sent to
 * a doubtful match.
 */
#include "vesk/notifications/MessagesReply.h"

#include "vesk/core/TextSafety.h"
#include "vesk/notifications/NotificationText.h"

#include <QSet>

namespace vesk::MessagesReply {

namespace {

// Lets a number with a country code equal the same one without it: 15550101234 and 5550101234 both
// give 5550101234. Shorter numbers are kept whole.
QString lastDigits(const QString& digits)
{
    return digits.size() <= 10 ? digits : digits.right(10);
}

// Unlike QString::trimmed, this leaves line breaks and other kinds of space. A blank text gives an
// empty one.
QString trimmedSpacesAndTabs(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && (text[start] == u' ' || text[start] == u'\t'))
        ++start;
    while (end > start && (text[end - 1] == u' ' || text[end - 1] == u'\t'))
        --end;
    return text.mid(start, end - start);
}

} // namespace

QString toString(Result result)
{
    switch (result) {
    case Result::sent: return QStringLiteral("sent");
    case Result::noChat: return QStringLiteral("noChat");
    case Result::ambiguous: return QStringLiteral("ambiguous");
    case Result::notAllowed: return QStringLiteral("notAllowed");
    case Result::failed: return QStringLiteral("failed");
    }
    return QStringLiteral("sent");
}

// Walks whole code points, because some scripts' digits lie outside the 16-bit range and would be
// split into surrogates. Each digit is rewritten as 0 to 9, so numbers in different scripts
// compare equal.
QString digitsOnly(const QString& text)
{
    QString digits;
    for (const char32_t scalar : text.toUcs4())
        if (QChar::category(scalar) == QChar::Number_DecimalDigit)
            digits += QString::number(QChar::digitValue(scalar));
    return digits;
}

// The service is the part of the id before the first semicolon, in either case: "SMS;-;x" ranks 2.
int serviceRank(const QString& chatID)
{
    const QString service = chatID.section(u';', 0, 0).toLower();
    if (service == QLatin1String("imessage") || service == QLatin1String("any"))
        return 0;
    if (service == QLatin1String("rcs"))
        return 1;
    if (service == QLatin1String("sms"))
        return 2;
    return 3;
}

// The inner try blocks keep one unreadable name or participant from ending the whole listing. A
// missing chat name still leaves its tab, so people start at the third field, as parseChats
// expects.
QString listingScript()
{
    return QStringLiteral(
               "tell application id \"%1\"\n"
               "set out to \"\"\n"
               "repeat with c in chats\n"
               "set line_ to (id of c as text)\n"
               "try\n"
               "set n to name of c\n"
               "if n is missing value then\n"
               "set line_ to line_ & tab\n"
               "else\n"
               "set line_ to line_ & tab & n\n"
               "end if\n"
               "on error\n"
               "set line_ to line_ & tab\n"
               "end try\n"
               "try\n"
               "repeat with p in participants of c\n"
               "set pn to \"\"\n"
               "try\n"
               "set pn to full name of p\n"
               "if pn is missing value then set pn to \"\"\n"
               "end try\n"
               "set line_ to line_ & tab & pn & \"|\" & (handle of p as text)\n"
               "end repeat\n"
               "end try\n"
               "set out to out & line_ & linefeed\n"
               "end repeat\n"
               "return out\n"
               "end tell")
        .arg(QString::fromLatin1(messagesID));
}

// The blank piece after the final linefeed is skipped by the empty-id test; split returns at least
// one field, so first() has something to read.
QList<Chat> parseChats(const QString& output)
{
    QList<Chat> chats;
    for (const QString& line : output.split(u'\n')) {
        const QStringList fields = line.split(u'\t');
        if (fields.first().isEmpty())
            continue;
        Chat chat;
        chat.id = fields.first();
        if (fields.size() > 1 && !fields[1].isEmpty())
            chat.name = fields[1];
        for (qsizetype i = 2; i < fields.size(); ++i) {
            // The last bar separates name and handle, so a name may contain bars itself: "A|B|h"
            // gives name "A|B" and handle "h". A bar at position 0 leaves the name unset.
            const qsizetype bar = fields[i].lastIndexOf(u'|');
            if (bar < 0)
                continue;
            Person person;
            person.handle = fields[i].mid(bar + 1);
            if (person.handle.isEmpty())
                continue;
            if (bar > 0)
                person.name = fields[i].left(bar);
            chat.people << person;
        }
        chats << chat;
    }
    return chats;
}

// A named group is tried first and so wins over a person of the same name; one-to-one chats are
// considered only when no group fits. The pointers collected here are into `chats`, while the
// result carries a copy of the id.
Match matchChat(const QString& sender, const QList<Chat>& chats)
{
    const QString senderKey = matchKey(sender);
    const QString senderDigits = digitsOnly(sender);
    // Without this check, an empty key would equal any group name whose key is empty too.
    if (!senderKey.isEmpty()) {
        QList<const Chat*> groups;
        for (const Chat& chat : chats)
            if (chat.people.size() >= 2 && chat.name && matchKey(*chat.name) == senderKey)
                groups << &chat;
        if (groups.size() == 1)
            return groups.first()->id;
        if (groups.size() > 1)
            return Ambiguous{};
    }
    const QString bareSender = trimmedSpacesAndTabs(sender);
    QList<const Chat*> matched;
    for (const Chat& chat : chats) {
        if (chat.people.size() != 1)
            continue;
        const Person& person = chat.people.first();
        const QString handleDigits = digitsOnly(person.handle);
        const bool byName = person.name && !senderKey.isEmpty() && matchKey(*person.name) == senderKey;
        const bool byHandle = bareSender.compare(person.handle, Qt::CaseInsensitive) == 0;
        // Seven digits are required on both sides, so short codes can't match as numbers, though
        // they still can by handle.
        const bool byNumber = senderDigits.size() >= 7 && handleDigits.size() >= 7 && lastDigits(senderDigits) == lastDigits(handleDigits);
        if (byName || byHandle || byNumber)
            matched << &chat;
    }
    if (matched.isEmpty())
        return NoMatch{};
    // One person may have several chats, for instance over iMessage and SMS, and these must count
    // once. The prefixes keep a name, a handle and a number from being mistaken for each other.
    QSet<QString> identities;
    for (const Chat* chat : matched) {
        const Person& person = chat->people.first();
        const QString digits = digitsOnly(person.handle);
        if (person.name)
            identities.insert(QStringLiteral("name:") + matchKey(*person.name));
        else if (digits.size() < 7)
            identities.insert(QStringLiteral("handle:") + person.handle.toLower());
        else
            identities.insert(QStringLiteral("number:") + lastDigits(digits));
    }
    if (identities.size() > 1)
        return Ambiguous{};
    const Chat* best = matched.first();
    // The strict comparison keeps the chat listed first when ranks are equal.
    for (const Chat* chat : matched)
        if (serviceRank(chat->id) < serviceRank(best->id))
            best = chat;
    return best->id;
}

// All three values go into one arg call, which fills the placeholders in a single pass, so a "%3"
// typed in the reply is left alone.
QString sendScript(const QString& text, const QString& chatID)
{
    return QStringLiteral("tell application id \"%1\" to send %2 to chat id %3\nreturn \"ok\"")
        .arg(QString::fromLatin1(messagesID), appleScriptLiteral(text, CarriageReturns::drop),
             appleScriptLiteral(chatID, CarriageReturns::drop));
}

// Invalid input is answered at once, before send returns. The callbacks hold copies of `run`,
// `done` and the texts, because they may run after the caller's own are gone.
void send(const QString& text, const QString& sender, const ScriptRun& run, std::function<void(Result)> done)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || sender.isEmpty() || !run)
        return done(Result::failed);
    run(listingScript(), 12.0, [trimmed, sender, run, done](const AppleEvents::Result& listed) {
        if (const auto* error = std::get_if<AppleEvents::ScriptError>(&listed))
            return done(error->kind == AppleEvents::ScriptError::Kind::notAuthorized ? Result::notAllowed : Result::failed);
        const Match match = matchChat(sender, parseChats(std::get<QString>(listed)));
        if (std::holds_alternative<NoMatch>(match))
            return done(Result::noChat);
        if (std::holds_alternative<Ambiguous>(match))
            return done(Result::ambiguous);
        run(sendScript(trimmed, std::get<QString>(match)), 10.0, [done](const AppleEvents::Result& sent) {
            if (const auto* error = std::get_if<AppleEvents::ScriptError>(&sent))
                return done(error->kind == AppleEvents::ScriptError::Kind::notAuthorized ? Result::notAllowed : Result::failed);
            // Only the script's closing "ok" counts as sent; any other text is a failure.
            done(std::get<QString>(sent) == QLatin1String("ok") ? Result::sent : Result::failed);
        });
    });
}

} // namespace vesk::MessagesReply
