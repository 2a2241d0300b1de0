#pragma once

#include <QByteArray>
#include <QString>

#include <variant>

namespace vesk {

// Reads a file someone else named (a client's picture path, a player's artwork, a bundle inside the
// Downloads folder) so that it costs no more than a bounded read: opened without blocking and
// close-on-exec, checked on the open descriptor rather than by name (a swap after a check changes
// nothing), regular files only, at most `maxBytes`. Never a FIFO, a device or a folder.
class OutsideFile {
public:
    enum class Links {
        refuse, // the last component must not be a symbolic link
        follow, // a link is followed; what it leads to must still be a regular file
    };
    enum class Failure { cannotOpen, notRegular, tooLarge, readFailed };

    static std::variant<QByteArray, Failure> read(const QString& path, qint64 maxBytes, Links links = Links::refuse);

    static const char* toString(Failure failure);
};

} // namespace vesk
