// Acting on notifications of other applications: replies and their outcomes, links, own actions,
// opening, and the Notification Center list, on the sim tree and the manual scheduler.
#include "NotificationTestSupport.h"

#include "core/ActivityTestSupport.h"
#include "vesk/core/Defaults.h"
#include "vesk/notifications/AccessibilityHelpers.h"
#include "vesk/notifications/AppActions.h"
#include "vesk/notifications/LinkDetector.h"
#include "vesk/notifications/NotificationActions.h"
#include "vesk/notifications/NotificationActivityController.h"
#include "vesk/notifications/NotificationText.h"
#include "vesk/notifications/ReplyStatus.h"
#include "vesk/platform/sim/SimSounds.h"
#include "vesk/platform/sim/SimWindowList.h"
#include "vesk/platform/sim/SimWorkspace.h"

#include <gtest/gtest.h>

namespace vesk::test::notification_actions_test {

using namespace vesk;
using namespace vesk::test;

namespace {

const QString kRole = QStringLiteral("AXRole");

// Wires the real controller and actions to simulated services, so a test can hand over a banner,
// perform an identifier on its card and check the trace, the reply status and the workspace. Time
// moves only through run(). The controller and the actions are declared after the services passed
// to their constructors, so they are built once those exist and destroyed before them; keep that
// order when adding members.
struct ActionsRig {
    ScopedDefaults defaults;
    ScopedTrace trace;
    NotificationCenterTree nc;
    SimScreens screens;
    IslandVisibility visibility;
    SimWorkspace workspace;
    SimWindowList windows;
    SimSounds sounds;
    ReplyStatus status;
    ActivityRig activities;
    std::unique_ptr<NotificationActivityController> controller;
    std::unique_ptr<NotificationActions> actions;
    // Banners handed over by the tests, out of the reader's sight.
    AXElement shelf = nc.makeWindow(QStringLiteral("AXUnknown"), QPointF(0, 0));
    QStringList invoked; // what the sim banners' actions did

    ActionsRig()
    {
        // The width counts in the list tests: the right edge at 1512 gives both the off-screen
        // limit of 1510 and the positions at which the clock is hit-tested.
        screens.setScreens({SimScreens::plainScreen(1, QRectF(0, 0, 1512, 982))});
        // Makes "Chat" an installed application. This identifier, not the display name, is what
        // the tests later find among the opened applications and in the no-inline-reply list.
        workspace.idsByName.insert(QStringLiteral("Chat"), QStringLiteral("org.example.Chat"));
        NotificationBannerReader::Queues inline_;
        // Both queues run their job in the calling thread, at once, so nothing in a test has to
        // wait for another thread.
        inline_.scan = [](std::function<void()> job) { job(); };
        inline_.main = [](std::function<void()> job) { job(); };
        // One scheduler serves the controller, the actions and the controller's clock. A single
        // run() therefore moves the timers and the time they are measured by together.
        auto scheduler = activities.scheduler;
        controller = std::make_unique<NotificationActivityController>(activities.manager, nc.ax, screens, visibility, workspace,
                                                                      sounds, scheduler, [scheduler] { return scheduler->now(); },
                                                                      std::move(inline_));
        // With the reader stopped, the cards of a test are those it presents itself, and elements
        // it puts into the tree don't turn into further ones.
        controller->reader().stop();
        actions = std::make_unique<NotificationActions>(activities.manager, *controller, nc.ax, screens, workspace, windows, status,
                                                        scheduler);
        // Closes the path from a card to the code under test: manager.perform() reaches the
        // controller, which calls this hook. Tests that call actions->perform() directly enter
        // behind it and need no card that is still showing.
        controller->performAction = [this](const QString& id, const Activity& a) { actions->perform(id, a); };
    }
    // A banner on the shelf with the given actions; each action records its name when performed.
    AXElement banner(const QString& title, const QString& body, const QStringList& actionNames, std::int32_t answer = AXError::success)
    {
        const AXElement b = nc.banner(QStringLiteral("Chat"), title, body, &shelf);
        QList<AccessibilityTree::Action> list;
        for (const QString& name : actionNames)
            list.append({name, name, [this, name, answer] {
                             // The name is recorded before the answer is returned, so an action
                             // that reports an error still shows up in `invoked`. The name is
                             // captured by value because the closure outlives the loop.
                             invoked << name;
                             return answer;
                         }});
        nc.ax.setActions(b, list);
        return b;
    }
    // Presents a card and returns a copy of the newest activity, relying on presentBanner() adding
    // it at the end of the list before it returns. Without an element the card behaves as one
    // whose banner has closed; without an app name the trace shows "?". The copy stays usable for
    // actions->perform() after the card has been dismissed.
    Activity present(const QString& title, const QString& body, std::optional<AXElement> element, std::optional<QString> app = QStringLiteral("Chat"))
    {
        Banner b;
        b.appName = std::move(app);
        b.title = title;
        b.body = body;
        b.element = element;
        controller->presentBanner(b);
        return activities.manager.activities().value().last();
    }
    void run(double seconds) { activities.scheduler->advance(seconds); }
    // Empty when no reply was recorded for the card, which the tests tell apart from a reply that
    // failed or was sent.
    std::optional<ReplyStatus::State> state(const QString& id) const
    {
        const auto it = status.states.value().constFind(id);
        return it == status.states.value().cend() ? std::nullopt : std::optional(*it);
    }
    QString failure(const QString& id) const
    {
        const auto s = state(id);
        const auto* f = s ? std::get_if<ReplyStatus::Failed>(&*s) : nullptr;
        return f ? f->text : QStringLiteral("<none>");
    }
};

// Gives a banner the reply field a messaging application opens: "Name:Reply" adds a text field
// (after `delay` looks' worth of time) and a Send button that empties the field when pressed.
struct ReplyField {
    // The actions set below capture `this`, so a ReplyField has to stay where it was constructed,
    // and alive, for as long as the scheduler may still press its field or button.
    ActionsRig& r;
    AXElement banner;
    AXElement field;
    QString sent;

    ReplyField(ActionsRig& rig, const AXElement& b, bool withButton = true) : r(rig), banner(b)
    {
        // Replaces the banner's actions. The reply action carries a second line after its label,
        // so the label has to be cut out of the name before "Reply" can be recognised.
        r.nc.ax.setActions(banner, {{QStringLiteral("AXPress"), {}, [] { return AXError::success; }},
                                    {QStringLiteral("Name:Reply\nTarget:0x0"), {}, [this, withButton] {
                                         open(withButton);
                                         return AXError::success;
                                     }}});
    }
    void open(bool withButton)
    {
        // The field does not exist until the reply action is performed, so the code under test has
        // to look for it afterwards instead of collecting it beforehand.
        field = r.nc.element(banner, QStringLiteral("AXTextField"));
        // The last argument lets the value be written. Where it is false, as in the "field reads
        // back empty" case further down, the text that was put in does not stick.
        r.nc.ax.setValue(field, QStringLiteral("AXValue"), QString(), true);
        r.nc.ax.setValue(field, QStringLiteral("AXFocused"), false, true);
        // Confirming the field and pressing Send both end in take(), so the outcome is the same
        // either way and the trace alone tells which one was used.
        r.nc.ax.setActions(field, {{QStringLiteral("AXConfirm"), {}, [this] { return take(); }}});
        if (withButton) {
            const AXElement button = r.nc.element(banner, QStringLiteral("AXButton"), {{"AXTitle", "Send"}});
            r.nc.ax.setActions(button, {{QStringLiteral("AXPress"), {}, [this] { return take(); }}});
        }
    }
    std::int32_t take()
    {
        // The text has to be read before the field is emptied, or `sent` would come out empty. The
        // emptied field is the sign by which the reply counts as sent. open() has set a string
        // here, which std::get relies on.
        sent = std::get<QString>(*r.nc.ax.value(field, QStringLiteral("AXValue")));
        r.nc.ax.setValue(field, QStringLiteral("AXValue"), QString(), true);
        return AXError::success;
    }
};

} // namespace

// Follows one reply from the card to the banner's field. The card is dismissed as soon as the
// reply is performed, while the text is kept in the status until the outcome is known; only then
// does the state become Sent.
TEST(NotificationActions, ReplyThroughTheBannersOwnField)
{
    ActionsRig r;
    const AXElement b = r.nc.banner(QStringLiteral("Chat"), QStringLiteral("Anna"), QStringLiteral("Lunch?"), &r.shelf);
    // Comes before present() because the payload returned there must already say that the banner
    // can be replied to, and that depends on the banner's reply action.
    ReplyField reply(r, b);
    const Activity a = r.present(QStringLiteral("Anna"), QStringLiteral("Lunch?"), b);
    ASSERT_TRUE(std::get<NotificationInfo>(*a.payload).canReply);

    r.activities.manager.perform(QStringLiteral("reply:On my way"), a.id);
    EXPECT_EQ(r.activities.stateOf(a.id), "ended dismissed") << "the card leaves while the reply is on its way";
    EXPECT_EQ(r.status.texts.value(a.id), "On my way");
    r.run(5);
    EXPECT_EQ(reply.sent, "On my way");
    // The whole list is compared, so it also proves that the Send button was chosen although the
    // field could have been confirmed: no "confirm" line appears. Labels are traced in lower case
    // without AXPress, and "On my way" counts 9 characters.
    EXPECT_EQ(r.trace->starting(QStringLiteral("nc reply")),
              (QStringList{"nc reply: using the notification", "nc reply: actions [\"reply\"]", "nc reply: field 9ch",
                           "nc reply: Send button"}));
    EXPECT_TRUE(r.trace->lines().contains(QStringLiteral("banner reply (Chat): sent")));
    EXPECT_EQ(r.state(a.id), ReplyStatus::State(ReplyStatus::Sent{}));
    EXPECT_EQ(r.activities.stateOf(a.id), "ended dismissed") << "a sent reply leaves the card in the history";
}

// Runs each way a reply can fail before any text reaches a field. Whatever the reason, the card
// must return under its old identifier with the typed text kept, since retry depends on both.
TEST(NotificationActions, FailedRepliesKeepTheTextAndBringTheCardBack)
{
    struct Case {
        const char* name;
        // Supplies the element for the card, or nothing for a banner that has closed. `before`
        // runs ahead of it and changes the surroundings, for instance whether the list may be
        // used.
        std::function<std::optional<AXElement>(ActionsRig&)> setup;
        std::function<void(ActionsRig&)> before;
        const char* failure;
        const char* line;
    };
    // The second and third case leave the same trace line but differ in what the user reads: with
    // listRoute off, the message speaks of the notification and not of an unreachable Notification
    // Center.
    const std::vector<Case> cases{
        {"banner without reply", [](ActionsRig& r) { return r.banner("Anna", "Lunch?", {"AXPress"}); }, {},
         "Couldn’t send it through the notification", "banner reply (Chat): noReply"},
        {"banner gone, no list", [](ActionsRig&) { return std::nullopt; }, {},
         "Can’t reach Notification Center right now (full screen?)", "banner reply (Chat): banner gone, no list"},
        {"banner closed on our own server", [](ActionsRig&) { return std::nullopt; }, [](ActionsRig& r) { r.actions->listRoute = false; },
         "Couldn’t send it through the notification", "banner reply (Chat): banner gone, no list"},
        {"list never opens", [](ActionsRig&) { return std::nullopt; },
         [](ActionsRig& r) {
             // Prepares the list route: the setting is on, the window is far off screen and the
             // menu bar has a clock. The clock accepts its press but opens nothing, so the search
             // ends as notFound and not as "no list".
             Defaults::standard().write(Pref::notificationsOnlyInVesk, true);
             r.nc.setWindowPosition(QPointF(-8000, 0));
             const AXElement bar = r.nc.ax.addApplication(77, QStringLiteral("com.apple.MenuBarAgent"));
             const AXElement menu = r.nc.ax.addElement(bar);
             // The clock hangs under AXExtrasMenuBar here and under AXMenuBar in ListRig; it has
             // to be found through either attribute.
             r.nc.ax.setValue(bar, QStringLiteral("AXExtrasMenuBar"), menu);
             const AXElement clock = r.nc.element(menu, QStringLiteral("AXMenuBarItem"), {{"AXIdentifier", "com.apple.menuextra.clock"}});
             r.nc.ax.setActions(clock, {{QStringLiteral("AXPress"), {}, [] { return AXError::success; }}});
         },
         "This notification is no longer in Notification Center", "list reply (Chat): notFound"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new rig for each case, so that neither trace lines nor the settings of one case can
        // satisfy the checks of the next.
        ActionsRig r;
        if (c.before)
            c.before(r);
        const Activity a = r.present(QStringLiteral("Anna"), QStringLiteral("Lunch?"), c.setup(r));
        r.activities.manager.perform(QStringLiteral("reply:See you"), a.id);
        // Long enough for the slowest case, where the list is checked for 1.5 s before the search
        // gives up.
        r.run(10);
        EXPECT_EQ(r.failure(a.id), QString::fromUtf8(c.failure));
        EXPECT_TRUE(r.trace->lines().contains(QString::fromUtf8(c.line))) << r.trace->lines().join('\n').toStdString();
        ASSERT_TRUE(r.activities.manager.activity(a.id)) << "presented again";
        EXPECT_EQ(r.status.texts.value(a.id), "See you");
    }
}

// Checks which route a reply takes by application, and how retry works from the kept text. The
// Messages route is replaced by a lambda that answers at once, so its outcome is known without
// advancing the clock.
TEST(NotificationActions, MessagesAndMessengerRoutesAndRetry)
{
    ActionsRig r;
    QStringList sentTo;
    // Captured by reference in the lambda below; assigning it later changes what the same route
    // answers on the retry.
    MessagesReply::Result answer = MessagesReply::Result::notAllowed;
    r.actions->sendMessagesReply = [&](const QString& text, const QString& to, std::function<void(MessagesReply::Result)> done) {
        sentTo << to + ": " + text;
        done(answer);
    };
    // A Messages notification never uses its banner, even while it is live.
    r.workspace.idsByName.insert(QStringLiteral("Messages"), QStringLiteral("com.apple.MobileSMS"));
    const AXElement live = r.nc.banner(QStringLiteral("Messages"), QStringLiteral("Anna"), QStringLiteral("Hi"), &r.shelf);
    // Gives the live banner a reply field that works. An empty `field.sent` afterwards then shows
    // that the banner was passed over, not that it was unable to take the text.
    ReplyField field(r, live);
    const Activity a = r.present(QStringLiteral("Anna"), QStringLiteral("Hi"), live, QStringLiteral("Messages"));
    r.activities.manager.perform(QStringLiteral("reply:Hello"), a.id);
    r.run(3);
    // The notification's title serves as the recipient.
    EXPECT_EQ(sentTo, QStringList{"Anna: Hello"});
    EXPECT_TRUE(field.sent.isEmpty());
    EXPECT_EQ(r.failure(a.id), QStringLiteral("vesk isn’t allowed to use Messages (System Settings › Privacy › Automation)"));
    EXPECT_TRUE(r.trace->lines().contains(QStringLiteral("messages reply: notAllowed")));
    EXPECT_TRUE(r.activities.manager.activity(a.id)) << "the card is back";

    answer = MessagesReply::Result::sent;
    // Uses the copy taken before the first attempt. That is enough, because the text to resend is
    // not in the activity but is kept in the status under its identifier.
    r.actions->perform(QStringLiteral("retry"), a);
    EXPECT_EQ(sentTo.last(), "Anna: Hello") << "retry resends the kept text";
    EXPECT_EQ(r.state(a.id), ReplyStatus::State(ReplyStatus::Sent{}));

    // Without a kept text, retry does nothing; without a connected route (no script runner), the
    // Messages route is passed over for the notification's own.
    const Activity b = r.present(QStringLiteral("Ben"), QStringLiteral("Hey"), std::nullopt, QStringLiteral("Messages"));
    r.actions->perform(QStringLiteral("retry"), b);
    EXPECT_FALSE(r.state(b.id));
    r.actions->sendMessagesReply = nullptr;
    // The trace still holds lines from the replies above, so the check compares the count before
    // and after instead of expecting none.
    const qsizetype messagesLines = r.trace->starting(QStringLiteral("messages reply: ")).size();
    r.actions->perform(QStringLiteral("reply:x"), b);
    r.run(30);
    EXPECT_EQ(r.trace->starting(QStringLiteral("messages reply: ")).size(), messagesLines);
    // Rules out just the wording of the Messages route; which other failure the remaining routes
    // report is left open here.
    EXPECT_NE(r.failure(b.id), QStringLiteral("Messages didn’t send it"));

    // A web-messenger notification whose browser is unknown does not take the messenger route.
    int messengerCalls = 0;
    // Accepts whatever arguments the route passes, since the test is only interested in whether it
    // is called.
    r.actions->sendWebMessengerReply = [&](auto&&...) { ++messengerCalls; };
    const Activity w = r.present(QStringLiteral("WhatsApp"), QStringLiteral("web.whatsapp.com · Hi"), std::nullopt, std::nullopt);
    r.actions->perform(QStringLiteral("reply:yo"), w);
    r.run(3);
    EXPECT_EQ(messengerCalls, 0);
}

// Pins down the timing of a reply in the banner. The field is looked for every 0.1 s, at most 15
// times; the text is read back 0.15 s after it was put in; then up to 15 checks, again 0.1 s
// apart, wait for the field to empty or disappear. Each stage that runs out has its own answer.
TEST(NotificationActions, ReplyInBannerLooksConfirmsAndGivesUp)
{
    struct Case {
        const char* name;
        double fieldAfter; // seconds until the field appears; < 0: never
        bool keepsText;    // the field never empties after sending
        bool readsBackEmpty;
        const char* answer;
        // The expected trace line for the field, with the length read back: "Hello" gives 5ch.
        // Null means that no such line may appear.
        const char* fieldLine;
        double until; // when the answer comes
    };
    // For the last case the field is there at the first look (0.1 s), read back at 0.25 s and
    // still full after 15 checks, so "unconfirmed" comes at 1.75 s. The first case also ends at
    // 1.75 s, but there nearly all of the time goes into looking.
    const std::vector<Case> cases{
        // Found at the fifteenth look (1.5 s), read back 0.15 s later, gone at the first check.
        {"field at the fifteenth look", 1.45, false, false, "sent", "nc reply: field 5ch", 1.5 + 0.15 + 0.1},
        {"no field", -1, false, false, "noField", nullptr, 1.5},
        {"field reads back empty", 0, false, true, "noField", "nc reply: field 0ch", 0.1 + 0.15},
        {"text stays", 0, true, false, "unconfirmed", "nc reply: field 5ch", 0.1 + 0.15 + 1.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ActionsRig r;
        const AXElement b = r.banner(QStringLiteral("Anna"), QStringLiteral("Lunch?"), {});
        AXElement field;
        // The label is in lower case here and capitalised in the other tests; both must be taken
        // as the reply action.
        r.nc.ax.setActions(b, {{QStringLiteral("Name:reply"), {}, [&] {
                                    // The action reports success although no field will come, so
                                    // its result alone must not be taken as proof that a reply can
                                    // be typed.
                                    if (c.fieldAfter < 0)
                                        return AXError::success;
                                    r.activities.scheduler->schedule(c.fieldAfter, [&] {
                                        // A text area instead of the text field used elsewhere;
                                        // both roles have to be accepted.
                                        field = r.nc.element(b, QStringLiteral("AXTextArea"));
                                        r.nc.ax.setValue(field, QStringLiteral("AXValue"), QString(), !c.readsBackEmpty);
                                        r.nc.ax.setValue(field, QStringLiteral("AXFocused"), false, true);
                                        // There is no Send button in this banner, which leaves
                                        // confirming the field as the way to send.
                                        r.nc.ax.setActions(field, {{QStringLiteral("AXConfirm"), {}, [&] {
                                                                        if (!c.keepsText)
                                                                            r.nc.ax.setValue(field, QStringLiteral("AXValue"), QString(), true);
                                                                        return AXError::success;
                                                                    }}});
                                    }).detach();
                                    return AXError::success;
                                }}});
        std::optional<BannerReplyResult> answer;
        r.actions->bannerReply().replyInBanner(QStringLiteral("Hello"), b, [&](BannerReplyResult result) { answer = result; });
        // Stops 0.05 s before the expected moment and then goes 0.05 s past it. For 1.75 s that
        // means no answer at 1.70 s and one by 1.80 s, narrow enough to notice a single look or
        // check more or less.
        r.run(c.until - 0.05);
        EXPECT_FALSE(answer) << "not before the looks or checks ran out";
        r.run(0.1);
        ASSERT_TRUE(answer);
        EXPECT_EQ(toString(*answer), QString::fromLatin1(c.answer));
        EXPECT_EQ(r.trace->starting(QStringLiteral("nc reply: field")), c.fieldLine ? QStringList{c.fieldLine} : QStringList{});
        // Confirming is expected only once the text has stuck. A field that reads back empty ends
        // as noField, as if there had been none.
        if (c.fieldLine && !c.readsBackEmpty) {
            EXPECT_TRUE(r.trace->lines().contains(QStringLiteral("nc reply: confirm")));
        }
    }

    // A field that is not inside the notification but focused in Notification Center is used.
    {
        ActionsRig r;
        const AXElement b = r.banner(QStringLiteral("Anna"), QStringLiteral("Lunch?"), {"Name:Reply"});
        // The field is a child of the shelf, next to the banner and not below it, so searching the
        // banner finds nothing and the application's focused element has to lead there.
        const AXElement field = r.nc.element(r.shelf, QStringLiteral("AXTextField"));
        r.nc.ax.setValue(field, QStringLiteral("AXValue"), QString(), true);
        r.nc.ax.setValue(r.nc.app, QStringLiteral("AXFocusedUIElement"), field);
        r.nc.ax.setActions(field, {{QStringLiteral("AXConfirm"), {}, [&] {
                                        // The field vanishes instead of emptying. That counts as
                                        // sent as well, as some banners close once the reply is
                                        // off.
                                        r.nc.ax.removeElement(field);
                                        return AXError::success;
                                    }}});
        std::optional<BannerReplyResult> answer;
        r.actions->bannerReply().replyInBanner(QStringLiteral("Hi"), b, [&](BannerReplyResult result) { answer = result; });
        r.run(0.5);
        EXPECT_EQ(answer, BannerReplyResult::sent);
    }

    // Gone, empty text, no reply action: answered before anything else.
    ActionsRig r;
    // The element is removed after it was created, so the handle still exists but points at
    // nothing in the tree.
    const AXElement gone = r.banner(QStringLiteral("A"), QStringLiteral("B"), {"Name:Reply"});
    r.nc.ax.removeElement(gone);
    const AXElement plain = r.banner(QStringLiteral("A"), QStringLiteral("B"), {"AXPress", "Name:Archive"});
    QList<BannerReplyResult> answers;
    const auto collect = [&](BannerReplyResult result) { answers << result; };
    r.actions->bannerReply().replyInBanner(QStringLiteral("x"), gone, collect);
    // The banner also lacks a reply action, yet the answer is unconfirmed and not noReply: the
    // empty text is noticed before the actions are looked at.
    r.actions->bannerReply().replyInBanner(QString(), plain, collect);
    r.actions->bannerReply().replyInBanner(QStringLiteral("x"), plain, collect);
    // No run() comes before this, so all three answers must have been given inside the calls. The
    // trace below has lines for one attempt only, since the first two end before the banner's
    // actions are read.
    EXPECT_EQ(answers, (QList<BannerReplyResult>{BannerReplyResult::notFound, BannerReplyResult::unconfirmed, BannerReplyResult::noReply}));
    EXPECT_EQ(r.trace->starting(QStringLiteral("nc reply")),
              (QStringList{"nc reply: using the notification", "nc reply: actions [\"archive\"]"}));
}

// Two rules for banners with several or misleading actions: a Send action wins over Reply, and an
// application whose reply action brings no field is remembered so that its cards can offer Open.
TEST(NotificationActions, SendActionIsPreferredAndNoFieldMarksTheApp)
{
    ActionsRig r;
    const AXElement b = r.banner(QStringLiteral("Anna"), QStringLiteral("Lunch?"), {});
    // The field is there from the start, as in a banner already opened for replying, so nothing
    // has to be performed to reach it.
    const AXElement field = r.nc.element(b, QStringLiteral("AXTextField"));
    r.nc.ax.setValue(field, QStringLiteral("AXValue"), QString(), true);
    QStringList did;
    r.nc.ax.setActions(b, {{QStringLiteral("Name:Reply"), {}, [&] { did << "reply"; return AXError::success; }},
                           {QStringLiteral("Name:SEND"), {}, [&] {
                                did << "send";
                                // Removing the field is the confirmation the reply waits for; if
                                // it stayed with its text, the answer would be unconfirmed.
                                r.nc.ax.removeElement(field);
                                return AXError::success;
                            }}});
    std::optional<BannerReplyResult> answer;
    r.actions->bannerReply().replyInBanner(QStringLiteral("Hi"), b, [&](BannerReplyResult a) { answer = a; });
    r.run(1);
    EXPECT_EQ(answer, BannerReplyResult::sent);
    EXPECT_EQ(did, QStringList{"send"}) << "with a Send action the reply action is not performed";
    EXPECT_TRUE(r.trace->lines().contains(QStringLiteral("nc reply: Send action")));

    // noField through the card: the application joins the no-inline-reply list.
    const AXElement noField = r.banner(QStringLiteral("Ben"), QStringLiteral("Yo"), {"Name:Reply"});
    const Activity a = r.present(QStringLiteral("Ben"), QStringLiteral("Yo"), noField);
    r.activities.manager.perform(QStringLiteral("reply:ok"), a.id);
    r.run(3);
    EXPECT_EQ(r.failure(a.id), QStringLiteral("Couldn’t send it through the notification"));
    // The list holds the application's identifier, not the name "Chat" shown on the card.
    EXPECT_EQ(Defaults::standard().read(Pref::replyNoInlineApps), QStringList{"org.example.Chat"});
    EXPECT_TRUE(r.trace->lines().contains(QStringLiteral("reply: org.example.Chat has no reply field, showing Open instead")));
}

TEST(NotificationActions, LinksOpenOnlyWithWebAndMailSchemes)
{
    struct Case {
        const char* body;
        const char* opened; // nullptr: nothing opens and the card stays
    };
    const std::vector<Case> cases{
        {"see https://example.org.", "https://example.org"},
        {"write to anna@example.org now", "mailto:anna@example.org"},
        {"get ftp://files.example.org/x then https://example.org", nullptr},
        {"www.example.org/path", "http://www.example.org/path"},
        {"no link here", nullptr},
        {"javascript:alert(1) and file:///etc/passwd", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        ActionsRig r;
        const Activity a = r.present(QStringLiteral("Anna"), QString::fromUtf8(c.body), std::nullopt);
        r.activities.manager.perform(QStringLiteral("link"), a.id);
        if (c.opened) {
            EXPECT_EQ(r.workspace.openedURLs, QList<QUrl>{QUrl(QString::fromLatin1(c.opened))});
            EXPECT_TRUE(r.trace->lines().contains(QStringLiteral("notification link opened")));
            EXPECT_EQ(r.activities.stateOf(a.id), "ended dismissed");
        } else {
            // A link that is refused must not cost the user the notification, so the card has to
            // be still there.
            EXPECT_TRUE(r.workspace.openedURLs.isEmpty());
            EXPECT_TRUE(r.activities.manager.activity(a.id));
        }
    }
}

TEST(NotificationActions, AppActionsRunOnTheBannerOrAnswerWhyNot)
{
    // The title is the text between "Name:" and the line break. Reply has no title here because it
    // is handled by the reply route, and AXPress has none because it is not a named action.
    EXPECT_EQ(appActionTitle(QStringLiteral("Name:Snooze\nTarget:0x1")), QStringLiteral("Snooze"));
    EXPECT_FALSE(appActionTitle(QStringLiteral("Name:Reply")));
    EXPECT_FALSE(appActionTitle(QStringLiteral("AXPress")));

    ActionsRig r;
    const AXElement b = r.banner(QStringLiteral("Anna"), QStringLiteral("Lunch?"), {"AXPress", "Name:snooze", "Name:Snooze"});
    const Activity a = r.present(QStringLiteral("Anna"), QStringLiteral("Lunch?"), b);
    EXPECT_EQ(std::get<NotificationInfo>(*a.payload).appActions, (QStringList{"snooze", "Snooze"}));
    // Both labels are offered on the card, but the search ignores case, so asking for "Snooze"
    // performs the action listed first, "snooze".
    r.activities.manager.perform(QStringLiteral("action:Snooze"), a.id);
    EXPECT_EQ(r.invoked, QStringList{"Name:snooze"}) << "the first of two with the same label, whatever the case";
    EXPECT_TRUE(r.trace->lines().contains(QStringLiteral("notification app action (Chat): banner")));
    EXPECT_EQ(r.activities.stateOf(a.id), "ended dismissed");

    // cannotComplete counts as done; any other error as refused.
    const AXElement slow = r.banner(QStringLiteral("S"), QStringLiteral("s"), {"Name:Go"}, AXError::cannotComplete);
    // Called directly on the tree, without a card, to check the result itself: the action answers
    // cannotComplete and still counts as performed.
    EXPECT_TRUE(performCustomAction(r.nc.ax, slow, QStringLiteral("GO")));
    const AXElement broken = r.banner(QStringLiteral("X"), QStringLiteral("x"), {"Name:Go"}, AXError::failure);
    const Activity c = r.present(QStringLiteral("X"), QStringLiteral("x"), broken);
    r.activities.manager.perform(QStringLiteral("action:Go"), c.id);
    EXPECT_TRUE(r.trace->lines().contains(QStringLiteral("notification app action (Chat): refused")));

    // Banner closed and not in Notification Center, list not allowed: noList.
    r.trace->clear();
    const Activity d = r.present(QStringLiteral("Gone"), QStringLiteral("g"), std::nullopt, std::nullopt);
    r.activities.manager.perform(QStringLiteral("action:Go"), d.id);
    // The rig's window stands at x 120, on screen, and there is no menu-bar clock; the trace names
    // both conditions of the list route.
    EXPECT_EQ(r.trace->lines(), (QStringList{"list: can't open (window x 120, clock false)", "notification app action (?): noList"}));
}

// Opening presses the banner first and then watches which application is frontmost. The
// application itself is opened only if the press brings nothing forward or the notification can't
// be reached.
TEST(NotificationActions, OpenPressesTheBannerAndFallsBackToTheApplication)
{
    // The banner is pressed; nothing comes forward in 12 checks: the application is opened.
    {
        ActionsRig r;
        const AXElement b = r.banner(QStringLiteral("Anna"), QStringLiteral("Lunch?"), {"AXPress"});
        const Activity a = r.present(QStringLiteral("Anna"), QStringLiteral("Lunch?"), b);
        r.activities.manager.perform(QStringLiteral("open"), a.id);
        EXPECT_EQ(r.invoked, QStringList{"AXPress"});
        EXPECT_EQ(r.activities.stateOf(a.id), "ended dismissed");
        // The checks come every 0.1 s, the twelfth at 1.2 s. At 1.15 s the outcome is still open,
        // at 1.25 s it has to be decided.
        r.run(1.15);
        EXPECT_TRUE(r.trace->starting(QStringLiteral("notification open")).isEmpty()) << "still checking";
        r.run(0.1);
        EXPECT_EQ(r.trace->starting(QStringLiteral("notification open")), QStringList{"notification open (Chat): banner, nothing came forward"});
        EXPECT_EQ(r.workspace.openedApplications, QStringList{"org.example.Chat"});
    }
    // The notification's own application comes forward on the third check: nothing else opens.
    {
        ActionsRig r;
        // Another application is in front at the start, so merely having a frontmost application
        // is not enough; its identifier has to be that of the notification.
        r.windows.setFrontmost(RunningApplication{900, 9});
        r.workspace.idsByProcess.insert(900, QStringLiteral("org.example.Other"));
        r.workspace.idsByProcess.insert(901, QStringLiteral("org.example.Chat"));
        const AXElement b = r.banner(QStringLiteral("Anna"), QStringLiteral("Lunch?"), {"AXPress"});
        const Activity a = r.present(QStringLiteral("Anna"), QStringLiteral("Lunch?"), b);
        r.activities.manager.perform(QStringLiteral("open"), a.id);
        // The checks at 0.1 and 0.2 s still see the other application. Chat comes forward at 0.25
        // s and is noticed by the check at 0.3 s, just before the run ends at 0.31 s.
        r.run(0.25);
        r.windows.setFrontmost(RunningApplication{901, 10});
        r.run(0.06);
        EXPECT_EQ(r.trace->starting(QStringLiteral("notification open")), QStringList{"notification open (Chat): banner"});
        EXPECT_TRUE(r.workspace.openedApplications.isEmpty());
    }
    // The banner is gone and the list is not allowed: noList, then the application; a phone app
    // without an installed application opens mirroring only where it exists.
    {
        ActionsRig r;
        const AXElement b = r.banner(QStringLiteral("Anna"), QStringLiteral("Lunch?"), {"AXPress"});
        const Activity a = r.present(QStringLiteral("Anna"), QStringLiteral("Lunch?"), b);
        // Removed only after the card was presented, so the card holds an element that has since
        // become invalid and must notice this when it is used.
        r.nc.ax.removeElement(b);
        r.activities.manager.perform(QStringLiteral("open"), a.id);
        EXPECT_EQ(r.trace->lines().mid(r.trace->lines().size() - 2),
                  (QStringList{"list: can't open (window x 120, clock false)", "notification open (Chat): noList"}));
        EXPECT_EQ(r.workspace.openedApplications, QStringList{"org.example.Chat"});

        // The workspace knows no identifier for "PhoneOnly", so there is no application to open.
        // The count stays at 1 until the mirroring application is added as installed.
        const Activity phone = r.present(QStringLiteral("Mum"), QStringLiteral("Call me"), std::nullopt, QStringLiteral("PhoneOnly"));
        r.actions->perform(QStringLiteral("open"), phone);
        EXPECT_EQ(r.workspace.openedApplications.size(), 1);
        // From here on the workspace reports the mirroring application as present; the same card
        // and identifier now open it.
        r.workspace.extraIDs << QStringLiteral("com.apple.ScreenContinuity");
        r.actions->perform(QStringLiteral("open"), phone);
        EXPECT_EQ(r.workspace.openedApplications.last(), "com.apple.ScreenContinuity");
    }
    // A live banner without "AXPress" is refused without any search.
    {
        // The banner can be reached but offers nothing to press. Searching the list is meant for
        // banners that have gone, so the answer has to come without it.
        ActionsRig r;
        const AXElement b = r.banner(QStringLiteral("Anna"), QStringLiteral("Lunch?"), {"Name:Snooze"});
        const Activity a = r.present(QStringLiteral("Anna"), QStringLiteral("Lunch?"), b);
        r.activities.manager.perform(QStringLiteral("open"), a.id);
        EXPECT_EQ(r.trace->starting(QStringLiteral("notification open")), QStringList{"notification open (Chat): refused"});
        EXPECT_TRUE(r.trace->starting(QStringLiteral("list:")).isEmpty());
    }
}

TEST(NotificationActions, ClearAndUnknownIdentifiersDoNothing)
{
    ActionsRig r;
    const AXElement b = r.banner(QStringLiteral("Anna"), QStringLiteral("Lunch?"), {"AXPress"});
    const Activity a = r.present(QStringLiteral("Anna"), QStringLiteral("Lunch?"), b);
    // "retry" belongs here because no reply was ever typed for this card, so there is no kept text
    // to send again.
    for (const char* id : {"clear", "frobnicate", "retry"})
        r.actions->perform(QString::fromLatin1(id), a);
    // The same card without its notification details. "open" would press the banner otherwise, so
    // the empty `invoked` shows that the missing payload stops it.
    Activity plain = a;
    plain.payload.reset();
    r.actions->perform(QStringLiteral("open"), plain);
    EXPECT_TRUE(r.invoked.isEmpty());
    EXPECT_TRUE(r.activities.manager.activity(a.id));
}

// --- The Notification Center list ---

namespace {

// A menu-bar clock that opens a Notification Center panel after `opensAfter` seconds; the panel
// holds the list, a stack and the history button.
struct ListRig : ActionsRig {
    // The clock is there for the whole test, while the panel and the list are null as long as the
    // panel is closed. The clock's action decides by `panel` whether a press opens or closes.
    AXElement clock;
    AXElement panel;
    AXElement list;
    double opensAfter = 0.25;
    // When false, the clock accepts presses and counts them, but no panel follows.
    bool opens = true;
    int clockPresses = 0;

    ListRig()
    {
        // Extends the base rig, whose window is on screen and which has no clock, with what the
        // list route needs; without these steps every search would end as noList.
        Defaults::standard().write(Pref::notificationsOnlyInVesk, true);
        nc.setWindowPosition(QPointF(-8000, 0));
        const AXElement bar = nc.ax.addApplication(77, QStringLiteral("com.apple.MenuBarAgent"));
        const AXElement menu = nc.ax.addElement(bar);
        nc.ax.setValue(bar, QStringLiteral("AXMenuBar"), menu);
        clock = nc.element(menu, QStringLiteral("AXMenuBarItem"), {{"AXIdentifier", "com.apple.menuextra.clock"}});
        // Works as a toggle: with the panel open, a press removes it at once and clears the
        // handles; otherwise it comes after the delay. A panel due at 0.25 s is first seen by the
        // check at 0.3 s.
        nc.ax.setActions(clock, {{QStringLiteral("AXPress"), {}, [this] {
                                      ++clockPresses;
                                      if (!panel.isNull()) {
                                          nc.ax.removeElement(panel);
                                          panel = list = AXElement();
                                      } else if (opens) {
                                          activities.scheduler->schedule(opensAfter, [this] { openPanel(); }).detach();
                                      }
                                      return AXError::success;
                                  }}});
    }
    // Builds the panel anew on each opening, so an expanded stack or a shown history is gone again
    // the next time. Its own banner, "Old", is there to be passed over by the searches.
    void openPanel()
    {
        panel = nc.makeWindow(QStringLiteral("AXSystemDialog"), QPointF(1100, 0));
        // Three levels down, as a panel shows it; then the list.
        const AXElement a = nc.element(panel, QStringLiteral("AXGroup"));
        const AXElement b2 = nc.element(a, QStringLiteral("AXGroup"));
        const AXElement c = nc.element(b2, QStringLiteral("AXScrollArea"), {{"AXIdentifier", "AXNotificationListItems"}});
        nc.element(b2, QStringLiteral("AXButton"), {{"AXIdentifier", "widget-editor-button"}});
        list = c;
        nc.banner(QStringLiteral("Chat"), QStringLiteral("Old"), QStringLiteral("one"), &c);
        const AXElement history = nc.element(c, QStringLiteral("AXButton"), {{"AXIdentifier", "AXShowHistoryButton"}});
        // Adds the earlier notification within the press itself. Until the button is used,
        // "Earlier" can't be found anywhere in the tree. The list is captured by value because the
        // local is gone when the press comes.
        nc.ax.setActions(history, {{QStringLiteral("AXPress"), {}, [this, c] {
                                        const AXElement earlier = nc.banner(QStringLiteral("Chat"), QStringLiteral("Earlier"), QStringLiteral("yesterday"), &c);
                                        nc.ax.setActions(earlier, {{QStringLiteral("Name:Archive"), {}, [this] { invoked << "archived"; return AXError::success; }}});
                                        return AXError::success;
                                    }}});
        const AXElement stack = nc.element(c, QStringLiteral("AXGroup"), {{"AXSubrole", "AXNotificationCenterBannerStack"}});
        // Anna's banner comes into being 0.2 s after the stack is expanded, so a search that looks
        // again immediately would miss it.
        nc.ax.setActions(stack, {{QStringLiteral("Name:Show Details"), {}, [this, stack] {
                                      activities.scheduler->schedule(0.2, [this, stack] {
                                          const AXElement n = nc.banner(QStringLiteral("Chat"), QStringLiteral("Anna"), QStringLiteral("Lunch? Noon!"), &stack);
                                          nc.ax.setActions(n, {{QStringLiteral("AXPress"), {}, [this] { invoked << "pressed in list"; return AXError::cannotComplete; }}});
                                      }).detach();
                                      return AXError::success;
                                  }}});
    }
    // The use of Notification Center is counted, not flagged, so that overlapping runs can each
    // hold it; it is free once the count is back at 0.
    bool inUse() { return controller->reader().flags().notificationCenterInUse > 0; }
};

} // namespace

TEST(NotificationCenterList, OpensTheListExpandsStacksAndReleases)
{
    ListRig r;
    ASSERT_TRUE(showsNotificationCenter(r.nc.ax, r.nc.window) == false);
    std::optional<BannerActionResult> answer;
    // Written differently from the banner, "Anna" with "Lunch? Noon!", to show that case and
    // punctuation don't matter in the search.
    r.actions->list().openThroughList(QStringLiteral("ANNA"), QStringLiteral("lunch noon"), [&](BannerActionResult a) { answer = a; });
    EXPECT_TRUE(r.inUse());
    EXPECT_EQ(r.clockPresses, 1);
    // The panel opens at 0.25 s and is seen at 0.3 s; the next 0.7 s go into searching and
    // expanding the stack, whose banner needs 0.2 s to appear. The clock then stands at 1.05 s,
    // just past the answer.
    r.run(0.3 + 0.4 + 0.3 + 0.05);
    ASSERT_EQ(answer, BannerActionResult::list) << "found inside the stack; cannotComplete counts as done";
    EXPECT_EQ(r.invoked, QStringList{"pressed in list"});
    EXPECT_EQ(r.clockPresses, 2) << "the clock closes the list again";
    EXPECT_TRUE(r.trace->lines().contains(QStringLiteral("list: open")));
    EXPECT_TRUE(r.inUse());
    r.run(0.3); // the answer came at 1.0 s with the list closing; released 0.4 s later
    EXPECT_TRUE(r.inUse());
    r.run(0.1);
    EXPECT_FALSE(r.inUse());
}

TEST(NotificationCenterList, EarlierNotificationsShowAfterTheHistoryButton)
{
    ListRig r;
    // Presented without an element, so the action has to go through the list.
    const Activity a = r.present(QStringLiteral("Earlier"), QStringLiteral("yesterday"), std::nullopt);
    r.activities.manager.perform(QStringLiteral("action:Archive"), a.id);
    // 0.4 s more than the stack search above needs, for the step with the history button and the
    // notification it brings up.
    r.run(0.3 + 0.4 + 0.4 + 0.3 + 0.05);
    EXPECT_EQ(r.invoked, QStringList{"archived"});
    EXPECT_TRUE(r.trace->lines().contains(QStringLiteral("notification app action (Chat): list")));
}

TEST(NotificationCenterList, AListThatLingersIsWaitedForAtMostThreeSeconds)
{
    ListRig r;
    r.opensAfter = 1.45; // shows up just before the fifteenth check
    std::optional<double> answeredAt;
    r.actions->list().openThroughList(QStringLiteral("Nobody"), QString(), [&](BannerActionResult a) {
        EXPECT_EQ(a, BannerActionResult::notFound);
        answeredAt = r.activities.scheduler->now();
    });
    // The clock no longer closes it: the release waits 0.1 s per pass while it is there.
    r.activities.scheduler->schedule(1.47, [&] {
        r.nc.ax.setActions(r.clock, {{QStringLiteral("AXPress"), {}, [&] { ++r.clockPresses; return AXError::success; }}});
    }).detach();
    r.run(1.5);
    EXPECT_TRUE(r.trace->lines().contains(QStringLiteral("list: open")));
    r.run(3);
    ASSERT_TRUE(answeredAt);
    // Advances to 3.39 s after the answer, measured from the recorded time so that the duration of
    // the search doesn't matter. The clock stands at 4.5 s by now and the answer came after 1.5 s,
    // so the step is positive.
    r.run(*answeredAt + 3.39 - r.activities.scheduler->now());
    EXPECT_TRUE(r.inUse());
    r.run(0.02);
    EXPECT_FALSE(r.inUse()) << "30 passes of 0.1 s, then 0.4 s: at most 3.4 s after the answer";
}

TEST(NotificationCenterList, ListThatNeverOpensAndOverlappingRuns)
{
    ListRig r;
    r.opens = false;
    QList<BannerActionResult> answers;
    r.actions->list().openThroughList(QStringLiteral("Anna"), QString(), [&](BannerActionResult a) { answers << a; });
    // The first run lasts from 0 to 1.5 s and is released at 1.9 s; the second, started at 0.5 s,
    // answers at 2.0 s and is released at 2.4 s. The steps below stop at 1.5, 1.9, 2.5 and 2.9 s.
    r.run(0.5);
    // A second run starts while the first still holds the list.
    r.actions->list().performActionThroughList(QStringLiteral("Anna"), QString(), QStringLiteral("Go"), [&](BannerActionResult a) { answers << a; });
    r.run(1.0);
    EXPECT_EQ(answers, QList<BannerActionResult>{BannerActionResult::notFound}) << "after 15 checks (1.5 s)";
    EXPECT_EQ(r.trace->starting(QStringLiteral("list: didn't open")).size(), 1);
    r.run(0.4);
    EXPECT_TRUE(r.inUse()) << "the first release must not clear the second run's hold";
    r.run(0.6);
    EXPECT_EQ(answers.size(), 2);
    r.run(0.4);
    EXPECT_FALSE(r.inUse());
    // One press for each run.
    EXPECT_EQ(r.clockPresses, 2) << "the clock is not pressed back when the list never came";
}

TEST(NotificationCenterList, MatchesByKeysAndAllowsOnlyOffScreenWindows)
{
    ListRig r;
    NotificationCenterList& list = r.actions->list();
    // Both banners are children of the ordinary window; matching works on the collected elements
    // and needs no open list. The two spaces in the title must not matter either.
    const AXElement shown = r.nc.banner(QStringLiteral("Chat"), QStringLiteral("Café  Olé!"), QStringLiteral("See you at 6, OK?"), &r.nc.window);
    const AXElement empty = r.nc.banner(QStringLiteral("Chat"), QStringLiteral("Note"), QString(), &r.nc.window);
    const QList<AXElement> all = list.collectNotificationElements(r.nc.app);
    struct Case {
        const char* title;
        const char* body;
        std::optional<AXElement> expected;
    };
    const std::vector<Case> cases{
        {"CAFE\u0301 OLE\u0301", "see you at 6", shown},   // composition, case, punctuation; a part of the body
        {"Café Olé", "Well: see you at 6, ok? Great", shown}, // the shown body is a part of the wanted one
        {"Café Olé", "", shown},                      // title alone
        {"Note", "", empty},
        {"Note", "anything", std::nullopt},           // an empty shown body matches only an empty wanted one
        {"Cafe Ole", "tomorrow", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // Both texts are turned into keys first, as the search expects keys and not the raw title
        // and body.
        EXPECT_EQ(list.matchNotification(all, matchKey(QString::fromUtf8(c.title)), matchKey(QString::fromUtf8(c.body))), c.expected);
    }

    // Off screen is x ≤ -4000 or ≥ the right edge minus 2; anywhere else the route is not allowed.
    for (const auto& [x, allowed] : std::vector<std::pair<double, bool>>{{-4000, true}, {-3999, false}, {0, false}, {1510, true}, {1509, false}}) {
        // With the screen 1512 wide the right limit is 1512 - 2 = 1510, so 1510 is still allowed
        // and 1509 is not; on the left the same holds for -4000 and -3999.
        r.nc.setWindowPosition(QPointF(x, 0));
        r.trace->clear();
        std::optional<BannerActionResult> answer;
        list.openThroughList(QStringLiteral("Nobody"), QString(), [&](BannerActionResult a) { answer = a; });
        r.run(3);
        EXPECT_EQ(answer, allowed ? BannerActionResult::notFound : BannerActionResult::noList) << x;
        // Lets the run close the panel and release its hold, so that the next position starts with
        // a closed list.
        r.run(4);
    }
    // Without a clock anywhere (not in the menu bar, not at the hit-test positions): noList.
    r.nc.ax.removeApplication(77);
    r.nc.setWindowPosition(QPointF(-8000, 0));
    r.trace->clear();
    std::optional<BannerActionResult> answer;
    list.openThroughList(QStringLiteral("Nobody"), QString(), [&](BannerActionResult a) { answer = a; });
    // Checked without advancing the clock: a refusal is answered inside the call and leaves no
    // hold behind. The window at -8000 is far enough out, so the missing clock is the reason.
    EXPECT_EQ(answer, BannerActionResult::noList);
    EXPECT_EQ(r.trace->lines(), QStringList{"list: can't open (window x -8000, clock false)"});
    EXPECT_FALSE(r.inUse());

    // A clock found only by the hit test, at the first screen's width minus 4 + 6k.
    const AXElement bar = r.nc.ax.addApplication(78, QStringLiteral("org.example.Panel"));
    const AXElement panel = r.nc.ax.addElement(bar);
    r.nc.ax.setValue(panel, QStringLiteral("AXPosition"), QPointF(1300, 0));
    r.nc.ax.setValue(panel, QStringLiteral("AXSize"), QSizeF(212, 24));
    const AXElement item = r.nc.ax.addElement(panel);
    // The item covers 1370 to 1390. For k = 20 the position is 1512 - (4 + 120) = 1388, which
    // falls inside it.
    r.nc.ax.setValue(item, QStringLiteral("AXPosition"), QPointF(1370, 0));
    r.nc.ax.setValue(item, QStringLiteral("AXSize"), QSizeF(20, 24));
    r.nc.ax.setValue(item, QStringLiteral("AXIdentifier"), QStringLiteral("com.apple.menuextra.clock"));
    EXPECT_EQ(list.findClock(), std::optional(item));
    // Now covers 1200 to 1220, while the last position is 1512 - 154 = 1358 (k = 25), so no hit
    // test reaches it.
    r.nc.ax.setValue(item, QStringLiteral("AXPosition"), QPointF(1200, 0));
    EXPECT_FALSE(list.findClock()) << "left of the last hit-test position (W - 154)";
}

} // namespace vesk::test::notification_actions_test
