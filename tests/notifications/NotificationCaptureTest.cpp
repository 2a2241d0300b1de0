// End to end: applications send through the real clients to vesk's notification server on a
// private bus, and the reader turns what they sent into notification activities.
#include "NotificationTestSupport.h"
#include "platform/PrivateServices.h"

#include "vesk/core/ActivityManager.h"
#include "vesk/notifications/NotificationActions.h"
#include "vesk/notifications/NotificationActivityController.h"
#include "vesk/notifications/ReplyStatus.h"
#include "vesk/platform/linux/DesktopEntryWorkspace.h"
#include "vesk/platform/linux/FreedesktopNotificationServer.h"
#include "vesk/platform/sim/SimSounds.h"
#include "vesk/platform/sim/SimWindowList.h"
#include "vesk/platform/sim/SimWorkspace.h"

#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vesk::test::notification_capture_test {

using namespace vesk;
using namespace vesk::test;

// Sends notifications into FreedesktopNotificationServer, which puts them into an
// AccessibilityTree, where the controller's reader finds them and turns them into activities held
// by ActivityManager. The first test uses a private D-Bus, notify-send and real time, so it waits
// for results by polling. The two tests on ServerRig call the server's methods directly and move a
// manual scheduler forward, so their results are there when the call returns. Choices made on a
// card travel the other way, from the manager through NotificationActions to the server's signals.
// The last test checks the lookup between application names and desktop entry IDs alone, on
// entries it writes itself.
TEST(NotificationCapture, NotifySendBecomesAnActivityAndSongBannersAreClosed)
{
    PrivateBus bus;
    const QString notifySend = requireTool(QStringLiteral("notify-send"));
    const QString gdbus = requireTool(QStringLiteral("gdbus"));
    if (bus.address.isEmpty() || notifySend.isEmpty() || gdbus.isEmpty())
        return;
    ScopedTrace trace;
    ScopedDefaults defaults;

    // The entry's file name supplies the bundle ID expected below, org.example.Chat, and its Name
    // is what notify-send passes with -a. The localized name is there to show that the plain one
    // is matched.
    QTemporaryDir data;
    QDir(data.path()).mkpath(QStringLiteral("applications"));
    QFile entry(data.filePath(QStringLiteral("applications/org.example.Chat.desktop")));
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    entry.write("[Desktop Entry]\nType=Application\nName=Chat\nName[de]=Plaudern\nExec=chat\n");
    // QFile buffers its writes, so the file must be closed before the workspace reads the folder;
    // otherwise the entry could still be empty on disk.
    entry.close();
    DesktopEntryWorkspace workspace({data.path()});

    AccessibilityTree tree;
    // The connection's name is kept outside the block because it is needed once more after the
    // server is gone.
    const QString connection = QStringLiteral("vesk-capture");
    {
        // The lambda refers to workspace, which is declared outside this block and therefore
        // outlives the server.
        FreedesktopNotificationServer server(tree, QDBusConnection::connectToBus(bus.address, connection),
                                             [&](const QString& id) { return workspace.nameForApplicationID(id); });
        ASSERT_TRUE(server.ownsName());
        SimScreens screens;
        screens.setScreens({SimScreens::plainScreen(1, QRectF(0, 0, 1512, 982))});
        IslandVisibility visibility;
        SimSounds sounds;
        // Jobs run here on the real main queue, so they make progress only while the event loop
        // runs. That is why the checks below wait with qWaitFor, which processes events between
        // its polls.
        ActivityManager manager(std::make_shared<MainQueueScheduler>());
        NotificationActivityController controller(manager, tree, screens, visibility, workspace, sounds,
                                                  std::make_shared<MainQueueScheduler>());
        ASSERT_TRUE(controller.reader().running());
        ASSERT_TRUE(QTest::qWaitFor([&] { return controller.reader().primed(); }, 30000));

        // gdbus prints signals only from the moment it is subscribed. Its start line is awaited
        // before anything is sent, or the closing signal checked at the end could be missed.
        Client monitor(bus, gdbus, {"monitor", "--address", bus.address, "--dest", "org.freedesktop.Notifications"});
        ASSERT_TRUE(monitor.waitFor("Monitoring signals"));

        bus.run(notifySend, {"-a", "Chat", "Anna", "See you at 6"});
        ASSERT_TRUE(QTest::qWaitFor([&] { return !manager.activities().value().isEmpty(); }, 30000));
        // A copy, not a reference into the list: info below points into its payload and must stay
        // valid while the manager's list changes.
        const Activity a = manager.activities().value().first();
        EXPECT_EQ(a.title, "Anna");
        EXPECT_EQ(a.subtitle, "See you at 6");
        const auto& info = std::get<NotificationInfo>(*a.payload);
        EXPECT_EQ(info.appName, QStringLiteral("Chat"));
        EXPECT_EQ(info.bundleID, QStringLiteral("org.example.Chat"));
        EXPECT_TRUE(trace->lines().contains(QStringLiteral("notification banners: 1 new")));

        bus.run(notifySend, {"-a", "Spotify", "Song", "Artist"});
        ASSERT_TRUE(QTest::qWaitFor([&] { return trace->lines().contains(QStringLiteral("music app banner closed: action")); }, 30000));
        // The first number is the notification's id, the second one this server handed out; the
        // second is the close reason, which the Desktop Notifications specification defines as
        // dismissed by the user.
        EXPECT_TRUE(monitor.waitFor("NotificationClosed (uint32 2, uint32 2)"));
        // Chat's activity is still the only one, so the song banner was closed without becoming a
        // second.
        EXPECT_EQ(manager.activities().value().size(), 1);
    }
    // Qt keeps a named connection until it is dropped by name, and closes it once no
    // QDBusConnection object uses it any more. Hence this comes after the block that owns the
    // server.
    QDBusConnection::disconnectFromBus(connection);
}

namespace {

// Our server without a bus (the protocol's methods are called directly), read by the controller's
// reader on a manual scheduler.
struct ServerRig {
    // The order of the members matters: manager is built from scheduler, and controller, which is
    // given references to most of the others, comes last so that it is destroyed first.
    ScopedDefaults defaults;
    AccessibilityTree tree;
    // No connection was opened under this name, so Qt returns an unconnected one and nothing goes
    // out on a bus.
    FreedesktopNotificationServer server{tree, QDBusConnection(QStringLiteral("vesk-no-bus"))};
    SimScreens screens;
    IslandVisibility visibility;
    SimWorkspace workspace;
    SimSounds sounds;
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
    ActivityManager manager{scheduler};
    std::unique_ptr<NotificationActivityController> controller;

    ServerRig()
    {
        // The screen is set before the controller is built, so the controller never sees an empty
        // screen list.
        screens.setScreens({SimScreens::plainScreen(1, QRectF(0, 0, 1512, 982))});
        // Runs a job at once on the calling thread. Used for both of the reader's queues, it keeps
        // the reader's work inside the scheduler's advance, with no thread to wait for.
        const auto now = [](std::function<void()> job) { job(); };
        controller = std::make_unique<NotificationActivityController>(manager, tree, screens, visibility, workspace, sounds, scheduler,
                                                                      steadyClock(), NotificationBannerReader::Queues{now, now});
    }
};

} // namespace

TEST(NotificationCapture, WhatTheServerIsSentArrivesWholeAndReplacedInPlace)
{
    ScopedTrace trace;
    ServerRig r;
    ActivityManager& manager = r.manager;
    // Sends one notification and lets three seconds of manual time pass so that the reader picks
    // it up. The returned id can be passed as replaces later; 0 asks for a new notification, and
    // -1 leaves the expiry time to the server.
    const auto post = [&](const QString& app, const QString& summary, const QString& body, uint replaces = 0) {
        const uint id = r.server.notify(app, replaces, summary, body, {}, {}, -1);
        r.scheduler->advance(3.0);
        return id;
    };
    // Titles are the lookup key, so the first activity with the title wins. A miss is recorded
    // with ADD_FAILURE because the ASSERT macros cannot be used in a function that returns a
    // value.
    const auto titled = [&](const QString& title) {
        for (const Activity& a : manager.activities().value())
            if (a.title == title)
                return a;
        ADD_FAILURE() << "no activity titled " << title.toStdString();
        return Activity{};
    };
    // An activity without a payload, such as a missed lookup may give, yields empty info, so the
    // expectations fail instead of dereferencing nothing.
    const auto infoOf = [](const Activity& a) { return a.payload ? std::get<NotificationInfo>(*a.payload) : NotificationInfo{}; };

    struct Case {
        const char* app;
        const char* summary;
        const char* body;
        std::optional<QString> appName;
    };
    // Commas, colons and a line break stand in names and texts because they are what would be cut
    // in the wrong place if the fields were told apart by punctuation. An empty application name
    // must arrive as no name, and the "Hi" of "Hi, Bob" must not be taken for one.
    const std::vector<Case> cases{
        {"Chat", "Smith, John", "Lunch, then: the plan\nsecond line", QStringLiteral("Chat")},
        {"Acme, Inc.", "Anna", "Hi", QStringLiteral("Acme, Inc.")},
        {"", "Hi, Bob", "see you", std::nullopt},
        {"Chat: Work", "Dana", "", QStringLiteral("Chat: Work")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.summary);
        post(QString::fromUtf8(c.app), QString::fromUtf8(c.summary), QString::fromUtf8(c.body));
        const NotificationInfo info = infoOf(titled(QString::fromUtf8(c.summary)));
        EXPECT_EQ(info.appName, c.appName);
        EXPECT_EQ(info.title, QString::fromUtf8(c.summary));
        EXPECT_EQ(info.body, QString::fromUtf8(c.body));
        EXPECT_FALSE(info.fromPhone && !c.appName) << "no application read out of the title";
    }
    ASSERT_EQ(manager.activities().value().size(), qsizetype(cases.size()));

    // A replaced notification changes its activity in place: no second one, no missed one. New
    // texts are presented again; the same texts sent again are not.
    const uint upload = post(QStringLiteral("Files"), QStringLiteral("Upload"), QStringLiteral("10 %"));
    const QString activityID = titled(QStringLiteral("Upload")).id;
    // Counts the lists announced while the upload is in this beat, not the presentations
    // themselves: one presentation may add more than one. So the checks ask for at least one after
    // new text and for no increase after the resend.
    int emerged = 0;
    const Subscription watch = manager.activities().observe([&](const QList<Activity>& list) {
        for (const Activity& a : list)
            if (a.id == activityID && a.state == ActivityState::emerging(EmergeBeat::neck))
                ++emerged;
    });
    // Replacing returns the id passed in, and the activity keeps its own id too, while subtitle
    // and body change from 10 % to 100 %.
    EXPECT_EQ(post(QStringLiteral("Files"), QStringLiteral("Upload"), QStringLiteral("100 %"), upload), upload);
    ASSERT_EQ(manager.activities().value().size(), qsizetype(cases.size() + 1));
    EXPECT_EQ(titled(QStringLiteral("Upload")).id, activityID);
    EXPECT_EQ(titled(QStringLiteral("Upload")).subtitle, "100 %");
    EXPECT_EQ(infoOf(titled(QStringLiteral("Upload"))).body, "100 %");
    EXPECT_TRUE(manager.history().value().isEmpty());
    EXPECT_TRUE(trace->lines().contains(QStringLiteral("notification banners: 1 changed")));
    EXPECT_GE(emerged, 1) << "presented again";
    const int once = emerged;
    post(QStringLiteral("Files"), QStringLiteral("Upload"), QStringLiteral("100 %"), upload);
    EXPECT_EQ(emerged, once) << "an unchanged resend is not presented again";

    // The same text twice is two notifications.
    post(QStringLiteral("Chat"), QStringLiteral("Anna"), QStringLiteral("ok"));
    post(QStringLiteral("Chat"), QStringLiteral("Anna"), QStringLiteral("ok"));
    // Four cases, the upload and these two make seven, that is cases.size() + 3. The "Anna" from
    // the cases has the same title and is not merged with them either.
    EXPECT_EQ(manager.activities().value().size(), qsizetype(cases.size() + 3));
}

// Whatever its desktop entry, a sender's own actions and reply reach the card, and a chosen one
// reaches the sender; what a phone bridge relays offers neither. "Open" is offered where the
// sender's default action or a desktop entry can bring something forward.
TEST(NotificationCapture, ASendersActionsAreOfferedWhateverItsDesktopEntry)
{
    ServerRig r;
    FreedesktopNotificationServer& server = r.server;
    ActivityManager& manager = r.manager;
    QList<std::pair<uint, QString>> invoked;
    QList<std::pair<uint, uint>> closed;
    QObject::connect(&server, &FreedesktopNotificationServer::actionInvoked, [&](uint id, const QString& key) { invoked.append({id, key}); });
    QObject::connect(&server, &FreedesktopNotificationServer::notificationClosed, [&](uint id, uint why) { closed.append({id, why}); });
    // Makes mpv an application the simulated workspace knows, so the notification naming it as its
    // desktop entry can be opened without a default action.
    r.workspace.extraIDs << QStringLiteral("mpv");
    SimWindowList windows;
    ReplyStatus status;
    NotificationActions actions(manager, *r.controller, r.tree, r.screens, r.workspace, windows, status, r.scheduler);
    actions.listRoute = false;
    // Links the card back to the sender: an action performed through the manager reaches the
    // controller, which hands it to NotificationActions.
    r.controller->performAction = [&](const QString& action, const Activity& a) { actions.perform(action, a); };
    // Returns the server's id together with a copy of the activity. The copy is a snapshot: when
    // canOpen gives another answer for it later, the change lies in the notification's state, not
    // in the activity.
    const auto post = [&](const QString& app, const QString& summary, const QStringList& keys, const QVariantMap& hints = {}) {
        const uint id = server.notify(app, 0, summary, QStringLiteral("body"), keys, hints, -1);
        r.scheduler->advance(3.0);
        for (const Activity& a : manager.activities().value())
            if (a.title == summary)
                return std::pair{id, a};
        ADD_FAILURE() << "no activity titled " << summary.toStdString();
        return std::pair{id, Activity{}};
    };
    const auto infoOf = [](const Activity& a) { return std::get<NotificationInfo>(*a.payload); };
    // The protocol sends actions as a flat list of key and label pairs, here three. The
    // inline-reply pair turns into canReply instead of a button, which is why two labels are
    // expected in appActions.
    const QStringList offered{"snooze", "Snooze", "open", "Open event", "inline-reply", "Reply"};
    const QVariantMap kdeConnect{{QStringLiteral("desktop-entry"), QStringLiteral("org.kde.kdeconnect.daemon")}};

    const auto [plain, noEntry] = post(QStringLiteral("notify-send"), QStringLiteral("Standup"), offered);
    EXPECT_EQ(infoOf(noEntry).appActions, (QStringList{"Snooze", "Open event"}));
    EXPECT_FALSE(infoOf(noEntry).fromPhone);
    EXPECT_TRUE(infoOf(noEntry).canReply);
    EXPECT_FALSE(actions.canOpen(noEntry)) << "no default action, no desktop entry: nothing can come forward";
    const auto [mpvID, mpv] = post(QStringLiteral("notify-send"), QStringLiteral("Render"), offered,
                                   {{QStringLiteral("desktop-entry"), QStringLiteral("mpv")}});
    EXPECT_EQ(infoOf(mpv).bundleID, QStringLiteral("mpv"));
    EXPECT_EQ(infoOf(mpv).appActions, (QStringList{"Snooze", "Open event"}));
    EXPECT_TRUE(actions.canOpen(mpv)) << "its desktop entry can be launched";
    // No desktop entry is given here, so opening depends on the sender's "default" action alone.
    const auto [defaultID, withDefault] = post(QStringLiteral("Smith, John"), QStringLiteral("Lunch"), {"default", "Open"});
    EXPECT_TRUE(actions.canOpen(withDefault)) << "its sender opens it";
    const auto [phoneID, phone] = post(QStringLiteral("KDE Connect"), QStringLiteral("Mum"), offered, kdeConnect);
    EXPECT_TRUE(infoOf(phone).fromPhone);
    EXPECT_TRUE(infoOf(phone).appActions.isEmpty());
    EXPECT_FALSE(infoOf(phone).canReply);

    // The card names an action by its label and the sender knows it by its key: "action:Open
    // event" is looked up and goes out as "open". The notification is then closed as dismissed.
    manager.perform(QStringLiteral("action:Open event"), noEntry.id);
    QCoreApplication::processEvents();
    EXPECT_EQ(invoked, (QList<std::pair<uint, QString>>{{plain, QStringLiteral("open")}}));
    EXPECT_TRUE(closed.contains(std::pair{plain, uint(FreedesktopNotificationServer::dismissed)}));
    // Without the "action:" prefix this is the card's own open, which reaches the sender as the
    // key "default".
    manager.perform(QStringLiteral("open"), withDefault.id);
    QCoreApplication::processEvents();
    EXPECT_TRUE(invoked.contains(std::pair{defaultID, QStringLiteral("default")}));
    EXPECT_FALSE(actions.canOpen(withDefault)) << "once closed, its sender no longer opens it";
    EXPECT_TRUE(actions.senderListens(mpv));
    // This is the call a sender makes to withdraw its notification. Its actions lose their
    // receiver, while opening still works because launching the desktop entry does not need the
    // sender.
    server.closeNotification(mpvID);
    EXPECT_FALSE(actions.senderListens(mpv)) << "its sender took it back: its actions can no longer reach it";
    EXPECT_TRUE(actions.canOpen(mpv));
}

TEST(NotificationCapture, DesktopEntriesNameApplicationsExactly)
{
    // The order of the folders counts: an entry in the first hides the one with the same ID in the
    // second.
    QTemporaryDir first, second;
    for (const QString& root : {first.path(), second.path()})
        QDir(root).mkpath(QStringLiteral("applications/kde"));
    // The file is closed when f goes out of scope, so its text is on disk before the workspace is
    // built. A failed ASSERT_TRUE leaves just this lambda, not the test.
    const auto write = [](const QString& path, const QByteArray& text) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    write(first.filePath("applications/kde/okular.desktop"), "[Desktop Entry]\nName=Okular\n");
    // Hidden=true means that the entry counts as deleted. It still claims the ID "gone", so the
    // visible entry in the second folder is not used instead.
    write(first.filePath("applications/gone.desktop"), "[Desktop Entry]\nName=Gone\nHidden=true\n");
    write(second.filePath("applications/gone.desktop"), "[Desktop Entry]\nName=Gone again\n");
    // The Name in the action's group comes first on purpose: only the one under [Desktop Entry]
    // names the application.
    write(second.filePath("applications/other.desktop"), "[Desktop Action x]\nName=Other\n[Desktop Entry]\nName=Real\n");
    DesktopEntryWorkspace workspace({first.path(), second.path()});
    // A subfolder becomes part of the ID, with a dash for the slash: kde/okular.desktop gives
    // kde-okular. The reverse lookup below also takes the ID with its suffix.
    EXPECT_EQ(workspace.applicationIDForName(QStringLiteral("Okular")), QStringLiteral("kde-okular"));
    EXPECT_FALSE(workspace.applicationIDForName(QStringLiteral("okular"))) << "letter case counts";
    EXPECT_FALSE(workspace.applicationIDForName(QStringLiteral("Gone")));
    EXPECT_FALSE(workspace.applicationIDForName(QStringLiteral("Gone again"))) << "shadowed by the earlier folder's entry";
    EXPECT_FALSE(workspace.applicationIDForName(QStringLiteral("Other")));
    EXPECT_EQ(workspace.applicationIDForName(QStringLiteral("Real")), QStringLiteral("other"));
    EXPECT_EQ(workspace.nameForApplicationID(QStringLiteral("kde-okular.desktop")), QStringLiteral("Okular"));
    EXPECT_FALSE(workspace.applicationIDForName(QStringLiteral("../../etc/passwd")));
}

} // namespace vesk::test::notification_capture_test
