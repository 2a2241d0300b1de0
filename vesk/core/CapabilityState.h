#pragma once

#include "vesk/core/Capability.h"

#include <QHashFunctions>
#include <QList>
#include <QString>

#include <optional>

namespace vesk {

// How far a provider can serve a capability. Only `available` lets the registry make a provider
// active; the others are shown with their reasons. The registry's preference among candidates is
// available, requiresPermission, experimental, mock, unavailable — not the declaration order.
enum class CapabilityStatus { available, requiresPermission, experimental, unavailable, mock };

QString toString(CapabilityStatus status);

// A permission the user may have to grant.
class Permission {
public:
    enum class Case {
        automation,
        folder,
        accessibility,
        inputMonitoring,
        screenRecording,
        calendars,
        contacts,
        pasteAccess,
        fullDiskAccess,
    };
    enum class Folder { desktop, documents, downloads };

    static Permission automation(const QString& bundleID) { return Permission(Case::automation, bundleID, {}); }
    static Permission folder(Folder folder) { return Permission(Case::folder, {}, folder); }
    static Permission accessibility() { return Permission(Case::accessibility); }
    static Permission inputMonitoring() { return Permission(Case::inputMonitoring); }
    static Permission screenRecording() { return Permission(Case::screenRecording); }
    static Permission calendars() { return Permission(Case::calendars); }
    static Permission contacts() { return Permission(Case::contacts); }
    static Permission pasteAccess() { return Permission(Case::pasteAccess); }
    static Permission fullDiskAccess() { return Permission(Case::fullDiskAccess); }

    Case kind() const { return m_case; }
    // The payloads; each is present only for its own case.
    std::optional<QString> bundleID() const;
    std::optional<Folder> folderValue() const;

    // Display text: "Automation (<bundle id>)", "Downloads folder", "Accessibility", …
    QString description() const;

    bool operator==(const Permission&) const = default;

private:
    explicit Permission(Case c, QString bundleID = {}, Folder folder = Folder::desktop)
        : m_case(c), m_bundleID(std::move(bundleID)), m_folder(folder)
    {
    }

    Case m_case;
    QString m_bundleID;
    Folder m_folder;
};

// Hashing by case and payload, for QSet/QHash.
size_t qHash(const Permission& permission, size_t seed = 0);

QString toString(Permission::Case c);
QString toString(Permission::Folder folder); // its raw value: "desktop", "documents", "downloads"

// The resolved state of one capability; equal when every field is equal (the order of the missing
// permissions included).
struct CapabilityState {
    Capability capability = Capability::screenshot;
    CapabilityStatus status = CapabilityStatus::unavailable;
    ImplementationPath path = ImplementationPath::unavailable; // of the serving (or best) provider
    std::optional<QString> providerID = std::nullopt; // absent when no provider lists it
    std::optional<QString> method = std::nullopt; // short name of the mechanism
    QList<Permission> missingPermissions = {}; // still to be granted
    std::optional<QString> reason = std::nullopt; // why it is not plainly available, shown as is

    // Status and path unavailable, no method, no missing permissions.
    static CapabilityState unavailable(Capability capability, std::optional<QString> providerID, const QString& reason);

    bool operator==(const CapabilityState&) const = default;
};

} // namespace vesk
