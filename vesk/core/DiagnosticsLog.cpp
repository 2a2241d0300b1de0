#include "vesk/core/DiagnosticsLog.h"

#include "vesk/core/Defaults.h"
#include "vesk/core/FileLocations.h"
#include "vesk/core/PrivateFiles.h"
#include "vesk/core/SerialQueue.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#ifndef VESK_SHORT_VERSION
#define VESK_SHORT_VERSION "1.0"
#endif
#ifndef VESK_BUILD_NUMBER
#define VESK_BUILD_NUMBER "1"
#endif

namespace vesk {

struct DiagnosticsLog::State {
    int fd = -1;
};

namespace {

// Whether `path` still names the file open at `fd` (another process may have rotated it away).
bool namesOpenFile(const QByteArray& path, int fd)
{
    struct stat atPath {};
    struct stat open {};
    return ::lstat(path.constData(), &atPath) == 0 && ::fstat(fd, &open) == 0 && atPath.st_dev == open.st_dev
        && atPath.st_ino == open.st_ino;
}

} // namespace

DiagnosticsLog::DiagnosticsLog(QString folder, std::function<bool()> enabled)
    : m_folder(std::move(folder)), m_enabled(std::move(enabled)), m_state(std::make_unique<State>()),
      m_queue(std::make_unique<SerialQueue>("app.vesk.diagnostics"))
{
}

DiagnosticsLog::~DiagnosticsLog()
{
    m_queue.reset(); // drains the queue
    closeHandle();
}

DiagnosticsLog& DiagnosticsLog::shared()
{
    // Never destroyed: lines may be written from other threads until the very end of the process.
    static DiagnosticsLog* log = new DiagnosticsLog(FileLocations::logsDir(), [] { return diagnosticsEnabled(); });
    return *log;
}

QString DiagnosticsLog::logPath() const { return m_folder + QStringLiteral("/diagnostics.log"); }
QString DiagnosticsLog::backupPath() const { return m_folder + QStringLiteral("/diagnostics.1.log"); }

void DiagnosticsLog::write(const QString& text)
{
    write(QDateTime::currentDateTime(), text);
}

void DiagnosticsLog::write(const QDateTime& time, const QString& text)
{
    if (!m_enabled())
        return;
    m_queue->async([this, time, text] { append(time, text); });
}

void DiagnosticsLog::flush()
{
    m_queue->sync([this] {
        if (m_state->fd >= 0)
            ::fsync(m_state->fd);
    });
}

void DiagnosticsLog::close()
{
    m_queue->async([this] { closeHandle(); });
}

bool DiagnosticsLog::open()
{
    const QByteArray path = QFile::encodeName(logPath());
    if (m_state->fd >= 0) {
        if (namesOpenFile(path, m_state->fd))
            return true;
        closeHandle(); // rotated by another copy of vesk: follow the name
    }
    ensurePrivateDirectory(m_folder);
    // A missing file is created owner-only; an existing one keeps its mode. A link planted at the
    // name is never followed, and a FIFO can't block the open.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0)
        return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    m_state->fd = fd;
    return true;
}

void DiagnosticsLog::append(const QDateTime& time, const QString& text)
{
    if (!open())
        return; // dropped; the next line tries again
    QByteArray line = time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toUtf8();
    line += "  ";
    line += text.toUtf8();
    line += '\n';
    qsizetype done = 0;
    while (done < line.size()) {
        const ssize_t n = ::write(m_state->fd, line.constData() + done, size_t(line.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // Disk full or the volume went away: lose the line, reopen with the next one.
            closeHandle();
            return;
        }
        done += n;
    }
    // The file's own size, not our count: other copies of vesk may append to it as well.
    struct stat st {};
    if (::fstat(m_state->fd, &st) == 0 && st.st_size > rotationLimit)
        rotate();
}

void DiagnosticsLog::rotate()
{
    const QByteArray log = QFile::encodeName(logPath());
    const QByteArray backup = QFile::encodeName(backupPath());
    // Another writer may have rotated it a moment ago; then its fresh log stays.
    if (namesOpenFile(log, m_state->fd)) {
        ::unlink(backup.constData());
        ::rename(log.constData(), backup.constData());
    }
    closeHandle();
}

void DiagnosticsLog::closeHandle()
{
    if (m_state->fd >= 0)
        ::close(m_state->fd);
    m_state->fd = -1;
}

void writeDiagnosticLine(const QString& text) { DiagnosticsLog::shared().write(text); }
bool diagnosticsEnabled() { return Defaults::standard().read(Pref::diagnosticsEnabled); }

void setDiagnosticsEnabled(bool enabled)
{
    Defaults::standard().write(Pref::diagnosticsEnabled, enabled);
    if (!enabled)
        DiagnosticsLog::shared().close();
}

void flushDiagnosticsLog() { DiagnosticsLog::shared().flush(); }
QString diagnosticsFolder() { return DiagnosticsLog::shared().folder(); }
QString diagnosticsLogPath() { return DiagnosticsLog::shared().logPath(); }
QString diagnosticsBackupPath() { return DiagnosticsLog::shared().backupPath(); }

QString appVersionText(const std::optional<QString>& shortVersion, const std::optional<QString>& build)
{
    return shortVersion.value_or(QStringLiteral("?")) + QStringLiteral(" 1.0.3 (") + build.value_or(QStringLiteral("?"))
        + QLatin1Char(')');
}

QString appVersionText()
{
    return appVersionText(QStringLiteral(VESK_SHORT_VERSION), QStringLiteral(VESK_BUILD_NUMBER));
}

} // namespace vesk
