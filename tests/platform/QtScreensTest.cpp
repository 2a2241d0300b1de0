#include "vesk/platform/linux/QtScreens.h"
#include "vesk/platform/sim/SimPanelWindow.h"
#include "vesk/platform/sim/SimScreens.h"
#include "vesk/platform/sim/SimSessionEvents.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace vesk::test::qt_screens_test {

using namespace vesk;

TEST(QtScreens, ConvertsToBottomLeftCoordinatesOnce)
{
    const QRect primary = QGuiApplication::primaryScreen()->geometry();
    const double bottom = primary.y() + primary.height();
    // A window hanging from the top of the primary screen.
    const QRectF qt(10, primary.y(), 760, 500);
    const QRectF island = QtScreens::toBottomLeft(qt);
    EXPECT_EQ(island.bottom(), bottom - primary.y()) << "its top is the screen's maxY";
    EXPECT_EQ(QtScreens::fromBottomLeft(island), qt) << "the same formula both ways";
    EXPECT_EQ(QtScreens::toBottomLeft(QPointF(5, bottom)), QPointF(5, 0));

    QtScreens screens;
    const auto list = screens.screens();
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(list[0].frame, QtScreens::toBottomLeft(QRectF(primary)));
    EXPECT_EQ(list[0].frame.y(), 0) << "the primary screen starts at the origin";
    EXPECT_FALSE(list[0].auxiliaryTopLeftArea);
    EXPECT_EQ(list[0].safeAreaTopInset, 0);
    EXPECT_TRUE(screens.mainScreen());
}

TEST(QtScreens, DisplayIdentifiersAndBuiltInPanels)
{
    EXPECT_EQ(QtScreens::displayID(QString()), 0u);
    EXPECT_EQ(QtScreens::displayID(QStringLiteral("HDMI-1")), QtScreens::displayID(QStringLiteral("HDMI-1")));
    EXPECT_NE(QtScreens::displayID(QStringLiteral("HDMI-1")), QtScreens::displayID(QStringLiteral("HDMI-2")));
    EXPECT_NE(QtScreens::displayID(QStringLiteral("HDMI-1")), 0u);
    for (const char* name : {"eDP-1", "LVDS1", "DSI-1"})
        EXPECT_TRUE(QtScreens::isBuiltInOutput(QString::fromLatin1(name))) << name;
    for (const char* name : {"HDMI-1", "DP-2", "VGA-1", ""})
        EXPECT_FALSE(QtScreens::isBuiltInOutput(QString::fromLatin1(name))) << name;
}

TEST(SimBackends, RecordAndScript)
{
    SimScreens screens;
    QSignalSpy changed(&screens, &Screens::screensChanged);
    screens.setScreens({SimScreens::notchedLaptop()});
    EXPECT_EQ(changed.size(), 1);
    EXPECT_EQ(screens.mainScreen()->displayID, 1u);

    SimPanelWindow panel;
    QSignalSpy key(&panel, &PanelWindow::keyboardChanged);
    panel.setFrame(QRectF(1, 2, 3, 4));
    EXPECT_FALSE(panel.requestKeyboard());
    panel.setAcceptsKeyboard(true);
    EXPECT_TRUE(panel.requestKeyboard());
    panel.setAcceptsKeyboard(false);
    EXPECT_EQ(panel.calls, (QStringList{"setFrame", "requestKeyboard", "setAcceptsKeyboard", "requestKeyboard", "setAcceptsKeyboard"}));
    EXPECT_EQ(key.size(), 2) << "became key, then lost it with the permission";

    SimSessionEvents events;
    QSignalSpy locked(&events, &SessionEvents::lockedChanged);
    events.setLocked(true);
    events.setLocked(true);
    EXPECT_EQ(locked.size(), 1) << "only changes are announced";
}

} // namespace vesk::test::qt_screens_test
