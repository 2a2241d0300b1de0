#pragma once

#include "vesk/platform/Workspace.h"

#include <QHash>

namespace vesk {

// Applications from a table that tests fill.
class SimWorkspace final : public Workspace {
public:
    QHash<QString, QString> idsByName;

    std::optional<QString> applicationIDForName(const QString& name) const override
    {
        const auto it = idsByName.constFind(name);
        return it == idsByName.cend() ? std::nullopt : std::optional(*it);
    }
};

} // namespace vesk
