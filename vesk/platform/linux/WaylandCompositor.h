#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>

#include <optional>
#include <sys/types.h>

namespace vesk {

// The session's Wayland compositor, known by the listening socket it serves. A compositor that
// runs XWayland hands every Wayland program's copy to X itself, from a window of its own: on the X
// clipboard the compositor owns all of them. Whoever holds the socket (the compositor, or the
// process it was handed to) counts. Safe from any thread.
class WaylandCompositor {
public:
    // `socketPath`: the session's Wayland socket; `procRoot` stands in for /proc in tests.
    explicit WaylandCompositor(QString socketPath, QString procRoot = QStringLiteral("/proc"));

    // The socket a client of `environment` connects to: WAYLAND_DISPLAY when absolute, else that
    // name (libwayland's "wayland-0" when unset) in XDG_RUNTIME_DIR; empty without a runtime folder.
    static QString socketPathIn(const QProcessEnvironment& environment);
    // The inode of the listening socket bound to `path` in a /proc/net/unix table; none when no
    // socket listens there.
    static std::optional<quint64> listeningInode(const QByteArray& table, const QString& path);

    const QString& socketPath() const { return m_socketPath; }
    // Whether `pid` holds the compositor's listening socket.
    bool holdsSocket(pid_t pid) const;

private:
    QString m_socketPath;
    QString m_procRoot;
};

} // namespace vesk
