// The desktop's reduce-motion and high-contrast switches, from a fake portal on a private bus, from
// a kdeglobals file and from gsettings, followed by the shared display options the views read.
#include "PrivateServices.h"

#include "support/TestSupport.h"
#include "vesk/island/motion/VeskMotion.h"
#include "vesk/platform/linux/DesktopDisplayOptions.h"

#include <QDBusConnection>
#include <QSaveFile>
#include <QSignalSpy>

namespace vesk::test::desktop_display_options_test {

using namespace vesk;
using namespace vesk::test;

namespace {

// The shared display options follow `options` while this lives, then what they followed before.
struct Following {
    DisplayOptions* before = VeskMotion::display().followed();
    explicit Following(DisplayOptions& options) { VeskMotion::display().follow(&options); }
    ~Following() { VeskMotion::display().follow(before); }
};

bool motionIs(bool reduced)
{
    return QTest::qWaitFor([&] { return VeskMotion::display().reduceMotion() == reduced; }, patienceMs);
}
bool transparencyIs(bool reduced)
{
    return QTest::qWaitFor([&] { return VeskMotion::display().reduceTransparency() == reduced; }, patienceMs);
}

void writeAtomically(const QString& path, const QByteArray& text)
{
    QSaveFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
    ASSERT_TRUE(f.commit());
}

} // namespace

TEST(DesktopDisplayOptions, FollowsThePortalsAnimationAndContrastSwitches)
{
    VESK_REQUIRE_TOOL(findTool("dbus-daemon"), "dbus-daemon");
    PrivateBus bus;
    ASSERT_FALSE(bus.address.isEmpty());
    FixtureDaemon portal(QStringLiteral("fake_portal"), bus.address);
    ASSERT_TRUE(portal.ready);
    // Animations already off when vesk starts.
    ASSERT_TRUE(portal.send("set org.gnome.desktop.interface enable-animations bool false"));

    QDBusConnection connection = QDBusConnection::connectToBus(bus.address, QStringLiteral("vesk-display-options"));
    ASSERT_TRUE(connection.isConnected());
    QTemporaryDir home;
    DesktopDisplayOptions options(connection, home.filePath(QStringLiteral("kdeglobals")));
    Following following(options);
    QSignalSpy announced(&VeskMotion::display(), &VeskMotion::AccessibilityDisplay::changed);

    ASSERT_TRUE(motionIs(true));
    EXPECT_EQ(VeskMotion::choose(VeskMotion::standard), VeskMotion::reduced);
    EXPECT_FALSE(VeskMotion::display().reduceTransparency());

    // Switched on again while running: the next animation is the spring.
    ASSERT_TRUE(portal.send("set org.gnome.desktop.interface enable-animations bool true"));
    ASSERT_TRUE(motionIs(false));
    EXPECT_EQ(VeskMotion::choose(VeskMotion::standard), VeskMotion::standard);
    EXPECT_FALSE(announced.isEmpty());

    // KDE's animation speed at its slowest end (0: instant) reduces motion too.
    ASSERT_TRUE(portal.send("set org.kde.kdeglobals.KDE AnimationDurationFactor double 0"));
    ASSERT_TRUE(motionIs(true));
    ASSERT_TRUE(portal.send("set org.kde.kdeglobals.KDE AnimationDurationFactor double 0.5"));
    ASSERT_TRUE(motionIs(false));

    // High contrast: the appearance preference or GNOME's own switch.
    ASSERT_TRUE(portal.send("set org.freedesktop.appearance contrast uint 1"));
    ASSERT_TRUE(transparencyIs(true));
    ASSERT_TRUE(portal.send("set org.freedesktop.appearance contrast uint 0"));
    ASSERT_TRUE(transparencyIs(false));
    ASSERT_TRUE(portal.send("set org.gnome.desktop.a11y.interface high-contrast bool true"));
    ASSERT_TRUE(transparencyIs(true));
    EXPECT_FALSE(VeskMotion::display().reduceMotion());
}

TEST(DesktopDisplayOptions, WithoutAPortalFollowsKdeGlobals)
{
    VESK_REQUIRE_TOOL(findTool("dbus-daemon"), "dbus-daemon");
    PrivateBus bus; // nothing owns the portal's name
    ASSERT_FALSE(bus.address.isEmpty());
    QDBusConnection connection = QDBusConnection::connectToBus(bus.address, QStringLiteral("vesk-display-options-kde"));
    QTemporaryDir config;
    const QString kdeglobals = config.filePath(QStringLiteral("kdeglobals"));
    writeAtomically(kdeglobals, "[General]\nAnimationDurationFactor=1\n[KDE]\nAnimationDurationFactor=0\nSingleClick=false\n");

    DesktopDisplayOptions options(connection, kdeglobals);
    Following following(options);
    ASSERT_TRUE(motionIs(true));

    // KDE saves by replacing the file.
    writeAtomically(kdeglobals, "[KDE]\nAnimationDurationFactor=1\n");
    ASSERT_TRUE(motionIs(false));
    writeAtomically(kdeglobals, "[KDE]\nAnimationDurationFactor=0\n");
    ASSERT_TRUE(motionIs(true));
}

// GNOME without a portal: switches set by the real gsettings on GLib's keyfile backend in a private
// folder, read at start and followed while running.
TEST(DesktopDisplayOptions, WithoutAPortalFollowsGnomeThroughGSettings)
{
    VESK_REQUIRE_TOOL(findTool("dbus-daemon"), "dbus-daemon");
    const QString gsettings = findTool("gsettings");
    VESK_REQUIRE_TOOL(gsettings, "gsettings");
    QTemporaryDir config;
    ScopedEnv env;
    env.set("GSETTINGS_BACKEND", QStringLiteral("keyfile"));
    env.set("XDG_CONFIG_HOME", config.path());
    const auto set = [&](const QString& schema, const QString& key, const QString& value) {
        QProcess p;
        p.start(gsettings, {QStringLiteral("set"), schema, key, value});
        return p.waitForFinished(patienceMs) && p.exitCode() == 0;
    };
    const QString interface = QStringLiteral("org.gnome.desktop.interface");
    const QString a11y = QStringLiteral("org.gnome.desktop.a11y.interface");
    ASSERT_TRUE(set(interface, QStringLiteral("enable-animations"), QStringLiteral("false")));

    PrivateBus bus; // nothing owns the portal's name
    ASSERT_FALSE(bus.address.isEmpty());
    QDBusConnection connection = QDBusConnection::connectToBus(bus.address, QStringLiteral("vesk-display-options-gnome"));
    DesktopDisplayOptions options(connection, config.filePath(QStringLiteral("kdeglobals")), true);
    Following following(options);
    // A change made while vesk starts is not lost.
    ASSERT_TRUE(set(a11y, QStringLiteral("high-contrast"), QStringLiteral("true")));
    ASSERT_TRUE(motionIs(true)) << "animations already off at start";
    ASSERT_TRUE(transparencyIs(true));

    ASSERT_TRUE(set(interface, QStringLiteral("enable-animations"), QStringLiteral("true")));
    ASSERT_TRUE(motionIs(false));
    ASSERT_TRUE(set(a11y, QStringLiteral("high-contrast"), QStringLiteral("false")));
    ASSERT_TRUE(transparencyIs(false));
    ASSERT_TRUE(set(interface, QStringLiteral("enable-animations"), QStringLiteral("false")));
    ASSERT_TRUE(motionIs(true));
}

TEST(DesktopDisplayOptions, OnlyGnomeLikeDesktopsAreAskedThroughGSettings)
{
    const std::vector<std::pair<const char*, bool>> cases{
        {"GNOME", true},  {"ubuntu:GNOME", true}, {"Budgie:GNOME", true}, {"Unity", true}, {"Pantheon", true},
        {"KDE", false},   {"XFCE", false},        {"", false},            {"X-Cinnamon", false},
    };
    for (const auto& [desktop, gnome] : cases)
        EXPECT_EQ(DesktopDisplayOptions::isGnomeLike(QString::fromLatin1(desktop)), gnome) << desktop;
}

} // namespace vesk::test::desktop_display_options_test
