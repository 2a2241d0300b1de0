/*
 * Checks the settings window's looks: the pane names, the sidebar and its rows, the choice of pane
 * and the icon tiles. Setting the router's pane drives the view, which marks the matching row and
 * builds the pane. Animated tests own a fake clock that the AnimationEngine reads, so motion
 * happens when a test moves the clock and then ticks the engine. Drawing is checked by rendering
 * widgets into images and reading pixels back.
 */
#include "SettingsTestSupport.h"

#include "vesk/island/drawing/Symbols.h"
#include "vesk/island/motion/AnimationEngine.h"
#include "vesk/settings/IconTile.h"
#include "vesk/settings/SettingsRouter.h"
#include "vesk/settings/SettingsSidebar.h"
#include "vesk/settings/SettingsView.h"
#include "vesk/settings/SidebarRow.h"

#include <QCoreApplication>
#include <QEnterEvent>
#include <QLabel>

#include <cmath>

namespace vesk {
namespace {

using namespace vesk::test;

TEST(SettingsPane, TitlesAreIdentitiesAndSymbolsHaveFilledForms)
{
    EXPECT_EQ(settingsPaneNamed("Status"), SettingsPane::capabilities);
    EXPECT_EQ(settingsPaneNamed("Gestures"), SettingsPane::guide);
    // The lookup is case-sensitive: a title in lower case finds no pane.
    EXPECT_EQ(settingsPaneNamed("status"), std::nullopt);
    EXPECT_EQ(filledSymbol(SettingsPane::general), "gearshape.fill");
    EXPECT_EQ(tint(SettingsPane::labs), QColor(122, 107, 255));
}

TEST(SettingsView, SidebarWidthsFollowTheStoredCollapseAndTheRouterPicksThePane)
{
    ScopedDefaults defaults;
    SettingsRouter router;
    double now = 0;
    // The engine reads the time through this reference, so now is declared first and outlives it.
    // Nothing moves until the test raises now and calls tick().
    AnimationEngine engine([&] { return now; });
    SettingsView view(router, nullptr, &engine);
    view.resize(SettingsView::minimumContent);
    view.show();
    settle();
    EXPECT_EQ(view.minimumSize(), QSize(900, 640));
    EXPECT_EQ(view.sidebar()->width(), 240);
    EXPECT_TRUE(view.sidebar()->row(SettingsPane::general)->selected());
    auto* tile = view.paneView()->findChild<IconTile*>("heroTile");
    ASSERT_TRUE(tile);
    EXPECT_EQ(tile->size(), QSize(44, 44));

    router.pane.set(std::nullopt); // none counts as General
    EXPECT_TRUE(view.sidebar()->row(SettingsPane::general)->selected());
    router.pane.set(SettingsPane::guide);
    settle();
    EXPECT_TRUE(view.sidebar()->row(SettingsPane::guide)->selected());
    EXPECT_FALSE(view.sidebar()->row(SettingsPane::general)->selected());
    EXPECT_TRUE(texts(*view.paneView()).contains("How to use the island"));

    // A click on a row routes; the collapse button stores the new width.
    view.sidebar()->row(SettingsPane::labs)->click();
    EXPECT_EQ(router.shown(), SettingsPane::labs);
    view.sidebar()->findChild<QAbstractButton*>("sidebarToggle")->click();
    // Runs the events but leaves the clock alone, so the width must still be the old one.
    settle();
    // The column narrows on the shared spring, not at once.
    EXPECT_EQ(view.sidebar()->width(), 240);
    now += 0.05;
    engine.tick();
    // The tick moves the animation; the pending layout work needs this pass before width() is
    // read.
    settle();
    // A width strictly between 68 and 240 shows the column under way; a jump would land on one of
    // the ends.
    EXPECT_LT(view.sidebar()->width(), 240);
    EXPECT_GT(view.sidebar()->width(), 68);
    now += 2;
    engine.tick();
    settle();
    EXPECT_EQ(view.sidebar()->width(), 68);
    EXPECT_TRUE(defaults->read(Pref::settingsSidebarCollapsed));
    EXPECT_EQ(view.sidebar()->findChild<QAbstractButton*>("sidebarToggle")->toolTip(), "Show the sidebar");
    // The collapsed column has no room for titles, so the tooltip carries the title instead.
    EXPECT_EQ(view.sidebar()->row(SettingsPane::labs)->toolTip(), "Labs");
}

// Every row's subtitle shows whole in the expanded sidebar, also while selected (the chevron then
// takes room): none is cut to "…" with the rest left to its tooltip.
TEST(SettingsView, EverySidebarSubtitleFitsItsRow)
{
    ScopedDefaults defaults;
    SettingsRouter router;
    SettingsView view(router);
    view.resize(SettingsView::minimumContent);
    view.show();
    settle();
    for (SettingsPane pane : allSettingsPanes) {
        router.pane.set(pane);
        settle();
        SidebarRow* row = view.sidebar()->row(pane);
        ASSERT_TRUE(row->selected());
        QImage image(row->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        // Paints the row before the tooltip is read, so that a tooltip set on finding cut text
        // while painting would be noticed.
        row->render(&image, {}, {}, QWidget::RenderFlags());
        EXPECT_TRUE(row->toolTip().isEmpty()) << "cut: " << subtitle(pane).toStdString();
    }
}

TEST(SidebarRow, SelectionAndHoverFadeOnTheSharedSpring)
{
    double now = 0;
    AnimationEngine engine([&] { return now; });
    SidebarRow row(SettingsPane::labs, &engine);
    row.resize(200, 42);
    row.show();
    // Time moves first and the tick second, because the tick works from the clock's new value.
    auto step = [&](double seconds) {
        now += seconds;
        engine.tick();
    };
    row.setSelected(true);
    EXPECT_TRUE(row.selected());
    // Read before any tick: the state has changed already, but the look has barely begun to
    // follow.
    EXPECT_LT(row.selectionProgress(), 0.05) << "the selected look does not jump in";
    step(0.05);
    EXPECT_GT(row.selectionProgress(), 0.05);
    EXPECT_LT(row.selectionProgress(), 0.95);
    step(2);
    EXPECT_DOUBLE_EQ(row.selectionProgress(), 1);

    // The event is sent straight to the row, so the test does not depend on where the real pointer
    // is.
    QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
    QCoreApplication::sendEvent(&row, &enter);
    EXPECT_TRUE(row.hovering());
    EXPECT_LT(row.hoverProgress(), 0.05);
    step(0.05);
    EXPECT_GT(row.hoverProgress(), 0.05);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&row, &leave);
    // Hovering ends while the fade-in is still under way, so the spring has to turn round and come
    // to rest at exactly 0.
    step(2);
    EXPECT_DOUBLE_EQ(row.hoverProgress(), 0);

    // Mid-way, the row draws between its two looks: the accent bar is partly there.
    row.setSelected(false);
    // Lets the earlier selection fade out fully, so that the 0.03 seconds below start from the
    // plain look.
    step(2);
    row.setSelected(true);
    step(0.03);
    QImage image(row.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    row.render(&image, {}, {}, QWidget::RenderFlags());
    // The row is 42 high, so this samples the left edge at mid-height. On the transparent image,
    // alpha 0 would mean no bar and nearly 255 a finished one.
    const int barAlpha = image.pixelColor(1, 21).alpha();
    EXPECT_GT(barAlpha, 0);
    EXPECT_LT(barAlpha, 250);
}

// Every pane's row draws its glyph, plain and selected (a blank tile is a missing glyph), and its
// hero tile draws the filled form or, where there is none, the plain one.
TEST(SidebarRow, EveryPanesIconDrawsInBothLooks)
{
    // This clock never advances, so the selected look checked below cannot come from an animation.
    double now = 0;
    AnimationEngine engine([&] { return now; });
    for (SettingsPane pane : allSettingsPanes) {
        SCOPED_TRACE(title(pane).toStdString());
        EXPECT_TRUE(Symbols::has(baseSymbol(pane)));
        EXPECT_TRUE(Symbols::has(filledSymbol(pane)));
        SidebarRow row(pane, &engine);
        row.resize(200, 42);
        for (bool selected : {false, true}) {
            row.setSelected(selected); // not shown: drawn at once in the new look
            QImage image(row.size(), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            row.render(&image, {}, {}, QWidget::RenderFlags());
            // The glyph's box inside the 28-point tile at 10, 7.
            int ink = 0;
            // Covers 13 by 13 pixels, 169 in all, around the middle of the tile.
            for (int y = 15; y < 28; ++y)
                for (int x = 18; x < 31; ++x) {
                    const QColor c = image.pixelColor(x, y);
                    // The selected glyph is told from its coloured tile by being near white: Labs'
                    // tint has red 122, so the tile alone adds nothing. The plain glyph is told
                    // from what lies behind it by alpha. Each matching pixel adds one.
                    ink += selected ? c.red() > 230 && c.green() > 230 && c.blue() > 230 : c.alpha() > 100;
                }
            EXPECT_GT(ink, 12) << (selected ? "selected" : "plain");
        }
    }
}

TEST(SettingsView, StartsCollapsedWhenStoredAndRendersOffscreen)
{
    ScopedDefaults defaults;
    // Written before the view is built, since the first width must already be the collapsed one.
    defaults->write(Pref::settingsSidebarCollapsed, true);
    SettingsRouter router;
    SettingsView view(router);
    view.resize(SettingsView::minimumContent);
    view.show();
    settle();
    EXPECT_EQ(view.sidebar()->width(), 68);
    QImage image(view.size(), QImage::Format_ARGB32);
    // White has red 255 and fails the red limit below, so the bare background can't pass for the
    // tint.
    image.fill(Qt::white);
    view.render(&image);
    // The selected row's tile is General's tint, inside the 68-point column.
    bool tinted = false;
    for (int x = 0; x < 68 && !tinted; ++x)
        for (int y = 0; y < 200 && !tinted; ++y) {
            const QColor c = image.pixelColor(x, y);
            tinted = c.blue() > 200 && c.red() < 90 && c.green() > 180;
        }
    EXPECT_TRUE(tinted);
}

TEST(SettingsView, EachPaneComesFromItsFactoryAndIsBuiltAfreshWhenShown)
{
    ScopedDefaults defaults;
    SettingsRouter router;
    SettingsView view(router);
    int built = 0;
    view.setPaneFactory(SettingsPane::abilities, [&] {
        // Counts the factory's calls. The checks follow pane.set() without settle(), so the build
        // has to happen within that call.
        ++built;
        auto* w = new QLabel("abilities pane");
        w->setObjectName("abilitiesPane");
        return w;
    });
    router.pane.set(SettingsPane::abilities);
    EXPECT_EQ(built, 1);
    EXPECT_EQ(view.paneView()->objectName(), "abilitiesPane");
    router.pane.set(SettingsPane::abilities); // the same pane again: nothing rebuilt
    EXPECT_EQ(built, 1);
    router.pane.set(SettingsPane::general);
    router.pane.set(SettingsPane::abilities);
    EXPECT_EQ(built, 2);
    // Two labels were built by now, but the first must already have left the view's tree; one
    // merely waiting there for deletion would still be found.
    EXPECT_EQ(view.findChildren<QLabel*>("abilitiesPane").size(), 1);
}

// An "off" feature's application icon keeps a trace of its colour: saturation 0.15, not grey.
TEST(IconTile, SaturationMovesEachPixelTowardsItsLuminanceAndKeepsAlpha)
{
    QImage red(2, 1, QImage::Format_ARGB32_Premultiplied);
    red.setPixel(0, 0, qRgba(200, 0, 0, 255));
    // Red 100 at alpha 128 stands for a full red of about 100 * 255 / 128 = 199.
    red.setPixel(1, 0, qRgba(100, 0, 0, 128)); // premultiplied: half-transparent red
    // Red's share of the luminance: 0.2126 * 200 = 42.52. Green and blue are 0 and add nothing.
    const double grey = 0.2126 * 200;
    struct Case {
        double saturation;
        int red, green;
    };
    // Each channel becomes grey + (channel - grey) * saturation. At 0.15, red is 42.52 + 157.48 *
    // 0.15 = 66.14, so 66, and green is 42.52 * 0.85 = 36.14, so 36. At 0 both round to 43, and at
    // 1 the pixel is unchanged.
    for (const Case c : {Case{0.15, int(std::lround(grey + (200 - grey) * 0.15)), int(std::lround(grey * 0.85))},
                         Case{0, int(std::lround(grey)), int(std::lround(grey))}, Case{1, 200, 0}}) {
        const QImage out = IconTile::saturated(red, c.saturation);
        EXPECT_EQ(qRed(out.pixel(0, 0)), c.red) << c.saturation;
        EXPECT_EQ(qGreen(out.pixel(0, 0)), c.green) << c.saturation;
        EXPECT_EQ(qAlpha(out.pixel(1, 0)), 128) << c.saturation;
    }
    const QRgb dim = IconTile::saturated(red, 0.15).pixel(0, 0);
    EXPECT_GT(qRed(dim), qGreen(dim)) << "still reads as red";
}

} // namespace
} // namespace vesk
