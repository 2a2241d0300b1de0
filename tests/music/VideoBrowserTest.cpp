/*
 * Checks how a web host becomes a readable site name, and which browsers are supported, in what
 * order, with the script text each one needs to run JavaScript in a tab.
 */
#include "vesk/music/VideoBrowser.h"

#include <gtest/gtest.h>

namespace vesk::test::VideoBrowserTest {

TEST(VideoBrowser, SiteNames)
{
    const std::pair<const char*, const char*> cases[] = {
        {"www.example.com", "Example"},
        {"m.example.com", "Example"},
        {"www.m.example.com", "Example"},
        {"m.www.example.com", "Www"},
        {"music.youtube.com", "YouTube Music"},
        {"www.youtube.com", "YouTube"},
        {"m.youtube.com", "YouTube"},
        {"www.YouTube.com", "YouTube"},
        {"api.soundcloud.com", "SoundCloud"},
        {"open.spotify.com", "Spotify"},
        {"", ""},
        {"...", "..."},
        {"localhost", "Localhost"},
        {"éclair.fr", "Éclair"},
        {"..bandcamp.com", "Bandcamp"},
    };
    for (const auto& [host, name] : cases)
        EXPECT_EQ(siteName(QString::fromUtf8(host)), QString::fromUtf8(name)) << host;
    // Letter case is not folded: this host does not say "youtube".
    EXPECT_EQ(siteName(QStringLiteral("WWW.YOUTUBE.COM")), "WWW");
}

TEST(VideoBrowser, TheSupportedBrowsersAndTheirScripts)
{
    const auto& all = VideoBrowser::all();
    QStringList names;
    for (const VideoBrowser& b : all)
        names << b.name;
    EXPECT_EQ(names, (QStringList{"Safari", "Chrome", "Brave", "Edge", "Arc", "Vivaldi"}));
    EXPECT_EQ(all[0].run(QStringLiteral("S")), "do JavaScript \"S\" in t");
    EXPECT_EQ(all[4].bundleID, "company.thebrowser.Browser");
    EXPECT_EQ(all[3].javaScriptSetting, "Edge › View › Developer › Allow JavaScript from Apple Events");
    // Only the first browser has a command of its own; the others share this form. The indexes
    // above also rely on the list's order.
    for (qsizetype i = 1; i < all.size(); ++i)
        EXPECT_EQ(all[i].run(QStringLiteral("S")), "execute t javascript \"S\"");
}

} // namespace vesk::test::VideoBrowserTest
