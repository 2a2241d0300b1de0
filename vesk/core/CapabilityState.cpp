/*
 * Turns statuses and permissions into text, hashes and optional payloads, and builds the state of
 * a capability that cannot be served. A permission has storage for both payloads whatever its
 * case, so the accessors check the case before they hand one out. The toString functions give raw
 * names, while description() gives wording for display and builds its folder text on the raw name.
 */
#include "vesk/core/CapabilityState.h"

namespace vesk {

QString toString(CapabilityStatus status)
{
    // There is no default branch, so a compiler that checks switches can point out a new status
    // that has no text here.
    switch (status) {
    case CapabilityStatus::available: return QStringLiteral("available");
    case CapabilityStatus::requiresPermission: return QStringLiteral("requiresPermission");
    case CapabilityStatus::experimental: return QStringLiteral("experimental");
    case CapabilityStatus::unavailable: return QStringLiteral("unavailable");
    case CapabilityStatus::mock: return QStringLiteral("mock");
    }
    return {};
}

std::optional<QString> Permission::bundleID() const
{
    if (m_case != Case::automation)
        return std::nullopt;
    return m_bundleID;
}

std::optional<Permission::Folder> Permission::folderValue() const
{
    // The constructor fills in desktop for every other case, so without this check an
    // accessibility permission would claim the desktop folder.
    if (m_case != Case::folder)
        return std::nullopt;
    return m_folder;
}

QString Permission::description() const
{
    switch (m_case) {
    case Case::automation: return QStringLiteral("Automation (") + m_bundleID + QLatin1Char(')');
    case Case::folder: {
        // The raw name is lower case, so "documents" becomes "Documents" and then "Documents
        // folder".
        QString name = toString(m_folder);
        name[0] = name[0].toUpper();
        return name + QStringLiteral(" folder");
    }
    case Case::accessibility: return QStringLiteral("Accessibility");
    case Case::inputMonitoring: return QStringLiteral("Input Monitoring");
    case Case::screenRecording: return QStringLiteral("Screen Recording");
    case Case::calendars: return QStringLiteral("Calendars");
    case Case::contacts: return QStringLiteral("Contacts");
    case Case::pasteAccess: return QStringLiteral("Paste access");
    case Case::fullDiskAccess: return QStringLiteral("Full Disk Access");
    }
    return {};
}

size_t qHash(const Permission& permission, size_t seed)
{
    // An absent payload hashes as an empty string or as desktop. This keeps equal permissions at
    // equal hashes, and the kind still separates the desktop folder from cases without a folder.
    return qHashMulti(seed, int(permission.kind()), permission.bundleID().value_or(QString()),
                      int(permission.folderValue().value_or(Permission::Folder::desktop)));
}

QString toString(Permission::Case c)
{
    switch (c) {
    case Permission::Case::automation: return QStringLiteral("automation");
    case Permission::Case::folder: return QStringLiteral("folder");
    case Permission::Case::accessibility: return QStringLiteral("accessibility");
    case Permission::Case::inputMonitoring: return QStringLiteral("inputMonitoring");
    case Permission::Case::screenRecording: return QStringLiteral("screenRecording");
    case Permission::Case::calendars: return QStringLiteral("calendars");
    case Permission::Case::contacts: return QStringLiteral("contacts");
    case Permission::Case::pasteAccess: return QStringLiteral("pasteAccess");
    case Permission::Case::fullDiskAccess: return QStringLiteral("fullDiskAccess");
    }
    return {};
}

QString toString(Permission::Folder folder)
{
    switch (folder) {
    case Permission::Folder::desktop: return QStringLiteral("desktop");
    case Permission::Folder::documents: return QStringLiteral("documents");
    case Permission::Folder::downloads: return QStringLiteral("downloads");
    }
    return {};
}

CapabilityState CapabilityState::unavailable(Capability capability, std::optional<QString> providerID,
                                             const QString& reason)
{
    // The values are matched to the fields by position, so this list must follow the declaration
    // order in CapabilityState.
    return CapabilityState{capability, CapabilityStatus::unavailable, ImplementationPath::unavailable,
                           std::move(providerID), std::nullopt, {}, reason};
}

} // namespace vesk
