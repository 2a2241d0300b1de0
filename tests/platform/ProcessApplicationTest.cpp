// Which application a process belongs to: the Flatpak info and systemd's application scopes as
// other processes write them.
#include "vesk/platform/linux/ProcessApplication.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <unistd.h>

namespace vesk::test::process_application_test {

using namespace vesk::ProcessApplication;

TEST(ProcessApplication, CgroupScopesAndServices)
{
    const std::vector<std::pair<const char*, std::optional<QString>>> cases{
        {"0::/user.slice/user-1000.slice/user@1000.service/app.slice/app-gnome-org.gnome.Terminal-4821.scope\n",
         "org.gnome.Terminal"},
        {"0::/user.slice/user@1000.service/app.slice/app-org.keepassxc.KeePassXC-99.scope", "org.keepassxc.KeePassXC"},
        {"0::/user.slice/user@1000.service/app.slice/app-flatpak-com.bitwarden.desktop-1234.scope", "com.bitwarden.desktop"},
        {"0::/user.slice/user@1000.service/app.slice/app-kde-my\\x2dtool@a1b2.service", "my-tool"},
        {"0::/user.slice/user@1000.service/app.slice/app-org.example.App.service", "org.example.App"},
        {"0::/user.slice/user@1000.service/app.slice/vte-spawn-0f3a.scope", std::nullopt},
        {"0::/user.slice/user@1000.service/app.slice/app-a-b-c-d.scope", std::nullopt},
        {"0::/user.slice/user@1000.service/app.slice/app-gnome-..%2fx-1.scope", std::nullopt},
        {"0::/", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(cgroupApplication(text), expected);
    }
}

TEST(ProcessApplication, FlatpakInfo)
{
    EXPECT_EQ(flatpakName("[Application]\nname=org.mozilla.firefox\nruntime=x\n"), QStringLiteral("org.mozilla.firefox"));
    EXPECT_EQ(flatpakName("[Runtime]\nname=org.freedesktop.Platform\n"), std::nullopt);
    EXPECT_EQ(flatpakName("[Application]\nname=../../etc\n"), std::nullopt);
    EXPECT_EQ(flatpakName(""), std::nullopt);
}

TEST(ProcessApplication, AnOrdinaryProcessIsKnownByItsExecutable)
{
    // This test program runs in no application scope here, or in one of its own.
    const auto app = of(getpid());
    ASSERT_TRUE(app);
    const auto scope = cgroupApplication([] {
        QFile f(QStringLiteral("/proc/self/cgroup"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }());
    EXPECT_EQ(*app, scope.value_or(QFileInfo(QCoreApplication::applicationFilePath()).fileName()));
    EXPECT_EQ(of(0), std::nullopt);
}

} // namespace vesk::test::process_application_test
