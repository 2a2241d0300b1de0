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
    qint64 bytesWritten = 0;
};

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
    if (m_state->fd >= 0)
        return true;
    ensurePrivateDirectory(m_folder);
    const QByteArray path = QFile::encodeName(logPath());
    // A missing file is created owner-only; an existing one keeps its mode.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const off_t end = ::lseek(fd, 0, SEEK_END);
    m_state->fd = fd;
    m_state->bytesWritten = end < 0 ? 0 : qint64(end);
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
    m_state->bytesWritten += line.size();
    if (m_state->bytesWritten > rotationLimit)
        rotate();
}

void DiagnosticsLog::rotate()
{
    closeHandle();
    const QByteArray log = QFile::encodeName(logPath());
    const QByteArray backup = QFile::encodeName(backupPath());
    ::unlink(backup.constData());
    ::rename(log.constData(), backup.constData());
    m_state->bytesWritten = 0;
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
