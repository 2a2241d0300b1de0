#include "vesk/app/SingleInstance.h"

#include "vesk/app/AppTrace.h"
#include "vesk/core/FileLocations.h"
#include "vesk/core/PrivateFiles.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace vesk {

namespace {

using namespace std::chrono;

QString errorText(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

SingleInstance::AnotherInstance readHolder(int fd)
{
    char buffer[32] = {};
    const ssize_t n = ::pread(fd, buffer, sizeof buffer - 1, 0);
    SingleInstance::AnotherInstance holder;
    if (n <= 0)
        return holder;
    bool ok = false;
    const qint64 pid = QByteArray(buffer, int(n)).trimmed().toLongLong(&ok);
    if (!ok || pid <= 0 || (::kill(pid_t(pid), 0) != 0 && errno != EPERM))
        return holder; // not written yet, or left by an earlier holder that is gone
    holder.pid = pid;
    holder.executablePath = QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget();
    return holder;
}

// Sleeps until `pid` exits or `limit` passes, whichever is first.
void waitForExit(qint64 pid, milliseconds limit)
{
    if (pid > 0 && pid != ::getpid()) {
#ifdef SYS_pidfd_open
        const int pidfd = int(::syscall(SYS_pidfd_open, pid_t(pid), 0));
        if (pidfd >= 0) {
            pollfd watch{pidfd, POLLIN, 0};
            ::poll(&watch, 1, int(limit.count()));
            ::close(pidfd);
            return;
        }
#endif
    }
    std::this_thread::sleep_for(std::min(limit, milliseconds(50)));
}

} // namespace

QString SingleInstance::defaultLockPath()
{
    const QString folder = FileLocations::runtimeDir();
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/vesk.lock");
}

std::chrono::milliseconds SingleInstance::waitRequested(const QStringList& arguments)
{
    return arguments.contains(QLatin1String(waitFlag)) ? relaunchWait : milliseconds{};
}

SingleInstance::Outcome SingleInstance::acquire(milliseconds waitForHolder, const QString& lockPath)
{
    // A lock in a folder others can write to would let a stranger's lock stop us from running.
    if (lockPath.isEmpty())
        return Unavailable{QStringLiteral("no private runtime folder (XDG_RUNTIME_DIR is unset and the fallback folder "
                                          "is not ours alone)")};
    ensurePrivateDirectory(QFileInfo(lockPath).path());
    const QByteArray native = QFile::encodeName(lockPath);
    // Close-on-exec: a child (the banner helper, a relaunched copy, a script runner) must never
    // inherit the lock and keep it alive after we are gone.
    const int fd = ::open(native.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return Unavailable{QStringLiteral("cannot open %1: %2").arg(lockPath, errorText(errno))};

    const auto deadline = steady_clock::now() + waitForHolder;
    bool waiting = false;
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            break;
        const int err = errno;
        if (err == EINTR)
            continue;
        if (err != EWOULDBLOCK) {
            ::close(fd);
            return Unavailable{QStringLiteral("cannot lock %1: %2").arg(lockPath, errorText(err))};
        }
        const AnotherInstance holder = readHolder(fd);
        // Rounded up, so the wait never ends before its bound.
        const auto remaining = std::chrono::ceil<milliseconds>(deadline - steady_clock::now());
        if (remaining <= milliseconds::zero()) {
            ::close(fd);
            return holder;
        }
        if (!waiting) {
            waiting = true;
            Trace::waitingForLock(holder.pid);
        }
        // Re-check at least four times a second in case the recorded holder is not the one that
        // holds the lock (it may have changed hands meanwhile).
        waitForExit(holder.pid, std::min(remaining, milliseconds(250)));
    }

    const QByteArray pid = QByteArray::number(qint64(::getpid())) + '\n';
    if (::ftruncate(fd, 0) == 0)
        (void)!::pwrite(fd, pid.constData(), size_t(pid.size()), 0);
    return std::unique_ptr<SingleInstance>(new SingleInstance(fd, lockPath));
}

SingleInstance::~SingleInstance()
{
    if (m_fd >= 0)
        ::close(m_fd); // closing the only descriptor releases the lock
}

} // namespace vesk
