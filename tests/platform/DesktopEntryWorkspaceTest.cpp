/*
 * Tests how systemd unit names and desktop entries become applications that launch, quit and have
 * icons. Unit names are first parsed on their own. Then a fake service manager on a private bus
 * sends unit signals over one connection while the workspace listens on another, and signal spies
 * record what it announces. The workspace reads its entries from a temporary data folder, which is
 * filled before it is constructed. The icon test needs no bus and uses a simulated theme.
 */
#include "vesk/platform/linux/DesktopEntryWorkspace.h"

#include "platform/PrivateServices.h"
#include "vesk/platform/sim/SimIconTheme.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDir>
#include <QFile>
#include <QObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace vesk;
using namespace vesk::test;

namespace {

// The user's service manager as far as the workspace uses it.
class FakeSystemdManager final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.systemd1.Manager")
public:
    // Lets the test see that the workspace has reached the manager before any unit signal is sent.
    int subscribed = 0;
public slots:
    void Subscribe() { ++subscribed; }
};

// Sends UnitNew or UnitRemoved with the two arguments systemd gives them, the unit's name and its
// object path. The path is the same for every unit here; only the name tells them apart.
void unitSignal(QDBusConnection& bus, const char* name, const QString& unit)
{
    QDBusMessage message = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/systemd1"),
                                                      QStringLiteral("org.freedesktop.systemd1.Manager"), QLatin1String(name));
    message.setArguments({unit, QVariant::fromValue(QDBusObjectPath(QStringLiteral("/org/freedesktop/systemd1/unit/x")))});
    ASSERT_TRUE(bus.send(message));
}

} // namespace

TEST(DesktopEntryWorkspace, NamesTheEntryOfAnApplicationUnit)
{
    // Hyphens separate the fields: "app", an optional launcher such as "gnome", the entry, and in
    // a scope a number. A hyphen within the entry is written \x2d, so "google\x2dchrome" gives
    // "google-chrome". "app-a-b-c-1.scope" has one field too many and names nothing.
    const std::vector<std::pair<const char*, std::optional<QString>>> cases = {
        {"app-gnome-spotify-4242.scope", QStringLiteral("spotify")},
        {"app-spotify-4242.scope", QStringLiteral("spotify")},
        {"app-gnome-google\\x2dchrome-17.scope", QStringLiteral("google-chrome")},
        {"app-org.gnome.Nautilus@a1b2.service", QStringLiteral("org.gnome.Nautilus")},
        {"app-kde-org.kde.dolphin.service", QStringLiteral("org.kde.dolphin")},
        {"session-2.scope", std::nullopt},
        {"app.slice", std::nullopt},
        {"dbus.service", std::nullopt},
        {"app-a-b-c-1.scope", std::nullopt},
    };
    for (const auto& [unit, entry] : cases)
        EXPECT_EQ(DesktopEntryWorkspace::entryForUnit(QString::fromLatin1(unit)), entry) << unit;
}

TEST(DesktopEntryWorkspace, AnnouncesLaunchesAndQuitsFromTheServiceManager)
{
    VESK_REQUIRE_TOOL(QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")), "dbus-daemon");
    PrivateBus bus;
    ASSERT_FALSE(bus.address.isEmpty()) << "the private bus did not start";
    QTemporaryDir data;
    QDir(data.path()).mkpath(QStringLiteral("applications"));
    QFile entry(data.filePath(QStringLiteral("applications/spotify.desktop")));
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    entry.write("[Desktop Entry]\nType=Application\nName=Spotify\nExec=spotify\n");
    entry.close();

    // Connections with different names are separate peers on the bus, so signals between them
    // really travel through the daemon.
    QDBusConnection fake = QDBusConnection::connectToBus(bus.address, QStringLiteral("vesk-fake-systemd"));
    FakeSystemdManager manager;
    // The object is in place before the name is taken, so whoever sees the name can call it at
    // once.
    ASSERT_TRUE(fake.registerObject(QStringLiteral("/org/freedesktop/systemd1"), &manager, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(fake.registerService(QStringLiteral("org.freedesktop.systemd1")));

    DesktopEntryWorkspace workspace({data.path()});
    QSignalSpy launched(&workspace, &Workspace::applicationLaunched);
    QSignalSpy quit(&workspace, &Workspace::applicationTerminated);
    ASSERT_TRUE(workspace.watchApplications(QDBusConnection::connectToBus(bus.address, QStringLiteral("vesk-workspace"))));
    // D-Bus does not keep signals for later listeners, so none is sent until the workspace has
    // subscribed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager.subscribed == 1; }, patienceMs));

    // The entry file is spotify.desktop, but the workspace answers to com.spotify.client and
    // announces that identifier too.
    EXPECT_TRUE(workspace.hasApplication(QStringLiteral("com.spotify.client")));
    EXPECT_FALSE(workspace.isRunning(QStringLiteral("com.spotify.client")));
    unitSignal(fake, "UnitNew", QStringLiteral("app-gnome-spotify-1.scope"));
    unitSignal(fake, "UnitNew", QStringLiteral("app-gnome-spotify-2.scope")); // a second window: no second launch
    unitSignal(fake, "UnitNew", QStringLiteral("session-3.scope"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return launched.size() == 1; }, patienceMs));
    EXPECT_EQ(launched.front().front().toString(), QStringLiteral("com.spotify.client"));
    unitSignal(fake, "UnitRemoved", QStringLiteral("app-gnome-spotify-1.scope"));
    unitSignal(fake, "UnitRemoved", QStringLiteral("app-gnome-spotify-2.scope"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return quit.size() == 1; }, patienceMs));
    EXPECT_EQ(quit.front().front().toString(), QStringLiteral("com.spotify.client"));
    // Signals from one sender arrive in order. Once the quit has been seen, all three UnitNew
    // signals have been handled, so a launch for the second scope or the session would have been
    // counted.
    EXPECT_EQ(launched.size(), 1);
}

// An entry's Icon that is a name is looked up in the desktop's theme: none without a theme, a
// symbolic-only icon on a tile.
TEST(DesktopEntryWorkspace, IconNamesGoToTheDesktopsTheme)
{
    QTemporaryDir data;
    ASSERT_TRUE(QDir(data.path()).mkpath("applications"));
    QFile entry(data.filePath("applications/org.example.Glyph.desktop"));
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    entry.write("[Desktop Entry]\nType=Application\nName=Glyph\nExec=true\nIcon=org.example.Glyph\n");
    entry.close();
    DesktopEntryWorkspace workspace({data.path()});
    EXPECT_TRUE(workspace.applicationIcon("org.example.Glyph", 64).isNull()) << "no theme, no icon";

    auto theme = std::make_shared<SimIconTheme>();
    QImage glyph(16, 16, QImage::Format_ARGB32_Premultiplied);
    glyph.fill(Qt::black);
    // The theme holds only the symbolic variant, not the plain name that the entry gives.
    theme->icons.insert("org.example.Glyph-symbolic", glyph);
    // The empty answer above must not stick: the same question gets an icon once a theme is set.
    workspace.setIconTheme(theme);
    const QImage icon = workspace.applicationIcon("org.example.Glyph", 64);
    ASSERT_EQ(icon.size(), QSize(64, 64));
    // The glyph is solid black but the middle of the result is white, so a symbolic icon is
    // recoloured and not just scaled from 16 to 64.
    EXPECT_EQ(icon.pixelColor(32, 32), QColor(Qt::white));
    // The workspace asks once, by the plain name, and makes no second request for the symbolic
    // one.
    EXPECT_EQ(theme->asked, QStringList{"org.example.Glyph"});
}

#include "DesktopEntryWorkspaceTest.moc"
