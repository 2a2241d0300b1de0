/*
 * Decides whether a process holds the session's Wayland socket by joining two views under the proc
 * root. The socket's path is looked up in the net/unix table to get an inode, and that inode is
 * then sought among the process's open descriptors. Any step that fails gives false, so a process
 * that can't be inspected doesn't count as a holder.
 */
#include "vesk/platform/linux/WaylandCompositor.h"

#include <QDir>
#include <QFile>

#include <unistd.h>

namespace vesk {

namespace {

constexpr quint32 acceptingConnections = 0x10000; // __SO_ACCEPTCON in the Flags column

} // namespace

WaylandCompositor::WaylandCompositor(QString socketPath, QString procRoot)
    : m_socketPath(std::move(socketPath)), m_procRoot(std::move(procRoot))
{
}

QString WaylandCompositor::socketPathIn(const QProcessEnvironment& environment)
{
    QString name = environment.value(QStringLiteral("WAYLAND_DISPLAY"));
    if (name.isEmpty())
        name = QStringLiteral("wayland-0");
    if (name.startsWith(QLatin1Char('/')))
        return name;
    const QString runtime = environment.value(QStringLiteral("XDG_RUNTIME_DIR"));
    return runtime.isEmpty() ? QString() : QDir(runtime).filePath(name);
}

// Each line: "Num: RefCount Protocol Flags Type St Inode Path", the path last (it may hold spaces).
std::optional<quint64> WaylandCompositor::listeningInode(const QByteArray& table, const QString& path)
{
    if (path.isEmpty())
        return std::nullopt;
    // The table is raw bytes, so the path is compared in its file-system encoding.
    const QByteArray wanted = QFile::encodeName(path);
    for (const QByteArray& line : table.split('\n')) {
        QList<QByteArray> fields;
        qsizetype at = 0;
        // Stops right after the seventh field, leaving `at` where the path starts, so spaces
        // inside the path survive.
        while (fields.size() < 7 && at < line.size()) {
            while (at < line.size() && line.at(at) == ' ')
                ++at;
            const qsizetype end = line.indexOf(' ', at);
            fields << line.mid(at, end < 0 ? -1 : end - at);
            at = end < 0 ? line.size() : end;
        }
        // The heading line is dropped here, as its "Num" has no colon.
        if (fields.size() < 7 || !fields.at(0).endsWith(':'))
            continue;
        const QByteArray socketPath = line.mid(at).trimmed();
        bool flagsOk = false;
        bool inodeOk = false;
        const quint32 flags = fields.at(3).toUInt(&flagsOk, 16);
        const quint64 inode = fields.at(6).toULongLong(&inodeOk);
        // Accepted connections can show the same path as the listener, so the flag tells them
        // apart: 00010000 passes, 00000000 doesn't.
        if (flagsOk && inodeOk && (flags & acceptingConnections) && socketPath == wanted)
            return inode;
    }
    return std::nullopt;
}

bool WaylandCompositor::holdsSocket(pid_t pid) const
{
    if (pid <= 0 || m_socketPath.isEmpty())
        return false;
    QFile unix(m_procRoot + QStringLiteral("/net/unix"));
    if (!unix.open(QIODevice::ReadOnly))
        return false;
    // Read anew each time: a compositor started again listens on a new socket.
    const std::optional<quint64> inode = listeningInode(unix.readAll(), m_socketPath);
    if (!inode)
        return false;
    const QByteArray target = "socket:[" + QByteArray::number(*inode) + ']';
    const QString fds = m_procRoot + QStringLiteral("/%1/fd").arg(pid);
    // System is needed because these links name no real file, and QDir otherwise leaves broken
    // links out.
    for (const QString& fd : QDir(fds).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot)) {
        char link[64];
        // readlink adds no terminator, so the length comes from `n`. The longest target, with a
        // 20-digit inode, is 29 bytes and fits.
        const ssize_t n = ::readlink(QFile::encodeName(fds + QLatin1Char('/') + fd).constData(), link, sizeof link);
        if (n > 0 && QByteArray(link, int(n)) == target)
            return true;
    }
    return false;
}

} // namespace vesk
