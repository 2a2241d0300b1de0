#include "vesk/platform/OutsideFile.h"

#include <QFile>

#include <algorithm>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vesk {

std::variant<QByteArray, OutsideFile::Failure> OutsideFile::read(const QString& path, qint64 maxBytes, Links links)
{
    if (path.isEmpty() || path.contains(QChar(0)) || maxBytes < 0)
        return Failure::cannotOpen;
    // O_NONBLOCK: opening a FIFO or a tty must not wait for its other end; O_NOCTTY: a terminal never
    // becomes ours by being opened.
    int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    if (links == Links::refuse)
        flags |= O_NOFOLLOW;
    int fd;
    do
        fd = ::open(QFile::encodeName(path).constData(), flags);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return Failure::cannotOpen;
    const auto done = [fd](std::variant<QByteArray, Failure> result) {
        ::close(fd);
        return result;
    };
    struct stat st{};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return done(Failure::notRegular);
    if (st.st_size > maxBytes)
        return done(Failure::tooLarge);
    // The size is only a hint (a file in /proc says 0, a file may grow): the read itself is bounded.
    QByteArray bytes;
    bytes.resize(qsizetype(std::min<qint64>(maxBytes, std::max<qint64>(st.st_size, 0)) + 1));
    qsizetype filled = 0;
    while (true) {
        if (filled == bytes.size()) {
            if (filled > maxBytes)
                return done(Failure::tooLarge);
            bytes.resize(qsizetype(std::min<qint64>(maxBytes + 1, qint64(filled) * 2 + 4096)));
        }
        const ssize_t n = ::read(fd, bytes.data() + filled, size_t(bytes.size() - filled));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return done(Failure::readFailed);
        if (n == 0)
            break;
        filled += n;
    }
    if (filled > maxBytes)
        return done(Failure::tooLarge);
    bytes.truncate(filled);
    return done(std::move(bytes));
}

const char* OutsideFile::toString(Failure failure)
{
    switch (failure) {
    case Failure::cannotOpen: return "cannotOpen";
    case Failure::notRegular: return "notRegular";
    case Failure::tooLarge: return "tooLarge";
    case Failure::readFailed: return "readFailed";
    }
    return "cannotOpen";
}

} // namespace vesk
