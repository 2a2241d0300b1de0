#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace vesk {

// Opens a file with the desktop's default application for its type.
class FileOpener {
public:
    // Called once on the main thread: nothing on success, else why it failed.
    using Completion = std::function<void(std::optional<QString> error)>;

    virtual ~FileOpener() = default;
    virtual void open(const QString& path, Completion done) = 0;
};

} // namespace vesk
