#pragma once

#include "vesk/platform/ProcessTable.h"

#include <QString>

namespace vesk {

// This user's processes from /proc: each one's NUL-separated command line, read as plain bytes.
class ProcProcessTable final : public ProcessTable {
public:
    // Empty: "/proc".
    explicit ProcProcessTable(QString procRoot = {});
    int terminateMatching(const QStringList& arguments) override;

private:
    QString m_root;
};

} // namespace vesk
