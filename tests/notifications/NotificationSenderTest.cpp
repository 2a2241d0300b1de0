// Who sent a notification: the desktop entry its banner names, and whether a phone bridge relayed it.
#include "NotificationTestSupport.h"

#include "vesk/notifications/NotificationSender.h"

#include <gtest/gtest.h>

namespace vesk::test::notification_sender_test {

using namespace vesk;
using namespace vesk::test;

// The rows pin an exact, case-sensitive match on the entry. The bare "org.kde.kdeconnect" and the
// upper-case daemon name are both false, so comparing by prefix or ignoring case would fail here.
TEST(NotificationSender, OnlyAPhoneBridgeRelaysFromThePhone)
{
    // An empty optional means the sender gave no such text, which differs from giving a wrong one:
    // with no entry the name alone decides.
    struct Case {
        std::optional<QString> entry, app;
        bool phone;
    };
    const std::vector<Case> cases{
        {"org.kde.kdeconnect.daemon", "KDE Connect", true},
        {"org.kde.kdeconnect.daemon", std::nullopt, true},
        {"org.kde.kdeconnect.app", "KDE Connect", true},
        {"org.kde.kdeconnect.sms", "KDE Connect SMS", true},
        {"org.kde.kdeconnect.nonplasma", "KDE Connect Indicator", true},
        {"org.kde.kdeconnect_open", "KDE Connect", true},
        {"kdeconnectd", "KDE Connect", true},
        {"org.gnome.Shell.Extensions.GSConnect", std::nullopt, true},
        {"ca.andyholmes.Valent", "Valent", true},
        {std::nullopt, "KDE Connect", true}, // an older sender that names no entry
        {std::nullopt, "GSConnect", true},
        // The entry decides over the name; any other sender is one of this computer's programs.
        {"org.example.Chat", "KDE Connect", false},
        {"org.kde.kdeconnect", "KDE Connect", false},
        {"ORG.KDE.KDECONNECT.DAEMON", std::nullopt, false},
        {std::nullopt, "Smith, John", false},
        {std::nullopt, "notify-send", false},
        {"mpv", "notify-send", false},
        {std::nullopt, std::nullopt, false},
    };
    // An absent entry or name prints as "-", so a failing row can be told apart from its
    // neighbours.
    for (const Case& c : cases)
        EXPECT_EQ(NotificationSender::isPhoneBridge(c.entry, c.app), c.phone)
            << c.entry.value_or("-").toStdString() << " / " << c.app.value_or("-").toStdString();
}

TEST(NotificationSender, ReadsTheDesktopEntryABannerNames)
{
    NotificationCenterTree nc;
    const AXElement named = nc.banner(QStringLiteral("Chat"), QStringLiteral("Anna"), QStringLiteral("Hi"));
    // The value carries spaces and the file suffix on purpose: " org.example.Chat.desktop " must
    // come back as "org.example.Chat".
    nc.element(named, QStringLiteral("AXGenericElement"), {{"AXIdentifier", "desktop-entry"}, {"AXValue", " org.example.Chat.desktop "}});
    EXPECT_EQ(NotificationSender::desktopEntry(nc.ax, named), QStringLiteral("org.example.Chat"));
    // An empty value counts as no entry at all, the same answer as for a banner without the child
    // element.
    const AXElement empty = nc.banner(QStringLiteral("Chat"), QStringLiteral("Ben"), QString());
    nc.element(empty, QStringLiteral("AXGenericElement"), {{"AXIdentifier", "desktop-entry"}, {"AXValue", ""}});
    EXPECT_FALSE(NotificationSender::desktopEntry(nc.ax, empty));
    EXPECT_FALSE(NotificationSender::desktopEntry(nc.ax, nc.banner(QStringLiteral("Chat"), QStringLiteral("Cleo"), QString())));
    // A handle that was not obtained from the tree must give no entry as well.
    EXPECT_FALSE(NotificationSender::desktopEntry(nc.ax, AXElement(999999)));
}

} // namespace vesk::test::notification_sender_test
