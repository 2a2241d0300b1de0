#pragma once

#include <QStringList>

namespace vesk {

// The processes of this user.
class ProcessTable {
public:
    virtual ~ProcessTable() = default;
    // Ends (SIGTERM) every process of this user, other than this one, whose argument list starts
    // with exactly `arguments`, compared element by element as plain text; waits until they are
    // gone or a short grace has passed. Answers how many were asked to end.
    virtual int terminateMatching(const QStringList& arguments) = 0;
};

} // namespace vesk
