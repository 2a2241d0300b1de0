#pragma once

#include "vesk/platform/ProcessTable.h"

#include <QList>

namespace vesk {

// Records what it was asked to end; ends nothing.
class SimProcessTable final : public ProcessTable {
public:
    QList<QStringList> requests;

    int terminateMatching(const QStringList& arguments) override
    {
        requests << arguments;
        return 0;
    }
};

} // namespace vesk
