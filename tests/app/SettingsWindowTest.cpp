/*
 * Opens, switches, closes and reopens the settings window and checks that one view serves
 * throughout. SettingsWindowRig supplies the platform, registry and scheduler, and the setup
 * points into it, so the rig has to outlive the window. The steps build on each other: each open
 * starts from the pane the one before left.
 */
#include "app/SettingsWindowRig.h"
#include "support/TestSupport.h"

#include "vesk/app/PlatformBackends.h"
#include "vesk/app/SettingsWindow.h"
#include "vesk/core/CapabilityRegistry.h"
#include "vesk/onboarding/PermissionCenter.h"
#include "vesk/platform/linux/NoPrivacySettings.h"
#include "vesk/platform/linux/X11Permissions.h"
#include "vesk/platform/sim/SimLoginItem.h"
#include "vesk/settings/SettingsSidebar.h"
#include "vesk/settings/SettingsView.h"
#include "vesk/settings/SidebarRow.h"

#include <QApplication>

namespace vesk {
namespace {

using namespace vesk::test;

// Counts by title among all top-level widgets, hidden ones included, so a second window is noticed
// even when it isn't showing. Each match adds 1.
int settingsWindows()
{
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        n += w->windowTitle() == QLatin1String("vesk Settings");
    return n;
}

TEST(SettingsWindow, OneWindowOpensOnTheAskedPaneAndComesBackAfterClosing)
{
    ScopedDefaults defaults;
    SettingsWindowRig rig;
    SettingsWindow settings(rig.setup());
    ASSERT_TRUE(settings.permissionCenter());
    // Nothing is gated on X11, so a permission reads as granted without having been asked for.
    EXPECT_EQ(settings.permissionCenter()->status.value().at(PermissionKind::contacts), PermissionStatus::granted);
    EXPECT_FALSE(settings.permissionCenter()->gated(PermissionKind::accessibility));
    EXPECT_EQ(settings.view(), nullptr); // made on the first open

    settings.open(SettingsPane::general);
    SettingsView* view = settings.view();
    ASSERT_TRUE(view);
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(view->paneView()->objectName(), "generalPane");

    settings.open(SettingsPane::guide); // "How to Use vesk" with the window open
    EXPECT_EQ(settings.view(), view);
    EXPECT_TRUE(view->sidebar()->row(SettingsPane::guide)->selected());
    EXPECT_EQ(settingsWindows(), 1);

    // Closing only hides the view: the same pointer is used afterwards and must stay valid.
    view->close();
    EXPECT_FALSE(view->isVisible());
    settings.open();
    EXPECT_EQ(settings.view(), view);
    EXPECT_TRUE(view->isVisible());
    EXPECT_TRUE(view->sidebar()->row(SettingsPane::guide)->selected()); // the last pane
    EXPECT_EQ(settingsWindows(), 1);

    settings.open(SettingsPane::permissions);
    EXPECT_EQ(view->paneView()->objectName(), "");
    EXPECT_TRUE(view->sidebar()->row(SettingsPane::permissions)->selected());
}

} // namespace
} // namespace vesk
