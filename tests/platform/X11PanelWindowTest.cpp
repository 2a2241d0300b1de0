// The X11 panel on a real X server: the test starts its own Xvfb and runs the checks in a child
// copy of this test program on that display (this process is bound to the offscreen platform).
#include "vesk/platform/linux/QtScreens.h"
#include "vesk/platform/linux/X11PanelWindow.h"

#include "platform/XvfbChildRun.h"
#include "support/TestSupport.h"

#include <QGuiApplication>
#include <QTest>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/shape.h>

namespace vesk::test::x11_panel_window_test {

using namespace vesk;

namespace {

constexpr auto childSwitch = "VESK_X11_PANEL_CHILD";

// Waits until the server has handled everything Qt's own connection sent.
void syncQt()
{
    if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
        XSync(x11->display(), False);
}

std::vector<QRect> shapeRects(Display* d, Window w, int kind)
{
    int count = 0;
    int ordering = 0;
    XRectangle* r = XShapeGetRectangles(d, w, kind, &count, &ordering);
    std::vector<QRect> out;
    for (int i = 0; i < count; ++i)
        out.emplace_back(r[i].x, r[i].y, r[i].width, r[i].height);
    if (r)
        XFree(r);
    return out;
}

} // namespace

// This process is bound to the offscreen platform, so the test starts its own Xvfb and runs
// itself again in a child on that display; the child (marked by the switch) does the checks.
TEST(X11PanelOnDisplay, PanelWindowOnXvfb)
{
    if (!inXvfbChild(childSwitch)) {
        runInXvfbChild(childSwitch, QStringLiteral("X11PanelOnDisplay.PanelWindowOnXvfb"), QStringLiteral("1512x982x24"));
        return;
    }

    // The screen in the island's coordinates.
    QtScreens screens;
    const auto list = screens.screens();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].frame, QRectF(0, 0, 1512, 982));
    EXPECT_FALSE(list[0].auxiliaryTopLeftArea);
    EXPECT_EQ(list[0].safeAreaTopInset, 0);

    Display* d = XOpenDisplay(nullptr); // our own connection: what the server really holds
    ASSERT_TRUE(d);

    QWidget content;
    {
        X11PanelWindow panel;
        panel.setStaysOnTop(true);
        panel.setContent(&content);
        // Centred on a 200 pt notch in the middle of the top edge: (756 − 380, 982 − 500).
        panel.setFrame(QRectF(376, 482, 760, 500));
        panel.setClickThrough(false);
        panel.setInputRegion(QRegion(270, 0, 220, 37));
        panel.setVisibleRegion(QRegion(272, 0, 216, 37));
        panel.raise();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.widget(), test::patienceMs));
        EXPECT_EQ(panel.frame(), QRectF(376, 482, 760, 500));
        EXPECT_EQ(content.geometry(), QRect(0, 0, 760, 500)) << "the content fills the panel";
        EXPECT_FALSE(panel.requestKeyboard()) << "it does not allow the keyboard";

        syncQt();
        const Window win = Window(panel.nativeId());
        ASSERT_NE(win, 0u);
        XWindowAttributes attributes;
        ASSERT_TRUE(XGetWindowAttributes(d, win, &attributes));
        EXPECT_EQ(attributes.map_state, IsViewable);
        EXPECT_TRUE(attributes.override_redirect) << "outside the window manager: every desktop, no task bar";
        EXPECT_EQ(attributes.width, 760);
        EXPECT_EQ(attributes.height, 500);
        int rootX = -1;
        int rootY = -1;
        Window childWindow = 0;
        XTranslateCoordinates(d, win, DefaultRootWindow(d), 0, 0, &rootX, &rootY, &childWindow);
        EXPECT_EQ(rootX, 376);
        EXPECT_EQ(rootY, 0) << "hanging from the top edge";

        EXPECT_EQ(shapeRects(d, win, ShapeInput), std::vector<QRect>{QRect(270, 0, 220, 37)})
            << "clicks outside the island pass through";
        EXPECT_FALSE(panel.compositorRunning());
        EXPECT_EQ(shapeRects(d, win, ShapeBounding), std::vector<QRect>{QRect(272, 0, 216, 37)})
            << "without a compositor the window is cut to what is drawn";

        panel.setClickThrough(true);
        syncQt();
        EXPECT_TRUE(shapeRects(d, win, ShapeInput).empty());

        // A compositor appears (someone owns _NET_WM_CM_S0): the window is left whole.
        const Window owner = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
        XSetSelectionOwner(d, XInternAtom(d, "_NET_WM_CM_S0", False), owner, CurrentTime);
        XSync(d, False);
        EXPECT_TRUE(panel.compositorRunning());
        panel.setVisibleRegion(QRegion(272, 0, 216, 37));
        syncQt();
        EXPECT_EQ(shapeRects(d, win, ShapeBounding), std::vector<QRect>{QRect(0, 0, 760, 500)});
        XDestroyWindow(d, owner);

        // The keyboard: taken, then given back only while the server still gives it to the panel.
        // Another window that took it first (the person switched applications; Qt has not read
        // its focus-out yet) keeps it.
        panel.setAcceptsKeyboard(true);
        // Without a window manager here, the keys are handed to the panel directly.
        const auto giveKeysToPanel = [&] {
            XSetInputFocus(d, win, RevertToParent, CurrentTime);
            XSync(d, False);
            return QTest::qWaitFor([&] { return panel.hasKeyboard(); }, test::patienceMs);
        };
        ASSERT_TRUE(giveKeysToPanel());
        const Window other = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 600, 100, 100, 0, 0, 0);
        XMapWindow(d, other);
        XSync(d, False);
        XSetInputFocus(d, other, RevertToParent, CurrentTime);
        XSync(d, False);
        ASSERT_TRUE(panel.hasKeyboard()) << "Qt has not heard of it yet";
        panel.releaseKeyboard();
        syncQt();
        Window focus = 0;
        int revertTo = 0;
        XGetInputFocus(d, &focus, &revertTo);
        EXPECT_EQ(focus, other);
        // Taken again and given back with nobody else holding it: the keys follow the pointer.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !panel.hasKeyboard(); }, test::patienceMs));
        ASSERT_TRUE(giveKeysToPanel());
        panel.releaseKeyboard();
        syncQt();
        XGetInputFocus(d, &focus, &revertTo);
        EXPECT_EQ(focus, Window(PointerRoot));
        XDestroyWindow(d, other);
    }
    EXPECT_EQ(content.parent(), nullptr) << "the panel never owns its content";
    XCloseDisplay(d);
}

// Where the compositor reads no X input shape (XWayland's), the X window covers only the regions'
// bounding box; the frame, the content's coordinates and the shapes stay as the caller set them.
TEST(X11PanelOnDisplay, PanelWindowFittedToItsRegions)
{
    if (!inXvfbChild(childSwitch)) {
        runInXvfbChild(childSwitch, QStringLiteral("X11PanelOnDisplay.PanelWindowFittedToItsRegions"), QStringLiteral("1512x982x24"));
        return;
    }
    Display* d = XOpenDisplay(nullptr);
    ASSERT_TRUE(d);
    const auto placed = [d](Window w) {
        XWindowAttributes attributes;
        XGetWindowAttributes(d, w, &attributes);
        int x = -1;
        int y = -1;
        Window child = 0;
        XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, &x, &y, &child);
        return QRect(x, y, attributes.width, attributes.height);
    };

    QWidget content;
    X11PanelWindow panel(X11PanelWindow::Extent::regions);
    panel.setContent(&content);
    panel.setFrame(QRectF(376, 482, 760, 500));
    panel.setInputRegion(QRegion(270, 0, 220, 37));
    panel.setVisibleRegion(QRegion(272, 0, 216, 37) + QRegion(300, 37, 160, 10));
    panel.raise();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.widget(), test::patienceMs));
    syncQt();
    const Window win = Window(panel.nativeId());
    EXPECT_EQ(panel.frame(), QRectF(376, 482, 760, 500));
    EXPECT_EQ(placed(win), QRect(376 + 270, 0, 220, 47)) << "the input and the visible regions' bounding box";
    EXPECT_EQ(content.geometry(), QRect(-270, 0, 760, 500)) << "the content keeps the panel's coordinates";
    EXPECT_EQ(content.mapToGlobal(QPoint(0, 0)), QPoint(376, 0));
    EXPECT_EQ(shapeRects(d, win, ShapeInput), std::vector<QRect>{QRect(0, 0, 220, 37)});

    // It follows the regions as they grow (an expanding card) and shrink again.
    panel.setInputRegion(QRegion(100, 0, 560, 300));
    panel.setVisibleRegion(QRegion(100, 0, 560, 300));
    syncQt();
    EXPECT_EQ(placed(win), QRect(376 + 100, 0, 560, 300));
    EXPECT_EQ(content.geometry(), QRect(-100, 0, 760, 500));
    EXPECT_EQ(shapeRects(d, win, ShapeInput), std::vector<QRect>{QRect(0, 0, 560, 300)});

    // Click-through with nothing drawn: one pixel that takes no click.
    panel.setVisibleRegion(QRegion());
    panel.setClickThrough(true);
    syncQt();
    EXPECT_EQ(placed(win), QRect(376, 0, 1, 1));
    EXPECT_TRUE(shapeRects(d, win, ShapeInput).empty());
    EXPECT_EQ(panel.frame(), QRectF(376, 482, 760, 500));

    // A new frame (another screen) carries the window along.
    panel.setClickThrough(false);
    panel.setFrame(QRectF(0, 482, 760, 500));
    syncQt();
    EXPECT_EQ(placed(win), QRect(100, 0, 560, 300));
    XCloseDisplay(d);
}

} // namespace vesk::test::x11_panel_window_test
