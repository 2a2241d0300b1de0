#pragma once

#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>
#include <variant>

namespace vesk {

// The single-instance rule: one copy of vesk per user session. The first copy holds an exclusive
// flock(2) on a lock file in the runtime folder for its whole life; the kernel drops the lock when
// the process ends, however it ends, so a crashed or killed copy never leaves a stale lock behind.
// The holder writes its process identifier into the file so a second copy can name it.
//
// Relaunch after a hang: the hang watchdog starts the new copy with `waitFlag` and then kills the
// hung one. The new copy sees the flag and waits (at most `relaunchWait`) for the lock to become
// free instead of quitting at once; the old copy keeps its lock until it is gone, so at no moment
// can a third copy slip in between, and the new copy needs no fixed delay.
class SingleInstance final {
public:
    static constexpr auto waitFlag = "--wait-for-lock";
    static constexpr std::chrono::milliseconds relaunchWait{10'000};

    // Another copy holds the lock. `pid` is 0 and `executablePath` empty when they cannot be read.
    struct AnotherInstance {
        qint64 pid = 0;
        QString executablePath;
        bool operator==(const AnotherInstance&) const = default;
    };
    // The lock file could not be opened or locked for another reason than a holder.
    struct Unavailable {
        QString reason;
        bool operator==(const Unavailable&) const = default;
    };
    using Outcome = std::variant<std::unique_ptr<SingleInstance>, AnotherInstance, Unavailable>;

    // "vesk.lock" in FileLocations::runtimeDir(); empty when there is no private runtime folder.
    static QString defaultLockPath();

    // Takes the lock (an empty path: Unavailable). When another copy holds it, waits up to `waitForHolder` for it to go
    // (woken by the holder's exit where the kernel can tell, else checking a few times a second).
    static Outcome acquire(std::chrono::milliseconds waitForHolder = {}, const QString& lockPath = defaultLockPath());

    // How long the launch should wait for a previous copy, from its command line: `relaunchWait`
    // with `waitFlag`, else none.
    static std::chrono::milliseconds waitRequested(const QStringList& arguments);

    ~SingleInstance(); // releases the lock
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    QString lockPath() const { return m_path; }

private:
    SingleInstance(int fd, QString path) : m_fd(fd), m_path(std::move(path)) {}

    int m_fd = -1;
    QString m_path;
};

} // namespace vesk
