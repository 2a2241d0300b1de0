#include "vesk/core/StoredFile.h"

#include "vesk/core/TextSafety.h"
#include "vesk/core/Trace.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vesk::StoredFile {

namespace {

QString couldNotBeRead(int error)
{
    return QStringLiteral("could not be read (%1)").arg(QString::fromLocal8Bit(std::strerror(error)));
}

QString asideName(const QString& path, const QDateTime& now, int attempt)
{
    QString name = path + QStringLiteral(".corrupt-") + now.toString(QStringLiteral("yyyyMMdd'T'HHmmss.zzz'Z'"));
    if (attempt > 0)
        name += QLatin1Char('-') + QString::number(attempt + 1);
    return name;
}

} // namespace

QString tooLarge(qint64 maxBytes) { return QStringLiteral("is larger than %1 bytes").arg(maxBytes); }

Opened& Opened::operator=(Opened&& other) noexcept
{
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
        m_size = other.m_size;
    }
    return *this;
}

Opened::~Opened()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

Open open(const QString& path, qint64 maxBytes)
{
    const QByteArray native = QFile::encodeName(path);
    if (path.isEmpty() || path.contains(QChar(0)))
        return Absent{};
    // Looked at before it is opened: opening a device may do something of its own.
    struct stat named {};
    if (::lstat(native.constData(), &named) != 0) {
        const int error = errno;
        return error == ENOENT ? Open(Absent{}) : Open(Refused{couldNotBeRead(error)});
    }
    if (S_ISLNK(named.st_mode))
        return Refused{QStringLiteral("is a link")};
    if (!S_ISREG(named.st_mode))
        return Refused{QStringLiteral("is not a regular file")};
    if (named.st_size > maxBytes)
        return Refused{tooLarge(maxBytes)};
    // No blocking and no following a link even if the entry was swapped since the look: what is
    // opened is checked again on its descriptor.
    int fd;
    do
        fd = ::open(native.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT)
            return Absent{};
        if (error == ELOOP)
            return Refused{QStringLiteral("is a link")};
        if (error == ENXIO || error == ENODEV || error == EISDIR)
            return Refused{QStringLiteral("is not a regular file")};
        return Refused{couldNotBeRead(error)};
    }
    const auto refuse = [fd](QString reason) {
        ::close(fd);
        return Open(Refused{std::move(reason)});
    };
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return refuse(couldNotBeRead(errno));
    if (!S_ISREG(st.st_mode))
        return refuse(QStringLiteral("is not a regular file"));
    if (st.st_size > maxBytes)
        return refuse(tooLarge(maxBytes));
    // A regular file: reads may wait for the disk like any other.
    if (const int flags = ::fcntl(fd, F_GETFL); flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return Opened(fd, qint64(st.st_size));
}

Read read(const QString& path, qint64 maxBytes)
{
    Open open = StoredFile::open(path, maxBytes);
    if (auto* absent = std::get_if<Absent>(&open))
        return *absent;
    if (auto* refused = std::get_if<Refused>(&open))
        return std::move(*refused);
    const Opened& file = std::get<Opened>(open);
    const int fd = file.fd();
    // The size is a hint (the file may grow while read): the read itself stops one byte past the cap.
    QByteArray bytes;
    bytes.resize(qsizetype(std::min<qint64>(maxBytes, std::max<qint64>(file.size(), 0)) + 1));
    qsizetype filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            if (filled > maxBytes)
                return Refused{tooLarge(maxBytes)};
            bytes.resize(qsizetype(std::min<qint64>(maxBytes + 1, qint64(filled) * 2 + 4096)));
        }
        const ssize_t n = ::read(fd, bytes.data() + filled, size_t(bytes.size() - filled));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return Refused{couldNotBeRead(errno)};
        if (n == 0)
            break;
        filled += n;
    }
    if (filled > maxBytes)
        return Refused{tooLarge(maxBytes)};
    bytes.truncate(filled);
    return bytes;
}

// Where the elements of the JSON array in `file` lie: looked at by its first and last bytes only
// (a big file costs no read); none when it is no array by them (`noArray`) or an empty one.
std::optional<FileStretch> arrayElements(const Opened& file, bool& noArray)
{
    constexpr qint64 edge = 4096;
    const qint64 size = file.size();
    const qint64 tailFrom = std::max<qint64>(0, size - edge);
    QByteArray head(qsizetype(std::min(size, edge)), Qt::Uninitialized);
    QByteArray tail(qsizetype(size - tailFrom), Qt::Uninitialized);
    noArray = ::pread(file.fd(), head.data(), size_t(head.size()), 0) != head.size()
              || ::pread(file.fd(), tail.data(), size_t(tail.size()), tailFrom) != tail.size();
    if (noArray)
        return std::nullopt;
    // The bytes at either end; the middle, never looked at, counts as text.
    const auto at = [&](qint64 i) { return i < head.size() ? head[i] : i >= tailFrom ? tail[i - tailFrom] : 'x'; };
    const auto blank = [&](qint64 i) {
        const char c = at(i);
        return c == ' ' || c == '\n' || c == '\r' || c == '\t';
    };
    qint64 from = 0;
    qint64 to = size; // one past the last byte
    while (from < to && blank(from))
        ++from;
    while (to > from && blank(to - 1))
        --to;
    noArray = to - from < 2 || at(from) != '[' || at(to - 1) != ']';
    if (noArray)
        return std::nullopt;
    ++from;
    --to;
    while (from < to && blank(from))
        ++from;
    while (to > from && blank(to - 1))
        --to;
    if (to <= from)
        return std::nullopt;
    return FileStretch{file.fd(), from, to - from};
}

QString setAside(const QString& path)
{
    const QByteArray from = QFile::encodeName(path);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString to = asideName(path, now, attempt);
        const QByteArray target = QFile::encodeName(to);
        int moved = ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE);
        if (moved != 0 && (errno == EINVAL || errno == ENOSYS)) {
            // A file system without RENAME_NOREPLACE: look first, then move.
            struct stat st {};
            if (::lstat(target.constData(), &st) == 0)
                continue;
            moved = ::rename(from.constData(), target.constData());
        }
        if (moved == 0) {
            struct stat st {};
            if (::lstat(target.constData(), &st) == 0 && S_ISREG(st.st_mode))
                ::chmod(target.constData(), 0600);
            return to;
        }
        if (errno != EEXIST)
            return {};
    }
    return {};
}

bool setAsideTraced(const QString& area, const QString& path, const QString& reason)
{
    const QString moved = setAside(path);
    const QString head = area + QStringLiteral(": ") + traceSafe(QFileInfo(path).fileName()) + QLatin1Char(' ') + reason;
    if (moved.isEmpty())
        Trace::write(head + QStringLiteral(" and could not be moved aside"));
    else
        Trace::write(head + QStringLiteral("; moved it to ") + traceSafe(QFileInfo(moved).fileName()));
    return !moved.isEmpty();
}

} // namespace vesk::StoredFile
