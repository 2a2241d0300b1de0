#pragma once

#include "vesk/platform/FileOpener.h"

#include <QStringList>

namespace vesk {

// Records the files it was asked to open and answers with `error` (none: success).
class SimFileOpener final : public FileOpener {
public:
    QStringList opened;
    std::optional<QString> error;

    void open(const QString& path, Completion done) override
    {
        opened << path;
        if (done)
            done(error);
    }
};

} // namespace vesk
