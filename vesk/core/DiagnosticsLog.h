#pragma once

#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace vesk {

class SerialQueue;

// The diagnostics log: "diagnostics.log" in the logs folder, one time-stamped line per call, rotated
// into a single backup "diagnostics.1.log" once the file grows past 4 MiB, whoever wrote it (other
// copies of vesk may append too). Only a regular file is written: a link or anything else planted
// at the name drops the line. Callers only queue the line; a private serial queue owns the file,
// so writing never blocks.
class DiagnosticsLog {
public:
    static constexpr qint64 rotationLimit = 4'194'304;

    // `enabled` is asked at every write (the "diagnostics.enabled" setting for the shared log).
    DiagnosticsLog(QString folder, std::function<bool()> enabled);
    ~DiagnosticsLog(); // writes every queued line first
    DiagnosticsLog(const DiagnosticsLog&) = delete;
    DiagnosticsLog& operator=(const DiagnosticsLog&) = delete;

    // The process's log in FileLocations::logsDir(), made on first use.
    static DiagnosticsLog& shared();

    void write(const QString& text);                         // any thread
    void write(const QDateTime& time, const QString& text);  // any thread, with the caller's time
    void flush();  // waits for every line queued before it, then syncs the file
    void close();  // queued after the lines already queued

    QString folder() const { return m_folder; }
    QString logPath() const;
    QString backupPath() const;

private:
    struct State;
    void append(const QDateTime& time, const QString& text);
    bool open();
    void rotate();
    void closeHandle();

    QString m_folder;
    std::function<bool()> m_enabled;
    std::unique_ptr<State> m_state;
    std::unique_ptr<SerialQueue> m_queue;
};

// The shared log's interface for the rest of the application.
void writeDiagnosticLine(const QString& text);
bool diagnosticsEnabled();
void setDiagnosticsEnabled(bool enabled);
void flushDiagnosticsLog();
QString diagnosticsFolder();
QString diagnosticsLogPath();
QString diagnosticsBackupPath();

// "<short version> 1.0.3 (<build>)", with "?" for a missing value.
QString appVersionText(const std::optional<QString>& shortVersion, const std::optional<QString>& build);
// The version text of this build.
QString appVersionText();

} // namespace vesk
