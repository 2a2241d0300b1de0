// End to end: applications send through the real clients to vesk's notification server on a
// private bus, under Xvfb; what the user chooses on the notification reaches the sender as the
// signal it listens for, and pictures and icons come from what it sent.
#include "NotificationTestSupport.h"
#include "platform/PrivateServices.h"

#include "vesk/core/ActivityManager.h"
#include "vesk/core/Defaults.h"
#include "vesk/island/motion/AnimationEngine.h"
#include "vesk/island/views/PillView.h"
#include "vesk/core/AppIconCache.h"
#include "vesk/notifications/AttachmentStore.h"
#include "vesk/notifications/BannerExtrasCapture.h"
#include "vesk/notifications/BannerIcons.h"
#include "vesk/notifications/NotificationActions.h"
#include "vesk/notifications/NotificationActivityController.h"
#include "vesk/notifications/NotificationUI.h"
#include "vesk/notifications/ReplyStatus.h"
#include "vesk/platform/linux/ComposedBannerCapture.h"
#include "vesk/platform/linux/DesktopEntryWorkspace.h"
#include "vesk/platform/linux/FreedesktopNotificationServer.h"
#include "vesk/platform/linux/X11WindowList.h"
#include "vesk/platform/sim/SimIconTheme.h"
#include "vesk/platform/sim/SimSounds.h"
#include "vesk/platform/sim/SimSystemInfo.h"

#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vesk::test::notification_actions_end_to_end_test {

using namespace vesk;
using namespace vesk::test;

namespace {

// The desktop entries as they are; links are recorded instead of going to the desktop's browser.
struct LinkRecordingWorkspace final : Workspace {
    // Held by reference, so it must outlive this object. EndToEnd declares entries before
    // workspace, which makes it go later.
    DesktopEntryWorkspace& entries;
    QList<QUrl> urls;
    explicit LinkRecordingWorkspace(DesktopEntryWorkspace& e) : entries(e) {}
    std::optional<QString> applicationIDForName(const QString& name) const override { return entries.applicationIDForName(name); }
    bool hasApplication(const QString& id) const override { return entries.hasApplication(id); }
    bool openApplication(const QString& id) override { return entries.openApplication(id); }
    std::optional<QString> applicationIDForProcess(qint64 pid) const override { return entries.applicationIDForProcess(pid); }
    std::optional<QString> applicationName(const QString& id) const override { return entries.applicationName(id); }
    QImage applicationIcon(const QString& id, int size) const override { return entries.applicationIcon(id, size); }
    bool isRunning(const QString& id) const override { return entries.isRunning(id); }
    bool openApplicationInBackground(const QString& id) override { return entries.openApplicationInBackground(id); }
    bool openURL(const QUrl& url) override
    {
        urls << url;
        // True reports the link as opened, so the caller carries on as it would after a real
        // browser had taken it.
        return true;
    }
};

// The whole notification side as the application wires it, against the real server, with a
// "Chat" desktop entry whose program records that it was launched.
struct EndToEnd {
    // Declared first and so destroyed last, after the members that talk over it.
    PrivateBus bus;
    QString xvfb = requireTool(QStringLiteral("Xvfb"));
    PrivateX x;
    QString notifySend = requireTool(QStringLiteral("notify-send"));
    QString gdbus = requireTool(QStringLiteral("gdbus"));
    QString gio = requireTool(QStringLiteral("gio"));
    QString touch = requireTool(QStringLiteral("touch"));
    ScopedTrace trace;
    ScopedDefaults defaults;
    QTemporaryDir data;
    // Initialised from data, so it must stay declared after it. The file doesn't exist until the
    // Chat entry is launched.
    QString launched = data.filePath(QStringLiteral("chat-launched"));
    // The name under which Qt keeps the bus connection; start opens it and the destructor closes
    // it by the same name.
    const QString connection = QStringLiteral("vesk-actions");

    std::unique_ptr<DesktopEntryWorkspace> entries;
    std::unique_ptr<LinkRecordingWorkspace> workspace;
    AccessibilityTree tree;
    SimIconTheme theme;
    std::unique_ptr<FreedesktopNotificationServer> server;
    SimScreens screens;
    IslandVisibility visibility;
    SimSounds sounds;
    SimSystemInfo system;
    // Work runs on the real event loop, so the tests wait for conditions with a 30-second limit
    // and don't advance time by hand.
    std::shared_ptr<MainQueueScheduler> scheduler = std::make_shared<MainQueueScheduler>();
    std::unique_ptr<ActivityManager> manager;
    std::unique_ptr<NotificationActivityController> controller;
    std::unique_ptr<X11WindowList> windows;
    ReplyStatus status;
    std::unique_ptr<NotificationActions> actions;
    std::unique_ptr<ComposedBannerCapture> capture;
    AppIconCache icons;
    std::unique_ptr<BannerIcons> bannerIcons;
    AttachmentStore attachments;
    std::unique_ptr<BannerExtrasCapture> extras;

    // To be asked before start: a test returns early when the bus, the display or one of these
    // tools could not be had.
    bool ready() const { return !bus.address.isEmpty() && !xvfb.isEmpty() && !x.display.isEmpty() && !notifySend.isEmpty() && !gdbus.isEmpty() && !gio.isEmpty(); }

    // Builds the objects in the order in which they need each other, then joins them by callbacks.
    // A notification comes in at the server, appears in the accessibility tree and becomes an
    // activity through the controller. What the user chooses goes from the controller to actions,
    // and a presented banner goes to extras, which reports the icons it captured back to the
    // controller.
    void start()
    {
        // The workspace is given the data directory itself and finds its entries in the
        // "applications" folder below it.
        QDir(data.path()).mkpath(QStringLiteral("applications"));
        QFile entry(data.filePath(QStringLiteral("applications/org.example.Chat.desktop")));
        entry.open(QIODevice::WriteOnly);
        // Launching the entry runs touch on the launched path, so the tests can tell a launch by
        // that file's existence.
        entry.write("[Desktop Entry]\nType=Application\nName=Chat\nIcon=chat\nExec=" + touch.toUtf8() + " " + launched.toUtf8() + "\n");
        // Closed before the workspace is built, so that the whole entry is on disk when it is
        // read.
        entry.close();
        entries = std::make_unique<DesktopEntryWorkspace>(QStringList{data.path()});
        workspace = std::make_unique<LinkRecordingWorkspace>(*entries);
        // The server gets its own connection to the private bus, not the session's. The function
        // lets it turn an application id into the name in the desktop entry.
        server = std::make_unique<FreedesktopNotificationServer>(tree, QDBusConnection::connectToBus(bus.address, connection),
                                                                 [this](const QString& id) { return entries->nameForApplicationID(id); });
        server->setIconTheme(&theme);
        screens.setScreens({SimScreens::plainScreen(1, QRectF(0, 0, 1280, 720))});
        manager = std::make_unique<ActivityManager>(scheduler);
        controller = std::make_unique<NotificationActivityController>(*manager, tree, screens, visibility, *workspace, sounds, scheduler);
        // The window list takes its display from the environment while it is constructed. DISPLAY
        // therefore points to the private X server for just that line and gets its former value
        // back afterwards.
        const QByteArray display = qgetenv("DISPLAY");
        qputenv("DISPLAY", x.display.toLatin1());
        windows = std::make_unique<X11WindowList>();
        qputenv("DISPLAY", display);
        actions = std::make_unique<NotificationActions>(*manager, *controller, tree, screens, *workspace, *windows, status, scheduler);
        // Looks up actions when it is called, not now, so no action may be performed once actions
        // has been reset.
        controller->performAction = [this](const QString& id, const Activity& a) { actions->perform(id, a); };
        capture = std::make_unique<ComposedBannerCapture>(*server);
        bannerIcons = std::make_unique<BannerIcons>(icons, system, *capture, data.filePath(QStringLiteral("BannerIcons-v1")));
        // The cache and the controller ask the same BannerIcons for an application's key, so a key
        // the controller puts on an activity is one the cache can look up.
        icons.bannerIconKey = [this](const QString& name) { return bannerIcons->bannerIconKey(name); };
        controller->bannerIconKey = [this](const QString& name) { return bannerIcons->bannerIconKey(name); };
        extras = std::make_unique<BannerExtrasCapture>(tree, screens, controller->reader().flags(), *bannerIcons, attachments, system,
                                                       *capture, scheduler);
        // Both reports arrive after the activity exists, since the capture starts from its
        // presented banner. The key or own icon on an activity can thus change later, and a copy
        // taken earlier doesn't show it.
        extras->adoptBannerIconKey = [this](const QString& key, const QString& app) { controller->adoptBannerIconKey(key, app); };
        extras->ownIconArrived = [this](const QString& key) { controller->ownIconArrived(key); };
        controller->onBannerPresented = [this](const AXElement& e, const QString& id, const NotificationInfo& info) {
            extras->bannerPresented(e, id, info);
        };
    }
    // extras and actions were built on the controller and go before it; the controller goes before
    // the server. The resets are written out because the server has to release its connection
    // before disconnectFromBus drops it, while members would otherwise be destroyed only after
    // this body.
    ~EndToEnd()
    {
        extras.reset();
        actions.reset();
        controller.reset();
        server.reset();
        QDBusConnection::disconnectFromBus(connection);
    }
    std::optional<Activity> waitForActivity(const QString& title)
    {
        // A copy of the activity as it was when found; later changes have to be read from the
        // manager again. With several of one title the last in the list wins, and it stays empty
        // if none comes in 30 seconds.
        std::optional<Activity> found;
        (void)QTest::qWaitFor([&] {
            for (const Activity& a : manager->activities().value())
                if (a.title == title)
                    found = a;
            return found.has_value();
        }, 30000);
        return found;
    }
    // Compares whole trace lines, not parts of them; for a line with changing numbers the tests
    // use starting instead.
    bool traced(const QString& line) { return QTest::qWaitFor([&] { return trace->lines().contains(line); }, 30000); }
    QStringList gdbusCall(const QStringList& arguments)
    {
        // Puts the service's address, name and object path before the given method and arguments.
        // The first line returned holds the method's reply as gdbus prints it.
        return QString::fromUtf8(bus.run(gdbus, QStringList{"call", "--address", bus.address, "--dest", "org.freedesktop.Notifications",
                                                            "--object-path", "/org/freedesktop/Notifications"} + arguments))
            .split('\n');
    }
};

} // namespace

TEST(NotificationActionsEndToEnd, OpenAndAppActionsReachTheSender)
{
    EndToEnd r;
    if (!r.ready())
        return;
    r.start();
    // Clients reach the server by its bus name. Without it, or without the window list, each later
    // wait would run into its time limit and hide the real reason.
    ASSERT_TRUE(r.server->ownsName());
    ASSERT_TRUE(r.windows->isAvailable()) << r.windows->unavailableReason().toStdString();

    // "open": the client hears "default", nothing comes forward, so the entry is launched.
    Client open(r.bus, r.notifySend, {"-a", "Chat", "-A", "default=Open", "Anna", "Lunch?"});
    auto a = r.waitForActivity(QStringLiteral("Anna"));
    ASSERT_TRUE(a);
    r.manager->perform(QStringLiteral("open"), a->id);
    // notify-send prints the key of the action that was chosen, so seeing "default" proves that
    // the signal reached the sending program.
    EXPECT_TRUE(open.waitFor("default"));
    // Chat has no window on the private display that could come forward, which is what makes the
    // launch below necessary.
    EXPECT_TRUE(r.traced(QStringLiteral("notification open (Chat): banner, nothing came forward")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(r.launched); }, 30000)) << "launched through the desktop entry";

    // An own action: listed on the activity, and its key printed by the client.
    Client snooze(r.bus, r.notifySend, {"-a", "Chat", "-A", "later=Snooze", "Ben", "Meeting"});
    a = r.waitForActivity(QStringLiteral("Ben"));
    ASSERT_TRUE(a);
    // The activity lists the label "Snooze" and the action is performed by that label, yet the
    // sender must get its own key back, "later".
    EXPECT_EQ(std::get<NotificationInfo>(*a->payload).appActions, QStringList{"Snooze"});
    r.manager->perform(QStringLiteral("action:Snooze"), a->id);
    EXPECT_TRUE(snooze.waitFor("later"));
    EXPECT_TRUE(r.traced(QStringLiteral("notification app action (Chat): banner")));

    // After the notification was closed, "open" finds no list on this desktop and launches the entry.
    QFile::remove(r.launched);
    // Sent with gdbus because its output holds the id that the server gave, which is needed to
    // close the notification.
    const QStringList reply = r.gdbusCall({"--method", "org.freedesktop.Notifications.Notify", "Chat", "0", "", "Cleo", "Later?", "[]", "{}", "int32 -1"});
    a = r.waitForActivity(QStringLiteral("Cleo"));
    ASSERT_TRUE(a);
    // The reply has the form "(uint32 3,)": the part after the first space is "3,)", and without
    // the comma and bracket "3" is left.
    const QString id = reply.first().section(' ', 1, 1).remove(',').remove(')');
    r.gdbusCall({"--method", "org.freedesktop.Notifications.CloseNotification", id});
    // Waits until the server holds no notification, so that "open" can't still find the banner and
    // take the path of the first part.
    ASSERT_TRUE(QTest::qWaitFor([&] { return r.server->liveCount() == 0; }, 30000));
    r.manager->perform(QStringLiteral("open"), a->id);
    EXPECT_TRUE(r.traced(QStringLiteral("notification open (Chat): noList")));
    EXPECT_FALSE(r.trace->starting(QStringLiteral("list: can't open (")).isEmpty());
    EXPECT_TRUE(r.trace->starting(QStringLiteral("list: can't open (")).last().endsWith(QStringLiteral(", clock false)")));
    // The file left by the first launch was removed above, so it is there again only if this
    // "open" launched the entry too.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(r.launched); }, 30000));
}

TEST(NotificationActionsEndToEnd, InlineReplyAndLinks)
{
    EndToEnd r;
    if (!r.ready())
        return;
    r.start();
    Client monitor(r.bus, r.gdbus, {"monitor", "--address", r.bus.address, "--dest", "org.freedesktop.Notifications"});
    // The monitor must be listening before anything is sent, because a signal sent earlier would
    // be lost to it.
    ASSERT_TRUE(monitor.waitFor("Monitoring signals"));

    // The action key 'inline-reply' is what makes the notification one that can be answered;
    // canReply below follows from it.
    r.gdbusCall({"--method", "org.freedesktop.Notifications.Notify", "Chat", "0", "", "Anna", "Where are you?",
                 "['inline-reply', 'Reply']", "{}", "int32 -1"});
    auto a = r.waitForActivity(QStringLiteral("Anna"));
    ASSERT_TRUE(a);
    EXPECT_TRUE(std::get<NotificationInfo>(*a->payload).canReply);
    r.manager->perform(QStringLiteral("reply:On my way"), a->id);
    // The id is 1 because this is the first notification of a new server. The monitor sees the
    // reply first and then the closing of the same notification.
    EXPECT_TRUE(monitor.waitFor("NotificationReplied (uint32 1, 'On my way')"));
    EXPECT_TRUE(monitor.waitFor("NotificationClosed (uint32 1, uint32 2)"));
    EXPECT_TRUE(r.traced(QStringLiteral("banner reply (Chat): sent")));
    // "9ch" is the length of the reply: "On my way" has nine characters, counting its two spaces.
    // The lines show that the text went through the banner's own field and button.
    for (const char* line : {"nc reply: using the notification", "nc reply: actions [\"reply\"]", "nc reply: field 9ch", "nc reply: Send button"})
        EXPECT_TRUE(r.trace->lines().contains(QString::fromUtf8(line))) << line;
    // The status is kept by activity id, so it can be read even if the activity has gone.
    EXPECT_TRUE(std::holds_alternative<ReplyStatus::Sent>(r.status.states.value().value(a->id)));

    // A link in the body goes to the desktop's opener; the notification's card ends.
    r.gdbusCall({"--method", "org.freedesktop.Notifications.Notify", "Chat", "0", "", "Ben", "see https://example.org", "[]", "{}", "int32 -1"});
    a = r.waitForActivity(QStringLiteral("Ben"));
    ASSERT_TRUE(a);
    // Nothing but the body text names the address; the link action has to find it there.
    r.manager->perform(QStringLiteral("link"), a->id);
    EXPECT_TRUE(r.traced(QStringLiteral("notification link opened")));
    EXPECT_EQ(r.workspace->urls, QList<QUrl>{QUrl(QStringLiteral("https://example.org"))});
    EXPECT_FALSE(r.manager->activity(a->id));
}

TEST(NotificationActionsEndToEnd, PicturesAndIconsComeFromWhatWasSent)
{
    EndToEnd r;
    if (!r.ready())
        return;
    // Written before start, so that the controller and its reader are built with the setting
    // already on.
    Defaults::standard().write(Pref::notificationsOnlyInVesk, true);
    r.start();
    const QString png = r.data.filePath(QStringLiteral("photo.png"));
    QImage photo(120, 90, QImage::Format_RGB32);
    photo.fill(QColor(200, 40, 40));
    // Paints the left 60 of 120 pixels green and leaves the right half red. With two colours a
    // picture that is cut or placed wrongly shows up, which one colour would not reveal.
    QPainter(&photo).fillRect(QRect(0, 0, 60, 90), QColor(20, 140, 60));
    ASSERT_TRUE(photo.save(png));
    const QString iconFile = r.data.filePath(QStringLiteral("icon.png"));
    QImage icon(128, 128, QImage::Format_ARGB32);
    icon.fill(QColor(40, 90, 220));
    ASSERT_TRUE(icon.save(iconFile));

    r.bus.run(r.notifySend, {"-a", "Chat", "-h", "string:image-path:" + png, "Anna", "A photo"});
    auto a = r.waitForActivity(QStringLiteral("Anna"));
    ASSERT_TRUE(a);
    // Pictures are stored by activity id, after the banner has been captured; the activity alone
    // doesn't mean that its picture is there.
    ASSERT_TRUE(QTest::qWaitFor([&] { return r.attachments.images.value().contains(a->id); }, 30000));
    EXPECT_FALSE(r.trace->starting(QStringLiteral("banner images: [")).isEmpty());
    // The photo is its picture and, as it brought no other, its icon: the icon's part of the banner
    // and the picture are captured.
    EXPECT_EQ(r.trace->starting(QStringLiteral("attachment: captured ")), (QStringList{"attachment: captured 78×74", "attachment: captured 54×54"}));
    const QImage stored = r.attachments.images.value().value(a->id);
    // Five pixels from the right edge at half height lies well inside the red half.
    EXPECT_EQ(stored.pixelColor(stored.width() - 5, stored.height() / 2), QColor(200, 40, 40));

    // The pill shows it: the right half of the photo is red, the left half green.
    PillServices services;
    // The pill reads pictures through this pointer, so the store must outlive the services and the
    // view.
    services.attachments = &r.attachments.images;
    expectPillShowsRedGreenAttachment(&services, a->id);

    // No desktop entry is called NoSuchApp, so the icon can only come from the file that was sent.
    r.bus.run(r.notifySend, {"-a", "NoSuchApp", "-i", iconFile, "Mum", "Call me"});
    a = r.waitForActivity(QStringLiteral("Mum"));
    ASSERT_TRUE(a);
    ASSERT_TRUE(QTest::qWaitFor([&] { return r.trace->starting(QStringLiteral("banner icon: 64×64 px")).size() == 2; }, 30000))
        << "the photo's icon and this one";
    EXPECT_TRUE(r.trace->lines().contains(QStringLiteral("banner icon: text at 84 in 360×80")));
    // Not relayed from a phone: it keeps no application's key (and so its reply and actions), and
    // shows the icon it brought by its own key; the same icon is its application's first.
    const NotificationInfo noSuchApp = std::get<NotificationInfo>(*r.manager->activity(a->id)->payload);
    // Read from the manager again above, because the copy in a was taken when the activity first
    // appeared and may be older than the capture.
    EXPECT_FALSE(noSuchApp.bundleID);
    EXPECT_FALSE(noSuchApp.fromPhone);
    ASSERT_TRUE(noSuchApp.ownIcon);
    // An icon that could be captured has a key beginning with "icon:#". One that nothing can draw
    // keeps the name or path it was sent with, as the next test checks.
    EXPECT_TRUE(noSuchApp.ownIcon->startsWith(QStringLiteral("icon:#")));
    EXPECT_EQ(NotificationUI::iconKey(noSuchApp), noSuchApp.ownIcon);
    const auto own = r.icons.appIcon(noSuchApp.ownIcon);
    ASSERT_TRUE(own);
    // The centre of the 64×64 icon, which was captured from a 128×128 image of one colour.
    EXPECT_EQ(own->pixelColor(32, 32), QColor(40, 90, 220));

    // The pill draws the captured icon for the application's "banner:" key.
    services.appIcon = [&](const QString& key) { return r.icons.appIcon(key).value_or(QImage()); };
    // The engine's clock stands still at 0, so the drawing doesn't depend on how long the test
    // takes.
    double now = 0;
    AnimationEngine engine([&] { return now; });
    PillView iconPill(&engine, &services);
    PillContent withIcon;
    withIcon.id = a->id;
    withIcon.lead = PillContent::Lead::appIcon(QStringLiteral("banner:NoSuchApp"));
    withIcon.title = QStringLiteral("Mum");
    iconPill.setContent(withIcon);
    // The view is never shown, so it gets its size here; the capsule and the layout read below
    // depend on it.
    iconPill.resize(iconPill.sizeHint());
    QImage iconDrawn(iconPill.size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so it is cleared before the view is drawn onto it.
    iconDrawn.fill(Qt::transparent);
    iconPill.render(&iconDrawn);
    // The layout's rectangles are relative to the capsule, so the capsule's corner is added to get
    // a point in the image.
    const QPointF leadCentre = iconPill.capsuleRect().topLeft() + iconPill.currentLayout().lead.center();
    EXPECT_EQ(iconDrawn.pixelColor(leadCentre.toPoint()), QColor(40, 90, 220));

    // After a restart the stored icon is found at once.
    AppIconCache later;
    // The cache is empty and this BannerIcons is new, so the icon can only come from the directory
    // that the first instance filled.
    BannerIcons again(later, r.system, *r.capture, r.data.filePath(QStringLiteral("BannerIcons-v1")));
    // Without this the new cache could not turn a "banner:" name into the key of a stored icon.
    later.bannerIconKey = [&](const QString& name) { return again.bannerIconKey(name); };
    const auto found = later.appIcon(QStringLiteral("banner:NoSuchApp"));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->size(), QSize(64, 64));
    EXPECT_EQ(found->pixelColor(32, 32), QColor(40, 90, 220));
}

// Each notification shows the icon it brought: an app_icon, an "image-path" naming an icon or a
// file, its "image-data". Its application's icon (the first captured in the run) stands in only
// for one that brings none, and the bell where there is none either, or where what it brought
// cannot be drawn. In order: later cases follow from the earlier ones of the same application.
TEST(NotificationActionsEndToEnd, EachNotificationShowsTheIconItBrought)
{
    EndToEnd r;
    if (!r.ready())
        return;
    r.start();
    // Gives each icon a single colour, so that one pixel at its centre tells which icon is shown.
    const auto square = [](QColor colour) {
        QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
        image.fill(colour);
        return image;
    };
    const QColor red(220, 30, 30), green(30, 180, 60), blue(40, 90, 220), yellow(250, 200, 20);
    // The server was given this theme in start, so these names can be drawn, while "no-such-sign"
    // further down is left out on purpose.
    r.theme.icons.insert(QStringLiteral("red-sign"), square(red));
    r.theme.icons.insert(QStringLiteral("green-sign"), square(green));
    const QString blueFile = r.data.filePath(QStringLiteral("blue.png"));
    ASSERT_TRUE(square(blue).save(blueFile));
    // Four equal pixels of red, green, blue and alpha. In the gdbus notation "byte" before the
    // first number sets the type for the whole array. The hint announces 2×2 pixels with 8 bytes
    // to a row, and 2 rows of 8 are the 16 bytes given here.
    const QString yellowPixels = QStringLiteral("[byte ") + QStringList(4, QStringLiteral("250, 200, 20, 255")).join(", ") + "]";

    // A row without hints is sent by notify-send, even when its argument list is empty too. An
    // invalid colour in the last column stands for the bell.
    const struct {
        const char* what;
        const char* app;
        QStringList notifySend; // else: sent by gdbus with `hints`
        QString hints;
        QColor shows; // none: the bell
    } cases[] = {
        {"app_icon names an icon", "Updater", {"-i", "red-sign"}, {}, red},
        {"image-path names an icon", "Updater", {"-h", "string:image-path:green-sign"}, {}, green},
        {"image-path names a file", "Updater", {"-h", "string:image-path:" + blueFile}, {}, blue},
        {"image-data", "Updater", {}, "{'image-data': <(2, 2, 8, true, 8, 4, " + yellowPixels + ")>}", yellow},
        {"nothing: its application's first icon", "Updater", {}, {}, red},
        {"nothing, and its application has none: the bell", "Quiet", {}, {}, QColor()},
        {"an icon of its own after that", "Quiet", {"-i", "green-sign"}, {}, green},
        {"another of the same application", "Quiet", {"-i", "red-sign"}, {}, red},
        {"an icon nothing draws: the bell, not its application's", "Updater", {"-i", "no-such-sign"}, {}, QColor()},
        {"an icon file that cannot be read: the bell", "Quiet", {"-i", r.data.filePath(QStringLiteral("gone.png"))}, {}, QColor()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The description is also the title. It differs from row to row, so waitForActivity finds
        // this notification and not an earlier one of the same application.
        const QString title = QString::fromLatin1(c.what);
        // Counted before sending, so that the last branch can tell a search made for this banner
        // from those of earlier rows.
        const qsizetype captures = r.trace->starting(QStringLiteral("banner icon: text at")).size();
        if (c.hints.isEmpty())
            r.bus.run(r.notifySend, QStringList{"-a", c.app} + c.notifySend + QStringList{title, "Body"});
        else
            r.gdbusCall({"--method", "org.freedesktop.Notifications.Notify", c.app, "0", "", title, "Body", "[]", c.hints, "int32 -1"});
        const auto a = r.waitForActivity(title);
        ASSERT_TRUE(a);
        // The colour at the centre of the icon the card, pill and row look up for it; none for none.
        const auto shown = [&] {
            // Fetched anew on each call, because the icon key can change once the banner has been
            // captured and the copy in a would never show that.
            const auto now = r.manager->activity(a->id);
            const NotificationInfo* info = now ? NotificationUI::infoOf(*now) : nullptr;
            // The key names the icon the notification brought, or its application's if it brought
            // none; no activity or no icon gives an invalid colour.
            const auto icon = info ? r.icons.appIcon(NotificationUI::iconKey(*info)) : std::nullopt;
            return icon ? icon->pixelColor(icon->width() / 2, icon->height() / 2) : QColor();
        };
        // Polls until the expected colour is there, so the bell or another icon shown before the
        // capture has ended doesn't fail the row.
        if (c.shows.isValid()) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return shown() == c.shows; }, 30000)) << "shows " << shown().name().toStdString();
        } else if (!c.notifySend.isEmpty()) {
            // Its key names what it brought; nothing is drawn on its banner to cut, nor kept under it.
            const NotificationInfo* info = NotificationUI::infoOf(*a);
            ASSERT_TRUE(info && info->ownIcon);
            // The last argument is what followed "-i", so the key expected for the first of these
            // rows is "icon:no-such-sign".
            EXPECT_EQ(*info->ownIcon, "icon:" + c.notifySend.last());
            EXPECT_FALSE(shown().isValid()) << "shows " << shown().name().toStdString();
        } else {
            // Its application's icon is looked for in its banner (one task: traced, then done).
            ASSERT_TRUE(QTest::qWaitFor([&] { return r.trace->starting(QStringLiteral("banner icon: text at")).size() > captures; }, 30000));
            // Having no icon would also be true before the search had begun, so this check means
            // something only after the wait above.
            EXPECT_FALSE(shown().isValid()) << "shows " << shown().name().toStdString();
        }
    }
}

} // namespace vesk::test::notification_actions_end_to_end_test
