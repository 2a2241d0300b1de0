#include "vesk/core/PrivateFiles.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vesk {

bool ensurePrivateDirectory(const QString& path)
{
    const QString clean = QDir::cleanPath(QDir(path).absolutePath());
    if (QFileInfo(clean).isDir())
        return true;
    const QString parent = QFileInfo(clean).path();
    if (parent != clean && !QFileInfo(parent).isDir() && !ensurePrivateDirectory(parent))
        return false;
    const QByteArray native = QFile::encodeName(clean);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    return QFileInfo(clean).isDir();
}

WriteResult writeFileAtomically(const QString& path, const QByteArray& bytes)
{
    return writeFileAtomically(path, QList<WritePiece>{QByteArrayView(bytes)});
}

namespace {

bool writeAll(int fd, QByteArrayView bytes)
{
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, size_t(bytes.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        written += n;
    }
    return true;
}

bool copyStretch(int to, const FileStretch& from)
{
    loff_t offset = from.offset;
    qint64 left = from.length;
    while (left > 0) {
        const ssize_t n = ::copy_file_range(from.fd, &offset, to, nullptr, size_t(left), 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP))
            break; // copied below through memory
        if (n < 0)
            return false;
        if (n == 0) {
            errno = EIO; // the file is shorter than it was
            return false;
        }
        offset += n;
        left -= n;
    }
    QByteArray buffer(qsizetype(std::min<qint64>(left, 1 << 20)), Qt::Uninitialized);
    while (left > 0) {
        const ssize_t n = ::pread(from.fd, buffer.data(), size_t(std::min<qint64>(left, buffer.size())), offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        if (!writeAll(to, QByteArrayView(buffer.constData(), n)))
            return false;
        offset += n;
        left -= n;
    }
    return true;
}

} // namespace

WriteResult writeFileAtomically(const QString& path, const QList<WritePiece>& pieces)
{
    const QByteArray target = QFile::encodeName(path);
    QByteArray temp = target + ".tmp-XXXXXX";
    // mkstemp creates the file with mode 0600 before anything is written.
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        return {false, QString::fromLocal8Bit(std::strerror(errno))};
    auto fail = [&](int err) {
        ::close(fd);
        ::unlink(temp.constData());
        return WriteResult{false, QString::fromLocal8Bit(std::strerror(err))};
    };
    ::fchmod(fd, 0600);
    for (const WritePiece& piece : pieces) {
        bool done = false;
        if (const auto* bytes = std::get_if<QByteArrayView>(&piece))
            done = writeAll(fd, *bytes);
        else if (const auto* stretch = std::get_if<FileStretch>(&piece))
            done = copyStretch(fd, *stretch);
        else if (const auto* chunks = std::get_if<WriteChunks>(&piece)) {
            errno = 0;
            done = *chunks && (*chunks)([fd](QByteArrayView chunk) { return writeAll(fd, chunk); });
            if (!done && errno == 0)
                errno = EIO;
        }
        if (!done)
            return fail(errno);
    }
    if (::fsync(fd) != 0)
        return fail(errno);
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(temp.constData());
        return {false, QString::fromLocal8Bit(std::strerror(err))};
    }
    if (::rename(temp.constData(), target.constData()) != 0) {
        const int err = errno;
        ::unlink(temp.constData());
        return {false, QString::fromLocal8Bit(std::strerror(err))};
    }
    return {true, {}};
}

void removeStaleTemporaries(const QString& folder, const QString& targetName, int minAgeSeconds)
{
    const QString pattern = (targetName.isEmpty() ? QStringLiteral("*") : targetName) + QStringLiteral(".tmp-??????");
    const QStringList names = QDir(folder).entryList({pattern}, QDir::Files | QDir::Hidden | QDir::System);
    const time_t staleBefore = ::time(nullptr) - minAgeSeconds;
    for (const QString& name : names) {
        const QByteArray native = QFile::encodeName(folder + QLatin1Char('/') + name);
        struct stat st {};
        if (::lstat(native.constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::getuid()
            && (minAgeSeconds <= 0 || st.st_mtime < staleBefore))
            ::unlink(native.constData());
    }
}

} // namespace vesk
