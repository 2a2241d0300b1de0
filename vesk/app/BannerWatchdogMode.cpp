#include "vesk/app/BannerWatchdogMode.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <sys/syscall.h>
#include <unistd.h>

namespace vesk::BannerWatchdogMode {

namespace {

int openPidFd(qint64 pid)
{
#ifdef SYS_pidfd_open
    return int(::syscall(SYS_pidfd_open, pid_t(pid), 0));
#else
    errno = ENOSYS;
    return -1;
#endif
}

bool processExists(qint64 pid)
{
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

} // namespace

std::optional<std::variant<Request, Refusal>> parse(const QStringList& arguments)
{
    const qsizetype at = arguments.indexOf(QLatin1String(flag));
    if (at < 0)
        return std::nullopt;
    if (at + 1 >= arguments.size())
        return Refusal{QStringLiteral("vesk: --banner-watchdog needs the process identifier to watch")};
    const QString text = arguments.at(at + 1);
    // Plain decimal digits only: no sign, no white space, no leading zero ("007" is not how a
    // process identifier is written, so it is not what the caller meant to pass).
    const bool plainDigits = !text.isEmpty()
        && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; })
        && (text.size() == 1 || text.front() != u'0');
    bool ok = false;
    const int pid = text.toInt(&ok, 10);
    if (!plainDigits || !ok)
        return Refusal{QStringLiteral("vesk: --banner-watchdog: \"%1\" is not a process identifier").arg(text)};
    if (pid <= 0)
        return Refusal{QStringLiteral("vesk: --banner-watchdog: process identifier must be positive, not %1").arg(pid)};
    return Request{pid};
}

int run(qint64 pid, const std::function<void()>& restoreBanners)
{
    auto finish = [&] {
        if (restoreBanners)
            restoreBanners();
        return 0;
    };
    // Arm the exit watch before checking, so a process that ends in between is not missed.
    const int fd = openPidFd(pid);
    if (fd < 0) {
        if (errno == ESRCH || !processExists(pid))
            return finish();
        // No pidfd on this kernel: check once a second instead.
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            if (!processExists(pid))
                QCoreApplication::exit(0);
        });
        timer.start(1000);
        QCoreApplication::exec();
        return finish();
    }
    QSocketNotifier exited(fd, QSocketNotifier::Read);
    QObject::connect(&exited, &QSocketNotifier::activated, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
    ::close(fd);
    return finish();
}

void launchForThisProcess()
{
    const QString program = QCoreApplication::applicationFilePath();
    if (program.isEmpty())
        return;
    QProcess process;
    process.setProgram(program);
    process.setArguments({QLatin1String(flag), QString::number(QCoreApplication::applicationPid())});
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.startDetached();
}

} // namespace vesk::BannerWatchdogMode
