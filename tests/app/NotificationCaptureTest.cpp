// Notification capture in the running application: the real executable on a private X server and a
// private session bus, driven by the real clients (notify-send, gdbus), restarted and killed.
#include "notifications/NotificationTestSupport.h"
#include "platform/PrivateServices.h"
#include "support/TestSupport.h"

#include "vesk/app/ArchiveSaver.h"
#include "vesk/app/NotificationCapture.h"
#include "vesk/app/PlatformBackends.h"
#include "vesk/core/ActivityManager.h"
#include "vesk/core/CapabilityRegistry.h"
#include "vesk/core/Defaults.h"
#include "vesk/core/FileLocations.h"
#include "vesk/core/PreferenceKeys.h"
#include "vesk/core/ReadGate.h"
#include "vesk/notifications/NotificationActivityController.h"
#include "vesk/notifications/NotificationArchive.h"
#include "vesk/notifications/NotificationsCapability.h"
#include "vesk/platform/AccessibilityTree.h"
#include "vesk/platform/linux/FreedesktopNotificationServer.h"
#include "vesk/platform/sim/SimSounds.h"
#include "vesk/platform/sim/SimWorkspace.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QRegularExpression>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <future>
#include <optional>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>

namespace vesk::test::notification_capture_test {

namespace {

QString veskExecutable() { return qEnvironmentVariable("VESK_BINARY_DIR") + QStringLiteral("/vesk"); }

mode_t modeOf(const QString& path)
{
    struct stat st{};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return st.st_mode & 0777;
}

// The banner-restoring helper started for `pid`, found by its command line.
std::optional<qint64> helperOf(qint64 pid)
{
    const QByteArray wanted = QByteArray("--banner-watchdog") + '\0' + QByteArray::number(pid) + '\0';
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const qint64 candidate = entry.toLongLong(&number);
        if (!number)
            continue;
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(entry));
        if (cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().endsWith(wanted))
            return candidate;
    }
    return std::nullopt;
}

// Orphans of the app (its helper) become this process's children, so their exit status can be read.
struct Subreaper {
    Subreaper() { ::prctl(PR_SET_CHILD_SUBREAPER, 1); }
    ~Subreaper() { ::prctl(PR_SET_CHILD_SUBREAPER, 0); }
    // The exit status of an adopted child, once it has ended; nullopt when it did not end normally.
    static std::optional<int> exitStatus(qint64 pid)
    {
        const QDeadlineTimer deadline(patienceMs);
        int status = 0;
        while (!deadline.hasExpired()) {
            const pid_t done = ::waitpid(pid_t(pid), &status, WNOHANG);
            if (done == pid_t(pid))
                return WIFEXITED(status) ? std::optional(WEXITSTATUS(status)) : std::nullopt;
            if (done < 0)
                return std::nullopt;
            QTest::qWait(20);
        }
        return std::nullopt;
    }
};

// The application on a private X server and bus, in a private home; its trace is its standard error.
struct App {
    const PrivateBus& bus;
    const PrivateX& x;
    const QTemporaryDir& home;
    QProcess process;
    QByteArray trace;

    App(const PrivateBus& b, const PrivateX& display, const QTemporaryDir& h) : bus(b), x(display), home(h)
    {
        QProcessEnvironment env = bus.environment();
        env.remove(QStringLiteral("VESK_UNDER_TESTS"));
        env.insert(QStringLiteral("VESK_TRACE"), QStringLiteral("1"));
        env.insert(QStringLiteral("DISPLAY"), x.display);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_STATE_HOME"), home.filePath(QStringLiteral("state")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
        // A run that has had its tour: the tour holds banners back until it is done.
        QDir().mkpath(home.filePath(QStringLiteral("config/vesk")));
        Defaults defaults(home.filePath(QStringLiteral("config/vesk/defaults.json")));
        defaults.write(Pref::onboardingDone, true);
        defaults.write(Pref::onboardingTakeOverAsked, true);
        process.setProcessEnvironment(env);
        process.start(veskExecutable(), {});
        process.waitForStarted(patienceMs);
    }
    ~App()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(patienceMs);
        }
    }
    qint64 pid() const { return process.processId(); }
    // Reads the trace until `text` shows up, serving this thread's events meanwhile.
    bool waitFor(const QByteArray& text)
    {
        return QTest::qWaitFor([&] {
            trace += process.readAllStandardError();
            return trace.contains(text);
        }, patienceMs);
    }
    bool terminate()
    {
        process.terminate();
        const bool ended = QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, patienceMs);
        trace += process.readAllStandardError();
        return ended && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    }
};

struct Services {
    PrivateBus bus;
    PrivateX x;
    QString notifySend = requireTool(QStringLiteral("notify-send"));
    QString gdbus = requireTool(QStringLiteral("gdbus"));
    QString xvfb = requireTool(QStringLiteral("Xvfb"));
    bool ready() const { return !bus.address.isEmpty() && !x.display.isEmpty() && !notifySend.isEmpty() && !gdbus.isEmpty(); }
};

// A notification as the archive keeps it, dated `at`.
Activity archivedNotification(const QString& id, const QDateTime& at, NotificationInfo info)
{
    Activity a;
    a.id = id;
    a.kind = ActivityKind::notification;
    a.category = ActivityCategory::notification;
    a.createdAt = at;
    info.date = at;
    a.payload = std::move(info);
    return a;
}

} // namespace

TEST(AppNotificationCapture, NotificationsBecomeActivitiesAndSurviveARestart)
{
    Services s;
    if (!s.ready())
        return;
    Subreaper reaper;
    QTemporaryDir home;
    {
        App app(s.bus, s.x, home);
        ASSERT_TRUE(app.waitFor("capability notificationsRead: experimental via ax.notification-banners")) << app.trace.constData();
        ASSERT_TRUE(app.waitFor("notifications: restored 0 + 0 earlier")) << app.trace.constData();
        const auto helper = helperOf(app.pid());
        ASSERT_TRUE(helper.has_value());
        Client monitor(s.bus, s.gdbus, {"monitor", "--session", "--dest", "org.freedesktop.Notifications"});
        ASSERT_TRUE(monitor.waitFor("Monitoring signals"));

        s.bus.run(s.notifySend, {"-a", "Chat", "Anna", "See you at 6"});
        ASSERT_TRUE(app.waitFor("notification banners: 1 new")) << app.trace.constData();
        ASSERT_TRUE(app.waitFor("activities → notification-")) << app.trace.constData();

        s.bus.run(s.notifySend, {"-a", "Spotify", "Song", "Artist"});
        ASSERT_TRUE(app.waitFor("music app banner closed: action")) << app.trace.constData();
        EXPECT_TRUE(monitor.waitFor("NotificationClosed (uint32 2, uint32 2)")) << monitor.output.constData();

        // Ended in order: the app saves and puts back what it must; the helper then ends as well.
        ASSERT_TRUE(app.terminate()) << app.trace.constData();
        EXPECT_EQ(Subreaper::exitStatus(*helper), std::optional(0));
    }
    const QString history = home.filePath(QStringLiteral("data/vesk/History"));
    EXPECT_EQ(modeOf(history), 0700u);
    EXPECT_EQ(modeOf(history + QStringLiteral("/notifications.json")), 0600u);
    QFile archive(history + QStringLiteral("/notifications.json"));
    ASSERT_TRUE(archive.open(QIODevice::ReadOnly));
    const QByteArray saved = archive.readAll();
    EXPECT_TRUE(saved.contains("\"Anna\"") && saved.contains("\"See you at 6\"")) << saved.constData();
    EXPECT_FALSE(saved.contains("Song"));

    App again(s.bus, s.x, home);
    EXPECT_TRUE(again.waitFor("notifications: restored 1 + 0 earlier")) << again.trace.constData();
    const auto helper = helperOf(again.pid());
    ASSERT_TRUE(helper.has_value());
    // Killed outright, the app puts nothing back itself; its helper still ends cleanly.
    again.process.kill();
    again.process.waitForFinished(patienceMs);
    EXPECT_EQ(Subreaper::exitStatus(*helper), std::optional(0));
}

namespace {

// How many banners the app has taken so far, by its "notification banners: <n> new" lines.
int takenBanners(const QByteArray& trace)
{
    static const QRegularExpression line(QStringLiteral("notification banners: (\\d+) new"));
    int total = 0;
    for (auto it = line.globalMatch(QString::fromUtf8(trace)); it.hasNext();)
        total += it.next().captured(1).toInt();
    return total;
}

// Posts through `count` notify-send clients running at once, and waits until each has its answer.
void postAtOnce(const Services& s, int count, const QString& app)
{
    std::vector<std::unique_ptr<QProcess>> clients;
    for (int i = 0; i < count; ++i) {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(s.bus.environment());
        p->start(s.notifySend, {"-a", app, QStringLiteral("Member %1").arg(i), QStringLiteral("message %1").arg(i)});
        clients.push_back(std::move(p));
    }
    for (auto& p : clients)
        EXPECT_TRUE(QTest::qWaitFor([&] { return p->state() == QProcess::NotRunning; }, patienceMs));
}

QByteArray gdbusNotify(const Services& s, const QString& app, uint replaces, const QString& summary, const QString& body)
{
    return s.bus.run(s.gdbus, {"call", "--session", "--dest", "org.freedesktop.Notifications", "--object-path",
                               "/org/freedesktop/Notifications", "--method", "org.freedesktop.Notifications.Notify", app,
                               QString::number(replaces), "", summary, body, "[]", "{}", "int32 -1"});
}

// The desktop parts capture reads, simulated, and capture's platform over them.
struct SimDesk {
    NotificationCenterTree nc;
    SimScreens screens;
    IslandVisibility visibility;
    SimWorkspace workspace;
    SimSounds sounds;
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
    ActivityManager manager{scheduler};
    NotificationCapture::Platform platform{&nc.ax, &screens, &visibility, &workspace, &sounds, {}, nullptr, nullptr, nullptr, nullptr, {}, {}, {}};
};

} // namespace

TEST(AppNotificationCapture, EveryNotificationSentIsKeptWholeAndOnce)
{
    Services s;
    if (!s.ready())
        return;
    QTemporaryDir home;
    {
        App app(s.bus, s.x, home);
        ASSERT_TRUE(app.waitFor("capability notificationsRead: experimental via ax.notification-banners")) << app.trace.constData();
        ASSERT_TRUE(app.waitFor("notifications: restored 0 + 0 earlier")) << app.trace.constData();
        const auto takenReach = [&](int count) {
            return QTest::qWaitFor([&] {
                app.trace += app.process.readAllStandardError();
                return takenBanners(app.trace) >= count;
            }, patienceMs);
        };

        // A group chat's four messages within a second, then a burst of twenty: every one is taken.
        postAtOnce(s, 4, QStringLiteral("Chat"));
        ASSERT_TRUE(takenReach(4)) << app.trace.constData();
        postAtOnce(s, 20, QStringLiteral("Feed"));
        ASSERT_TRUE(takenReach(24)) << app.trace.constData();

        // The same text twice: two notifications.
        s.bus.run(s.notifySend, {"-a", "Chat", "Anna", "ok"});
        s.bus.run(s.notifySend, {"-a", "Chat", "Anna", "ok"});
        ASSERT_TRUE(takenReach(26)) << app.trace.constData();

        // A progress replaced by its id: one activity, with the new text.
        const QByteArray first = gdbusNotify(s, QStringLiteral("Files"), 0, QStringLiteral("Upload"), QStringLiteral("10 %"));
        const QRegularExpressionMatch id = QRegularExpression(QStringLiteral("uint32 (\\d+)")).match(QString::fromUtf8(first));
        ASSERT_TRUE(id.hasMatch()) << first.constData();
        ASSERT_TRUE(takenReach(27)) << app.trace.constData();
        gdbusNotify(s, QStringLiteral("Files"), id.captured(1).toUInt(), QStringLiteral("Upload"), QStringLiteral("100 %"));
        ASSERT_TRUE(app.waitFor("notification banners: 1 changed")) << app.trace.constData();

        // Names with commas and colons, and a summary with a comma under no application name.
        s.bus.run(s.notifySend, {"-a", "Acme, Inc.", "Smith, John", "Re: the plan, again"});
        gdbusNotify(s, QString(), 0, QStringLiteral("Hi, Bob"), QStringLiteral("see you"));
        ASSERT_TRUE(takenReach(29)) << app.trace.constData();
        EXPECT_EQ(takenBanners(app.trace), 29) << app.trace.constData();
        ASSERT_TRUE(app.terminate()) << app.trace.constData();
    }
    QFile archive(home.filePath(QStringLiteral("data/vesk/History/notifications.json")));
    ASSERT_TRUE(archive.open(QIODevice::ReadOnly));
    const QByteArray saved = archive.readAll();
    for (const char* whole : {"\"Smith, John\"", "\"Acme, Inc.\"", "\"Re: the plan, again\"", "\"Hi, Bob\"", "\"100 %\""})
        EXPECT_TRUE(saved.contains(whole)) << whole << "\n" << saved.constData();
    EXPECT_FALSE(saved.contains("\"10 %\"")) << "replaced in place";
    EXPECT_FALSE(saved.contains("\"Smith\"") || saved.contains("\"Hi\"") || saved.contains("\"Acme\""));

    App again(s.bus, s.x, home);
    ASSERT_TRUE(again.waitFor("notifications: restored ")) << again.trace.constData();
    ASSERT_TRUE(again.waitFor(" earlier")) << again.trace.constData();
    const QRegularExpressionMatch restored = QRegularExpression(QStringLiteral("notifications: restored (\\d+) \\+ (\\d+) earlier"))
                                                 .match(QString::fromUtf8(again.trace));
    ASSERT_TRUE(restored.hasMatch()) << again.trace.constData();
    EXPECT_EQ(restored.captured(1).toInt() + restored.captured(2).toInt(), 29) << again.trace.constData();
}

TEST(AppNotificationCapture, ANotificationSentWhileLockedIsShownOnceUnlocked)
{
    Services s;
    if (!s.ready())
        return;
    // The screensaver: this process owns its name on the private bus and says when the screen locks.
    const QString fixture = QStringLiteral("vesk-screensaver-fixture");
    {
        QDBusConnection saver = QDBusConnection::connectToBus(s.bus.address, fixture);
        ASSERT_TRUE(saver.registerService(QStringLiteral("org.freedesktop.ScreenSaver")));
        const auto activeChanged = [&](bool active) {
            QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/ScreenSaver"),
                                                             QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("ActiveChanged"));
            signal << active;
            ASSERT_TRUE(saver.send(signal));
        };
        QTemporaryDir home;
        App app(s.bus, s.x, home);
        ASSERT_TRUE(app.waitFor("capability notificationsRead: experimental via ax.notification-banners")) << app.trace.constData();
        ASSERT_TRUE(app.waitFor("notifications: restored 0 + 0 earlier")) << app.trace.constData();
        Client monitor(s.bus, s.gdbus, {"monitor", "--session", "--dest", "org.freedesktop.Notifications"});
        ASSERT_TRUE(monitor.waitFor("Monitoring signals"));

        activeChanged(true);
        ASSERT_TRUE(app.waitFor("vesk not visible: pausing animations and checks")) << app.trace.constData();
        // The client's own expiry, far shorter than the server's minute, stands in for it.
        s.bus.run(s.notifySend, {"-a", "Chat", "-t", "200", "Anna", "Sent while you were away"});
        // A call alert is the call side's and runs its time-out at once: posted after the message
        // with the same one, it expires after the message would have.
        s.bus.run(s.notifySend, {"-a", "Phone", "-c", "call.incoming", "-t", "200", "Ben", "Incoming call"});
        ASSERT_TRUE(monitor.waitFor("NotificationClosed (uint32 2, uint32 1)")) << monitor.output.constData();
        EXPECT_FALSE(monitor.output.contains("NotificationClosed (uint32 1,"))
            << "not expired before it was taken: " << monitor.output.constData();
        EXPECT_FALSE(app.trace.contains("notification banners:")) << "no scan while the island cannot be seen";

        activeChanged(false);
        ASSERT_TRUE(app.waitFor("vesk visible again: resuming")) << app.trace.constData();
        ASSERT_TRUE(app.waitFor("notification banners: 1 new")) << app.trace.constData();
        ASSERT_TRUE(app.waitFor("activities → notification-")) << app.trace.constData();
        // Taken, it expires as its client asked.
        EXPECT_TRUE(monitor.waitFor("NotificationClosed (uint32 1, uint32 1)")) << monitor.output.constData();
    }
    QDBusConnection::disconnectFromBus(fixture);
}

TEST(AppNotificationCapture, AnotherServerOwningTheNameIsLeftAlone)
{
    Services s;
    if (!s.ready())
        return;
    Client holder(s.bus, fixtureProgram(QStringLiteral("notification_server_holder")), {});
    ASSERT_TRUE(holder.waitFor("owned"));
    QTemporaryDir home;
    App app(s.bus, s.x, home);
    ASSERT_TRUE(app.waitFor("notifications: restored 0 + 0 earlier")) << app.trace.constData();
    ASSERT_TRUE(app.waitFor("launched")) << app.trace.constData();

    const QByteArray info = s.bus.run(s.gdbus, {"call", "--session", "--dest", "org.freedesktop.Notifications", "--object-path",
                                                "/org/freedesktop/Notifications", "--method",
                                                "org.freedesktop.Notifications.GetServerInformation"});
    EXPECT_TRUE(info.contains("'holder-server'")) << info.constData();
    s.bus.run(s.notifySend, {"-a", "Chat", "Anna", "See you at 6"});
    EXPECT_EQ(holder.process.state(), QProcess::Running);
    ASSERT_TRUE(app.terminate()) << app.trace.constData();
    EXPECT_FALSE(app.trace.contains("capability notificationsRead")) << app.trace.constData();
    EXPECT_FALSE(app.trace.contains("notification banners:")) << app.trace.constData();
}

// The running application takes what only a banner has: the picture a client attached, and the
// icon of an application without a desktop entry, kept as a file for later runs.
TEST(AppNotificationCapture, BannerPicturesAndIconsAreTaken)
{
    Services s;
    if (!s.ready())
        return;
    QTemporaryDir home;
    QImage photo(120, 90, QImage::Format_RGB32);
    photo.fill(QColor(200, 40, 40));
    QPainter(&photo).fillRect(QRect(0, 0, 60, 90), QColor(20, 140, 60)); // a plain colour reads as blank
    const QString photoFile = home.filePath(QStringLiteral("photo.png"));
    ASSERT_TRUE(photo.save(photoFile));
    QImage icon(128, 128, QImage::Format_ARGB32);
    icon.fill(QColor(20, 140, 60));
    const QString iconFile = home.filePath(QStringLiteral("icon.png"));
    ASSERT_TRUE(icon.save(iconFile));

    App app(s.bus, s.x, home);
    ASSERT_TRUE(app.waitFor("capability notificationsRead: experimental")) << app.trace.constData();
    s.bus.run(s.notifySend, {"-a", "Chat", "-h", "string:image-path:" + photoFile, "Anna", "A photo"});
    // The picture's frame, inset: not the plain banner behind it.
    ASSERT_TRUE(app.waitFor("attachment: captured 54×54\n")) << app.trace.constData();
    EXPECT_TRUE(app.trace.contains("banner images: [")) << app.trace.constData();

    s.bus.run(s.notifySend, {"-a", "NoSuchApp", "-i", iconFile, "Mum", "Call me"});
    ASSERT_TRUE(app.waitFor("banner icon: 64×64 px")) << app.trace.constData();
    EXPECT_TRUE(app.trace.contains("banner icon: text at ")) << app.trace.constData();
    const QString stored = home.filePath(QStringLiteral("data/vesk/BannerIcons-v1/NoSuchApp.png"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(stored); }, patienceMs));
    EXPECT_EQ(QImage(stored).size(), QSize(64, 64));
    ASSERT_TRUE(app.terminate()) << app.trace.constData();
}

// The capability follows the server: unavailable with the other server's name while it holds the
// bus name, read again once the name frees and vesk takes it; switched off, vesk lets it go.
TEST(AppNotificationCapture, CapabilityAndServerFollowTheNameAndTheSetting)
{
    PrivateBus bus;
    if (bus.address.isEmpty())
        return;
    ScopedDefaults defaults;
    auto holder = std::make_unique<Client>(bus, fixtureProgram(QStringLiteral("notification_server_holder")), QStringList{});
    ASSERT_TRUE(holder->waitFor("owned"));

    const QString connection = QStringLiteral("vesk-app-capture");
    {
        AccessibilityTree tree;
        ActivityManager manager(std::make_shared<MainQueueScheduler>());
        NotificationCapture::Platform platform;
        platform.accessibility = &tree;
        platform.makeServer = [&](std::function<void()> changed) {
            return PlatformBackends::startNotificationServer(tree, QDBusConnection::connectToBus(bus.address, connection), {},
                                                             std::move(changed));
        };
        NotificationCapture capture(manager, platform, std::make_shared<MainQueueScheduler>());
        CapabilityRegistry registry;
        registry.registerProvider(capture.capability());
        auto* server = qobject_cast<FreedesktopNotificationServer*>(capture.server());
        ASSERT_NE(server, nullptr);
        const auto state = [&] { return registry.state(Capability::notificationsRead); };
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return state().reason
                == QStringLiteral("another notification server owns org.freedesktop.Notifications (holder-server)");
        }, patienceMs));
        EXPECT_EQ(state().status, CapabilityStatus::unavailable);

        holder.reset();
        ASSERT_TRUE(QTest::qWaitFor([&] { return server->ownsName(); }, patienceMs));
        EXPECT_EQ(state().status, CapabilityStatus::experimental);

        Defaults::standard().write(Pref::notificationsEnabled, false);
        EXPECT_FALSE(server->ownsName());
        holder = std::make_unique<Client>(bus, fixtureProgram(QStringLiteral("notification_server_holder")), QStringList{});
        EXPECT_TRUE(holder->waitFor("owned"));
        holder.reset();
        Defaults::standard().write(Pref::notificationsEnabled, true);
        EXPECT_TRUE(QTest::qWaitFor([&] { return server->ownsName(); }, patienceMs));
    }
    QDBusConnection::disconnectFromBus(connection);
}

// Switched off at launch, vesk never takes the name, not even for a moment, so a server starting
// alongside it cannot lose it; switched on, it takes it once.
TEST(AppNotificationCapture, SwitchedOffAtLaunchTheNameIsNeverTaken)
{
    PrivateBus bus;
    const QString gdbus = requireTool(QStringLiteral("gdbus"));
    if (bus.address.isEmpty() || gdbus.isEmpty())
        return;
    ScopedDefaults defaults;
    Defaults::standard().write(Pref::notificationsEnabled, false);
    Client monitor(bus, gdbus, {"monitor", "--session", "--dest", "org.freedesktop.DBus"});
    ASSERT_TRUE(monitor.waitFor("Monitoring signals"));
    const QString connection = QStringLiteral("vesk-app-capture-off");
    // gdbus announces itself before its match rule is in place: take names until it reports one.
    bool listening = false;
    for (int i = 0; i < 60 && !listening; ++i) {
        const QString name = QStringLiteral("org.example.Ready%1").arg(i);
        QDBusConnection::connectToBus(bus.address, connection).interface()->registerService(name);
        listening = monitor.waitFor("'" + name.toLatin1() + "'", 1000);
    }
    ASSERT_TRUE(listening) << monitor.output.constData();
    {
        AccessibilityTree tree;
        ActivityManager manager(std::make_shared<MainQueueScheduler>());
        NotificationCapture::Platform platform;
        platform.accessibility = &tree;
        platform.makeServer = [&](std::function<void()> changed) {
            return PlatformBackends::startNotificationServer(tree, QDBusConnection::connectToBus(bus.address, connection), {},
                                                             std::move(changed));
        };
        NotificationCapture capture(manager, platform, std::make_shared<MainQueueScheduler>());
        ASSERT_NE(capture.capability(), nullptr);
        auto* server = qobject_cast<FreedesktopNotificationServer*>(capture.server());
        ASSERT_NE(server, nullptr);
        EXPECT_FALSE(server->ownsName());

        Defaults::standard().write(Pref::notificationsEnabled, true);
        EXPECT_TRUE(server->ownsName());
        // The bus announces owner changes in order: once a marker name taken now shows up, every
        // change of the notifications name before it has too.
        QDBusConnection::connectToBus(bus.address, connection).interface()->registerService(QStringLiteral("org.example.Marker"));
        ASSERT_TRUE(monitor.waitFor("'org.example.Marker'"));
        EXPECT_EQ(monitor.output.count("'org.freedesktop.Notifications'"), 1) << monitor.output.constData();
    }
    QDBusConnection::disconnectFromBus(connection);
}

// The launch's steps in order on the sim tree: the archive is read off the main thread and comes
// back (traced) on a later turn of the loop; a notification that comes first is kept with it, the
// saver waits for it so no save drops what the archive held, and terminating puts a hidden banner
// window back and saves what is still waiting, with the archive even when it is still being read.
TEST(AppNotificationCapture, ArchiveAndBannerWindowAcrossTheRun)
{
    for (const bool terminateAtOnce : {false, true}) {
        SCOPED_TRACE(terminateAtOnce ? "terminated while the archive is read" : "the archive read first");
        ScopedTrace trace;
        ScopedDefaults defaults;
        defaults->set(QStringLiteral("notifications.onlyInVesk"), true);
        const QDateTime now = QDateTime::currentDateTime();
        NotificationInfo info;
        info.appName = QStringLiteral("Chat");
        info.title = QStringLiteral("Anna");
        info.body = QStringLiteral("See you at 6");
        const Activity earlier = archivedNotification(QStringLiteral("notification-earlier"), now, info);
        NotificationArchive::save({}, {earlier}, now);

        SimDesk desk;
        desk.screens.setScreens({SimScreens::plainScreen(1, QRectF(0, 0, 1512, 982))});
        NotificationCapture capture(desk.manager, desk.platform, desk.scheduler);
        CapabilityRegistry registry;
        registry.registerProvider(capture.capability());
        EXPECT_EQ(registry.state(Capability::notificationsRead).status, CapabilityStatus::experimental);

        capture.createController();
        ASSERT_NE(capture.controller(), nullptr);
        capture.restoreArchive();
        // Taken in on a later turn of the main loop: the launch goes on meanwhile.
        EXPECT_TRUE(desk.manager.history().value().isEmpty());
        Activity live = earlier;
        live.id = QStringLiteral("notification-live");
        live.state = ActivityState::missed;
        desk.manager.upsert(live);
        capture.saveArchiveOnChanges();
        desk.scheduler->advance(ArchiveSaver::maxWaitSeconds + 1);
        EXPECT_EQ(NotificationArchive::load().earlier.size(), 1) << "a save while the archive is read keeps what it held";
        if (!terminateAtOnce) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return !trace->starting(QStringLiteral("notifications: restored")).isEmpty(); },
                                        patienceMs));
            EXPECT_EQ(trace->starting(QStringLiteral("notifications: restored")), (QStringList{"notifications: restored 0 + 1 earlier"}));
            ASSERT_EQ(desk.manager.history().value().size(), 1);
            EXPECT_EQ(desk.manager.activity(QStringLiteral("notification-live"))->state, ActivityState::missed);
        }

        capture.controller()->reader().bannerWindow().guardBannerWindow(QStringLiteral("look"));
        EXPECT_EQ(desk.nc.windowPosition(), QPointF(-8000, 0));
        capture.applicationWillTerminate();
        EXPECT_EQ(desk.nc.windowPosition(), QPointF(120, 0));
        const ArchivedActivities saved = NotificationArchive::load();
        EXPECT_EQ(saved.current.size(), 1);
        EXPECT_EQ(saved.earlier.size(), 1);
        EXPECT_TRUE(queuedCallsRan()) << "the read's own answer, once taken in at termination, does nothing";
    }
}

// A read of the archive that never ends (a file on a share that does not answer) never holds the
// quit: termination gives it up, the file then holds this run's notifications before its own, and
// the read, once let go, brings nothing. With nothing of this run, the file stays as it was.
TEST(AppNotificationCapture, QuittingGivesUpAHeldArchiveRead)
{
    for (const bool answeredMeanwhile : {true, false}) {
        SCOPED_TRACE(answeredMeanwhile ? "a notification answered meanwhile" : "nothing of this run");
        ScopedTrace trace;
        ScopedDefaults defaults;
        const QDateTime now = QDateTime::currentDateTime();
        NotificationInfo info;
        info.title = QStringLiteral("Anna");
        info.body = QStringLiteral("See you at 6");
        const Activity stored = archivedNotification(QStringLiteral("notification-stored"), now, info);
        NotificationArchive::save({}, {stored}, now);
        const QString path = QDir(FileLocations::historyDir()).filePath(QStringLiteral("notifications.json"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray before = file.readAll();
        file.close();

        std::promise<void> entered;
        std::promise<void> release;
        auto left = std::make_shared<std::promise<void>>();
        auto leftOnce = left->get_future();
        SimDesk desk;
        desk.platform.loadArchive = [&entered, released = release.get_future().share(), left](const QDateTime& at, ReadGate* gate) {
            entered.set_value();
            released.wait();
            ArchivedActivities read = NotificationArchive::load(at, gate);
            left->set_value();
            return read;
        };
        auto capture = std::make_unique<NotificationCapture>(desk.manager, desk.platform, desk.scheduler);
        capture->restoreArchive();
        entered.get_future().wait();
        Activity live = stored;
        live.id = QStringLiteral("notification-live");
        live.state = ActivityState::missed;
        if (answeredMeanwhile)
            desk.manager.upsert(live);
        capture->saveArchiveOnChanges();
        capture->applicationWillTerminate(); // returns with the read still held
        capture.reset();

        if (answeredMeanwhile) {
            const ArchivedActivities saved = NotificationArchive::load(now);
            ASSERT_EQ(saved.current.size(), 1);
            EXPECT_EQ(saved.current[0].id, live.id);
            ASSERT_EQ(saved.earlier.size(), 1);
            EXPECT_EQ(saved.earlier[0].id, stored.id);
        } else {
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), before);
            file.close();
        }
        release.set_value();
        ASSERT_EQ(leftOnce.wait_for(std::chrono::milliseconds(patienceMs)), std::future_status::ready);
        ASSERT_TRUE(queuedCallsRan());
        EXPECT_TRUE(trace->starting(QStringLiteral("notifications: restored")).isEmpty());
        EXPECT_TRUE(desk.manager.history().value().isEmpty());
        EXPECT_TRUE(QDir(FileLocations::historyDir()).entryList({"notifications.json.corrupt-*"}, QDir::AllEntries | QDir::System).isEmpty());
    }
}

// A big archive takes long to read: what this run answers meanwhile is on disk within five seconds
// (by the scheduler's clock), before the file's own records, read or not; once the read is taken
// in (it may have found one of those saves), the file holds every record once.
TEST(AppNotificationCapture, WhatIsAnsweredDuringAHeldArchiveReadIsSavedWithinFiveSeconds)
{
    ScopedTrace trace;
    ScopedDefaults defaults;
    const QDateTime now = QDateTime::currentDateTime();
    const auto notification = [&](const QString& id, ActivityState state) {
        NotificationInfo info;
        info.title = id;
        Activity a = archivedNotification(id, now, info);
        a.state = state;
        return a;
    };
    NotificationArchive::save({}, {notification(QStringLiteral("notification-stored"), ActivityState::dismissed)}, now);

    std::promise<void> entered;
    std::promise<void> release;
    SimDesk desk;
    desk.platform.loadArchive = [&entered, released = release.get_future().share()](const QDateTime& at, ReadGate* gate) {
        entered.set_value();
        released.wait();
        return NotificationArchive::load(at, gate);
    };
    NotificationCapture capture(desk.manager, desk.platform, desk.scheduler);
    capture.restoreArchive();
    entered.get_future().wait();
    capture.saveArchiveOnChanges();

    // The file as the saver's own queue leaves it: ids of the current and of the earlier records.
    using Ids = std::pair<QStringList, QStringList>;
    const auto onDisk = [&] {
        const ArchivedActivities saved = NotificationArchive::load(now);
        Ids ids;
        for (const Activity& a : saved.current)
            ids.first << a.id;
        for (const Activity& a : saved.earlier)
            ids.second << a.id;
        return ids;
    };
    const auto waitFor = [&](const Ids& wanted) { return QTest::qWaitFor([&] { return onDisk() == wanted; }, patienceMs); };
    desk.manager.upsert(notification(QStringLiteral("notification-1"), ActivityState::missed));
    desk.scheduler->advance(5.0);
    EXPECT_TRUE(waitFor({{"notification-1"}, {"notification-stored"}})) << onDisk().first.join(u' ').toStdString();
    desk.manager.upsert(notification(QStringLiteral("notification-2"), ActivityState::missed));
    desk.scheduler->advance(5.0);
    EXPECT_TRUE(waitFor({{"notification-1", "notification-2"}, {"notification-stored"}}));
    EXPECT_TRUE(trace->starting(QStringLiteral("notifications: restored")).isEmpty());

    release.set_value(); // it reads the file as the saves left it
    ASSERT_TRUE(QTest::qWaitFor([&] { return !trace->starting(QStringLiteral("notifications: restored")).isEmpty(); }, patienceMs));
    EXPECT_EQ(trace->starting(QStringLiteral("notifications: restored")), QStringList{"notifications: restored 0 + 1 earlier"});
    desk.scheduler->advance(5.0);
    EXPECT_TRUE(waitFor({{"notification-1", "notification-2"}, {"notification-stored"}}));
    capture.applicationWillTerminate();
    EXPECT_TRUE(onDisk() == Ids(QStringList{"notification-1", "notification-2"}, QStringList{"notification-stored"}));
}

} // namespace vesk::test::notification_capture_test
