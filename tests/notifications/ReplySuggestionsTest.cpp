// Reply suggestions: the model's instructions and prompt, the filter, quick replies, and one request
// per activity against a scripted model.
#include "NotificationTestSupport.h"

#include "vesk/core/PreferenceKeys.h"
#include "vesk/notifications/ReplyEligibility.h"
#include "vesk/notifications/ReplySuggestions.h"
#include "vesk/platform/sim/SimLanguageModel.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

namespace vesk::test::reply_suggestions_test {

using namespace vesk;

TEST(ReplySuggestions, InstructionsAreByteForByte)
{
    // The digest pins the exact UTF-8 text, and the size counts bytes, not characters. One changed
    // space or quote mark in the instructions fails here until the expected values are renewed.
    const QByteArray bytes = ReplySuggestions::instructions().toUtf8();
    EXPECT_EQ(bytes.size(), 1139);
    EXPECT_EQ(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex(),
              "f8ba6c473d05878dfe94fb32fa25fa00be3d55c08c118417c024b5ebc784887b");
}

TEST(ReplySuggestions, QuickRepliesFollowTheFirstRuleThatApplies)
{
    const QStringList question{"Yes 👍", "No", "Let me check"};
    const QStringList thanks{"You’re welcome!", "Anytime 😊", "👍"};
    const QStringList greeting{"Hey!", "Hi 👋", "What’s up?"};
    const QStringList fallback{"👍", "Okay", "Talk later"};
    // The cases fix the order of the rules and their word bounds. The first message fits both
    // thanks and question, and question wins despite the trailing space. "this hill" has the
    // letters "hi" twice but no greeting word, so it falls through to the fallback.
    const std::vector<std::pair<QString, QStringList>> cases{
        {"Thanks, are you home? ", question},
        {"THANKS!!", thanks},
        {"thx mate", thanks},
        {"hello there", greeting},
        {"sry, late", {"No worries", "It’s okay", "All good 👍"}},
        {"I'm calling later", {"Calling you now", "Can’t talk now", "Call you later"}},
        {"ok", fallback},
        {"this hill", fallback},
    };
    for (const auto& [message, expected] : cases)
        EXPECT_EQ(ReplySuggestions::quickReplies(message), expected) << message.toStdString();
}

TEST(ReplySuggestions, FilterKeepsShortHonestDistinctReplies)
{
    const QString forty(40, u'a');
    struct Case {
        const char* name;
        QStringList replies;
        QString latest;
        QStringList earlier;
        // No value means that every reply was dropped; it is not the same as an empty list.
        std::optional<QStringList> expected;
    };
    // Numbers are compared as runs of digits: "See you at 7:30" has the runs 7 and 30, and "Dinner
    // at 7?" has just 7, so that reply goes. "05" against "5" shows that runs match as text, not
    // by value. The limit is 40 characters, so the reply with 41 goes. Two different emoji are no
    // duplicates, although neither has a letter to compare.
    const std::vector<Case> cases{
        {"times must come from the chat", {"See you at 7:30", "At 7 then"}, "Dinner at 7?", {}, QStringList{"At 7 then"}},
        {"both runs present", {"See you at 7:30"}, "Dinner at 7 or 30 past?", {}, QStringList{"See you at 7:30"}},
        {"05 is not 5", {"Room 05"}, "Room 5", {}, std::nullopt},
        {"length in characters", {forty + "b", forty}, "hi", {}, QStringList{forty}},
        {"quotes and spaces trimmed", {"  “Sounds good”  ", "\"Sure\""}, "hi", {}, QStringList{"Sounds good", "Sure"}},
        {"case and punctuation duplicates", {"Sure!", "sure", "🙂", "😀"}, "hi", {}, QStringList{"Sure!", "🙂"}},
        {"repeating the message", {"Are you home?", "Yes"}, "are you home", {}, QStringList{"Yes"}},
        {"only all of a joined conversation", {"are you home"}, "are you home", {"hi"}, QStringList{"are you home"}},
        {"at most five", {"a", "b", "c", "d", "e", "f", "g"}, "x", {}, QStringList{"a", "b", "c", "d", "e"}},
        {"nothing left", {"", "  "}, "x", {}, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReplySuggestions::filterReplies(c.replies, c.latest, c.earlier), c.expected) << c.name;
}

TEST(ReplySuggestions, AsksTheModelOncePerActivity)
{
    ScopedDefaults defaults;
    ScopedTrace trace;
    SimLanguageModel model;
    double now = 10.0;
    // `suggestions` is given the model's address and a clock that reads `now` by reference, so
    // both are declared before it and outlive it.
    ReplySuggestions suggestions(&model, [&] { return now; });
    int published = 0;
    const Subscription watch = suggestions.smart.subscribe([&](const auto&) { ++published; });
    published = 0; // told the current value at once

    suggestions.request("a", "Did you reach home?", "Ann", {"Leaving now", "On the bus"});
    ASSERT_EQ(model.requests.size(), 1);
    EXPECT_EQ(model.requests[0].instructions, ReplySuggestions::instructions());
    EXPECT_EQ(model.requests[0].prompt, "Earlier messages from Ann, oldest first:\n- Leaving now\n- On the bus\n"
                                        "Latest message from Ann: Did you reach home?");
    EXPECT_EQ(model.requests[0].schemaDescription, ReplySuggestions::schemaDescription());
    EXPECT_EQ(model.requests[0].temperature, 0.3);
    // The first request is still unanswered here, so it is the id that blocks the second one, not
    // a stored result.
    suggestions.request("a", "again", "Ann", {});
    EXPECT_EQ(model.requests.size(), 1) << "one generation per activity";
    // The clock must move before the answer, because the elapsed time is taken when the answer
    // arrives: 10.2509 - 10.0 is 250.9 ms, traced as 250, so the fraction is cut off and not
    // rounded.
    now = 10.2509;
    model.answer(QStringList{"Yes, just got in", "Not yet"});
    EXPECT_EQ(suggestions.smart.value().value("a"), (QStringList{"Yes, just got in", "Not yet"}));
    EXPECT_EQ(trace->starting("reply suggestions ready in "), QStringList{"reply suggestions ready in 250 ms"});

    // A declined request or an all-filtered answer stores nothing, and the id is never asked again.
    suggestions.request("b", "Hi", "Ben", {});
    // With no earlier messages, their heading is left out of the prompt altogether.
    EXPECT_EQ(model.requests[1].prompt, "Latest message from Ben: Hi");
    model.answer(LanguageModel::Error{"busy"});
    suggestions.request("b", "Hi", "Ben", {});
    EXPECT_EQ(model.requests.size(), 2);
    EXPECT_TRUE(trace->lines().contains("reply suggestions: model declined"));
    EXPECT_FALSE(suggestions.smart.value().contains("b"));
    // The count was reset after subscribing, so this one publish is the answer for "a"; the
    // declined request told subscribers nothing.
    EXPECT_EQ(published, 1);

    // Switched off, or an empty message: nothing is started; an unavailable model starts nothing either.
    defaults->write(Pref::messagesSuggestions, false);
    suggestions.request("c", "Hi", "Cy", {});
    EXPECT_FALSE(suggestions.wasStarted("c"));
    defaults->write(Pref::messagesSuggestions, true);
    suggestions.request("d", "", "Di", {});
    EXPECT_FALSE(suggestions.wasStarted("d"));
    model.available = false;
    suggestions.request("e", "Hi", "Ed", {});
    suggestions.prewarm();
    // Still the two requests of "a" and "b": none of "c", "d" and "e" reached the model.
    EXPECT_EQ(model.requests.size(), 2);
    EXPECT_TRUE(model.prewarmed.isEmpty());
    model.available = true;
    suggestions.prewarm();
    EXPECT_EQ(model.prewarmed, QStringList{ReplySuggestions::instructions()});
}

TEST(ReplySuggestions, AppsWithoutAReplyFieldAreListedOnceAndSorted)
{
    ScopedDefaults defaults;
    ScopedTrace trace;
    noteNoInlineReply(QStringLiteral("org.b"));
    noteNoInlineReply(QStringLiteral("org.a"));
    noteNoInlineReply(QStringLiteral("org.b"));
    noteNoInlineReply(QStringLiteral("com.microsoft.teams"));
    noteNoInlineReply(std::nullopt);
    // The repeated id is listed once, and neither the fourth id nor the missing one gets in. The
    // five calls leave three trace lines, so not every call is traced.
    EXPECT_EQ(defaults->read(Pref::replyNoInlineApps), (QStringList{"org.a", "org.b"}));
    EXPECT_EQ(trace->starting("reply: ").size(), 3);
}

} // namespace vesk::test::reply_suggestions_test
