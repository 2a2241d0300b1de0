// What the user does with a notification, as the application assembles it: the notification
// capture built on the platform the launch hands it (the real server on a private bus, the desktop
// entries, the X window list of an Xvfb), driven by the real clients; the card's reply is clicked
// on the card the island is given for the notification.
#include "notifications/NotificationTestSupport.h"
#include "platform/PrivateServices.h"

#include "vesk/app/NotificationCapture.h"
#include "vesk/app/PlatformBackends.h"
#include "vesk/core/ActivityManager.h"
#include "vesk/core/Defaults.h"
#include "vesk/core/PreferenceKeys.h"
#include "vesk/island/motion/AnimationEngine.h"
#include "vesk/island/drawing/GlassButton.h"
#include "vesk/island/views/IslandServices.h"
#include "vesk/island/views/PillView.h"
#include "vesk/notifications/AttachmentStore.h"
#include "vesk/notifications/MessagesReply.h"
#include "vesk/notifications/NotificationActions.h"
#include "vesk/notifications/NotificationUI.h"
#include "vesk/notifications/ReplyStatus.h"
#include "vesk/notifications/ReplySuggestions.h"
#include "vesk/notifications/views/NotificationDetail.h"
#include "vesk/notifications/views/NotificationReplyField.h"
#include "vesk/platform/AccessibilityTree.h"
#include "vesk/platform/linux/DesktopEntryWorkspace.h"
#include "vesk/platform/linux/FreedesktopNotificationServer.h"
#include "vesk/platform/linux/LinuxAutomationPermissions.h"
#include "vesk/platform/linux/X11WindowList.h"
#include "vesk/platform/sim/SimSounds.h"
#include "vesk/platform/sim/SimSystemInfo.h"

#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vesk::test::notification_actions_app_test {

using namespace vesk;
using namespace vesk::test;

namespace {

// Notification capture on the platform the launch would hand it, with a "Chat" desktop entry whose
// program records that it was launched and whose icon is a blue square.
struct Running {
    PrivateBus bus;
    QString xvfb = requireTool(QStringLiteral("Xvfb"));
    PrivateX x;
    QString notifySend = requireTool(QStringLiteral("notify-send"));
    QString gdbus = requireTool(QStringLiteral("gdbus"));
    QString touch = requireTool(QStringLiteral("touch"));
    ScopedTrace trace;
    ScopedDefaults defaults;
    QTemporaryDir data;
    QString launched = data.filePath(QStringLiteral("chat-launched"));
    QString chatIcon = data.filePath(QStringLiteral("chat.png"));
    const QString connection = QStringLiteral("vesk-actions-app");

    std::shared_ptr<DesktopEntryWorkspace> workspace;
    AccessibilityTree tree;
    SimScreens screens;
    IslandVisibility visibility;
    SimSounds sounds;
    SimSystemInfo system;
    std::unique_ptr<X11WindowList> windows;
    PillServices pills;
    std::shared_ptr<MainQueueScheduler> scheduler = std::make_shared<MainQueueScheduler>();
    ActivityManager manager{scheduler};
    std::unique_ptr<NotificationCapture> capture;

    bool ready() const
    {
        return !bus.address.isEmpty() && !xvfb.isEmpty() && !x.display.isEmpty() && !notifySend.isEmpty() && !gdbus.isEmpty()
            && !touch.isEmpty();
    }

    void start()
    {
        QImage icon(48, 48, QImage::Format_ARGB32);
        icon.fill(QColor(40, 90, 220));
        icon.save(chatIcon);
        QDir(data.path()).mkpath(QStringLiteral("applications"));
        QFile entry(data.filePath(QStringLiteral("applications/org.example.Chat.desktop")));
        entry.open(QIODevice::WriteOnly);
        entry.write("[Desktop Entry]\nType=Application\nName=Chat\nIcon=" + chatIcon.toUtf8() + "\nExec=" + touch.toUtf8() + " "
                    + launched.toUtf8() + "\n");
        entry.close();
        workspace = std::make_shared<DesktopEntryWorkspace>(QStringList{data.path()});
        screens.setScreens({SimScreens::plainScreen(1, QRectF(0, 0, 1280, 720))});
        const QByteArray display = qgetenv("DISPLAY");
        qputenv("DISPLAY", x.display.toLatin1());
        windows = std::make_unique<X11WindowList>();
        qputenv("DISPLAY", display);
        launch();
    }
    // What the launch does: the server with the capability, then the controller.
    void launch()
    {
        NotificationCapture::Platform p;
        p.accessibility = &tree;
        p.screens = &screens;
        p.visibility = &visibility;
        p.workspace = workspace.get();
        p.sounds = &sounds;
        p.makeServer = [this](std::function<void()> changed) {
            return PlatformBackends::startNotificationServer(tree, QDBusConnection::connectToBus(bus.address, connection), workspace,
                                                             std::move(changed));
        };
        p.windows = windows.get();
        p.systemInfo = &system;
        p.automation = std::make_shared<LinuxAutomationPermissions>();
        p.pills = &pills;
        capture = std::make_unique<NotificationCapture>(manager, p, scheduler);
        capture->capability();
        capture->createController();
    }
    ~Running()
    {
        capture.reset();
        QDBusConnection::disconnectFromBus(connection);
    }
    FreedesktopNotificationServer* server() const { return qobject_cast<FreedesktopNotificationServer*>(capture->server()); }
    std::optional<Activity> waitForActivity(const QString& title)
    {
        std::optional<Activity> found;
        (void)QTest::qWaitFor([&] {
            for (const Activity& a : manager.activities().value())
                if (a.title == title)
                    found = a;
            return found.has_value();
        }, patienceMs);
        return found;
    }
    bool traced(const QString& line) { return QTest::qWaitFor([&] { return trace->lines().contains(line); }, patienceMs); }
    void notify(const QString& title, const QString& body, const QString& actions)
    {
        bus.run(gdbus, {"call", "--address", bus.address, "--dest", "org.freedesktop.Notifications", "--object-path",
                        "/org/freedesktop/Notifications", "--method", "org.freedesktop.Notifications.Notify", "Chat", "0", "", title,
                        body, actions, "{}", "int32 -1"});
    }
};

} // namespace

TEST(AppNotificationActions, OpenAppActionsAndRepliesReachTheSender)
{
    Running r;
    if (!r.ready())
        return;
    r.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return r.server() && r.server()->ownsName(); }, patienceMs));
    ASSERT_TRUE(r.windows->isAvailable()) << r.windows->unavailableReason().toStdString();
    Client monitor(r.bus, r.gdbus, {"monitor", "--address", r.bus.address, "--dest", "org.freedesktop.Notifications"});
    ASSERT_TRUE(monitor.waitFor("Monitoring signals"));

    // "open": the client hears "default"; nothing comes forward, so the entry is launched.
    Client open(r.bus, r.notifySend, {"-a", "Chat", "-A", "default=Open", "Anna", "Lunch?"});
    auto a = r.waitForActivity(QStringLiteral("Anna"));
    ASSERT_TRUE(a);
    r.manager.perform(QStringLiteral("open"), a->id);
    EXPECT_TRUE(open.waitFor("default"));
    EXPECT_TRUE(r.traced(QStringLiteral("notification open (Chat): banner, nothing came forward")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(r.launched); }, patienceMs)) << "launched through the desktop entry";

    Client snooze(r.bus, r.notifySend, {"-a", "Chat", "-A", "later=Snooze", "Ben", "Meeting"});
    a = r.waitForActivity(QStringLiteral("Ben"));
    ASSERT_TRUE(a);
    EXPECT_EQ(std::get<NotificationInfo>(*a->payload).appActions, QStringList{"Snooze"});
    r.manager.perform(QStringLiteral("action:Snooze"), a->id);
    EXPECT_TRUE(snooze.waitFor("later"));
    EXPECT_TRUE(r.traced(QStringLiteral("notification app action (Chat): banner")));

    // An inline reply leaves as the signal, and its outcome lands in the status the card reads.
    r.notify(QStringLiteral("Cleo"), QStringLiteral("Where are you?"), QStringLiteral("['inline-reply', 'Reply']"));
    a = r.waitForActivity(QStringLiteral("Cleo"));
    ASSERT_TRUE(a);
    r.manager.perform(QStringLiteral("reply:On my way"), a->id);
    EXPECT_TRUE(monitor.waitFor("'On my way')")) << monitor.output.constData();
    EXPECT_TRUE(monitor.output.contains("NotificationReplied")) << monitor.output.constData();
    EXPECT_TRUE(r.traced(QStringLiteral("banner reply (Chat): sent")));
    EXPECT_TRUE(std::holds_alternative<ReplyStatus::Sent>(r.capture->replyStatus().states.value().value(a->id)));

    // No script runner here: the Messages and web-messenger routes are left out, and a Messages
    // notification gets no reply field on their account.
    EXPECT_FALSE(r.capture->actions()->sendMessagesReply);
    EXPECT_FALSE(r.capture->actions()->sendWebMessengerReply);
    EXPECT_FALSE(r.capture->ui().scriptRoutes);
}

// The card the island shows for an answerable notification: its suggested replies for a question,
// and a click on one leaves through the notification's own reply as the server's signal.
TEST(AppNotificationActions, TheCardsSuggestedReplyReachesTheSender)
{
    Running r;
    if (!r.ready())
        return;
    r.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return r.server() && r.server()->ownsName(); }, patienceMs));
    Client monitor(r.bus, r.gdbus, {"monitor", "--address", r.bus.address, "--dest", "org.freedesktop.Notifications"});
    ASSERT_TRUE(monitor.waitFor("Monitoring signals"));
    r.notify(QStringLiteral("Ann"), QStringLiteral("Did you reach home?"), QStringLiteral("['inline-reply', 'Reply']"));
    const auto a = r.waitForActivity(QStringLiteral("Ann"));
    ASSERT_TRUE(a);
    EXPECT_TRUE(r.capture->ui().canReplyInline(*a));

    IslandServices island(*r.scheduler);
    AnimationEngine engine;
    r.capture->registerViews(island, &engine);
    ASSERT_TRUE(island.pills.celebration);
    ActivityViewActions actions;
    actions.perform = [&](const QString& action, const QString& id) { r.manager.perform(action, id); };
    ActivityViewInput input;
    input.activity = *a;
    auto card = ActivityUI::detailView(island.views, input, actions);
    auto* detail = dynamic_cast<NotificationDetail*>(card.get());
    ASSERT_TRUE(detail && detail->replyField());
    EXPECT_EQ(ActivityUI::detailSurface(island.views, *a, 0).height, 238);
    detail->show();
    QStringList texts;
    for (GlassButton* chip : detail->replyField()->chips())
        texts << chip->text();
    EXPECT_EQ(texts, (QStringList{"Yes 👍", "No", "Let me check"}));
    EXPECT_FALSE(r.capture->replySuggestions().smart.value().contains(a->id)) << "no model here: no generated replies, no mark";
    QTest::mouseClick(detail->replyField()->chips()[1], Qt::LeftButton);
    EXPECT_TRUE(monitor.waitFor("'No')")) << monitor.output.constData();
    EXPECT_TRUE(monitor.output.contains("NotificationReplied")) << monitor.output.constData();
    EXPECT_TRUE(r.traced(QStringLiteral("banner reply (Chat): sent")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return detail->replyField()->rowState() == QLatin1String("sent"); }, patienceMs));
}

// The picture a client attaches reaches the island's pills; an application without a desktop entry
// gets an icon cut from its banner, which the pills find again after a restart; an application
// with one shows its entry's icon on the banner.
TEST(AppNotificationActions, PicturesAndIconsReachThePills)
{
    Running r;
    if (!r.ready())
        return;
    Defaults::standard().write(Pref::notificationsOnlyInVesk, true);
    r.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return r.server() && r.server()->ownsName(); }, patienceMs));
    ASSERT_EQ(r.pills.attachments, &r.capture->attachments().images);
    ASSERT_TRUE(r.pills.appIcon);

    const QString png = r.data.filePath(QStringLiteral("photo.png"));
    QImage photo(120, 90, QImage::Format_RGB32);
    photo.fill(QColor(200, 40, 40));
    QPainter(&photo).fillRect(QRect(0, 0, 60, 90), QColor(20, 140, 60)); // a plain colour reads as blank
    ASSERT_TRUE(photo.save(png));
    r.bus.run(r.notifySend, {"-a", "Chat", "-h", "string:image-path:" + png, "Anna", "A photo"});
    auto a = r.waitForActivity(QStringLiteral("Anna"));
    ASSERT_TRUE(a);
    // The banner carries the desktop entry's icon, since the client named none.
    const auto banners = r.server()->bannerPictures();
    ASSERT_EQ(banners.size(), 1u);
    ASSERT_FALSE(banners.front().icon.isNull());
    EXPECT_EQ(banners.front().icon.pixelColor(banners.front().icon.rect().center()), QColor(40, 90, 220));
    ASSERT_TRUE(QTest::qWaitFor([&] { return r.pills.attachments->value().contains(a->id); }, patienceMs))
        << r.trace->lines().join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(r.trace->starting(QStringLiteral("banner images: [")).isEmpty());
    EXPECT_FALSE(r.trace->starting(QStringLiteral("attachment: captured ")).isEmpty());
    const QImage stored = r.pills.attachments->value().value(a->id);
    EXPECT_EQ(stored.pixelColor(stored.width() - 5, stored.height() / 2), QColor(200, 40, 40));

    // An island pill of the notification draws it: red on the right, green on the left.
    expectPillShowsRedGreenAttachment(&r.pills, a->id);

    const QString iconFile = r.data.filePath(QStringLiteral("icon.png"));
    QImage icon(128, 128, QImage::Format_ARGB32);
    icon.fill(QColor(20, 140, 60));
    ASSERT_TRUE(icon.save(iconFile));
    r.bus.run(r.notifySend, {"-a", "NoSuchApp", "-i", iconFile, "Mum", "Call me"});
    EXPECT_TRUE(r.traced(QStringLiteral("banner icon: 64×64 px")));
    EXPECT_EQ(r.pills.appIcon(QStringLiteral("banner:NoSuchApp")).pixelColor(32, 32), QColor(20, 140, 60));

    // A restart loads the stored icon for the pills before any banner of the application.
    r.capture.reset();
    QDBusConnection::disconnectFromBus(r.connection);
    EXPECT_EQ(r.pills.attachments, nullptr);
    r.launch();
    const QImage again = r.pills.appIcon(QStringLiteral("banner:NoSuchApp"));
    ASSERT_FALSE(again.isNull());
    EXPECT_EQ(again.size(), QSize(64, 64));
    EXPECT_EQ(again.pixelColor(32, 32), QColor(20, 140, 60));
}

} // namespace vesk::test::notification_actions_app_test
