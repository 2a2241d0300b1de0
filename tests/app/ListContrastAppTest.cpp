// The home panel's lists as a user sees them: the application binary on a private X server with a
// window manager and Debian's fonts, its Activity and Clipboard rows read back from a screenshot.
// Each row's text must stand out from the row's own background by a WCAG contrast ratio of at
// least 4.5, whatever window colour the platform's palette has.
#include "app/AppTestSupport.h"
#include "vesk/core/Defaults.h"
#include "vesk/home/views/Home.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

namespace vesk::test::list_contrast_app_test {

namespace {

// WCAG 2 relative luminance of an sRGB colour.
double luminance(QRgb c)
{
    const auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}

double contrast(QRgb a, QRgb b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

struct Reading {
    QRgb background = 0;
    double textContrast = 0;
};

// The band's background is its most common colour; its text, the pixels that differ most from it:
// the contrast of the 99th percentile pixel (glyph cores, not their antialiased rims).
Reading readBand(const QImage& screen, const QRect& band)
{
    QHash<QRgb, int> counts;
    for (int y = band.top(); y <= band.bottom(); ++y)
        for (int x = band.left(); x <= band.right(); ++x)
            ++counts[screen.pixel(x, y) & 0xF0F0F0];
    QRgb mode = 0;
    int best = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > best) {
            best = it.value();
            mode = it.key();
        }
    // The mean of the pixels in the most common bucket.
    double r = 0, g = 0, b = 0;
    int n = 0;
    std::vector<double> ratios;
    for (int y = band.top(); y <= band.bottom(); ++y)
        for (int x = band.left(); x <= band.right(); ++x) {
            const QRgb c = screen.pixel(x, y);
            if ((c & 0xF0F0F0) == mode) {
                r += qRed(c), g += qGreen(c), b += qBlue(c);
                ++n;
            }
        }
    Reading out;
    out.background = qRgb(int(r / n), int(g / n), int(b / n));
    for (int y = band.top(); y <= band.bottom(); ++y)
        for (int x = band.left(); x <= band.right(); ++x)
            ratios.push_back(contrast(screen.pixel(x, y), out.background));
    std::sort(ratios.begin(), ratios.end());
    out.textContrast = ratios[std::size_t(double(ratios.size() - 1) * 0.99)];
    return out;
}

struct RunningApp : AppRun {
    bool tool(const char* program, const QStringList& args, const QByteArray& input = {})
    {
        QProcess p;
        p.setProcessEnvironment(environment());
        p.start(findTool(program), args);
        if (!p.waitForStarted(patienceMs))
            return false;
        if (!input.isEmpty())
            p.write(input);
        p.closeWriteChannel();
        return p.waitForFinished(patienceMs) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }
    // The band's reading once its text reads against its background, or the last one taken. Read
    // after the state is traced, until the pixels hold: the panel paints late on a starved machine,
    // and a row fading in has less contrast than at rest, never more; rows drawn in the platform's
    // light colours never get there.
    Reading settledReading(const QRect& band)
    {
        Reading reading;
        screenShows([&](const QImage& shot) {
            reading = readBand(shot, band);
            return reading.textContrast >= 4.5;
        });
        return reading;
    }
    // The text band of the first row whose top lies `rowTop` below the top of the home panel's
    // content area, from its icon's right edge to short of its trailing end.
    std::optional<QRect> firstRowBand(double rowTop, double rowTextHeight)
    {
        using HomeUI::Home;
        const double width = 428; // the home panel
        const double left = -width / 2 + Home::contentSide + 56;
        const double right = width / 2 - Home::contentSide - 30;
        const auto topLeft = surfacePointOnScreen({left, Home::contentTop + rowTop});
        const auto bottomRight = surfacePointOnScreen({right, Home::contentTop + rowTop + rowTextHeight});
        if (!topLeft || !bottomRight)
            return std::nullopt;
        return QRect(*topLeft, *bottomRight);
    }
};

} // namespace

TEST(ListContrastApp, ActivityAndClipboardRowsReadAgainstTheirOwnBackground)
{
    RunningApp a;
    VESK_REQUIRE(a.servicesReady(), "Xvfb, PulseAudio and dbus-daemon");
    for (const char* program : {"openbox", "xdotool", "notify-send", "xclip", "ffmpeg"})
        VESK_REQUIRE_TOOL(findTool(program), program);
    // A click on the island opens the Activity tab.
    a.setting(Pref::notchClickOpens, QStringLiteral("activity"));
    a.start();

    ASSERT_TRUE(a.tool("notify-send", {"-a", "Calendar", "Design review at 3 pm", "Room 4, bring the printed drafts"}));
    ASSERT_TRUE(a.waitFor(QStringLiteral("notification banners: 1 new"))) << a.trace.constData();
    ASSERT_TRUE(a.tool("xclip", {"-selection", "clipboard"}, "The quick brown fox jumps over the lazy dog"));
    ASSERT_TRUE(a.waitFor(QStringLiteral("clipboard: 1 items"))) << a.trace.constData();
    ASSERT_TRUE(a.waitFor(QStringLiteral("presenter surface → resting"))) << a.trace.constData();

    const auto island = a.surfacePointOnScreen({0, 12});
    ASSERT_TRUE(island);
    ASSERT_TRUE(a.clickAt(*island));
    ASSERT_TRUE(a.waitFor(QStringLiteral("presenter surface → home"))) << a.trace.constData();
    ASSERT_TRUE(a.waitFor(QStringLiteral("island: expanded at rest (home)"))) << a.trace.constData();

    // The first row under the tab's header (30) and the column's gap (8): 58 high, its three
    // lines of text in the middle.
    const auto activityBand = a.firstRowBand(30 + 8 + 8, 42);
    ASSERT_TRUE(activityBand);
    const Reading activity = a.settledReading(*activityBand);
    EXPECT_GE(activity.textContrast, 4.5) << "activity row background " << qPrintable(QColor(activity.background).name());

    // The clipboard tab's button: the second of the trailing group, left of the gear (20 wide,
    // 8 from the edge, 6 apart), each button 28 wide in a group padded by 1.
    using HomeUI::Home;
    const double clipboardX = 428.0 / 2 - 8 - 20 - 6 - 1 - Home::buttonSide / 2;
    const auto clipboardButton = a.surfacePointOnScreen({clipboardX, Home::headerOffset + Home::headerHeight / 2});
    ASSERT_TRUE(clipboardButton);
    ASSERT_TRUE(a.clickAt(*clipboardButton));
    ASSERT_TRUE(a.waitFor(QStringLiteral("home: clipboard tab at rest"))) << a.trace.constData();

    // The first card under the header (30), the search field (30) and two gaps (8): its text
    // line and its footer.
    const auto clipBand = a.firstRowBand(30 + 8 + 30 + 8 + 8, 36);
    ASSERT_TRUE(clipBand);
    const Reading clip = a.settledReading(*clipBand);
    EXPECT_GE(clip.textContrast, 4.5) << "clipboard card background " << qPrintable(QColor(clip.background).name());
}

} // namespace vesk::test::list_contrast_app_test
