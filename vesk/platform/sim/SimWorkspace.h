#pragma once

#include "vesk/platform/Workspace.h"

#include <QHash>

namespace vesk {

// Applications from tables that tests fill.
class SimWorkspace final : public Workspace {
public:
    QHash<QString, QString> idsByName;
    QHash<QString, QString> namesByID;

    std::optional<QString> applicationIDForName(const QString& name) const override
    {
        const auto it = idsByName.constFind(name);
        return it == idsByName.cend() ? std::nullopt : std::optional(*it);
    }
    std::optional<QString> applicationName(const QString& identifier) const override
    {
        const auto it = namesByID.constFind(identifier);
        return it == namesByID.cend() ? std::nullopt : std::optional(*it);
    }
};

} // namespace vesk
