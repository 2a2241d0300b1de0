#pragma once

#include "vesk/core/Clock.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>
#include <variant>
#include <vector>

namespace vesk {

class DisplayServer;
class FileReveal;
struct PlatformBackends;
class Sharing;
class SystemInfo;

// Why a report could not be made; `description` is what the user is shown.
struct ProblemReportError {
    QString domain;
    int code = 0;
    QString description;
    bool operator==(const ProblemReportError&) const = default;
};

// The zip's location, or why there is none.
using ProblemReportResult = std::variant<QString, ProblemReportError>;

// A folder where the system keeps crash reports of this application.
struct CrashReportFolder {
    QString path;
    // Whether a file name (as listed) is a report of this application.
    std::function<bool(const QString& fileName)> nameQualifies;
    // Apport reports carry a "CoreDump" field: a memory image of the crashed process, with
    // whatever text it held. Such reports are copied without that field.
    bool dropCoreDump = false;
};

// Everything a report depends on outside its own logic; the composition root fills it.
struct ProblemReportSetup {
    std::shared_ptr<SystemInfo> systemInfo;
    std::shared_ptr<const DisplayServer> displayServer; // none: the session is not stated
    QString recordingUnavailable;                        // why nothing can be recorded; empty where it can
    std::shared_ptr<Sharing> sharing;
    std::shared_ptr<FileReveal> reveal;
    Clock clock = systemClock();
    QString temporaryDir;  // empty: the system's temporary folder
    QString desktopDir;    // empty: FileLocations::desktopDir() when the report is made
    QString archiver = QStringLiteral("zip");
    std::vector<CrashReportFolder> crashFolders;

    // The real system: the backends of `platform`, "zip" from PATH, crash reports from /var/crash.
    static ProblemReportSetup forThisSystem(const PlatformBackends& platform);
};

inline constexpr qint64 crashReportMaxAgeSeconds = 1'209'600; // 14 days
inline constexpr int maxHangSamplesInReport = 5;
inline constexpr qint64 recentLogSeconds = 7'200;

// "vesk report 2026-03-04 at 09.05.07" for a moment, in local time.
QString problemReportName(const QDateTime& now);

// A crash report's name that starts with the product's name, in any case ("vesk-2026….ips").
bool startsWithProductName(const QString& fileName);

// The trace lines of the last two hours, one per line: "HH:mm:ss.zzz  text\n" in local time;
// "(nothing logged this run)\n" when there are none.
QString recentLogText(const QDateTime& now);

// Collects the report folder (summary, diagnostics logs, newest hang samples, recent trace lines
// when there is no log file, crash reports) in a private temporary folder, zips it onto the
// Desktop with the folder as the archive's single top entry, and removes the temporary folder.
// `done` runs on the main thread once the archiver has finished (never from within this call).
// Failures of the folder, the summary, the archiver or the saving of the zip end the report with
// an error; failures while gathering logs and samples only leave those entries out.
void buildProblemReport(const QString& description, const ProblemReportSetup& setup,
                        std::function<void(const ProblemReportResult&)> done);

} // namespace vesk
