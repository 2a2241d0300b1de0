#include "vesk/core/PrivateFiles.h"

#include <QDir>
#include <QFileInfo>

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
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return fail(errno);
        }
        written += n;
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
