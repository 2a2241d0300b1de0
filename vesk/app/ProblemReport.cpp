#include "vesk/app/ProblemReport.h"

#include "vesk/app/ProblemReportSummary.h"
#include "vesk/core/Defaults.h"
#include "vesk/core/DiagnosticsLog.h"
#include "vesk/core/FileLocations.h"
#include "vesk/core/MainThread.h"
#include "vesk/core/PrivateFiles.h"
#include "vesk/core/TextSafety.h"
#include "vesk/core/Trace.h"
#include "vesk/platform/DisplayServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QPointer>
#include <QProcess>
#include <QUuid>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vesk {

namespace {

const QString reportDomain = QStringLiteral("vesk");
const QString posixDomain = QStringLiteral("posix");

QByteArray encoded(const QString& path) { return QFile::encodeName(path); }

QString errnoText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// A new folder readable by the owner only. Tells the errno of a failure.
int makePrivateFolder(const QString& path)
{
    if (::mkdir(encoded(path).constData(), 0700) != 0)
        return errno;
    ::chmod(encoded(path).constData(), 0700); // whatever the umask
    return 0;
}

// Removes a file or a folder with everything in it (links are removed, never followed); errors
// are ignored.
void removeItemQuietly(const QString& path)
{
    const QFileInfo info(path);
    if (info.isDir() && !info.isSymLink())
        QDir(path).removeRecursively();
    else
        QFile::remove(path);
}

// True for the first line of an apport field named `name` ("CoreDump: base64").
bool isFieldStart(const QByteArray& line, const QByteArray& name)
{
    return line.startsWith(name) && line.size() > name.size() && line.at(name.size()) == ':';
}

// Copies `from` to the new file `to` (created owner-only; an existing file is never replaced).
// Only a regular file is copied: a symbolic link at `from` is not followed, and devices, pipes
// and sockets are refused before a byte is read. With `singleLink`, a file with other names (a
// hard link planted among our own files) is refused too. With `dropCoreDump`, the apport field
// "CoreDump" (a field's continuation lines start with a space) is left out.
bool copyRegularFile(const QString& from, const QString& to, bool singleLink, bool dropCoreDump = false)
{
    // O_NONBLOCK so that opening a FIFO planted under the name can't hang the report.
    const int in = ::open(encoded(from).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (in < 0)
        return false;
    QFile source;
    if (!source.open(in, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(in);
        return false;
    }
    struct stat st {};
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode) || (singleLink && st.st_nlink != 1))
        return false;
    const int out = ::open(encoded(to).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (out < 0)
        return false;
    QFile target;
    if (!target.open(out, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(out);
        return false;
    }
    bool ok = true;
    if (dropCoreDump) {
        bool skipping = false;
        while (ok && !source.atEnd()) {
            const QByteArray line = source.readLine();
            if (line.isEmpty() && source.error() != QFileDevice::NoError)
                ok = false;
            if (!line.startsWith(' '))
                skipping = isFieldStart(line, "CoreDump");
            if (!skipping && target.write(line) != line.size())
                ok = false;
        }
    } else {
        QByteArray chunk;
        while (ok && !(chunk = source.read(256 * 1024)).isEmpty())
            ok = target.write(chunk) == chunk.size();
        ok = ok && source.error() == QFileDevice::NoError;
    }
    ok = target.flush() && ok;
    target.close();
    if (!ok)
        QFile::remove(to);
    return ok;
}

struct CrashCandidate {
    QString path;
    QString name;
    bool dropCoreDump = false;
};

// The crash reports that go into a report: directly in one of the folders, a regular file (not a
// link), named for this application and modified within the last 14 days. A file whose date
// can't be read never qualifies.
std::vector<CrashCandidate> qualifyingCrashReports(const std::vector<CrashReportFolder>& folders, const QDateTime& now)
{
    std::vector<CrashCandidate> found;
    const qint64 oldestMs = now.toMSecsSinceEpoch() - crashReportMaxAgeSeconds * 1000;
    for (const CrashReportFolder& folder : folders) {
        const QStringList names = QDir(folder.path).entryList(
            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        for (const QString& name : names) {
            if (!folder.nameQualifies || !folder.nameQualifies(name))
                continue;
            const QString path = folder.path + QLatin1Char('/') + name;
            struct stat st {};
            if (::lstat(encoded(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
                continue;
            const qint64 modifiedMs = qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1'000'000;
            if (modifiedMs > oldestMs)
                found.push_back({path, name, folder.dropCoreDump});
        }
    }
    return found;
}

// Runs the archiver and finishes the report. Lives until the archiver is done, parented to the
// application so that a report still running at quit is cleaned up with it.
class ReportArchiving final : public QObject {
public:
    ReportArchiving(QString temporaryRoot, std::function<void(const ProblemReportResult&)> done)
        : QObject(QCoreApplication::instance()), m_root(std::move(temporaryRoot)), m_done(std::move(done))
    {
    }

    ~ReportArchiving() override
    {
        if (m_process) {
            m_process->disconnect(this);
            m_process->kill();
            m_process->waitForFinished(1000);
        }
        if (!m_finished)
            removeItemQuietly(m_root);
    }

    void start(const QString& archiver, const QString& reportName, const QString& zipPath)
    {
        m_zipPath = zipPath;
        m_zipWorkPath = m_root + QLatin1Char('/') + QFileInfo(zipPath).fileName();
        m_process = new QProcess(this);
        m_process->setProgram(archiver);
        // Run inside the temporary folder and name the report folder relative to it, so the
        // archive's single top entry is the report folder. Links are stored as links (-y), never
        // followed; no extra attributes (-X). The zip is made in the private temporary folder
        // first: zip adds to an existing archive, and an older report must not leak into this one.
        m_process->setArguments({QStringLiteral("-r"), QStringLiteral("-q"), QStringLiteral("-y"), QStringLiteral("-X"),
                                 m_zipWorkPath, reportName});
        m_process->setWorkingDirectory(m_root);
        m_process->setStandardInputFile(QProcess::nullDevice());
        m_process->setStandardOutputFile(QProcess::nullDevice());
        m_process->setStandardErrorFile(QProcess::nullDevice());
        // The zip holds the user's diagnostics: owner-only from its first byte.
        m_process->setChildProcessModifier([] { ::umask(077); });
        connect(m_process, &QProcess::errorOccurred, this, [this, archiver](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart)
                finish(ProblemReportError{reportDomain, int(error),
                                          QStringLiteral("The archiver “%1” couldn’t be started: %2")
                                              .arg(archiver, m_process->errorString())});
        });
        connect(m_process, &QProcess::finished, this, [this](int exitCode, QProcess::ExitStatus status) {
            if (status != QProcess::NormalExit || exitCode != 0) {
                finish(ProblemReportError{reportDomain, status == QProcess::NormalExit ? exitCode : -1,
                                          QStringLiteral("Zipping the report failed.")});
                return;
            }
            finish(moveIntoPlace());
        });
        m_process->start();
    }

private:
    ProblemReportResult moveIntoPlace()
    {
        // An older zip of the same name (a report made in the same second) is replaced.
        QFile::remove(m_zipPath);
        QFile zip(m_zipWorkPath);
        if (!zip.rename(m_zipPath))
            return ProblemReportError{reportDomain, int(zip.error()),
                                      QStringLiteral("The report couldn’t be saved in “%1”: %2")
                                          .arg(QFileInfo(m_zipPath).absolutePath(), zip.errorString())};
        return m_zipPath;
    }

    void finish(const ProblemReportResult& result)
    {
        if (m_finished)
            return;
        m_finished = true;
        removeItemQuietly(m_root);
        if (m_process) {
            m_process->disconnect(this);
            m_process->deleteLater();
            m_process = nullptr;
        }
        auto done = std::move(m_done);
        deleteLater();
        if (done)
            postToMain([done, result] { done(result); });
    }

    QString m_root;
    QString m_zipPath;
    QString m_zipWorkPath;
    std::function<void(const ProblemReportResult&)> m_done;
    QProcess* m_process = nullptr;
    bool m_finished = false;
};

} // namespace

QString problemReportName(const QDateTime& now)
{
    return QStringLiteral("vesk report ")
           + QLocale::c().toString(now.toLocalTime(), QStringLiteral("yyyy-MM-dd 'at' HH.mm.ss"));
}

bool startsWithProductName(const QString& fileName) { return fileName.toLower().startsWith(QLatin1String("vesk")); }

QString recentLogText(const QDateTime& now)
{
    QString text;
    for (const Trace::RecentLine& line : Trace::recentLines(now.addSecs(-recentLogSeconds)))
        text += QLocale::c().toString(line.time.toLocalTime(), QStringLiteral("HH:mm:ss.zzz")) + QStringLiteral("  ")
                + line.text + QLatin1Char('\n');
    return text.isEmpty() ? QStringLiteral("(nothing logged this run)\n") : text;
}

void buildProblemReport(const QString& description, const ProblemReportSetup& setup,
                        std::function<void(const ProblemReportResult&)> done)
{
    const auto fail = [&done](ProblemReportError error) {
        postToMain([done, error] {
            if (done)
                done(error);
        });
    };
    const QDateTime now = setup.clock ? setup.clock() : QDateTime::currentDateTime();
    const QString name = problemReportName(now);

    // 1. The private working folder and the report folder inside it.
    const QString tempParent = setup.temporaryDir.isEmpty() ? QDir::tempPath() : setup.temporaryDir;
    const QString root = tempParent + QLatin1Char('/') + QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString folder = root + QLatin1Char('/') + name;
    int error = makePrivateFolder(root);
    if (error == 0) {
        error = makePrivateFolder(folder);
        if (error != 0)
            removeItemQuietly(root);
    }
    if (error != 0) {
        fail({posixDomain, error, QStringLiteral("The report folder couldn’t be created: %1.").arg(errnoText(error))});
        return;
    }

    // 2. The summary, which the user receives: its failure ends the report.
    const std::vector<CrashCandidate> crashes = qualifyingCrashReports(setup.crashFolders, now);
    if (!setup.systemInfo) {
        removeItemQuietly(root);
        fail({reportDomain, 0, QStringLiteral("The system information is not available.")});
        return;
    }
    SummarySources sources{.system = *setup.systemInfo,
                           .settings = Defaults::standard(),
                           .now = now,
                           .versionText = appVersionText(),
                           .diagnosticsOn = diagnosticsEnabled(),
                           .locale = QLocale(),
                           .session = std::nullopt,
                           .recordingUnavailable = std::nullopt};
    if (setup.displayServer)
        sources.session = setup.displayServer->session();
    if (!setup.recordingUnavailable.isEmpty())
        sources.recordingUnavailable = setup.recordingUnavailable;
    const QString summary = systemSummary(description, sources);
    if (const WriteResult written =
            writeFileAtomically(folder + QStringLiteral("/About this report.txt"), summary.toUtf8());
        !written.ok) {
        removeItemQuietly(root);
        fail({posixDomain, 0, QStringLiteral("“About this report.txt” couldn’t be written: %1").arg(written.error)});
        return;
    }

    // 3. Housekeeping from here on: a failure only leaves an entry out.
    flushDiagnosticsLog();
    if (QFileInfo::exists(diagnosticsBackupPath()))
        copyRegularFile(diagnosticsBackupPath(), folder + QStringLiteral("/diagnostics.1.log"), true);
    if (QFileInfo::exists(diagnosticsLogPath()))
        copyRegularFile(diagnosticsLogPath(), folder + QStringLiteral("/diagnostics.log"), true);

    // Only files that can be samples of ours count: a link, folder, pipe or hard-linked file
    // planted under a sample's name must not take the place of a real one.
    const QString diagnostics = diagnosticsFolder();
    QStringList hangs = QDir(diagnostics).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    hangs.removeIf([&diagnostics](const QString& n) {
        if (!n.startsWith(QLatin1String("hang-")))
            return true;
        struct stat st {};
        return ::lstat(encoded(diagnostics + QLatin1Char('/') + n).constData(), &st) != 0 || !S_ISREG(st.st_mode)
            || st.st_nlink != 1;
    });
    std::sort(hangs.begin(), hangs.end(), std::greater<>());
    for (qsizetype i = 0; i < std::min<qsizetype>(hangs.size(), maxHangSamplesInReport); ++i)
        copyRegularFile(diagnostics + QLatin1Char('/') + hangs.at(i),
                        folder + QLatin1Char('/') + sanitizeFileName(hangs.at(i)), true);

    if (!diagnosticsEnabled() || !QFileInfo::exists(diagnosticsLogPath()))
        writeFileAtomically(folder + QStringLiteral("/recent log.txt"), recentLogText(now).toUtf8());

    if (!crashes.empty()) {
        const QString crashFolder = folder + QStringLiteral("/Crash reports");
        makePrivateFolder(crashFolder);
        for (const CrashCandidate& crash : crashes)
            copyRegularFile(crash.path, crashFolder + QLatin1Char('/') + sanitizeFileName(crash.name), false,
                            crash.dropCoreDump);
    }

    // 4. The archive, which the user receives.
    const QString desktop = setup.desktopDir.isEmpty() ? FileLocations::desktopDir() : setup.desktopDir;
    auto* archiving = new ReportArchiving(root, std::move(done));
    archiving->start(setup.archiver, name, desktop + QLatin1Char('/') + name + QStringLiteral(".zip"));
}

} // namespace vesk
