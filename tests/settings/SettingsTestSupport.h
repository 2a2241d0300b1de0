/*
 * Wires simulated ports into a PermissionCenter and hands both on through SettingsServices, so
 * that settings widgets can be tested against state a test sets by hand. Tests change the rig's
 * ports, call settle() to run the event queue, then use child() and texts() to read what the
 * widgets show.
 */
#pragma once

// A settings window's world in memory: sim ports, key-backed switches, a registry and a center.
#include "support/TestSupport.h"

#include "vesk/core/CapabilityRegistry.h"
#include "vesk/core/Scheduler.h"
#include "vesk/onboarding/PermissionCenter.h"
#include "vesk/platform/sim/SimFileReveal.h"
#include "vesk/platform/sim/SimLoginItem.h"
#include "vesk/platform/sim/SimPermissions.h"
#include "vesk/platform/sim/SimPrivacySettings.h"
#include "vesk/platform/sim/SimSounds.h"
#include "vesk/settings/KeyBackedSwitch.h"
#include "vesk/settings/SettingsServices.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QWidget>

namespace vesk::test {

// The services point straight at these members and both switches capture this, so a rig must stay
// at the address where it was built.
struct SettingsRig {
    ScopedDefaults defaults;
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
    SimPermissions permissions;
    SimPrivacySettings privacy;
    SimLoginItem loginItem;
    SimSounds sounds;
    SimFileReveal reveal;
    CapabilityRegistry registry;
    // Declared after the ports it is given, so it is destroyed before them.
    std::unique_ptr<PermissionCenter> center;
    SettingsServices services;

    SettingsRig()
    {
        center = std::make_unique<PermissionCenter>(permissions, privacy, nullptr, scheduler, PermissionCenter::Hooks{});
        services.registry = &registry;
        services.permissionCenter = center.get();
        services.permissions = &permissions;
        services.notifications = std::make_shared<KeyBackedSwitch>(Pref::notificationsEnabled, [this] {
            return permissions.accessibility;
        });
        services.volumeKeys = std::make_shared<KeyBackedSwitch>(Pref::volumeKeysReplaceOverlay, [this] {
            return permissions.accessibility;
        });
        services.loginItem = &loginItem;
        services.sounds = &sounds;
        services.reveal = &reveal;
        services.versionText = "1.0 (7)";
        services.diagnosticsFolder = defaults.folder() + "/logs";
    }
};

// Lets posted rebuilds run.
inline void settle()
{
    // A fixed number of passes gives work queued by an earlier pass its turn, yet cannot loop for
    // ever.
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

template <class T>
T* child(QWidget& root, const QString& name)
{
    // Searches all levels below root; null when no child has both the type and the name.
    return root.findChild<T*>(name);
}

inline QStringList texts(QWidget& root)
{
    QStringList out;
    // isVisibleTo() can hold even if root was never shown; explicitly hidden labels are left out.
    for (QLabel* l : root.findChildren<QLabel*>())
        if (l->isVisibleTo(&root))
            out << l->text();
    return out;
}

} // namespace vesk::test
