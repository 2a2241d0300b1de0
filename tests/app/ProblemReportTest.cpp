/*
 * Builds problem reports against simulated system services and real temporary folders, then opens
 * the finished zips with the unzip tool to check what went in. ReportFixture supplies the setup,
 * the folders and a manual clock; runReport turns the builder's callback into a result a test can
 * inspect; zipEntries and readFile look at the outcome. The diagnostics folder is shared by the
 * whole test process, so the fixture empties it both before and after use. The failure tests swap
 * in a broken archiver, a bad temporary folder or a tiny file-size limit. The dialog test has a
 * timer press the buttons, because a modal dialog waits for input.
 */
#include "vesk/app/ProblemReport.h"
#include "vesk/app/ProblemReportDialog.h"
#include "vesk/core/Defaults.h"
#include "vesk/core/DiagnosticsLog.h"
#include "vesk/core/Trace.h"
#include "vesk/platform/sim/SimFileReveal.h"
#include "vesk/platform/sim/SimSharing.h"
#include "vesk/platform/sim/SimSystemInfo.h"

#include "support/TestSupport.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vesk::test::problem_report_test {

using namespace vesk;

namespace {

// Returns void because ASSERT_TRUE needs that; a failed assertion ends this helper only, and the
// calling test goes on.
void writeFile(const QString& path, const QByteArray& bytes, const QDateTime& modified = {})
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
    file.flush(); // written now, so the date set below is the last change
    // A default QDateTime is invalid, so without a date the file keeps the time of writing.
    if (modified.isValid()) {
        ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
    }
}

// A file that can't be opened reads as empty, so the caller's comparison fails instead of the
// helper.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

mode_t modeOf(const QString& path)
{
    // Zeroed first: if stat fails the mode comes out as 0, which can't pass for 0600.
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    // Keeps the permission bits and drops the file type: a regular file's 0100600 becomes 0600.
    return st.st_mode & 0777;
}

// The exit status is not looked at. A tool that is missing or fails gives too little output, and
// the caller's comparison shows it.
QString runTool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(test::patienceMs);
    return QString::fromUtf8(p.readAllStandardOutput());
}

QStringList zipEntries(const QString& zip)
{
    // "-Z1" lists bare names, one per line, with folders ending in a slash. SkipEmptyParts drops
    // the empty piece after the last newline.
    QStringList names = runTool(QStringLiteral("unzip"), {QStringLiteral("-Z1"), zip}).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The order inside the archive is not under test, so names are sorted; an expected list has to
    // be in the same order.
    names.sort();
    return names;
}

// Lists print as one line per entry when a comparison fails.
std::string lines(const QStringList& list) { return list.join(QLatin1Char('\n')).toStdString(); }

// Runs a report to its end (the callback comes through the event loop).
ProblemReportResult runReport(const QString& description, const ProblemReportSetup& setup)
{
    std::optional<ProblemReportResult> result;
    buildProblemReport(description, setup, [&result](const ProblemReportResult& r) { result = r; });
    // Callers may rely on the callback never running before buildProblemReport returns, so this is
    // checked on every run.
    EXPECT_FALSE(result.has_value()) << "the result must come later, never from within the call";
    const QDeadlineTimer deadline(test::patienceMs);
    while (!result && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    // Outside a running event loop processEvents can leave objects passed to deleteLater alive, so
    // they are deleted here, before a test looks at what is left.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (!result)
        return ProblemReportError{QStringLiteral("test"), -999, QStringLiteral("timed out")};
    return *result;
}

// The shared diagnostics folder of the test process, emptied of what the report reads.
void clearDiagnosticsFolder()
{
    QDir folder(diagnosticsFolder());
    // The folder may not exist yet, and the tests write straight into it.
    folder.mkpath(QStringLiteral("."));
    // QDir::System brings in pipes and dangling links, which some tests plant and a plain listing
    // would leave behind.
    for (const QString& name : folder.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        const QString path = folder.filePath(name);
        // isDir follows links, so a link to a folder must be told apart: removing it recursively
        // could empty the target, while QFile::remove takes away just the link.
        if (QFileInfo(path).isDir() && !QFileInfo(path).isSymLink())
            QDir(path).removeRecursively();
        else
            QFile::remove(path);
    }
}

// Points the report at folders and services the test owns. The simulated services are shared
// pointers, so what a report does through its setup shows up in the fixture's own members.
struct ReportFixture {
    ReportFixture()
    {
        clearDiagnosticsFolder();
        // The one screen behind the summary's "Display 1: 1920×1080 pt" line; change both
        // together.
        info->screenList = {{1920, 1080, 1, true, 0, true}};
    }
    ~ReportFixture() { clearDiagnosticsFolder(); }

    // Makes a new setup on each call, so a test can change a field without affecting later
    // reports.
    ProblemReportSetup setup() const
    {
        ProblemReportSetup s;
        s.systemInfo = info;
        s.sharing = sharing;
        s.reveal = reveal;
        // The report takes its time from the manual clock, which lets reportName work out the same
        // name afterwards.
        s.clock = clock.clock();
        s.temporaryDir = temp.path();
        s.desktopDir = desktop.path();
        // The predicate decides by file name: "VESK_upper.ips" passes whatever its case,
        // "other-vesk.ips" does not.
        s.crashFolders = {{crashes.path(), startsWithProductName, false}};
        return s;
    }
    QString reportName() const { return problemReportName(clock.now()); }
    // Hidden entries count too, so a leftover whose name begins with a dot is noticed.
    QStringList leftInTemp() const { return QDir(temp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot); }

    test::ScopedDefaults defaults;
    // `elsewhere` lies outside the folders a report reads; it holds the targets of planted links.
    QTemporaryDir temp, desktop, crashes, elsewhere;
    std::shared_ptr<SimSystemInfo> info = std::make_shared<SimSystemInfo>();
    std::shared_ptr<SimSharing> sharing = std::make_shared<SimSharing>();
    std::shared_ptr<SimFileReveal> reveal = std::make_shared<SimFileReveal>();
    ManualClock clock{QDateTime::currentDateTime()};
};

} // namespace

TEST(ProblemReport, NameUsesTheLocalTimeInAFixedFormat)
{
    // The single-digit 9, 5 and 7 show that every part is padded to two digits. The time is
    // written with dots, not colons.
    EXPECT_EQ(problemReportName(QDateTime(QDate(2026, 3, 4), QTime(9, 5, 7))),
              QStringLiteral("vesk report 2026-03-04 at 09.05.07"));
}

// A full report: the zip's single top entry is the report folder, holding the summary, both
// logs, the five newest hang samples and the crash reports that qualify; links, folders, pipes,
// old reports and reports of other apps stay out; the private temporary folder is gone.
TEST(ProblemReport, ZipHoldsTheReportFolderWithEverythingThatQualifies)
{
    ReportFixture f;
    const QString diag = diagnosticsFolder();
    writeFile(diag + QStringLiteral("/diagnostics.log"), "current log\n");
    writeFile(diag + QStringLiteral("/diagnostics.1.log"), "older log\n");
    // Two samples more than the report takes. The names sort by date, so 3 to 7 are the newest
    // five and 1 and 2 stay out.
    for (int i = 1; i <= 7; ++i)
        writeFile(diag + QStringLiteral("/hang-2026-01-0%1T10-00-00Z.txt").arg(i), "sample\n");

    // Ages are counted back from the clock the report reads, not from the real time, so the one at
    // the limit is exact.
    const QDateTime now = f.clock.now();
    const QString crashes = f.crashes.path();
    writeFile(crashes + QStringLiteral("/vesk-2026-01-01.ips"), "crash one", now.addSecs(-3600));
    writeFile(crashes + QStringLiteral("/VESK_upper.ips"), "crash two", now.addDays(-13));
    // The limit itself is already too old: a report qualifies only while its age is below
    // crashReportMaxAgeSeconds.
    writeFile(crashes + QStringLiteral("/vesk-exactly-14-days.ips"), "old", now.addSecs(-crashReportMaxAgeSeconds));
    // Dated now, so the name is the only thing that can keep it out.
    writeFile(crashes + QStringLiteral("/other-vesk.ips"), "someone else's", now);
    writeFile(f.elsewhere.filePath(QStringLiteral("secret.txt")), "not a crash report", now);
    // The link's name and its target's date would both qualify, which leaves being a link as the
    // reason to skip it.
    ASSERT_EQ(::symlink(QFile::encodeName(f.elsewhere.filePath(QStringLiteral("secret.txt"))).constData(),
                        QFile::encodeName(crashes + QStringLiteral("/vesk-link.ips")).constData()), 0);
    ASSERT_TRUE(QDir(crashes).mkdir(QStringLiteral("vesk-folder")));
    // Nobody writes to this pipe. An ordinary open for reading would block on it, so a report that
    // failed to check the type first would hang.
    ASSERT_EQ(::mkfifo(QFile::encodeName(crashes + QStringLiteral("/vesk-pipe")).constData(), 0600), 0);

    const ProblemReportResult result = runReport(QStringLiteral("it froze"), f.setup());
    const QString name = f.reportName();
    const QString zip = f.desktop.filePath(name + QStringLiteral(".zip"));
    // An error result compares as an empty string, so the test stops here with a readable mismatch
    // instead of throwing from std::get.
    ASSERT_EQ(std::get_if<QString>(&result) ? *std::get_if<QString>(&result) : QString(), zip);

    const QString top = name + QLatin1Char('/');
    // Names ending in a slash are the folders' own entries, which zip stores beside the files.
    QStringList expected{top,
                         top + QStringLiteral("About this report.txt"),
                         top + QStringLiteral("Crash reports/"),
                         top + QStringLiteral("Crash reports/VESK_upper.ips"),
                         top + QStringLiteral("Crash reports/vesk-2026-01-01.ips"),
                         top + QStringLiteral("diagnostics.1.log"),
                         top + QStringLiteral("diagnostics.log")};
    for (int i = 3; i <= 7; ++i)
        expected << top + QStringLiteral("hang-2026-01-0%1T10-00-00Z.txt").arg(i);
    // Needed to match zipEntries, which sorts: "Crash reports/VESK_upper.ips" comes before the
    // lower-case name.
    expected.sort();
    EXPECT_EQ(lines(zipEntries(zip)), lines(expected));
    // The zip carries logs and crash reports, so its owner alone may read it.
    EXPECT_EQ(modeOf(zip), mode_t(0600));
    EXPECT_TRUE(f.leftInTemp().isEmpty()) << f.leftInTemp().join(QLatin1Char(',')).toStdString();

    QTemporaryDir out;
    runTool(QStringLiteral("unzip"), {QStringLiteral("-q"), zip, QStringLiteral("-d"), out.path()});
    const QString summary = QString::fromUtf8(readFile(out.filePath(top + QStringLiteral("About this report.txt"))));
    // The user's text comes first, then an empty line, then the version line.
    EXPECT_TRUE(summary.startsWith(QStringLiteral("What happened:\nit froze\n\nvesk ") + appVersionText() + QLatin1Char('\n')))
        << summary.toStdString();
    EXPECT_TRUE(summary.contains(QStringLiteral("\nDisplay 1: 1920\u00d71080 pt @1x, built-in, no notch, main\n")));
    // The log state must be the very last line, with an empty line before it.
    EXPECT_TRUE(summary.endsWith(QStringLiteral("\n\nDiagnostics log: on\n"))) << summary.toStdString();
    EXPECT_EQ(readFile(out.filePath(top + QStringLiteral("diagnostics.log"))), QByteArray("current log\n"));
    EXPECT_EQ(readFile(out.filePath(top + QStringLiteral("Crash reports/VESK_upper.ips"))), QByteArray("crash two"));
}

// Entries planted under newer sample names (a hard link to another file, a link, a pipe, a
// folder) neither go into the report nor push the real samples out of it.
TEST(ProblemReport, PlantedHangEntriesNeitherCopyNorTakeSampleSlots)
{
    ReportFixture f;
    const QString diag = diagnosticsFolder();
    // These fill all five sample slots. The planted entries take days 6 to 9 and so sort as newer:
    // if slots were given out before the entries were checked, days 5 to 9 would be picked and
    // four real samples lost.
    for (int i = 1; i <= 5; ++i)
        writeFile(diag + QStringLiteral("/hang-2026-01-0%1T10-00-00Z.txt").arg(i), "sample\n");
    const QString secret = f.elsewhere.filePath(QStringLiteral("secret.txt"));
    writeFile(secret, "not a sample");
    const auto at = [&](int day) { return QFile::encodeName(diag + QStringLiteral("/hang-2026-01-0%1T10-00-00Z.txt").arg(day)); };
    // A hard link looks like any regular file; what shows is its link count, which is 2 here.
    ASSERT_EQ(::link(QFile::encodeName(secret).constData(), at(6).constData()), 0);
    // The link leads to a readable regular file, so a check that follows links would let it in.
    ASSERT_EQ(::symlink(QFile::encodeName(secret).constData(), at(7).constData()), 0);
    // As with the crash folder, opening this without a writer could block the report.
    ASSERT_EQ(::mkfifo(at(8).constData(), 0600), 0);
    ASSERT_EQ(::mkdir(at(9).constData(), 0700), 0);

    const ProblemReportResult result = runReport({}, f.setup());
    ASSERT_TRUE(std::holds_alternative<QString>(result));
    const QString top = f.reportName() + QLatin1Char('/');
    QStringList hangs = zipEntries(std::get<QString>(result));
    // Drops the summary, the logs and the folder entry, so the comparison is about samples alone.
    hangs.removeIf([&](const QString& e) { return !e.startsWith(top + QStringLiteral("hang-")); });
    QStringList expected;
    for (int i = 1; i <= 5; ++i)
        expected << top + QStringLiteral("hang-2026-01-0%1T10-00-00Z.txt").arg(i);
    EXPECT_EQ(lines(hangs), lines(expected));
}

// With the log switched off the report carries the recent trace lines instead; log files that
// exist are still copied. Unreadable leftovers (a folder where a log should be) are skipped.
TEST(ProblemReport, RecentLinesWhenTheLogIsOffAndHousekeepingFailuresAreIgnored)
{
    ReportFixture f;
    setDiagnosticsEnabled(false);
    writeFile(diagnosticsFolder() + QStringLiteral("/diagnostics.log"), "still here\n");
    // A folder with a log's name can't be copied as a file; the report must leave it out and still
    // finish.
    ASSERT_TRUE(QDir(diagnosticsFolder()).mkdir(QStringLiteral("diagnostics.1.log")));
    Trace::write(QStringLiteral("a line for the report"));
    // The fixture read its clock before the line above was traced. Moving it on puts that line in
    // the report's past, within the recent lines.
    f.clock.set(QDateTime::currentDateTime());

    const ProblemReportResult result = runReport({}, f.setup());
    ASSERT_TRUE(std::holds_alternative<QString>(result));
    const QString top = f.reportName() + QLatin1Char('/');
    const QStringList entries = zipEntries(std::get<QString>(result));
    EXPECT_TRUE(entries.contains(top + QStringLiteral("recent log.txt")));
    EXPECT_TRUE(entries.contains(top + QStringLiteral("diagnostics.log")));
    EXPECT_FALSE(entries.contains(top + QStringLiteral("diagnostics.1.log")));
    // With no crash report to copy, the subfolder isn't made either.
    EXPECT_FALSE(entries.contains(top + QStringLiteral("Crash reports/")));

    QTemporaryDir out;
    runTool(QStringLiteral("unzip"), {QStringLiteral("-q"), std::get<QString>(result), QStringLiteral("-d"), out.path()});
    const QString recent = QString::fromUtf8(readFile(out.filePath(top + QStringLiteral("recent log.txt"))));
    // Multiline matching lets ^ and $ hold at each line, so the entry is found among others. It
    // must be the time to the millisecond, two spaces, then the text.
    EXPECT_TRUE(recent.contains(QRegularExpression(QStringLiteral(R"(^\d\d:\d\d:\d\d\.\d{3}  a line for the report$)"),
                                                   QRegularExpression::MultilineOption)))
        << recent.toStdString();
    const QString summary = QString::fromUtf8(readFile(out.filePath(top + QStringLiteral("About this report.txt"))));
    EXPECT_TRUE(summary.endsWith(QStringLiteral("\n\nDiagnostics log: off\n")));
}

// Asked three windows ahead, the text reaches back over one window and so begins two windows from
// now. Lines traced by earlier tests can't fall into it.
TEST(ProblemReport, RecentLogTextWithNothingLogged)
{
    // Two hours after now nothing has been traced yet.
    EXPECT_EQ(recentLogText(QDateTime::currentDateTime().addSecs(3 * recentLogSeconds)),
              QStringLiteral("(nothing logged this run)\n"));
}

// A second report within the same second replaces the first zip; nothing of the first survives
// in it (zip would otherwise add to the existing archive).
TEST(ProblemReport, SameSecondReportReplacesTheEarlierZip)
{
    ReportFixture f;
    // Goes into the first zip only; it is the trace that would give away an archive that was added
    // to.
    writeFile(f.crashes.filePath(QStringLiteral("vesk-first.ips")), "first", f.clock.now());
    const ProblemReportResult first = runReport(QStringLiteral("one"), f.setup());
    ASSERT_TRUE(std::holds_alternative<QString>(first));
    // Gone before the second report, so if it still turns up there it can only have come from the
    // old zip.
    ASSERT_TRUE(QFile::remove(f.crashes.filePath(QStringLiteral("vesk-first.ips"))));

    const ProblemReportResult second = runReport(QStringLiteral("two"), f.setup());
    ASSERT_TRUE(std::holds_alternative<QString>(second));
    // The manual clock has not moved, so both reports get the same name and path.
    EXPECT_EQ(std::get<QString>(second), std::get<QString>(first));
    const QString top = f.reportName() + QLatin1Char('/');
    // Written in the order zipEntries sorts: the folder, then "A" before "r". The emptied
    // diagnostics folder has no log to copy, so the recent lines are expected.
    EXPECT_EQ(lines(zipEntries(std::get<QString>(second))), lines({top, top + QStringLiteral("About this report.txt"), top + QStringLiteral("recent log.txt")}));
}

// The steps whose result the user receives end the report with an error and leave nothing behind.
TEST(ProblemReport, UserVisibleFailuresEndWithAnError)
{
    QTemporaryDir scripts;
    const auto script = [&](const QString& name, const QByteArray& body) {
        const QString path = scripts.filePath(name);
        writeFile(path, "#!/bin/sh\n" + body + "\n");
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    };
    // An archiver that runs and fails gives its exit code (3), or -1 when a signal ends it, with
    // the same description. One that can't be started gives QProcess's error code. Making the
    // report folder below a plain file fails with ENOTDIR, which is reported in the "posix"
    // domain.
    const struct {
        const char* what;
        QString archiver;
        bool temporaryDirIsAFile;
        ProblemReportError expected; // description checked when not empty
    } cases[] = {
        {"archiver exits 3", script(QStringLiteral("exit3"), "exit 3"), false,
         {QStringLiteral("vesk"), 3, QStringLiteral("Zipping the report failed.")}},
        {"archiver crashes", script(QStringLiteral("crash"), "kill -SEGV $$"), false,
         {QStringLiteral("vesk"), -1, QStringLiteral("Zipping the report failed.")}},
        {"archiver missing", scripts.filePath(QStringLiteral("no-such-zip")), false,
         {QStringLiteral("vesk"), int(QProcess::FailedToStart), {}}},
        {"report folder", QStringLiteral("zip"), true, {QStringLiteral("posix"), ENOTDIR, {}}},
    };
    for (const auto& c : cases) {
        // A new fixture for each case, so whatever is found left over belongs to that case.
        ReportFixture f;
        ProblemReportSetup setup = f.setup();
        setup.archiver = c.archiver;
        if (c.temporaryDirIsAFile) {
            // A plain file stands where the temporary folder should be, so nothing can be created
            // inside it.
            setup.temporaryDir = f.temp.filePath(QStringLiteral("plain-file"));
            writeFile(setup.temporaryDir, "x");
        }
        const ProblemReportResult result = runReport({}, setup);
        const auto* error = std::get_if<ProblemReportError>(&result);
        // Has to stop the test, since the checks below read through the pointer.
        ASSERT_NE(error, nullptr) << c.what;
        EXPECT_EQ(error->domain, c.expected.domain) << c.what;
        EXPECT_EQ(error->code, c.expected.code) << c.what;
        EXPECT_FALSE(error->description.isEmpty()) << c.what;
        if (!c.expected.description.isEmpty()) {
            EXPECT_EQ(error->description, c.expected.description) << c.what;
        }
        // A failed report must not leave a partial zip where the user would find it.
        EXPECT_TRUE(QDir(f.desktop.path()).isEmpty()) << c.what;
        QStringList left = f.leftInTemp();
        // The test's own file is not a leftover of the report.
        left.removeAll(QStringLiteral("plain-file"));
        EXPECT_TRUE(left.isEmpty()) << c.what;
    }
}

// A summary that can't be written (here: the file-size limit) ends the report.
TEST(ProblemReport, SummaryWriteFailureEndsTheReport)
{
    ReportFixture f;
    struct rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // Going over the limit raises SIGXFSZ, which by default ends the process. Ignored, it lets the
    // write fail with an error the report can handle.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit tiny = old;
    // Just the soft limit drops. The hard limit stays as it was, so the old value can be put back
    // without privileges. The summary's fixed text alone is longer than 16 bytes.
    tiny.rlim_cur = 16;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tiny), 0);
    std::optional<ProblemReportResult> result;
    // Calls the builder directly, not through runReport, because the limit must be lifted as soon
    // as the call returns. This relies on the summary being written during the call; its result
    // still arrives later.
    buildProblemReport({}, f.setup(), [&result](const ProblemReportResult& r) { result = r; });
    ::setrlimit(RLIMIT_FSIZE, &old);
    // Restored before events run, so the rest of the test process has its usual signal handling.
    std::signal(SIGXFSZ, oldHandler);
    const QDeadlineTimer deadline(test::patienceMs);
    while (!result && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(result.has_value());
    const auto* error = std::get_if<ProblemReportError>(&*result);
    ASSERT_NE(error, nullptr);
    // The message must name the file that could not be written.
    EXPECT_TRUE(error->description.contains(QStringLiteral("About this report.txt"))) << error->description.toStdString();
    EXPECT_TRUE(f.leftInTemp().isEmpty());
    EXPECT_TRUE(QDir(f.desktop.path()).isEmpty());
}

// "Email…" composes a message when a mail program is reachable and shows the file otherwise.
TEST(ProblemReport, SavedAlertChoices)
{
    const QString zip = QStringLiteral("/home/u/Desktop/vesk report.zip");
    // The third case is the mixed one: the mail program is reachable but composing fails, so the
    // attempt is recorded and the file is shown as well.
    const struct {
        ReportSavedChoice choice;
        QString unavailable;
        bool composeSucceeds;
        bool composed;
        bool revealed;
    } cases[] = {
        {ReportSavedChoice::email, {}, true, true, false},
        {ReportSavedChoice::email, QStringLiteral("xdg-email is not installed"), true, false, true},
        {ReportSavedChoice::email, {}, false, true, true},
        {ReportSavedChoice::showInFolder, {}, true, false, true},
        {ReportSavedChoice::done, {}, true, false, false},
    };
    for (const auto& c : cases) {
        ProblemReportSetup setup;
        auto sharing = std::make_shared<SimSharing>();
        auto reveal = std::make_shared<SimFileReveal>();
        // An empty reason means mail is available; a text means it isn't, and then composing must
        // not even be tried.
        sharing->unavailableReason = c.unavailable;
        sharing->composeSucceeds = c.composeSucceeds;
        setup.sharing = sharing;
        setup.reveal = reveal;
        actOnSavedReport(c.choice, zip, setup);
        const std::string what = toString(c.choice).toStdString() + " " + c.unavailable.toStdString();
        if (c.composed) {
            // Checked with ASSERT because the next line reads the first entry.
            ASSERT_EQ(sharing->composed.size(), 1u) << what;
            EXPECT_EQ(sharing->composed[0],
                      (SimSharing::Email{QStringLiteral("vesk problem report (") + appVersionText() + QLatin1Char(')'), zip}));
        } else {
            EXPECT_TRUE(sharing->composed.empty()) << what;
        }
        // Compares the whole list, so showing the file twice fails as well.
        EXPECT_EQ(reveal->revealed, c.revealed ? QStringList{zip} : QStringList{}) << what;
    }
}

namespace {

// Clicks the button titled `title` of the next modal dialog that appears.
void clickInNextModal(const QString& title, std::function<void(QWidget*)> before = {})
{
    // A timer, since its ticks are also delivered inside a modal dialog's own event loop, where
    // the test's code may not be running. It outlives this function, so the lambda holds copies of
    // what it needs.
    auto* timer = new QTimer(qApp);
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, title, before] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        // If no button has the title, nothing is stopped and the next tick looks again, so other
        // dialogs are left alone.
        for (QPushButton* button : modal->findChildren<QPushButton*>()) {
            if (button->text() == title) {
                // Runs while the dialog is still open, in time to fill in text or read the
                // message.
                if (before)
                    before(modal);
                // Stopped before the click, because the click may run further events or open
                // another dialog, and this timer must not press a second button there.
                timer->stop();
                // Not deleted at once: this code is running from the timer's own signal.
                timer->deleteLater();
                button->click();
                // Leaves the loop straight away, as the click may have destroyed the buttons still
                // in the list.
                return;
            }
        }
    });
    timer->start();
}

} // namespace

// The dialog: "Cancel" makes nothing; "Create Report" makes the report with the text as typed
// and then shows where it was saved.
TEST(ProblemReport, DialogCancelMakesNothingAndCreateMakesTheReport)
{
    ReportFixture f;
    // Set up before the dialog opens, so the click comes even if reportProblem doesn't return
    // until the dialog closes.
    clickInNextModal(QStringLiteral("Cancel"));
    reportProblem(f.setup());
    // Gives anything started in spite of the cancel a chance to show up before the folders are
    // checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(QDir(f.desktop.path()).isEmpty());
    EXPECT_TRUE(f.leftInTemp().isEmpty());

    clickInNextModal(QStringLiteral("Create Report"), [](QWidget* dialog) {
        // The spaces at both ends show whether the text is trimmed anywhere on its way to the
        // summary.
        dialog->findChild<QPlainTextEdit*>()->setPlainText(QStringLiteral("  spaces kept  "));
    });
    reportProblem(f.setup());
    bool savedShown = false;
    // The message about the saved file comes once the report is done, so this click can be set up
    // after reportProblem.
    clickInNextModal(QStringLiteral("Show in Folder"), [&savedShown](QWidget* box) {
        savedShown = qobject_cast<QMessageBox*>(box) && qobject_cast<QMessageBox*>(box)->text().startsWith(QStringLiteral("Report saved"));
    });
    const QDeadlineTimer deadline(test::patienceMs);
    // The reveal follows from the click on "Show in Folder", so by the time it is recorded
    // savedShown has been set.
    while (f.reveal->revealed.isEmpty() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const QString zip = f.desktop.filePath(f.reportName() + QStringLiteral(".zip"));
    EXPECT_TRUE(savedShown);
    EXPECT_EQ(f.reveal->revealed, QStringList{zip});

    QTemporaryDir out;
    runTool(QStringLiteral("unzip"), {QStringLiteral("-q"), zip, QStringLiteral("-d"), out.path()});
    const QString summary =
        QString::fromUtf8(readFile(out.filePath(f.reportName() + QStringLiteral("/About this report.txt"))));
    EXPECT_TRUE(summary.startsWith(QStringLiteral("What happened:\n  spaces kept  \n\n"))) << summary.toStdString();
}

} // namespace vesk::test::problem_report_test
