/*
 * Runs the diagnostics log against real files in temporary folders and reads the bytes back from
 * disk. The usual path is to write a line, flush, and then look at the file, because the checks
 * read the disk and not the log object. One group shares a fixture whose switch is a plain bool
 * that the log asks about through a callback; the others build their own logs around obstacles,
 * planted entries or a second writer. Two further tests cover the stored on/off setting and the
 * composed version text.
 */
#include "vesk/core/DiagnosticsLog.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

namespace vesk::test::diagnostics_log_test {

using namespace vesk;

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The struct starts zeroed, so a failed stat gives 0, which matches neither 0700 nor 0600. The
// mask drops the file type bits that st_mode also carries.
mode_t modeOf(const QString& path)
{
    struct stat st{};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 0777;
}

// Members are built in declaration order, and each initialiser leans on an earlier one: folder
// needs dir, and log needs folder and enabled. The callback captures this, so changing enabled
// takes effect in the log without rebuilding it.
struct LogFixture : ::testing::Test {
    QTemporaryDir dir;
    QString folder = dir.filePath(QStringLiteral("state/vesk/logs"));
    bool enabled = true;
    DiagnosticsLog log{folder, [this] { return enabled; }};
};

} // namespace

TEST_F(LogFixture, FirstLineCreatesAPrivateFolderAndFile)
{
    // The percent sign and the braces must come out untouched, so the text may not pass through a
    // formatter. The 42 milliseconds are padded to 042.
    log.write(QDateTime(QDate(2026, 3, 4), QTime(9, 5, 7, 42)), QStringLiteral("hello 100% {x}"));
    log.flush();
    EXPECT_EQ(readAll(log.logPath()), QByteArray("2026-03-04 09:05:07.042  hello 100% {x}\n"));
    EXPECT_EQ(modeOf(folder), 0700u);
    EXPECT_EQ(modeOf(log.logPath()), 0600u);
}

TEST_F(LogFixture, AppendsAfterExistingBytesAndWritesBreaksAsIs)
{
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile f(log.logPath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // These bytes end without a line break, so the new line starts right behind the 9. Truncating
    // on open would lose the prefix.
    f.write("0123456789");
    f.close();
    log.write(QStringLiteral("two\nlines"));
    log.flush();
    const QByteArray content = readAll(log.logPath());
    EXPECT_TRUE(content.startsWith("0123456789"));
    EXPECT_TRUE(content.endsWith("  two\nlines\n"));
}

TEST_F(LogFixture, SwitchedOffWritesNothingThenReopensTheSameFile)
{
    log.write(QStringLiteral("one"));
    enabled = false;
    // Closing with the switch off must not be final: the write after enabled turns true again has
    // to open the same path and append behind "one".
    log.close();
    log.write(QStringLiteral("dropped"));
    log.flush();
    enabled = true;
    log.write(QStringLiteral("three"));
    log.flush();
    const QByteArray content = readAll(log.logPath());
    EXPECT_TRUE(content.contains("one"));
    EXPECT_FALSE(content.contains("dropped"));
    EXPECT_TRUE(content.endsWith("  three\n"));
}

TEST_F(LogFixture, RotatesOnlyStrictlyAboveTheLimitIntoOneBackup)
{
    // Each line is 23 bytes of time stamp and separators plus the text.
    const QDateTime t(QDate(2026, 1, 1), QTime(0, 0));
    // Time stamp, two spaces and the line break: 26 bytes around the text.
    const qsizetype overhead = 23 + 2 + 1;
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile f(log.logPath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Leaves room for exactly 26 + 4 bytes, so the line "four" fills the file to the limit and not
    // one byte beyond.
    f.write(QByteArray(DiagnosticsLog::rotationLimit - overhead - 4, 'x'));
    f.close();
    log.write(t, QStringLiteral("four")); // reaches exactly the limit: no rotation
    log.flush();
    EXPECT_FALSE(QFile::exists(log.backupPath()));
    EXPECT_EQ(QFileInfo(log.logPath()).size(), DiagnosticsLog::rotationLimit);
    log.write(t, QStringLiteral("crossing")); // crosses: stays at the end of the rotated file
    log.write(t, QStringLiteral("fresh"));
    log.flush();
    EXPECT_TRUE(readAll(log.backupPath()).endsWith("  crossing\n"));
    EXPECT_EQ(readAll(log.logPath()), QByteArray("2026-01-01 00:00:00.000  fresh\n"));

    // A second rotation replaces the backup; never a second backup file.
    log.write(t, QString(int(DiagnosticsLog::rotationLimit), QLatin1Char('y')));
    log.flush();
    // The long text alone is as big as the limit, so with its 26 extra bytes it crosses whatever
    // was there before. The file that held "fresh" becomes the backup, and the earlier backup
    // ending in "crossing" is gone.
    EXPECT_TRUE(readAll(log.backupPath()).startsWith("2026-01-01 00:00:00.000  fresh\n"));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 1); // only the backup: no new line yet
}

TEST(DiagnosticsLogFolder, UnwritableFolderDropsLinesWithoutBlocking)
{
    QTemporaryDir dir;
    // A regular file stands where a parent folder is needed, so creating the folder fails whatever
    // rights the user has.
    QFile blocker(dir.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    DiagnosticsLog log(dir.filePath(QStringLiteral("file/logs")), [] { return true; });
    log.write(QStringLiteral("lost"));
    log.flush();
    EXPECT_FALSE(QFile::exists(log.logPath()));
}

TEST(DiagnosticsLogSetting, SharedLogFollowsTheSetting)
{
    test::ScopedDefaults d;
    EXPECT_TRUE(diagnosticsEnabled());
    // Text is not a boolean, so the setting falls back to its default, which is on.
    d->set(QStringLiteral("diagnostics.enabled"), QStringLiteral("text"));
    EXPECT_TRUE(diagnosticsEnabled());
    setDiagnosticsEnabled(false);
    EXPECT_FALSE(diagnosticsEnabled());
    EXPECT_EQ(d->boolValue(QStringLiteral("diagnostics.enabled")), false);
}

TEST(AppVersionText, ComposesAroundTheFixedText)
{
    EXPECT_EQ(appVersionText(QStringLiteral("2.0"), QStringLiteral("57")), QStringLiteral("2.0 1.0.3 (57)"));
    // A missing version or build number becomes a question mark, and the fixed middle part stays.
    EXPECT_EQ(appVersionText(std::nullopt, std::nullopt), QStringLiteral("? 1.0.3 (?)"));
    EXPECT_TRUE(appVersionText().contains(QStringLiteral(" 1.0.3 (")));
}

// Whatever is planted at the log's name, no line lands anywhere but in a file of our own.
TEST(DiagnosticsLogFolder, PlantedEntriesAtTheNameAreNeverFollowedOrBlockedOn)
{
    // plant puts one kind of entry at the log's path; target is a file outside the log folder that
    // a link may lead to.
    struct Case {
        const char* name;
        std::function<void(const QString& logPath, const QString& target)> plant;
    };
    const Case cases[] = {
        {"link to a file",
         [](const QString& logPath, const QString& target) {
             QFile f(target);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write("theirs\n");
             f.close();
             ASSERT_TRUE(QFile::link(target, logPath));
         }},
        {"dangling link", [](const QString& logPath, const QString& target) { ASSERT_TRUE(QFile::link(target, logPath)); }},
        {"fifo", [](const QString& logPath, const QString&) { ASSERT_EQ(::mkfifo(QFile::encodeName(logPath).constData(), 0600), 0); }},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("logs"));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString target = dir.filePath(QStringLiteral("target"));
        DiagnosticsLog log(folder, [] { return true; });
        c.plant(log.logPath(), target);
        // Empty for the dangling link and the fifo, where no target exists. The last check then
        // also proves that the write did not create one through the link. Reading the log path
        // itself could hang on the fifo, so the target is read instead.
        const QByteArray before = readAll(target);
        log.write(QStringLiteral("secret line"));
        log.flush(); // returns: nothing blocked the writer
        EXPECT_EQ(readAll(target), before) << c.name;
        EXPECT_EQ(QFile::exists(target), !before.isEmpty()) << c.name;
    }
}

// Several processes append to one log; each decides rotation from the file's real size.
TEST(DiagnosticsLogFolder, RotationBoundHoldsWithSeveralWriters)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("logs"));
    DiagnosticsLog first(folder, [] { return true; });
    DiagnosticsLog second(folder, [] { return true; });
    // Four of these lines, each with 26 extra bytes, exceed the limit, so the fourth one, written
    // by second, crosses it. first must then notice that the file at the path has changed before
    // its next line.
    const QString chunk(int(DiagnosticsLog::rotationLimit / 4), QLatin1Char('z'));
    for (int i = 0; i < 3; ++i) {
        first.write(chunk);
        first.flush();
        second.write(chunk);
        second.flush();
    }
    first.write(QStringLiteral("last"));
    first.flush();
    EXPECT_LE(QFileInfo(first.logPath()).size(), DiagnosticsLog::rotationLimit);
    // A file may hold up to the limit before the crossing line is added, so the backup can exceed
    // it by one chunk plus that line's stamp; 64 leaves room for the 26 bytes.
    EXPECT_LE(QFileInfo(first.backupPath()).size(), DiagnosticsLog::rotationLimit + chunk.size() + 64);
    EXPECT_TRUE(readAll(first.logPath()).endsWith("  last\n"));
}

} // namespace vesk::test::diagnostics_log_test
