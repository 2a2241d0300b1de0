// Banners becoming notification activities, and the capability that reports whether they can be read.
#include "NotificationTestSupport.h"

#include "core/ActivityTestSupport.h"
#include "vesk/core/Defaults.h"
#include "vesk/notifications/NotificationActivityController.h"
#include "vesk/notifications/NotificationsCapability.h"
#include "vesk/platform/sim/SimSounds.h"
#include "vesk/platform/sim/SimWorkspace.h"

#include <gtest/gtest.h>

namespace vesk::test::notification_activity_controller_test {

using namespace vesk;
using namespace vesk::test;

namespace {

// Everything one test needs, wired to a single manual clock. Member order matters: the constructor
// body builds the controller after the members it is given exist, and destruction in reverse order
// removes the controller before them.
struct ControllerRig {
    ScopedDefaults defaults;
    NotificationCenterTree nc;
    SimScreens screens;
    IslandVisibility visibility;
    SimWorkspace workspace;
    SimSounds sounds;
    ActivityRig activities;
    std::unique_ptr<NotificationActivityController> controller;
    // Banner elements the tests hand over themselves, out of the reader's sight.
    AXElement shelf = nc.makeWindow(QStringLiteral("AXUnknown"), QPointF(0, 0));

    ControllerRig()
    {
        workspace.idsByName.insert(QStringLiteral("Chat"), QStringLiteral("org.example.Chat"));
        workspace.idsByName.insert(QStringLiteral("Clock"), QStringLiteral("org.gnome.clocks"));
        // Both queues run their job at once on the caller's stack, so a scan and the hand-over of
        // its result are finished when the call returns and no test has to spin an event loop.
        NotificationBannerReader::Queues inline_;
        inline_.scan = [](std::function<void()> job) { job(); };
        inline_.main = [](std::function<void()> job) { job(); };
        // A local copy of the handle, because the clock lambda below outlives this constructor.
        // The controller's timers and its idea of now then come from the scheduler the activity
        // manager is moved by.
        auto scheduler = activities.scheduler;
        controller = std::make_unique<NotificationActivityController>(
            activities.manager, nc.ax, screens, visibility, workspace, sounds, scheduler,
            [scheduler] { return scheduler->now(); }, std::move(inline_));
    }
    // Expects an activity whose payload is set and holds a NotificationInfo. The activity must
    // outlive the use of the reference; a temporary is fine within one full expression.
    const NotificationInfo& info(const Activity& a) { return std::get<NotificationInfo>(*a.payload); }
    // Returns a copy of the list's last entry, so it suits banners that add an activity. One taken
    // by the missed call callback adds none, and the result would be some earlier activity. The
    // copy is a snapshot: what happens later has to be looked up again by id.
    Activity presented(const Banner& b)
    {
        controller->presentBanner(b);
        return activities.manager.activities().value().last();
    }
    // Builds a banner from texts alone. Without an element it offers nothing to read a desktop
    // entry, an icon or actions from; tests that need those attach one. A missing application name
    // is nullopt, which is not the same as an empty name.
    static Banner banner(std::optional<QString> app, const QString& title, const QString& body = QString())
    {
        Banner b;
        b.appName = std::move(app);
        b.title = title;
        b.body = body;
        return b;
    }
};

} // namespace

TEST(NotificationActivityController, BuildsTheActivityAndRetiresItFromTheNotch)
{
    ControllerRig r;
    const Activity a = r.presented(ControllerRig::banner(QStringLiteral("Chat"), QStringLiteral("Anna"), QStringLiteral("See you at 6")));
    EXPECT_TRUE(a.id.startsWith(QStringLiteral("notification-")));
    EXPECT_EQ(a.title, "Anna");
    EXPECT_EQ(a.subtitle, "See you at 6");
    EXPECT_EQ(a.icon, "bell.fill");
    EXPECT_EQ(a.actions.size(), 2);
    EXPECT_EQ(a.actions[1].role, ActivityActionItem::Role::dismiss);
    EXPECT_EQ(r.info(a).bundleID, QStringLiteral("org.example.Chat"));
    EXPECT_FALSE(r.info(a).fromPhone);
    EXPECT_TRUE(a.showsInNotch);
    EXPECT_EQ(r.activities.manager.controller(ActivityKind::notification), r.controller.get());

    // Identical texts still make a second activity.
    const Activity again = r.presented(ControllerRig::banner(QStringLiteral("Chat"), QStringLiteral("Anna"), QStringLiteral("See you at 6")));
    EXPECT_NE(again.id, a.id);

    // hold 2.0 (floating island, normal pills) + 2.78 = 4.78 s.
    r.activities.at(4.775);
    // Looked up by id, since the copy in a still holds the state from the moment of presenting.
    // The two checks stand 5 ms either side of 4.78 s, so a hold or animation length that changes
    // shows up here.
    EXPECT_TRUE(r.activities.manager.activity(a.id)->showsInNotch);
    r.activities.at(4.785);
    EXPECT_FALSE(r.activities.manager.activity(a.id)->showsInNotch);
    // Leaving the notch stamps updatedAt with the moment it happened, 4780 ms after the start, not
    // with the time of the last look.
    EXPECT_NEAR(double(r.activities.date(0).msecsTo(r.activities.manager.activity(a.id)->updatedAt)), 4780, 1);
}

TEST(NotificationActivityController, WhoSentIt)
{
    // Without a desktop entry named on the banner the application is found by its name; only a
    // phone bridge's notification is from the phone.
    struct Case {
        // The first three fields are what the banner carries, the rest is what must come out. A
        // row without an entry is presented without an element.
        std::optional<QString> app;
        QString title;
        std::optional<QString> entry;
        std::optional<QString> appName, bundleID;
        bool fromPhone;
    };
    // How the rows differ: with no application name, the title "Chat" is itself tried as a name
    // and finds org.example.Chat, while "Hello" finds nothing. A known entry wins over the sent
    // name, so notify-send becomes mpv; the unknown org.example.Gone falls back to looking up
    // "Chat". Signal keeps its name though no id is found. The name KDE Connect marks a phone even
    // without an entry.
    const std::vector<Case> cases{
        {std::nullopt, "Timer done", std::nullopt, "Clock", "org.gnome.clocks", false},
        {"AirDrop", "Photo", std::nullopt, "AirDrop", "com.apple.finder.Open-AirDrop", false},
        {"Signal", "Bob", std::nullopt, "Signal", std::nullopt, false},
        {"IconApp", "Bob", std::nullopt, "IconApp", std::nullopt, false},
        {std::nullopt, "Chat", std::nullopt, "Chat", "org.example.Chat", false},
        {std::nullopt, "Hello", std::nullopt, std::nullopt, std::nullopt, false},
        {"notify-send", "Render done", "mpv", "mpv Media Player", "mpv", false},
        {"Chat", "Anna", "org.example.Gone", "Chat", "org.example.Chat", false},
        {"KDE Connect", "Mum", "org.kde.kdeconnect.daemon", "KDE Connect", std::nullopt, true},
        {"IconApp", "Mum", "org.kde.kdeconnect.daemon", "IconApp", "banner:IconApp", true},
        {"KDE Connect", "Dad", std::nullopt, "KDE Connect", std::nullopt, true},
        {"GSConnect", "Ann", "org.gnome.Shell.Extensions.GSConnect", "GSConnect", std::nullopt, true},
    };
    ControllerRig r;
    // Makes mpv an id the workspace knows without a matching name in idsByName, so that row can
    // succeed through its desktop entry alone.
    r.workspace.extraIDs << QStringLiteral("mpv");
    r.workspace.namesByID.insert(QStringLiteral("mpv"), QStringLiteral("mpv Media Player"));
    // Answers for IconApp alone. Two rows use that name: the one relayed by the phone bridge gets
    // the key as its bundleID, the local one stays without an id, so the key serves phone
    // notifications and not an unknown local application.
    r.controller->bannerIconKey = [](const QString& name) -> std::optional<QString> {
        return name == QLatin1String("IconApp") ? std::optional(QStringLiteral("banner:IconApp")) : std::nullopt;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        Banner b = ControllerRig::banner(c.app, c.title);
        if (c.entry) {
            b.element = r.nc.banner(c.app.value_or(QString()), c.title, QString(), &r.shelf);
            // The entry is written here with its .desktop suffix and expected back without it. The
            // replies test below gives the bare form, and both have to be understood.
            r.nc.element(*b.element, QStringLiteral("AXGenericElement"), {{"AXIdentifier", "desktop-entry"}, {"AXValue", *c.entry + ".desktop"}});
        }
        const Activity a = r.presented(b);
        EXPECT_EQ(r.info(a).appName, c.appName);
        EXPECT_EQ(r.info(a).bundleID, c.bundleID);
        EXPECT_EQ(r.info(a).fromPhone, c.fromPhone);
    }
}

// A banner's icon that names what the notification brought becomes its own icon key; once that
// icon is at hand, every notification showing the bell in its place is shown again, and no other.
TEST(NotificationActivityController, AnIconANotificationBroughtIsItsOwn)
{
    ControllerRig r;
    // Presents a banner whose element has an image child holding the icon's name, or no such child
    // when icon is nullopt. The application stays the same, so a difference in ownIcon comes from
    // the image alone.
    const auto withIcon = [&](const QString& title, const std::optional<QString>& icon) {
        Banner b = ControllerRig::banner(QStringLiteral("Updater"), title);
        b.element = r.nc.banner(QStringLiteral("Updater"), title, QString(), &r.shelf);
        if (icon)
            r.nc.element(*b.element, QStringLiteral("AXImage"), {{"AXIdentifier", "icon"}, {"AXValue", *icon}});
        return r.presented(b);
    };
    const Activity first = withIcon(QStringLiteral("Warning"), QStringLiteral("dialog-warning"));
    const Activity second = withIcon(QStringLiteral("Warning again"), QStringLiteral("dialog-warning"));
    const Activity plain = withIcon(QStringLiteral("Plain"), std::nullopt);
    EXPECT_EQ(r.info(first).ownIcon, QStringLiteral("icon:dialog-warning"));
    EXPECT_EQ(r.info(second).ownIcon, QStringLiteral("icon:dialog-warning"));
    EXPECT_FALSE(r.info(plain).ownIcon);

    // The three were presented at time 0. Moving the clock first makes a fresh updatedAt differ
    // from the old one; otherwise the check that the plain one was left alone could not tell them
    // apart.
    r.activities.at(1.1);
    r.controller->ownIconArrived(QStringLiteral("icon:dialog-warning"));
    // The clock stands still between calls, so this is exactly the time ownIconArrived stamped,
    // and equality can be tested without a tolerance.
    const QDateTime now = r.activities.manager.now();
    EXPECT_EQ(r.activities.manager.activity(first.id)->updatedAt, now);
    EXPECT_EQ(r.activities.manager.activity(second.id)->updatedAt, now);
    EXPECT_NE(r.activities.manager.activity(plain.id)->updatedAt, now);
}

TEST(NotificationActivityController, RepliesOwnActionsMissedCallsAndSound)
{
    ControllerRig r;
    // Builds a Chat-like banner with a press action, an optional reply and a number of own
    // actions, in that order. The element is kept in the banner because the controller reads the
    // actions from it.
    const auto withActions = [&](const QString& app, int own, bool reply) {
        Banner b = ControllerRig::banner(app, QStringLiteral("Anna"), QStringLiteral("Hi"));
        const AXElement e = r.nc.banner(app, b.title, b.body, &r.shelf);
        QList<AccessibilityTree::Action> actions{{QStringLiteral("AXPress"), {}, {}}};
        // The reply label carries a zero-width space after the prefix, while the suggestions test
        // uses plain "Name:Reply". Both must be recognised as a reply.
        if (reply)
            actions.append({QStringLiteral("Name:\u200BReply"), {}, {}});
        for (int i = 0; i < own; ++i)
            actions.append({QStringLiteral("Name:Action %1").arg(i), {}, {}});
        r.nc.ax.setActions(e, actions);
        b.element = e;
        return b;
    };
    Activity five = r.presented(withActions(QStringLiteral("Chat"), 5, true));
    EXPECT_TRUE(r.info(five).canReply);
    // Five are offered and the first three are kept, with the "Name:" prefix removed. Neither the
    // press action nor the reply takes up one of the three places, which is why Action 2 still
    // fits.
    EXPECT_EQ(r.info(five).appActions, (QStringList{"Action 0", "Action 1", "Action 2"}));
    EXPECT_EQ(r.controller->bannerElements().size(), 1);
    EXPECT_EQ(r.info(r.presented(withActions(QStringLiteral("Chat"), 3, false))).appActions.size(), 3);
    const Activity elsewhere = r.presented(withActions(QStringLiteral("Elsewhere"), 2, true));
    EXPECT_EQ(r.info(elsewhere).appActions.size(), 2) << "an application without a desktop entry keeps its actions";
    EXPECT_TRUE(r.info(elsewhere).canReply);
    Banner relayed = withActions(QStringLiteral("KDE Connect"), 2, true);
    r.nc.element(*relayed.element, QStringLiteral("AXGenericElement"), {{"AXIdentifier", "desktop-entry"}, {"AXValue", "org.kde.kdeconnect.daemon"}});
    const Activity phone = r.presented(relayed);
    EXPECT_TRUE(r.info(phone).appActions.isEmpty()) << "what a phone bridge relays is not read for actions";
    EXPECT_FALSE(r.info(phone).canReply);
    // All banners so far were presented at time 0, so at 60 the limit is reached for each of them
    // together.
    r.activities.at(60);
    EXPECT_TRUE(r.controller->bannerElements().isEmpty()) << "elements are kept for 60 s";

    // A missed call the call side takes leaves nothing; without the callback it is a notification.
    const qsizetype before = r.activities.manager.activities().value().size();
    QStringList callers;
    // Returning true claims the call, and the controller then adds no activity. The caller comes
    // from the banner's body, here "Bob".
    r.controller->onMissedCall = [&](const QString& caller, const std::optional<QString>&) { callers << caller; return true; };
    // Presented directly, not through the rig's helper, because the helper expects a new activity
    // at the end of the list.
    r.controller->presentBanner(ControllerRig::banner(QStringLiteral("Phone"), QStringLiteral("Missed Call"), QStringLiteral("Bob")));
    EXPECT_EQ(callers, QStringList{"Bob"});
    EXPECT_EQ(r.activities.manager.activities().value().size(), before);
    r.controller->onMissedCall = nullptr;
    r.controller->presentBanner(ControllerRig::banner(QStringLiteral("Phone"), QStringLiteral("Missed Call"), QStringLiteral("Bob")));
    EXPECT_EQ(r.activities.manager.activities().value().size(), before + 1);

    EXPECT_TRUE(r.sounds.played.isEmpty()) << "pills.sound is off by default";
    // Written after the controller was built, so this also shows that the sound setting is read
    // when a banner is presented and needs no restart.
    r.defaults->write(Pref::pillsSound, QStringLiteral("Glass"));
    r.presented(ControllerRig::banner(QStringLiteral("Chat"), QStringLiteral("x")));
    // Exactly one entry: the banners shown while the sound was off are not made up for.
    EXPECT_EQ(r.sounds.played, QStringList{"Glass"});
}

// A sender that replaces its notification with new texts is heard again: the one activity comes
// back as the newest, and goes out of the notch again; an open card only takes the new texts.
TEST(NotificationActivityController, ANewTextUnderTheSameNotificationIsPresentedAgain)
{
    ControllerRig r;
    Banner b = ControllerRig::banner(QStringLiteral("Backup"), QStringLiteral("Backup running"), QStringLiteral("10 %"));
    // Title and body both change during this test, while the application name and this element
    // stay. The updates must therefore find the activity without comparing texts.
    b.element = r.nc.banner(QStringLiteral("Backup"), b.title, b.body, &r.shelf);
    const QString id = r.presented(b).id;
    // Well past the 4.78 s of the first showing. The activity has to be out of the notch before
    // the update, or its return could not be seen.
    r.activities.at(10);
    ASSERT_FALSE(r.activities.manager.activity(id)->showsInNotch);

    b.body = QStringLiteral("60 %");
    r.controller->updateBanner(b);
    ASSERT_EQ(r.activities.manager.activities().value().size(), 1);
    Activity again = *r.activities.manager.activity(id);
    EXPECT_TRUE(again.state.isEmerging()) << toString(again.state).toStdString();
    EXPECT_TRUE(again.showsInNotch);
    EXPECT_EQ(again.subtitle, "60 %");
    EXPECT_EQ(again.createdAt, r.activities.date(10)) << "the newest news goes to the top of the list";
    EXPECT_EQ(r.info(again).date, r.activities.date(10));
    // The period starts over at the update: 10 + 4.78 = 14.78 s, checked 5 ms on either side.
    r.activities.at(14.775);
    EXPECT_TRUE(r.activities.manager.activity(id)->showsInNotch);
    r.activities.at(14.785);
    EXPECT_FALSE(r.activities.manager.activity(id)->showsInNotch);

    r.activities.manager.openDetail(id, 0);
    ASSERT_EQ(r.activities.manager.activity(id)->state, ActivityState::interactive);
    b.title = QStringLiteral("Backup finished");
    b.body.clear();
    // The card is open now, so the same call as before must not send the activity back to
    // emerging; that would take the card away from whoever is reading it. The emptied body is part
    // of the update.
    r.controller->updateBanner(b);
    again = *r.activities.manager.activity(id);
    EXPECT_EQ(again.state, ActivityState::interactive);
    EXPECT_EQ(again.title, "Backup finished");
}

TEST(NotificationActivityController, AsksForSuggestionsWithTheSendersEarlierMessages)
{
    ControllerRig r;
    QStringList earlier;
    QString latest, sender;
    // Each request overwrites the last, so the checks below see what was asked for the final
    // message.
    r.controller->requestReplySuggestions = [&](const QString&, const QString& l, const QString& s, const QStringList& e) {
        latest = l;
        sender = s;
        earlier = e;
    };
    const auto replyable = [&](const QString& title, const QString& body) {
        Banner b = ControllerRig::banner(QStringLiteral("Chat"), title, body);
        const AXElement e = r.nc.banner(QStringLiteral("Chat"), title, body, &r.shelf);
        r.nc.ax.setActions(e, {{QStringLiteral("Name:Reply"), {}, {}}});
        b.element = e;
        r.controller->presentBanner(b);
        // A second passes between messages, giving them distinct times and so a definite order of
        // earlier and later.
        r.activities.scheduler->advance(1);
    };
    for (int i = 1; i <= 5; ++i)
        replyable(QStringLiteral("Anna"), QString::number(i));
    replyable(QStringLiteral("Bob"), QStringLiteral("other"));
    // Differs from "Anna" in case and surrounding spaces, yet counts as the same sender when the
    // history is gathered.
    replyable(QStringLiteral(" anna "), QStringLiteral("6"));
    EXPECT_EQ(latest, "6");
    EXPECT_EQ(sender, " anna ") << "the sender as shown, not cleaned";
    // The last four of that sender, oldest first. Of 1 to 5 the "1" drops out, Bob's "other"
    // belongs to someone else, and "6" is the latest message and not part of its own history.
    EXPECT_EQ(earlier, (QStringList{"2", "3", "4", "5"}));
}

TEST(NotificationActivityController, SwitchTrustAndCapability)
{
    ControllerRig r;
    // The rig never calls start itself; the reader is already running once the controller is
    // built.
    EXPECT_TRUE(r.controller->reader().running());
    r.controller->setEnabled(false);
    EXPECT_FALSE(r.controller->reader().running());
    // The switch is stored as a preference as well as stopping the reader.
    EXPECT_EQ(r.defaults->read(Pref::notificationsEnabled), false);
    r.controller->setEnabled(true);
    EXPECT_TRUE(r.controller->reader().running());

    // Not trusted: prompted once after onboarding; the 2 s poll notices the grant.
    r.nc.ax.setTrusted(false);
    // Has to be set before start, since the prompt waits for onboarding to be done. The flag
    // checked below records that the question was asked.
    r.defaults->write(Pref::onboardingDone, true);
    r.controller->start();
    EXPECT_TRUE(r.defaults->read(Pref::notificationsAskedAccessibility));
    EXPECT_FALSE(r.controller->trusted.value());
    NotificationsCapability capability(r.nc.ax);
    auto state = capability.state(Capability::notificationsRead);
    EXPECT_EQ(state.status, CapabilityStatus::requiresPermission);
    EXPECT_EQ(state.reason, QStringLiteral("Allow vesk in Accessibility"));
    r.nc.ax.setTrusted(true);
    // One poll interval is enough; nothing else tells the controller about the grant.
    r.activities.scheduler->advance(2.0);
    EXPECT_TRUE(r.controller->trusted.value());

    // The capability asked for is echoed in the answer and does not change the status, which
    // follows from the accessibility tree alone.
    state = capability.state(Capability::screenshot);
    EXPECT_EQ(state.status, CapabilityStatus::experimental);
    EXPECT_EQ(state.capability, Capability::screenshot);
    EXPECT_EQ(state.providerID, QStringLiteral("ax.notification-banners"));
    EXPECT_EQ(state.reason, QStringLiteral("Read from banners on screen; macOS still shows its own banner"));
    // Trust is still granted here, so this shows that an unavailable tree outranks it and that its
    // reason is passed on word for word.
    r.nc.ax.setUnavailableReason(QStringLiteral("another notification server owns org.freedesktop.Notifications (dunst)"));
    state = capability.state(Capability::notificationsRead);
    EXPECT_EQ(state.status, CapabilityStatus::unavailable);
    EXPECT_EQ(state.reason, QStringLiteral("another notification server owns org.freedesktop.Notifications (dunst)"));
}

} // namespace vesk::test::notification_activity_controller_test
