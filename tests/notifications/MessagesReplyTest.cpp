// Replies through Messages: listing, parsing and matching chats, and the send with a scripted runner.
#include "NotificationTestSupport.h"

#include "vesk/notifications/MessagesReply.h"

#include <gtest/gtest.h>

namespace vesk::test::messages_reply_test {

using namespace vesk;
using namespace vesk::MessagesReply;

namespace {

// Checks three stages of a reply: the listing script's text becomes chats, a sender is matched to
// one of them, and the text is sent to that chat. The first two are called directly with made-up
// input. The third runs send from start to end through ScriptedRunner, which answers the first
// script with the listing and later ones with the send's answer. How many scripts it kept
// therefore shows how far send came before it reported a result.
Chat chat(const QString& id, std::optional<QString> name, QList<Person> people) { return Chat{id, std::move(name), std::move(people)}; }
Person person(std::optional<QString> name, const QString& handle) { return Person{std::move(name), handle}; }

// A runner that answers the listing and the send from the test, and keeps the scripts it ran.
struct ScriptedRunner {
    // Each answer holds either a script's text or a ScriptError, so a test can let either step
    // fail on its own.
    AppleEvents::Result listing = QString();
    AppleEvents::Result sending = QStringLiteral("ok");
    QStringList scripts;
    QList<double> timeouts;
    // The returned function keeps a pointer to this runner, so the runner must outlive the send
    // that uses it.
    ScriptRun run()
    {
        return [this](const QString& script, double timeout, AppleEvents::RunDone done) {
            scripts << script;
            timeouts << timeout;
            // The current script is already in the list, so a size of 1 means the first run, the
            // listing. Calling done before returning lets sendWith read the result without an
            // event loop.
            done(scripts.size() == 1 ? listing : sending);
        };
    }
};

Result sendWith(ScriptedRunner& runner, const QString& text, const QString& sender)
{
    // Stays empty if send never reports. The EXPECT then marks the test as failed, and value_or
    // keeps the empty optional from being read.
    std::optional<Result> result;
    send(text, sender, runner.run(), [&](Result r) { result = r; });
    EXPECT_TRUE(result);
    return result.value_or(Result::failed);
}

} // namespace

TEST(MessagesReply, ParsesTheListing)
{
    const QList<Chat> chats = parseChats(QStringLiteral("iMessage;-;+15551234567\t\tAnna Berg|+15551234567\n"
                                                        "any;+;chat42\tFamily\tMum|mum@example.org\tA|B|dad@example.org\tnoBar\tEmpty|\n"
                                                        "lonely\n\n"));
    ASSERT_EQ(chats.size(), 3);
    EXPECT_EQ(chats[0], chat("iMessage;-;+15551234567", std::nullopt, {person(QStringLiteral("Anna Berg"), "+15551234567")}));
    EXPECT_EQ(chats[1].name, QStringLiteral("Family"));
    EXPECT_EQ(chats[1].people, (QList<Person>{person(QStringLiteral("Mum"), "mum@example.org"), person(QStringLiteral("A|B"), "dad@example.org")}));
    EXPECT_EQ(chats[2], chat("lonely", std::nullopt, {}));
    // A lower rank is the better service. The prefix is compared without regard to letter case,
    // and an unknown one comes last.
    EXPECT_EQ(serviceRank(QStringLiteral("iMessage;-;x")), 0);
    EXPECT_EQ(serviceRank(QStringLiteral("ANY;-;x")), 0);
    EXPECT_EQ(serviceRank(QStringLiteral("RCS;-;x")), 1);
    EXPECT_EQ(serviceRank(QStringLiteral("SMS;-;x")), 2);
    EXPECT_EQ(serviceRank(QStringLiteral("other")), 3);
    // Digits of other scripts are turned into ASCII ones and not dropped: 1, 555 and the
    // Arabic-Indic 345 give "1555345".
    EXPECT_EQ(digitsOnly(QStringLiteral("+1 (555) ٣٤٥")), "1555345");
}

TEST(MessagesReply, MatchesTheOneChatOfTheSender)
{
    const Chat family = chat("iMessage;+;g1", QStringLiteral("The Family"), {person("Mum", "m@x.org"), person("Dad", "d@x.org"), person(std::nullopt, "+4915112345678")});
    // Has the same name as the group above but one person, so it is matched through that person
    // and only when no group fits.
    const Chat familyOneToOne = chat("iMessage;-;the", QStringLiteral("the family"), {person(QStringLiteral("The Family"), "f@x.org")});
    const Chat annaSMS = chat("SMS;-;+15551234567", std::nullopt, {person(QStringLiteral("Anna"), "+15551234567")});
    const Chat annaAny = chat("any;-;+15551234567", std::nullopt, {person(QStringLiteral("Anna"), "+15551234567")});
    const Chat annaIM = chat("iMessage;-;anna@x.org", std::nullopt, {person(QStringLiteral("Anna"), "anna@x.org")});
    // Its handle, not its name, equals "Anna". It therefore stands for a second person next to
    // annaIM, and the answer must be Ambiguous, not a guess.
    const Chat otherAnna = chat("iMessage;-;anna", std::nullopt, {person(QStringLiteral("Anna Berg"), "anna")});
    // Two spellings of one number: 447700900123 and 07700900123 differ at the front and share the
    // ending 7700900123. They count as one person, so the better service decides and the iMessage
    // chat "b" wins over SMS.
    const Chat intl = chat("SMS;-;a", std::nullopt, {person(std::nullopt, "+44 7700 900123")});
    const Chat national = chat("iMessage;-;b", std::nullopt, {person(std::nullopt, "07700900123")});
    // Five digits are too few for comparing number endings, but the sender equals the whole
    // handle, which is enough.
    const Chat shortNumber = chat("SMS;-;c", std::nullopt, {person(std::nullopt, "12345")});
    struct Case {
        const char* name;
        QString sender;
        QList<Chat> chats;
        Match expected;
    };
    // The expected value is a chat id, NoMatch or Ambiguous. With Anna's three chats, "any" and
    // "iMessage" both have rank 0 and the earlier one in the list is taken; SMS has rank 2 and
    // loses although it comes first.
    const std::vector<Case> cases{
        {"a group by its name, before one-person chats", "  THE family ", {familyOneToOne, family}, QString("iMessage;+;g1")},
        {"two groups with one key", "Family", {chat("a", "Family", family.people), chat("b", "Family!", family.people)}, Ambiguous{}},
        {"a named one-person chat is no group", "the family", {familyOneToOne}, QString("iMessage;-;the")},
        {"the better service of one person", "Anna", {annaSMS, annaAny, annaIM}, QString("any;-;+15551234567")},
        {"by number with country code and brackets", "+1 (555) 123-4567", {annaSMS}, QString("SMS;-;+15551234567")},
        {"six digits never match by number", "123456", {chat("x", std::nullopt, {person(std::nullopt, "+99 123456")})}, NoMatch{}},
        {"an address in another letter case", "ANNA@X.ORG", {annaIM}, QString("iMessage;-;anna@x.org")},
        {"two people matched (by name and by handle)", "Anna", {annaIM, otherAnna}, Ambiguous{}},
        {"one number, two spellings", "07700 900123", {intl, national}, QString("iMessage;-;b")},
        {"a short handle by itself", "12345", {shortNumber}, QString("SMS;-;c")},
        {"no chat", "Zed", {annaIM, chat("lonely", std::nullopt, {})}, NoMatch{}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(matchChat(c.sender, c.chats), c.expected);
    }
}

TEST(MessagesReply, SendsToTheMatchedChatAndMapsTheAnswers)
{
    ScriptedRunner runner;
    runner.listing = QStringLiteral("iMessage;-;anna@x.org\t\tAnna|anna@x.org");
    // The text passes through each clean-up: the outer space and the last newline are trimmed,
    // "\r\n" becomes one newline, and quotes and backslashes are escaped so that they can't end
    // the AppleScript string early.
    EXPECT_EQ(sendWith(runner, QStringLiteral(" Say \"hi\" \\ now\r\nok?\n"), QStringLiteral("Anna")), Result::sent);
    ASSERT_EQ(runner.scripts.size(), 2);
    // The listing may take 12 seconds and the send 10; the order of the list is the order of the
    // runs.
    EXPECT_EQ(runner.timeouts, (QList<double>{12.0, 10.0}));
    EXPECT_TRUE(runner.scripts[0].startsWith(QStringLiteral("tell application id \"com.apple.MobileSMS\"")));
    EXPECT_EQ(runner.scripts[1], "tell application id \"com.apple.MobileSMS\" to send \"Say \\\"hi\\\" \\\\ now\\nok?\" to chat id \"iMessage;-;anna@x.org\"\nreturn \"ok\"");

    struct Case {
        const char* name;
        QString text;
        QString sender;
        AppleEvents::Result listing;
        AppleEvents::Result sending;
        Result expected;
        // How many scripts must have run: 0 when the input is refused before Messages is asked, 1
        // when it ends after the listing, 2 when the send was tried.
        int scripts;
    };
    const AppleEvents::Result good = QStringLiteral("iMessage;-;anna@x.org\t\tAnna|anna@x.org");
    const std::vector<Case> cases{
        {"blank text", " \n ", "Anna", good, QString("ok"), Result::failed, 0},
        {"no sender", "hi", "", good, QString("ok"), Result::failed, 0},
        {"listing refused", "hi", "Anna", AppleEvents::ScriptError::notAuthorized(), QString("ok"), Result::notAllowed, 1},
        {"listing timed out", "hi", "Anna", AppleEvents::ScriptError::timedOut(), QString("ok"), Result::failed, 1},
        {"no chat", "hi", "Ben", good, QString("ok"), Result::noChat, 1},
        {"answer not exactly ok", "hi", "Anna", good, QString("OK"), Result::failed, 2},
        {"send refused", "hi", "Anna", good, AppleEvents::ScriptError::notAuthorized(), Result::notAllowed, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new runner for each case, because it tells the listing from the send by the number of
        // scripts it has kept.
        ScriptedRunner r;
        r.listing = c.listing;
        r.sending = c.sending;
        EXPECT_EQ(sendWith(r, c.text, c.sender), c.expected);
        EXPECT_EQ(r.scripts.size(), c.scripts);
    }
}

} // namespace vesk::test::messages_reply_test
