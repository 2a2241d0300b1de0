// The desktop's icon theme through Qt's loader, set up over theme folders the test writes: none
// installed, one the user chose, one found among the common themes; names looked up exactly, with
// their symbolic form where the plain one is missing.
#include "vesk/platform/linux/XdgIconTheme.h"

#include <QDir>
#include <QFile>
#include <QIcon>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vesk::test::xdg_icon_theme_test {

namespace {

// Qt's loader is the process's: each test leaves it as it found it.
struct QtIconState {
    QStringList paths = QIcon::themeSearchPaths();
    QString theme = QIcon::themeName();
    QString fallback = QIcon::fallbackThemeName();
    ~QtIconState()
    {
        QIcon::setThemeSearchPaths(paths);
        QIcon::setThemeName(theme);
        QIcon::setFallbackThemeName(fallback);
    }
};

void write(const QString& path, const QByteArray& bytes)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A theme folder `name` under `root` with a 48 pixel "apps" folder and a scalable "status" one.
void theme(const QString& root, const QString& name)
{
    write(root + "/" + name + "/index.theme",
          "[Icon Theme]\nName=" + name.toUtf8() + "\nDirectories=48x48/apps,scalable/status\n\n"
          "[48x48/apps]\nSize=48\nType=Fixed\n\n[scalable/status]\nSize=16\nMinSize=8\nMaxSize=512\nType=Scalable\n");
}

// A two-colour picture: red left half, blue right half.
void twoColourIcon(const QString& path)
{
    QImage image(48, 48, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QPainter(&image).fillRect(24, 0, 24, 48, Qt::blue);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    ASSERT_TRUE(image.save(path));
}

// A dark disc, as symbolic icons are drawn.
constexpr char symbolicSvg[] = R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16">)"
                               R"(<circle cx="8" cy="8" r="6" fill="#2e3436"/></svg>)";

QSet<QRgb> opaqueColours(const QImage& image)
{
    QSet<QRgb> colours;
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y)
        for (int x = 0; x < argb.width(); ++x)
            if (qAlpha(argb.pixel(x, y)) == 255)
                colours.insert(argb.pixel(x, y));
    return colours;
}

} // namespace

TEST(XdgIconTheme, WithoutAnInstalledThemeNothingIsFound)
{
    QtIconState restore;
    QTemporaryDir empty, config;
    XdgIconTheme icons({{empty.path()}, config.path()});
    EXPECT_EQ(icons.themeName(), "hicolor");
    EXPECT_EQ(icons.fallbackThemeName(), "hicolor");
    EXPECT_FALSE(icons.find("dialog-information", 48));
    EXPECT_TRUE(icons.applicationIcon("dialog-information", 48).isNull());
    EXPECT_TRUE(icons.icon("dialog-information", 48, Qt::white).isNull());
}

TEST(XdgIconTheme, FindsNamesExactlyThenTheirSymbolicFormInTheChosenTheme)
{
    QtIconState restore;
    QTemporaryDir icons, config;
    theme(icons.path(), "Chosen");
    twoColourIcon(icons.path() + "/Chosen/48x48/apps/two-colours.png");
    write(icons.path() + "/Chosen/scalable/status/only-glyph-symbolic.svg", symbolicSvg);
    theme(icons.path(), "hicolor");
    twoColourIcon(icons.path() + "/hicolor/48x48/apps/from-hicolor.png");
    write(config.filePath("gtk-3.0/settings.ini"), "[Settings]\ngtk-icon-theme-name = Chosen\n");

    XdgIconTheme theme({{icons.path()}, config.path()});
    EXPECT_EQ(theme.themeName(), "Chosen");
    EXPECT_EQ(QIcon::themeName(), "Chosen") << "every QIcon::fromTheme of the process follows";

    const auto plain = theme.find("two-colours", 96);
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->symbolic);
    EXPECT_EQ(plain->image.size(), QSize(96, 96)) << "a smaller size is scaled to the one asked";
    EXPECT_GE(opaqueColours(plain->image).size(), 2);
    EXPECT_TRUE(theme.find("from-hicolor", 48)) << "hicolor stands behind every theme";

    // Only the symbolic form exists: found, one colour, drawn as asked.
    const auto glyph = theme.find("only-glyph", 48);
    ASSERT_TRUE(glyph);
    EXPECT_TRUE(glyph->symbolic);
    EXPECT_EQ(opaqueColours(theme.icon("only-glyph", 48, QColor(255, 255, 255))), QSet<QRgb>{qRgb(255, 255, 255)});
    // As an application's icon it stands white on a tile.
    const QImage tile = theme.applicationIcon("only-glyph", 48);
    ASSERT_EQ(tile.size(), QSize(48, 48));
    EXPECT_EQ(tile.pixelColor(24, 24), QColor(Qt::white));
    EXPECT_EQ(tile.pixelColor(24, 3), QColor(72, 72, 78));
    EXPECT_EQ(qAlpha(tile.pixel(0, 0)), 0) << "a rounded tile";

    // No shorter name stands in, and nothing outside the theme's folders is a name.
    EXPECT_FALSE(theme.find("two-colours-bogus", 48));
    for (const char* odd : {"../Chosen/48x48/apps/two-colours", "/tmp/x", "", "a/b"})
        EXPECT_FALSE(theme.find(odd, 48)) << odd;
}

TEST(XdgIconTheme, TheChosenThemeComesFromGtkThenKdeElseACommonOne)
{
    QtIconState restore;
    QTemporaryDir icons;
    for (const char* name : {"breeze", "Papirus", "Mine", "KdeMine"})
        theme(icons.path(), name);
    const struct {
        const char* gtk4;
        const char* gtk3;
        const char* kde;
        const char* theme;
        const char* fallback;
    } cases[] = {
        {nullptr, nullptr, nullptr, "breeze", "Papirus"},
        {"Mine", "KdeMine", "KdeMine", "Mine", "breeze"},
        {nullptr, "Mine", "KdeMine", "Mine", "breeze"},
        {nullptr, nullptr, "KdeMine", "KdeMine", "breeze"},
        {nullptr, "NotInstalled", nullptr, "breeze", "Papirus"},
    };
    for (const auto& c : cases) {
        QTemporaryDir config;
        if (c.gtk4)
            write(config.filePath("gtk-4.0/settings.ini"), QByteArray("[Settings]\ngtk-icon-theme-name=") + c.gtk4 + "\n");
        if (c.gtk3)
            write(config.filePath("gtk-3.0/settings.ini"), QByteArray("[Settings]\ngtk-icon-theme-name=") + c.gtk3 + "\n");
        if (c.kde)
            write(config.filePath("kdeglobals"), QByteArray("[General]\nTheme=Wrong\n[Icons]\nTheme=") + c.kde + "\n");
        QIcon::setThemeName(QString()); // as a plain X session leaves it
        XdgIconTheme theme({{icons.path()}, config.path()});
        EXPECT_EQ(theme.themeName(), c.theme);
        EXPECT_EQ(theme.fallbackThemeName(), c.fallback);
    }
}

} // namespace vesk::test::xdg_icon_theme_test
