#pragma once

#include <QString>

#include <optional>

namespace vesk {

// The applications installed for this user.
class Workspace {
public:
    virtual ~Workspace() = default;
    // The identifier of the application whose name is exactly `name` (letter case counts), or
    // nothing. On Linux the identifier is the desktop entry's id ("org.gnome.Nautilus").
    virtual std::optional<QString> applicationIDForName(const QString& name) const = 0;
    // The display name of the application with this identifier (an application identifier of
    // AppIdentifiers.h, or a desktop entry id), or nothing when none is installed.
    virtual std::optional<QString> applicationName(const QString& identifier) const = 0;
};

} // namespace vesk
