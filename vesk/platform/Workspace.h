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
};

} // namespace vesk
