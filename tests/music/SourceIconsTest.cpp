// The icon and the name of a music source: the shared icon cache over the workspace, the display
// names, and the desktop entries' icons through the application-identifier table.
#include "vesk/core/AppIconCache.h"
#include "vesk/music/SourceDisplayName.h"
#include "vesk/platform/linux/DesktopEntryWorkspace.h"
#include "vesk/platform/sim/SimWorkspace.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vesk::test::source_icons_test {

// One flat colour fills the whole image, so a test can read a single pixel and know which picture
// it got back, even after the picture has been scaled.
QImage square(QColor color, int size = 8)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

TEST(SourceIcons, AppIconAsksTheWorkspaceOncePerIdAndWaitsForSiteIcons)
{
    SimWorkspace workspace;
    workspace.iconsByID.insert("org.example.Player", square(Qt::red));
    AppIconCache cache(&workspace);

    EXPECT_FALSE(cache.appIcon(std::nullopt));
    // The second pass must be answered from the cache, for the id that was found and for the
    // missing one. Without the remembered miss, the lookup list below would hold
    // "org.example.Missing" twice.
    for (int i = 0; i < 2; ++i) {
        const auto icon = cache.appIcon(QString("org.example.Player"));
        ASSERT_TRUE(icon);
        EXPECT_EQ(icon->pixelColor(0, 0), QColor(Qt::red));
        EXPECT_FALSE(cache.appIcon(QString("org.example.Missing")));
    }
    EXPECT_EQ(workspace.iconLookups, (QStringList{"org.example.Player", "org.example.Missing"}))
        << "each id is asked once, found or not";

    // A site icon is stored by the browser source when it arrives; until then there is none.
    EXPECT_FALSE(cache.appIcon(QString("web:music.example.org")));
    // The id was just asked for in vain, so this also shows that an early miss on a site id does
    // not hide a picture that arrives later.
    cache.images.insert("web:music.example.org", square(Qt::blue));
    const auto site = cache.appIcon(QString("web:music.example.org"));
    ASSERT_TRUE(site);
    EXPECT_EQ(site->pixelColor(0, 0), QColor(Qt::blue));

    // A banner key never reaches the workspace.
    EXPECT_FALSE(cache.appIcon(QString("banner:Chat")));
    EXPECT_FALSE(workspace.iconLookups.contains("banner:Chat"));
}

TEST(SourceIcons, DisplayNames)
{
    SimWorkspace workspace;
    workspace.namesByID.insert("mpv", "mpv Media Player");
    // An absent id gives an empty name. The two fixed app ids and the site get their names
    // although the workspace knows only "mpv", and an id nobody knows is shown as it stands.
    const struct {
        std::optional<QString> id;
        const char* name;
    } cases[] = {
        {std::nullopt, ""},
        {QString("com.apple.Music"), "Apple Music"},
        {QString("com.spotify.client"), "Spotify"},
        {QString("web:www.youtube.com"), "YouTube"},
        {QString("mpv"), "mpv Media Player"},
        {QString("org.example.NotInstalled"), "org.example.NotInstalled"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sourceDisplayName(c.id, &workspace), c.name) << c.id.value_or("none").toStdString();
    // Without a workspace there is nobody to ask for "mpv Media Player", so the id itself is the
    // name.
    EXPECT_EQ(sourceDisplayName(QString("mpv"), nullptr), "mpv");
}

TEST(SourceIcons, DesktopEntryIconsThroughTheIdentifierTable)
{
    QTemporaryDir data;
    ASSERT_TRUE(QDir(data.path()).mkpath("applications"));
    const QString iconPath = data.filePath("spotify.png");
    ASSERT_TRUE(square(QColor(30, 215, 96), 256).save(iconPath));
    // The assertion inside needs a function returning void. When it fails it leaves only this
    // lambda, and the test goes on to the next entry.
    auto entry = [&](const QString& file, const QString& icon) {
        QFile f(data.filePath("applications/" + file));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(("[Desktop Entry]\nType=Application\nName=Player\nExec=true\nIcon=" + icon + "\n").toUtf8());
    };
    entry("spotify.desktop", iconPath);
    entry("broken.desktop", data.filePath("missing.png"));
    // The entries are written first, so the test holds whether the workspace reads the directory
    // now or at a lookup.
    DesktopEntryWorkspace workspace({data.path()});

    // No entry is called "com.spotify.client"; the identifier table has to lead from that id to
    // spotify.desktop. "broken" below is found by its own file name, but its picture does not
    // exist.
    const QImage icon = workspace.applicationIcon("com.spotify.client", 64);
    ASSERT_FALSE(icon.isNull());
    EXPECT_LE(icon.width(), 64) << "decoded at the size asked";
    // The centre is measured from the size that came back, since the check above allows for less
    // than 64.
    EXPECT_EQ(icon.pixelColor(icon.width() / 2, icon.height() / 2), QColor(30, 215, 96));
    EXPECT_TRUE(workspace.applicationIcon("broken", 64).isNull());
    EXPECT_TRUE(workspace.applicationIcon("org.example.None", 64).isNull());
}

} // namespace vesk::test::source_icons_test
