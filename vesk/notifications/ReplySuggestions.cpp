/*
 * Offers short answers to a received message from two sources. quickReplies picks fixed ones at
 * once by simple rules on the text, while request asks a language model and publishes what comes
 * back in the shared map under the activity id. Model output passes through filterReplies first,
 * which enforces in code part of what the instructions ask for in words. prewarm may be called
 * earlier to ready the model, but request does not depend on it.
 */
#include "vesk/notifications/ReplySuggestions.h"

#include "vesk/notifications/NotificationText.h"

#include "vesk/core/Preferences.h"
#include "vesk/core/Trace.h"
#include "vesk/notifications/NotificationTrace.h"
#include "vesk/platform/LanguageModel.h"

#include <QRegularExpression>
#include <QTextBoundaryFinder>

#include <cmath>

namespace vesk {

namespace {

// Runs are compared as text, not as values: "at 18:30" gives "18" and "30", and "07" differs from
// "7". The Unicode option makes digits of other scripts count too.
QSet<QString> digitRuns(const QString& text)
{
    static const QRegularExpression digits(QStringLiteral("\\d+"), QRegularExpression::UseUnicodePropertiesOption);
    QSet<QString> runs;
    for (auto it = digits.globalMatch(text); it.hasNext();)
        runs.insert(it.next().captured());
    return runs;
}

// Makes replies that differ only in case, spacing or punctuation equal: "It's okay!" and "its
// okay" both give "itsokay". A text of emoji alone gives an empty key.
QString lettersAndNumbersKey(const QString& text)
{
    QString key;
    for (const QChar c : text.toLower())
        if (c.isLetterOrNumber())
            key += c;
    return key;
}

// Counts what a reader sees as characters, so emoji are not charged double: "Hi" with a space and
// a thumbs-up is 4 here but 5 in QString::size(). The finder answers -1 past the end, which stops
// the loop; empty text gives 0.
qsizetype graphemeCount(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

// Strips spaces and straight or curly double quotes from both ends in any mix, since a model may
// quote its answers despite the instructions. Apostrophes and quotes inside the text stay.
QString trimmedReply(const QString& reply)
{
    qsizetype start = 0;
    qsizetype end = reply.size();
    auto strip = [](QChar c) { return c.isSpace() || c == u'"' || c == u'\u201C' || c == u'\u201D'; };
    while (start < end && strip(reply[start]))
        ++start;
    while (end > start && strip(reply[end - 1]))
        --end;
    return reply.mid(start, end - start);
}

} // namespace

ReplySuggestions::ReplySuggestions(LanguageModel* model, MonotonicClock clock)
    : m_model(model)
    , m_clock(std::move(clock))
{
}

// prewarm and request both hand over this text, so an edit here reaches both and the model is
// warmed with the same instructions it later gets.
QString ReplySuggestions::instructions()
{
    return QStringLiteral(
        "You suggest replies for the user, who RECEIVED the latest message, to send back. "
        "Reply as the recipient (thank someone who wishes you well; answer questions about yourself). "
        "Read the latest message and reply to exactly what it says: answer a question (one reply agreeing, one declining "
        "or offering an alternative, one asking a follow-up), react to news, confirm or adjust a plan. "
        "Write as the user would text a friend: casual, under six words, same language as the message, emoji only if "
        "they used one. "
        "Only mention details (times, places, names, numbers) that appear in the messages \u2014 never invent any. "
        "Avoid generic filler like \"Okay\" when something more specific fits. "
        "No quotation marks.\n"
        "\n"
        "Examples (the style, not the content)\n"
        "Latest: \"Did you reach home?\" \u2192 \"Yes, just got in\", \"Not yet, almost there\", \"Yep, thanks for checking\"\n"
        "Latest: \"Happy birthday!! \U0001F382\" \u2192 \"Thank you so much!! \U0001F973\", \"Aww thanks \u2764\uFE0F\", "
        "\"Thanks, means a lot\"\n"
        "Latest: \"I got the job!!\" \u2192 \"Congrats!! \U0001F389\", \"So proud of you!\", \"When do you start?\"\n"
        "Latest: \"Can you send me the file?\" \u2192 \"Sending it now\", \"Which file exactly?\", \"Will send it tonight\"");
}

QString ReplySuggestions::schemaDescription()
{
    return QStringLiteral("Five different replies the recipient could send back, each answering the latest message directly, "
                          "at most six words each");
}

// The messages are written in the order given, so the caller must pass the earlier ones oldest
// first for the heading to be true.
QString ReplySuggestions::prompt(const QString& latest, const QString& sender, const QStringList& earlier)
{
    QString text;
    if (!earlier.isEmpty()) {
        QStringList lines;
        for (const QString& e : earlier)
            lines << QStringLiteral("- ") + e;
        text = QStringLiteral("Earlier messages from ") + sender + QStringLiteral(", oldest first:\n") + lines.join(u'\n') + u'\n';
    }
    return text + QStringLiteral("Latest message from ") + sender + QStringLiteral(": ") + latest;
}

void ReplySuggestions::request(const QString& activityID, const QString& latest, const QString& sender, const QStringList& earlier)
{
    // Returns before the activity is marked, so a later call can still ask once the preference is
    // on or the text is there.
    if (!boolPreference(QStringLiteral("messages.suggestions"), true) || latest.isEmpty())
        return;
    if (m_started.contains(activityID))
        return;
    // Marked before the model is checked and before the answer arrives: repeated calls while a
    // request is running start no second one, and an activity whose model was unavailable or
    // declined is not asked again.
    m_started.insert(activityID);
    if (!m_model || !m_model->isAvailable())
        return;
    const double start = m_clock();
    const LanguageModel::Request req{instructions(), prompt(latest, sender, earlier), schemaDescription(), 0.3};
    m_model->respond(req, [this, activityID, latest, earlier, start](const LanguageModel::Answer& answer) {
        const auto* replies = std::get_if<QStringList>(&answer);
        if (!replies)
            return Trace::replySuggestionsDeclined();
        const auto kept = filterReplies(*replies, latest, earlier);
        if (!kept)
            return;
        // The map is copied, changed and set as a whole, so that the change goes through the
        // published value and its observers hear of it.
        auto next = smart.value();
        next.insert(activityID, *kept);
        smart.set(std::move(next));
        const qint64 ms = qint64(std::trunc((m_clock() - start) * 1000.0));
        Trace::log([ms] { return QStringLiteral("reply suggestions ready in ") + QString::number(ms) + QStringLiteral(" ms"); });
    });
}

void ReplySuggestions::prewarm()
{
    if (m_model && m_model->isAvailable())
        m_model->prewarm(instructions());
}

// The first matching rule wins, so the order of the tests matters: "Thanks, can you call?" ends in
// a question mark and gets the yes/no answers, not those for thanks or a call. The last set serves
// any other text, so the result is never empty.
QStringList ReplySuggestions::quickReplies(const QString& message)
{
    const QString lower = message.toLower().trimmed();
    const QSet<QString> words = wordsOf(lower, true);
    auto hasWord = [&](std::initializer_list<const char*> list) {
        for (const char* w : list)
            if (words.contains(QString::fromUtf8(w)))
                return true;
        return false;
    };
    if (lower.endsWith(u'?'))
        return {QStringLiteral("Yes \U0001F44D"), QStringLiteral("No"), QStringLiteral("Let me check")};
    const bool thanks = std::any_of(words.cbegin(), words.cend(), [](const QString& w) { return w.startsWith(QLatin1String("thank")); });
    if (thanks || hasWord({"thx"}))
        return {QStringLiteral("You\u2019re welcome!"), QStringLiteral("Anytime \U0001F60A"), QStringLiteral("\U0001F44D")};
    if (hasWord({"hi", "hey", "hello", "hii", "heyy", "yo"}))
        return {QStringLiteral("Hey!"), QStringLiteral("Hi \U0001F44B"), QStringLiteral("What\u2019s up?")};
    if (hasWord({"sorry", "sry"}))
        return {QStringLiteral("No worries"), QStringLiteral("It\u2019s okay"), QStringLiteral("All good \U0001F44D")};
    if (hasWord({"call", "calling"}))
        return {QStringLiteral("Calling you now"), QStringLiteral("Can\u2019t talk now"), QStringLiteral("Call you later")};
    return {QStringLiteral("\U0001F44D"), QStringLiteral("Okay"), QStringLiteral("Talk later")};
}

std::optional<QStringList> ReplySuggestions::filterReplies(const QStringList& replies, const QString& latest, const QStringList& earlier)
{
    const QString conversation = (QStringList{latest} + earlier).join(u' ').toLower();
    const QSet<QString> numbers = digitRuns(conversation);
    const QString conversationKey = lettersAndNumbersKey(conversation);
    QStringList kept;
    QSet<QString> keys;
    for (const QString& raw : replies) {
        const QString reply = trimmedReply(raw);
        if (reply.isEmpty() || graphemeCount(reply) > 40)
            continue;
        const QSet<QString> runs = digitRuns(reply);
        // A set test: every number in the reply must occur in the conversation, which keeps out
        // invented times and amounts. After "Dinner at 7?", "See you at 7" passes, but "7:30
        // works" needs "30" and is dropped. A reply without digits has an empty set and passes.
        if (!numbers.contains(runs))
            continue;
        const QString key = lettersAndNumbersKey(reply);
        // Of replies with the same key the first is kept; emoji-only replies share the empty key,
        // so at most one of them stays.
        if (key == conversationKey || keys.contains(key))
            continue;
        keys.insert(key);
        kept << reply;
    }
    if (kept.isEmpty())
        return std::nullopt;
    // The cut comes after the filtering, so later replies fill the places of dropped ones: seven
    // answers with two dropped still give five.
    return kept.mid(0, 5);
}

} // namespace vesk
