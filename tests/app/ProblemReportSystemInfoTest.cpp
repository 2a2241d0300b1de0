/*
 * Checks where a problem report gets its system facts and crash reports from. LinuxSystemInfo is
 * pointed at temporary folders laid out like the root of a file system, so the tests decide which
 * files exist. The last test first examines the crash folder set up for this system, then builds a
 * real report from a folder of its own and reads the archive back with unzip, running the event
 * loop until the result arrives.
 */
#include "vesk/app/PlatformBackends.h"
#include "vesk/app/ProblemReport.h"
#include "vesk/platform/linux/LinuxSystemInfo.h"
#include "vesk/platform/sim/SimDisplayOptions.h"
#include "vesk/platform/sim/SimSystemInfo.h"

#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vesk::test::problem_report_system_info_test {

using namespace vesk;

namespace {

// The path is appended to the root as it is and must begin with a slash. A failed ASSERT_TRUE only
// leaves this helper, so the calling test goes on without the file. The file is closed on return,
// which makes its bytes visible to the reader.
void put(const QString& root, const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(root + path).path());
    QFile file(root + path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

// The Linux facts come from the kernel's and the distribution's files, read as plain text.
TEST(ProblemReportSystemInfo, LinuxReadsTheSystemFiles)
{
    QTemporaryDir root;
    const QString r = root.path();
    put(r, QStringLiteral("/sys/devices/virtual/dmi/id/sys_vendor"), "LENOVO\n");
    // The control byte inside the name must come out as a space, and the line break at the end
    // must vanish.
    put(r, QStringLiteral("/sys/devices/virtual/dmi/id/product_name"), "20XW\x01X1 Carbon\n");
    // Both processors carry the same model name, and it must be reported once.
    put(r, QStringLiteral("/proc/cpuinfo"),
        "processor\t: 0\nvendor_id\t: GenuineIntel\nmodel name\t: Intel(R) Core(TM) i7-1165G7 @ 2.80GHz\n\n"
        "processor\t: 1\nmodel name\t: Intel(R) Core(TM) i7-1165G7 @ 2.80GHz\n");
    // The file counts in units of 1024 bytes: 16384000 becomes 16777216000.
    put(r, QStringLiteral("/proc/meminfo"), "MemTotal:       16384000 kB\nMemFree:         1000 kB\n");
    // PRETTY_NAME wins over NAME when both are there.
    put(r, QStringLiteral("/etc/os-release"), "NAME=\"Fedora Linux\"\nPRETTY_NAME=\"Fedora Linux 40 (Workstation Edition)\"\n");
    put(r, QStringLiteral("/proc/sys/kernel/osrelease"), "6.8.5-301.fc40.x86_64\n");

    const LinuxSystemInfo info(r);
    EXPECT_EQ(info.hardwareModel(), QStringLiteral("LENOVO 20XW X1 Carbon"));
    EXPECT_EQ(info.processorName(), QStringLiteral("Intel(R) Core(TM) i7-1165G7 @ 2.80GHz"));
    EXPECT_EQ(info.physicalMemoryBytes(), 16384000ULL * 1024);
    EXPECT_EQ(info.operatingSystem(), QStringLiteral("Fedora Linux 40 (Workstation Edition), kernel 6.8.5-301.fc40.x86_64"));
    EXPECT_EQ(info.contactsAuthorization(), ContactsAuthorization::authorized);
}

TEST(ProblemReportSystemInfo, LinuxMissingFactsAreUnknown)
{
    QTemporaryDir root;
    // The text has 22 characters; the length 24 takes in the written NUL and the literal's own
    // terminator, and neither may remain in the model. With no DMI files present, this file
    // supplies the name.
    put(root.path(), QStringLiteral("/proc/device-tree/model"), QByteArray("Raspberry Pi 4 Model B\0", 24));
    // Read because /etc/os-release is missing. Without PRETTY_NAME the name and version are
    // joined, the quotes are removed, and no kernel is added as its file is missing too.
    put(root.path(), QStringLiteral("/usr/lib/os-release"), "NAME=Debian\nVERSION='12 (bookworm)'\n");
    const LinuxSystemInfo info(root.path());
    EXPECT_EQ(info.hardwareModel(), QStringLiteral("Raspberry Pi 4 Model B"));
    EXPECT_EQ(info.processorName(), std::nullopt);
    // Unknown memory is reported as 0, not as an empty optional like the model and the processor.
    EXPECT_EQ(info.physicalMemoryBytes(), 0u);
    EXPECT_EQ(info.operatingSystem(), QStringLiteral("Debian 12 (bookworm)"));

    QTemporaryDir empty;
    const LinuxSystemInfo none(empty.path());
    EXPECT_EQ(none.hardwareModel(), std::nullopt);
    EXPECT_EQ(none.operatingSystem(), QStringLiteral("Linux"));
}

// Reduce Motion and Reduce Transparency are what the app follows (GSettings, kdeglobals or the
// portal), never "unknown" for want of a portal.
TEST(ProblemReportSystemInfo, MotionSettingsAreThoseTheAppFollows)
{
    ScopedDefaults defaults;
    QTemporaryDir root;
    auto display = std::make_shared<SimDisplayOptions>();
    // Created once, ahead of the writes, so the checks in the loop also show that a changed
    // setting is picked up by an existing object.
    const LinuxSystemInfo info(root.path(), display);
    for (const bool on : {true, false}) {
        defaults->write(Pref::displayReduceMotion, on);
        // Always the opposite of the motion setting, so that mixing up the two would fail in both
        // rounds.
        defaults->write(Pref::displayReduceTransparency, !on);
        EXPECT_EQ(info.reduceMotion(), on);
        EXPECT_EQ(info.reduceTransparency(), !on);
    }
}

TEST(ProblemReportSystemInfo, BuiltInConnectors)
{
    // Upper and lower case are treated alike, and the number may follow with or without a hyphen.
    for (const char* name : {"eDP-1", "LVDS1", "DSI-1", "edp-2"})
        EXPECT_TRUE(LinuxSystemInfo::isBuiltInConnector(QString::fromLatin1(name))) << name;
    // "DP-2" is the near miss: it is the end of "eDP-2", yet names an external connector.
    for (const char* name : {"HDMI-1", "DP-2", "offscreen", ""})
        EXPECT_FALSE(LinuxSystemInfo::isBuiltInConnector(QString::fromLatin1(name))) << name;
}

// Apport reports of our executable qualify; they are copied without the memory image that their
// "CoreDump" field holds.
TEST(ProblemReportSystemInfo, ApportReportsQualifyAndLoseTheirCoreDump)
{
    const ProblemReportSetup system = ProblemReportSetup::forThisSystem(PlatformBackends{});
    // Has to stop the test here, because front() on an empty container is undefined.
    ASSERT_EQ(system.crashFolders.size(), 1u);
    const CrashReportFolder& apport = system.crashFolders.front();
    EXPECT_EQ(apport.path, QStringLiteral("/var/crash"));
    EXPECT_TRUE(apport.dropCoreDump);
    // Apport names a report after the executable's full path with underscores for slashes, so
    // /opt/vesk would give "_opt_vesk.1000.crash".
    QString mangled = QCoreApplication::applicationFilePath();
    mangled.replace(QLatin1Char('/'), QLatin1Char('_'));
    EXPECT_TRUE(apport.nameQualifies(mangled + QStringLiteral(".1000.crash")));
    // One more letter before the dot makes it another program's report; matching the start of the
    // path alone would accept it.
    EXPECT_FALSE(apport.nameQualifies(mangled + QStringLiteral("x.1000.crash")));
    EXPECT_FALSE(apport.nameQualifies(QStringLiteral("_usr_bin_other.1000.crash")));

    QTemporaryDir temp, desktop, crashes;
    // The dump continues on lines that begin with a space. They must go together with the
    // "CoreDump" line, while the fields after them stay.
    const QByteArray report = "ProblemType: Crash\nCoreDump: base64\n H4sICAAAAAAC/0NvcmVEdW1wAA==\n AAAA\n"
                              "Date: Tue Mar  3 10:00:00 2026\nSignal: 11\n";
    put(crashes.path(), QStringLiteral("/vesk.1000.crash"), report);

    ProblemReportSetup setup;
    setup.systemInfo = std::make_shared<SimSystemInfo>();
    setup.temporaryDir = temp.path();
    setup.desktopDir = desktop.path();
    const QDateTime now = QDateTime::currentDateTime();
    // Returns one fixed moment, because the folder name inside the archive is worked out again
    // from the same value below.
    setup.clock = [now] { return now; };
    setup.crashFolders = {{crashes.path(), startsWithProductName, true}};
    std::optional<ProblemReportResult> result;
    test::ScopedDefaults defaults;
    buildProblemReport({}, setup, [&result](const ProblemReportResult& r) { result = r; });
    const QDeadlineTimer deadline(test::patienceMs);
    // The result is delivered through a callback, so events have to be processed until it is there
    // or the patience is spent.
    while (!result && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    // processEvents leaves objects released with deleteLater alone; this deletes them before the
    // locals they may use go away.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(result && std::holds_alternative<QString>(*result));

    QProcess unzip;
    // With -p, unzip writes just the contents of the named entry to its output, which allows an
    // exact comparison.
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), std::get<QString>(*result),
                                          problemReportName(now) + QStringLiteral("/Crash reports/vesk.1000.crash")});
    ASSERT_TRUE(unzip.waitForFinished(test::patienceMs));
    EXPECT_EQ(unzip.readAllStandardOutput(),
              QByteArray("ProblemType: Crash\nDate: Tue Mar  3 10:00:00 2026\nSignal: 11\n"));
}

} // namespace vesk::test::problem_report_system_info_test
