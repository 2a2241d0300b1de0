/*
 * Runs the built executable as a child process and checks what can be seen from outside: standard
 * error, exit status, the diagnostics log and the files left on disk. Each launch gets a throwaway
 * home through appEnvironment, so no test touches the user's own data or another test's. Tests
 * that need a running app block in waitForOutput until the launch line appears, and only then send
 * SIGTERM, start a rival copy or look at the disk. The display test instead waits for the process
 * to end by itself.
 */
#include "support/TestSupport.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <sys/stat.h>

namespace vesk::test::launch_test {

namespace {

// With VESK_BINARY_DIR unset the path becomes "/vesk".
QString veskExecutable() { return qEnvironmentVariable("VESK_BINARY_DIR") + QStringLiteral("/vesk"); }

mode_t modeOf(const QString& path)
{
    // Zeroed first, so a failed stat yields mode 0, which matches neither 0600 nor 0700 and fails
    // the caller's check.
    struct stat st{};
    ::stat(QFile::encodeName(path).constData(), &st);
    // Keeps the owner, group and other permission bits and drops the file type.
    return st.st_mode & 0777;
}

} // namespace

// Copies only paths out of `home`; the caller must keep the directory alive for as long as the
// process runs.
QProcessEnvironment appEnvironment(const QTemporaryDir& home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The child would otherwise inherit this from the test runner's own environment.
    env.remove(QStringLiteral("VESK_UNDER_TESTS"));
    // Set for each launch by default; the untraced pass of the second-copy test takes it out
    // again.
    env.insert(QStringLiteral("VESK_TRACE"), QString());
    env.insert(QStringLiteral("HOME"), home.path());
    // Setting HOME alone is not enough: XDG variables inherited from the desktop session would
    // take precedence over the defaults below HOME.
    env.insert(QStringLiteral("XDG_STATE_HOME"), home.filePath(QStringLiteral("state")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
    // Needs no display server, and is also what brings up the platform warning that the first test
    // expects.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}

// Reads standard error until `needle` shows up (or the process ends, or the test's patience runs out).
QByteArray waitForOutput(QProcess& process, const QByteArray& needle)
{
    // Accumulates across reads, so a needle split between two chunks is still found. The text is
    // returned even when the needle never came, so callers must check for it themselves.
    QByteArray err;
    process.setReadChannel(QProcess::StandardError); // what waitForReadyRead waits on
    const QDeadlineTimer deadline(vesk::test::patienceMs);
    while (!err.contains(needle) && process.state() != QProcess::NotRunning && !deadline.hasExpired()) {
        // The deadline may pass between the loop's check and this call; the floor of 1 ms keeps
        // the timeout positive. The result is ignored because the loop condition decides whether
        // to go on.
        process.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())));
        err += process.readAllStandardError();
    }
    // Picks up what is still buffered, including the whole output of a process that had ended
    // before the loop began.
    return err + process.readAllStandardError();
}

// The real executable, outside the test-runner switch: the launch line reaches standard error and
// the diagnostics log, and SIGTERM ends the app cleanly.
TEST(Launch, TracesTheLaunchLineAndQuitsOnSigterm)
{
    // Declared before the process so that it is destroyed after it: the directory outlives the app
    // even when an assertion returns early.
    QTemporaryDir home;
    QProcess app;
    app.setProcessEnvironment(appEnvironment(home));
    app.start(veskExecutable(), {});
    ASSERT_TRUE(app.waitForStarted());
    const QByteArray err = waitForOutput(app, "launched app.vesk.mac");
    ASSERT_TRUE(err.contains("launched app.vesk.mac")) << err.constData();
    EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(vesk: \[\d+\.\d{3}\] launched app\.vesk\.mac \S+ 1\.0\.3 \(\S+\)\n)"))
                    .match(QString::fromUtf8(err)).hasMatch())
        << err.constData();
    // The platform was forced (offscreen): one line first says what will not work on it.
    EXPECT_TRUE(err.startsWith("vesk: on the \"offscreen\" display platform the island is not kept above other windows"))
        << err.constData();
    // The prefix check above would not notice the warning being repeated later.
    EXPECT_EQ(err.count("display platform"), 1) << err.constData();

    app.terminate(); // SIGTERM
    ASSERT_TRUE(app.waitForFinished(vesk::test::patienceMs));
    // A process killed by an unhandled SIGTERM would report CrashExit, so this shows that the app
    // caught the signal and returned.
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 0);

    const QString folder = home.filePath(QStringLiteral("state/vesk/logs"));
    QFile log(folder + QStringLiteral("/diagnostics.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // Without the multiline option ^ matches only at the start of the text, so the launch line
    // must be the log's first entry, although on standard error the platform warning precedes it.
    EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}  launched app\.vesk\.mac )"))
                    .match(QString::fromUtf8(log.readAll())).hasMatch());
    EXPECT_EQ(modeOf(log.fileName()), 0600u);
    EXPECT_EQ(modeOf(folder), 0700u);
}

TEST(Launch, ASecondCopyQuitsAndTheFirstKeepsRunning)
{
    QTemporaryDir home;
    QProcess first;
    first.setProcessEnvironment(appEnvironment(home));
    first.start(veskExecutable(), {});
    ASSERT_TRUE(first.waitForStarted());
    // The first copy must be fully launched before a second starts, or the two could race for
    // which one stays.
    ASSERT_TRUE(waitForOutput(first, "launched app.vesk.mac").contains("launched"));

    // Traced or not, the second copy says why it quits, once.
    for (const bool traced : {true, false}) {
        SCOPED_TRACE(traced ? "traced" : "not traced");
        // The same home as the first copy, so both see the same runtime, state, config and data
        // directories.
        QProcessEnvironment env = appEnvironment(home);
        if (!traced)
            env.remove(QStringLiteral("VESK_TRACE"));
        QProcess second;
        second.setProcessEnvironment(env);
        second.start(veskExecutable(), {});
        ASSERT_TRUE(second.waitForFinished(vesk::test::patienceMs));
        EXPECT_EQ(second.exitCode(), 0);
        const QString err = QString::fromUtf8(second.readAllStandardError());
        const QRegularExpression line(QStringLiteral(R"(another vesk is running \(/\S*vesk\) — quitting)"));
        EXPECT_EQ(err.count(line), 1) << err.toStdString();
        EXPECT_FALSE(err.contains(QStringLiteral("launched")));
        if (!traced) {
            // The message must directly follow "vesk: " at the start of a line, with no bracketed
            // time between them as in traced lines.
            EXPECT_TRUE(err.contains(QRegularExpression(QStringLiteral("(^|\n)vesk: another vesk is running"))))
                << err.toStdString();
        }
    }

    EXPECT_EQ(first.state(), QProcess::Running);
    first.terminate();
    ASSERT_TRUE(first.waitForFinished(vesk::test::patienceMs));
    EXPECT_EQ(first.exitCode(), 0);
}

// A copy killed while it saved its history left temporaries holding clipboard text; the next launch
// removes them, however fresh, and nothing else.
TEST(Launch, RemovesTheTemporariesOfAKilledSave)
{
    QTemporaryDir home;
    const QString history = home.filePath(QStringLiteral("data/vesk/History"));
    // "folder" has six characters, like the suffixes of the removed files below, so the name alone
    // looks like a temporary; it must survive because it is a directory. This call also creates
    // the history folder itself.
    ASSERT_TRUE(QDir().mkpath(history + QStringLiteral("/kept.tmp-folder")));
    // A six-character suffix after ".tmp-" marks a temporary: "a1B2c3" goes, while "toolong" with
    // seven stays.
    const struct {
        const char* name;
        bool removed;
    } cases[] = {
        {"clipboard.json.tmp-a1B2c3", true},
        {"clip-0F3A.img.tmp-Zz9876", true},
        {"clipboard.json", false},
        {"clipboard.json.tmp-toolong", false},
    };
    for (const auto& c : cases) {
        QFile f(history + QLatin1Char('/') + QString::fromLatin1(c.name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[\"secret\"]");
    }
    QProcess app;
    app.setProcessEnvironment(appEnvironment(home));
    app.start(veskExecutable(), {});
    ASSERT_TRUE(app.waitForStarted());
    // The files are checked as soon as this line is seen, so the cleanup has to be finished by the
    // time the app reports its launch.
    const QByteArray err = waitForOutput(app, "launched app.vesk.mac");
    ASSERT_TRUE(err.contains("launched app.vesk.mac")) << err.constData();
    for (const auto& c : cases)
        EXPECT_EQ(QFile::exists(history + QLatin1Char('/') + QString::fromLatin1(c.name)), !c.removed) << c.name;
    EXPECT_TRUE(QFileInfo(history + QStringLiteral("/kept.tmp-folder")).isDir());
    app.terminate();
    ASSERT_TRUE(app.waitForFinished(vesk::test::patienceMs));
}

// Without a usable display Qt would abort; the launch ends with one line and status 2 instead.
TEST(Launch, NoDisplayEndsWithOneLineAndStatusTwo)
{
    // Where an option and a variable disagree, the option must win: "-display :999" is reported
    // despite DISPLAY=:0, and "-platform bogus" despite offscreen. From "bogus:opt=1" only the
    // part before the colon is named.
    const struct {
        const char* name;
        QStringList arguments;
        std::optional<QString> platformVariable; // nullopt: unset
        std::optional<QString> displayVariable;
        // Compared as a prefix, since the list after "(available: " depends on the installed
        // plugins.
        QString expected;
        std::pair<QString, QString> session{}; // a Wayland session's variable, when set
    } cases[] = {
        {"-display", {QStringLiteral("-display"), QStringLiteral(":999")}, std::nullopt, QStringLiteral(":0"),
         QStringLiteral("vesk: cannot open the X display \":999\"\n")},
        {"DISPLAY", {}, std::nullopt, QStringLiteral(":999"), QStringLiteral("vesk: cannot open the X display \":999\"\n")},
        {"no DISPLAY", {}, QStringLiteral("xcb"), std::nullopt,
         QStringLiteral("vesk: cannot open the X display (DISPLAY is not set)\n")},
        {"-platform", {QStringLiteral("-platform"), QStringLiteral("bogus")}, QStringLiteral("offscreen"), std::nullopt,
         QStringLiteral("vesk: no display platform \"bogus\" (available: ")},
        {"QT_QPA_PLATFORM", {}, QStringLiteral("bogus:opt=1"), std::nullopt,
         QStringLiteral("vesk: no display platform \"bogus\" (available: ")},
        // A Wayland session without XWayland: X11 all the same, whatever Qt plugins are installed.
        {"XDG_SESSION_TYPE", {}, std::nullopt, std::nullopt,
         QStringLiteral("vesk: needs XWayland on a Wayland session (DISPLAY is not set)\n"),
         {QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland")}},
        {"WAYLAND_DISPLAY", {}, std::nullopt, std::nullopt,
         QStringLiteral("vesk: needs XWayland on a Wayland session (DISPLAY is not set)\n"),
         {QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("wayland-0")}},
    };
    for (const auto& c : cases) {
        QTemporaryDir home;
        QProcessEnvironment env = appEnvironment(home);
        // Cleared before the case's own values go in: offscreen comes from appEnvironment and the
        // other three may come from the desktop running the tests, and any leftover would change
        // which failure is reached.
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("XDG_SESSION_TYPE"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        if (!c.session.first.isEmpty())
            env.insert(c.session.first, c.session.second);
        if (c.platformVariable)
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), *c.platformVariable);
        if (c.displayVariable)
            env.insert(QStringLiteral("DISPLAY"), *c.displayVariable);
        QProcess app;
        app.setProcessEnvironment(env);
        app.start(veskExecutable(), c.arguments);
        ASSERT_TRUE(app.waitForFinished(30000)) << c.name;
        // An abort inside Qt would show up here as CrashExit.
        EXPECT_EQ(app.exitStatus(), QProcess::NormalExit) << c.name;
        EXPECT_EQ(app.exitCode(), 2) << c.name;
        const QString err = QString::fromLocal8Bit(app.readAllStandardError());
        EXPECT_TRUE(err.startsWith(c.expected)) << c.name << ": " << err.toStdString();
        // Together with the prefix check this rules out further lines, such as Qt's own plugin
        // messages.
        EXPECT_EQ(err.count(QLatin1Char('\n')), 1) << c.name << ": " << err.toStdString();
    }
}

} // namespace vesk::test::launch_test
