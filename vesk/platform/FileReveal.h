#pragma once

#include <QString>

namespace vesk {

// Shows a file to the user: a file-manager window with the file selected (or at least its folder).
class FileReveal {
public:
    virtual ~FileReveal() = default;
    virtual void reveal(const QString& path) = 0;
};

} // namespace vesk
