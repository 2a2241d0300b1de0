#pragma once

#include "vesk/platform/FileReveal.h"

#include <QList>
#include <QStringList>

namespace vesk {

// Records the files it was asked to show, one list per request, and the folders it opened.
class SimFileReveal final : public FileReveal {
public:
    QStringList revealed;              // every path, in order
    QList<QStringList> requests;       // one entry per request
    QStringList openedFolders;
    void revealAll(const QStringList& paths) override
    {
        revealed << paths;
        requests << paths;
    }
    void openFolder(const QString& folder) override { openedFolders << folder; }
};

} // namespace vesk
