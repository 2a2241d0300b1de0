// vesk under Xvfb with openbox, looked at the way a user sees it, in screenshots: a notification's
// icon given by an icon theme name (plain, and one the theme holds only as a symbolic glyph), by a
// file or by nothing, once with no icon theme installed and once with Adwaita; two notifications
// of one application, each with its own icon, and without a theme the bell for an icon nothing
// draws; every icon of the settings sidebar; a notification's picture, whole inside the island's
// window.
#include "app/AppTestSupport.h"
#include "platform/PlatformTestSupport.h"
#include "vesk/core/Defaults.h"

#include <QPainter>
#include <QRegularExpression>

#include <functional>

namespace vesk::test::icons_app_test {

namespace {

const QSize screen(1280, 800);
// The island and its pills hang from the top edge: everything looked at lies above this.
constexpr int topStrip = 90;

struct DesktopRun : AppRun {
    QTemporaryDir noThemes;

    // No icon theme anywhere: the XDG data folders hold none.
    void withoutIconThemes() { environmentChanges.insert(QStringLiteral("XDG_DATA_DIRS"), noThemes.path()); }
};

bool near(QRgb a, QRgb b, int tolerance)
{
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// Where `now` differs from `before` in the top strip: per column, whether any pixel changed. Only
// the middle half of the screen counts: the island hangs from the top centre, and the screen
// button at the top right is no pill.
std::vector<bool> changedColumns(const QImage& before, const QImage& now)
{
    std::vector<bool> columns(size_t(now.width()), false);
    for (int x = now.width() / 4; x < now.width() * 3 / 4; ++x)
        for (int y = 0; y < topStrip && !columns[size_t(x)]; ++y)
            columns[size_t(x)] = !near(before.pixel(x, y), now.pixel(x, y), 24);
    return columns;
}

// The pill's lead: the first run of changed columns from the left (the text follows after a gap),
// cut to the rows that changed in it.
std::optional<QRect> leadBox(const QImage& before, const QImage& now)
{
    const std::vector<bool> columns = changedColumns(before, now);
    int left = -1;
    int right = -1;
    for (int x = 0; x < int(columns.size()); ++x) {
        if (columns[size_t(x)]) {
            if (left < 0)
                left = x;
            right = x;
        } else if (left >= 0 && x - right > 4) {
            break;
        }
    }
    if (left < 0)
        return std::nullopt;
    int top = -1;
    int bottom = -1;
    for (int y = 0; y < topStrip; ++y)
        for (int x = left; x <= right; ++x)
            if (!near(before.pixel(x, y), now.pixel(x, y), 24)) {
                if (top < 0)
                    top = y;
                bottom = y;
                break;
            }
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

// Whether the pixels show an icon and not a single-colour tile: something drawn apart from the
// island's near-black, and either in more than one colour (a tenth of it clearly apart from the
// most common colour) or in a shape of its own rather than filling its box.
bool showsAnIcon(const QImage& picture, QString* why)
{
    std::vector<QRgb> lit;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (qGray(picture.pixel(x, y)) > 40)
                lit.push_back(picture.pixel(x, y));
    if (lit.size() < 30) {
        *why = QStringLiteral("next to nothing drawn (%1 pixels)").arg(lit.size());
        return false;
    }
    QHash<QRgb, int> counts;
    for (const QRgb c : lit)
        ++counts[qRgb(qRed(c) / 32 * 32, qGreen(c) / 32 * 32, qBlue(c) / 32 * 32)];
    QRgb first = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > counts.value(first))
            first = it.key();
    const auto apart = std::count_if(lit.begin(), lit.end(), [&](QRgb c) { return !near(c, first, 120); });
    const bool oneColour = apart * 10 < qsizetype(lit.size());
    const bool fillsItsBox = qsizetype(lit.size()) * 4 >= qsizetype(picture.width()) * picture.height() * 3;
    if (oneColour && fillsItsBox) {
        *why = QStringLiteral("a tile of one colour (%1) on %2 of %3 pixels")
                   .arg(QColor(first).name())
                   .arg(lit.size() - apart)
                   .arg(picture.width() * picture.height());
        return false;
    }
    return true;
}

// A picture file in two colours that show whatever the background.
QString twoColourFile(const DesktopRun& a, const QString& name, QColor left, QColor right)
{
    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(left);
    QPainter(&image).fillRect(32, 0, 32, 64, right);
    const QString file = a.path(name);
    image.save(file, "PNG");
    return file;
}

// Shows each notification in turn and judges the icon its pill leads with once the app has cut it
// from the banner (or found none).
void everyIconShows(DesktopRun& a, const char* label)
{
    const QString file = twoColourFile(a, "icon.png", QColor(255, 160, 0), QColor(30, 90, 255));
    const struct {
        const char* app;
        QString icon;
    } cases[] = {
        {"Theme Name", "dialog-information"},
        {"Symbolic Only", "airplane-mode"},
        {"Icon File", file},
        {"No Icon", QString()},
    };
    // The island at rest; while a notification's pill shows, the island is that pill (on a screen
    // without a notch it floats), so whatever differs from this is the pill.
    const QImage before = a.grabScreen();
    ASSERT_FALSE(before.isNull());
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(label) + ", " + c.app);
        QStringList args{"-a", QString::fromLatin1(c.app)};
        if (!c.icon.isEmpty())
            args << "-i" << c.icon;
        args << QStringLiteral("From %1").arg(QString::fromLatin1(c.app)) << "A line of text";
        ASSERT_TRUE(a.run("notify-send", args)) << "notify-send failed";
        ASSERT_TRUE(a.waitFor(QStringLiteral("presenter pill → activity-notification"))) << a.trace.right(3000).constData();
        // The icon is cut from the banner (or none is found) before the pill is judged.
        ASSERT_TRUE(a.waitFor(QStringLiteral("banner icon: text at"))) << a.trace.right(3000).constData();
        static const QRegularExpression outcome(QStringLiteral(R"(banner icon: (\d+×\d+ px|not found)|attachment: captured .*\(blank\))"));
        ASSERT_TRUE(waitFor([&] {
            const QStringList lines = a.linesAfterMark(QStringLiteral(""));
            return std::any_of(lines.begin(), lines.end(), [](const QString& l) { return outcome.match(l).hasMatch(); });
        })) << a.trace.right(3000).constData();
        // The pill is traced: its pixels follow once the app has painted it, however late.
        std::optional<QRect> lead;
        QString why;
        const bool shows = a.screenShows([&](const QImage& shot) {
            lead = leadBox(before, shot);
            if (!lead) {
                why = QStringLiteral("no pill drew");
                return false;
            }
            if (lead->width() < 14) {
                why = QStringLiteral("a lead narrower than an icon");
                return false;
            }
            return showsAnIcon(shot.copy(*lead), &why);
        });
        EXPECT_TRUE(shows) << why.toStdString() << (lead ? QStringLiteral(" in %1,%2 %3×%4").arg(lead->x()).arg(lead->y()).arg(lead->width()).arg(lead->height()).toStdString() : std::string());
        // The pill goes before the next one comes, and the screen shows the island at rest again.
        ASSERT_TRUE(a.waitFor(QStringLiteral("presenter pill → none"))) << a.trace.right(3000).constData();
        ASSERT_TRUE(a.screenShows([&](const QImage& shot) { return !leadBox(before, shot); })) << "the pill stays drawn";
    }
}

// A lead brought to one size and one brightness: a pill still growing or fading in shows the same
// icon smaller or darker.
QImage normalised(const QImage& lead)
{
    QImage out = lead.scaled(QSize(24, 24), Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB32);
    int brightest = 1;
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x)
            brightest = std::max({brightest, qRed(out.pixel(x, y)), qGreen(out.pixel(x, y)), qBlue(out.pixel(x, y))});
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x) {
            const QRgb c = out.pixel(x, y);
            out.setPixel(x, y, qRgb(qRed(c) * 255 / brightest, qGreen(c) * 255 / brightest, qBlue(c) * 255 / brightest));
        }
    return out;
}

// The share of pixels in which two leads, brought to one size and brightness, clearly differ.
double differingShare(const QImage& a, const QImage& b)
{
    const QImage x = normalised(a);
    const QImage y = normalised(b);
    int differing = 0;
    for (int j = 0; j < x.height(); ++j)
        for (int i = 0; i < x.width(); ++i)
            differing += !near(x.pixel(i, j), y.pixel(i, j), 90);
    return double(differing) / (x.width() * x.height());
}

// The bell a notification shows without an icon: a white glyph on a light blue tile, most of its
// lead in the tile's colour (143, 180, 255) and some of it white.
bool showsTheBell(const QImage& lead, QString* why)
{
    const QColor tile(143, 180, 255);
    int onTile = 0;
    int white = 0;
    for (int y = 0; y < lead.height(); ++y)
        for (int x = 0; x < lead.width(); ++x) {
            const QRgb c = lead.pixel(x, y);
            onTile += near(c, tile.rgb(), 60);
            white += qRed(c) > 220 && qGreen(c) > 220 && qBlue(c) > 220;
        }
    const int all = lead.width() * lead.height();
    if (onTile * 2 >= all && white * 20 >= all)
        return true;
    *why = QStringLiteral("not the bell: %1 of %2 pixels in its tile's colour, %3 white").arg(onTile).arg(all).arg(white);
    return false;
}

// Sends a notification and, once the app has cut its icon from the banner (or found none; `cut`
// false: no icon is drawn on its banner to cut), reads the lead its pill shows until it is an
// icon that `holds` or the patience runs out. `shown` gets the last lead read, `why` what was
// wrong with it.
bool leadShows(DesktopRun& a, const QStringList& args, const QImage& before, const std::function<bool(const QImage&)>& holds,
               QImage* shown, QString* why, bool cutFromBanner = true)
{
    if (!a.run("notify-send", args) || !a.waitFor(QStringLiteral("presenter pill → activity-notification"))) {
        *why = QStringLiteral("no pill\n") + QString::fromUtf8(a.trace.right(3000));
        return false;
    }
    // The pixels are read once the icon is settled; one never cut still has its pixels judged.
    static const QRegularExpression outcome(QStringLiteral(R"(banner icon: (\d+×\d+ px|not found)|attachment: captured .*\(blank\))"));
    const bool cut = !cutFromBanner || (a.waitFor(QStringLiteral("banner icon: text at")) && waitFor([&] {
        const QStringList lines = a.linesAfterMark(QStringLiteral(""));
        return std::any_of(lines.begin(), lines.end(), [](const QString& l) { return outcome.match(l).hasMatch(); });
    }));
    // The pill is traced: its pixels follow as the app paints, however late.
    const bool held = waitFor([&] {
        const QImage now = a.grabScreen();
        if (now.isNull())
            return false;
        const auto lead = leadBox(before, now);
        if (!lead) {
            *why = QStringLiteral("no pill drew");
            return false;
        }
        *shown = now.copy(*lead);
        // The lead's 30-point tile, drawn at 0.8 and less its rounded edges, once the pill has grown.
        if (lead->width() < 20 || lead->height() < 20) {
            *why = QStringLiteral("a lead of %1×%2 pixels, not the tile's size").arg(lead->width()).arg(lead->height());
            return false;
        }
        return showsAnIcon(*shown, why) && holds(*shown);
    });
    if (!cut)
        *why += QStringLiteral("; its icon was never cut from its banner");
    // The pill goes before the next one comes.
    if (!a.waitFor(QStringLiteral("presenter pill → none"))) {
        *why += QStringLiteral("; the pill stays\n") + QString::fromUtf8(a.trace.right(3000));
        return false;
    }
    return held;
}

#define REQUIRE_DESKTOP_TOOLS()                                                                                         \
    VESK_REQUIRE_TOOL(findTool("openbox"), "openbox");                                                                  \
    VESK_REQUIRE_TOOL(findTool("notify-send"), "notify-send");                                                          \
    VESK_REQUIRE_TOOL(findTool("xdotool"), "xdotool");                                                                  \
    VESK_REQUIRE_TOOL(findTool("xwininfo"), "xwininfo");                                                                \
    VESK_REQUIRE_TOOL(findTool("ffmpeg"), "ffmpeg")

} // namespace

TEST(IconsApp, NotificationIconsShowWithoutAnIconTheme)
{
    REQUIRE_DESKTOP_TOOLS();
    DesktopRun a;
    VESK_REQUIRE(a.servicesReady(), "Xvfb, PulseAudio and dbus-daemon");
    a.withoutIconThemes();
    a.setting(Pref::pillsDuration, QStringLiteral("long"));
    a.start();
    everyIconShows(a, "no icon theme");
}

TEST(IconsApp, NotificationIconsShowWithAdwaita)
{
    REQUIRE_DESKTOP_TOOLS();
    VESK_REQUIRE(QFileInfo::exists("/usr/share/icons/Adwaita/index.theme"), "adwaita-icon-theme");
    DesktopRun a;
    VESK_REQUIRE(a.servicesReady(), "Xvfb, PulseAudio and dbus-daemon");
    a.environmentChanges.insert(QStringLiteral("XDG_DATA_DIRS"), QStringLiteral("/usr/local/share:/usr/share"));
    a.setting(Pref::pillsDuration, QStringLiteral("long"));
    a.start();
    everyIconShows(a, "Adwaita");
}

// Each notification leads with the icon it brought, not the one its application's first brought:
// "Plain" with none then "Warning" with dialog-warning (both from notify-send); "Updater" with
// dialog-information then dialog-error. Each brings an icon not seen before in the run, so each is
// cut from its banner.
TEST(IconsApp, TwoNotificationsOfOneApplicationShowTheirOwnIcons)
{
    REQUIRE_DESKTOP_TOOLS();
    VESK_REQUIRE(QFileInfo::exists("/usr/share/icons/Adwaita/index.theme"), "adwaita-icon-theme");
    DesktopRun a;
    VESK_REQUIRE(a.servicesReady(), "Xvfb, PulseAudio and dbus-daemon");
    ASSERT_TRUE(a.startWindowManager());
    a.environmentChanges.insert(QStringLiteral("XDG_DATA_DIRS"), QStringLiteral("/usr/local/share:/usr/share"));
    a.setting(Pref::pillsDuration, QStringLiteral("long"));
    a.start();
    // The island at rest once the app is up: whatever differs from it in the top strip is a pill.
    const QImage before = a.grabScreen();
    ASSERT_FALSE(before.isNull());
    const struct {
        const char* label;
        QStringList first, second;
    } pairs[] = {
        {"notify-send", {"Plain", "A line of text"}, {"-i", "dialog-warning", "Warning", "A line of text"}},
        {"Updater", {"-a", "Updater", "-i", "dialog-information", "Update ready", "A line of text"},
         {"-a", "Updater", "-i", "dialog-error", "Update failed", "A line of text"}},
    };
    for (const auto& pair : pairs) {
        SCOPED_TRACE(pair.label);
        QImage first;
        QImage second;
        QString why;
        ASSERT_TRUE(leadShows(a, pair.first, before, [](const QImage&) { return true; }, &first, &why)) << why.toStdString();
        const bool own = leadShows(a, pair.second, before, [&](const QImage& lead) {
            if (differingShare(first, lead) > 0.15)
                return true;
            why = QStringLiteral("the first one's icon (%1 of its pixels differ)").arg(differingShare(first, lead));
            return false;
        }, &second, &why);
        EXPECT_TRUE(own) << why.toStdString();
    }
}

// Without an icon theme, an application's first notification brings an icon file (kept as its
// application's icon); its next names an icon nothing here draws: that one shows the bell, not the
// first one's icon.
TEST(IconsApp, AnIconNothingDrawsShowsTheBellNotItsApplicationsIcon)
{
    REQUIRE_DESKTOP_TOOLS();
    DesktopRun a;
    VESK_REQUIRE(a.servicesReady(), "Xvfb, PulseAudio and dbus-daemon");
    ASSERT_TRUE(a.startWindowManager());
    a.withoutIconThemes();
    a.setting(Pref::pillsDuration, QStringLiteral("long"));
    a.start();
    const QImage before = a.grabScreen();
    ASSERT_FALSE(before.isNull());
    const QString file = twoColourFile(a, "icon.png", QColor(255, 160, 0), QColor(30, 90, 255));
    QImage first;
    QImage second;
    QString why;
    ASSERT_TRUE(leadShows(a, {"-a", "Updater", "-i", file, "Update ready", "A line of text"}, before,
                          [](const QImage&) { return true; }, &first, &why))
        << why.toStdString();
    const bool bell = leadShows(a, {"-a", "Updater", "-i", "dialog-warning", "Update failed", "A line of text"}, before,
                                [&](const QImage& lead) { return showsTheBell(lead, &why); }, &second, &why, false);
    EXPECT_TRUE(bell) << why.toStdString() << QStringLiteral(" (%1 of its pixels differ from the first's)").arg(differingShare(first, second)).toStdString();
}

// With the sidebar collapsed to its icons, each of the six panes' rows shows a glyph: a blank tile
// leaves a gap in the column of glyphs.
TEST(IconsApp, EverySettingsSidebarIconDraws)
{
    REQUIRE_DESKTOP_TOOLS();
    DesktopRun a;
    VESK_REQUIRE(a.servicesReady(), "Xvfb, PulseAudio and dbus-daemon");
    a.setting(Pref::settingsSidebarCollapsed, true);
    a.start();

    // The island's context menu opens the settings window: its first item is "Settings…". One
    // right click on the island, once its pointer tracking has seen the pointer arrive, and one
    // click on the item once the menu shows.
    ASSERT_TRUE(a.moveAway() && a.waitForPointer(false) && a.moveTo({640, 12}) && a.waitForPointer(true)) << a.trace.right(3000).constData();
    ASSERT_TRUE(a.xdotool({"click", "3"}));
    // The menu opens at the pointer, its first item in its top row.
    std::optional<QRect> menu;
    ASSERT_TRUE(waitFor([&] {
        const QList<QRect> at = a.topWindowsNamed(QStringLiteral("vesk"));
        const auto it = std::find_if(at.begin(), at.end(), [](const QRect& r) { return r.topLeft() == QPoint(640, 12); });
        return it != at.end() && (menu = *it).has_value();
    })) << "no context menu\n" << a.trace.right(3000).constData();
    ASSERT_TRUE(a.clickOn(QPoint(menu->center().x(), menu->top() + 12)));
    std::optional<QRect> window;
    waitFor([&] { return (window = a.shownWindow(QStringLiteral("vesk Settings"))).has_value(); });
    ASSERT_TRUE(window) << "the settings window did not open\n" << a.trace.right(3000).constData();
    a.run("xdotool", {"mousemove", "--sync", "1200", "780"}); // no hover on a row

    // The collapsed sidebar is 68 wide; each row's 28-point tile is centred in it, its glyph in the
    // middle 13 points. Read once the window shows, until its sidebar has drawn.
    const int left = window->left() + 34 - 6;
    int glyphs = 0;
    int whiteInSelected = 0;
    a.screenShows([&](const QImage& shot) {
        const QRgb background = shot.pixel(window->left() + 3, window->top() + window->height() / 2);
        glyphs = 0;
        whiteInSelected = 0;
        int run = 0;
        for (int y = window->top() + 30; y < window->bottom() - 10; ++y) {
            bool ink = false;
            for (int x = left; x < left + 13; ++x) {
                const QRgb c = shot.pixel(x, y);
                ink = ink || !near(c, background, 90);
                whiteInSelected += qRed(c) > 235 && qGreen(c) > 235 && qBlue(c) > 235 && !near(c, background, 30);
            }
            if (ink) {
                ++run;
            } else {
                glyphs += run >= 6;
                run = 0;
            }
        }
        return glyphs == 6 && whiteInSelected > 10;
    });
    EXPECT_EQ(glyphs, 6) << "one glyph per pane: Gestures, Abilities, Permissions, General, Status, Labs";
    EXPECT_GT(whiteInSelected, 10) << "the selected row's tile carries its white glyph";
}

// A notification's picture shows whole in the island's pill: its pixels lie inside the window's
// shape, and a click on it reaches the island.
TEST(IconsApp, ANotificationsPictureShowsWholeInItsPill)
{
    REQUIRE_DESKTOP_TOOLS();
    DesktopRun a;
    VESK_REQUIRE(a.servicesReady(), "Xvfb, PulseAudio and dbus-daemon");
    a.setting(Pref::pillsDuration, QStringLiteral("long"));
    a.start();
    // Two colours: a picture of one colour counts as a failed capture. With an icon of its own, the
    // picture shows beside it (without one, it is the icon).
    const QString file = twoColourFile(a, "picture.png", QColor(0, 220, 0), QColor(220, 0, 220));
    const QString icon = twoColourFile(a, "icon.png", QColor(255, 160, 0), QColor(30, 90, 255));

    ASSERT_TRUE(a.run("notify-send", {"-a", "Photo Sender", "-i", icon, "-h", "string:image-path:" + file, "A photo", "Look at this"}));
    ASSERT_TRUE(a.waitFor(QStringLiteral("presenter pill → activity-notification"))) << a.trace.right(3000).constData();
    // The pointer rests on the pill as a user's would on the way to click it, which holds the pill
    // while the picture is taken and drawn, however slowly.
    const auto pill = a.pillOnScreen();
    ASSERT_TRUE(pill) << a.trace.right(3000).constData();
    ASSERT_TRUE(a.pointAt(pill->center())) << a.trace.right(3000).constData();
    static const QRegularExpression taken(QStringLiteral(R"(attachment: captured \d+×\d+$)"));
    ASSERT_TRUE(waitFor([&] {
        const QStringList lines = a.linesAfterMark(QStringLiteral("attachment: captured"));
        return std::any_of(lines.begin(), lines.end(), [](const QString& l) { return taken.match(l).hasMatch(); });
    })) << a.trace.right(3000).constData();
    QRect shown;
    ASSERT_TRUE(a.screenShows([&](const QImage& shot) {
        shown = QRect();
        for (int y = 0; y < topStrip; ++y)
            for (int x = 0; x < shot.width(); ++x)
                if (near(shot.pixel(x, y), qRgb(0, 220, 0), 60) || near(shot.pixel(x, y), qRgb(220, 0, 220), 60))
                    shown |= QRect(x, y, 1, 1);
        return shown.width() >= 18 && shown.height() >= 18;
    })) << "the picture shows " << shown.width() << "×" << shown.height() << " pixels\n" << a.trace.right(3000).constData();
    EXPECT_LE(std::abs(shown.width() - shown.height()), 2) << "a square picture, not a slice of one";

    // The window takes clicks over the picture: the pill opens its card. The pointer moves onto
    // the picture within the pill, so the pill holds.
    ASSERT_TRUE(a.linesAfterMark(QStringLiteral("presenter pill → none")).isEmpty()) << "the pill holds under the pointer\n"
                                                                           << a.trace.right(3000).constData();
    ASSERT_TRUE(a.moveTo(shown.center()) && a.waitForPointer(true) && a.clickHere());
    EXPECT_TRUE(a.waitFor(QStringLiteral("presenter surface → detail-notification"))) << a.trace.right(3000).constData();
}

} // namespace vesk::test::icons_app_test
