// The application binary following a download folder that user-dirs.dirs names, with shell writers
// making real partial files. What the app does is read from its trace.
#include "app/AppTestSupport.h"
#include "platform/PlatformTestSupport.h"
#include "vesk/core/Defaults.h"
#include "vesk/core/PreferenceKeys.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QDeadlineTimer>
#include <QStandardPaths>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace vesk::test::downloads_app_test {

namespace {

struct RunningApp : AppRun {
    QString downloads() const { return path(QStringLiteral("Incoming")); }

    // The download folder as user-dirs.dirs names it, then the app.
    void start()
    {
        QDir().mkpath(path("config"));
        QDir().mkpath(downloads());
        QFile dirs(path("config/user-dirs.dirs"));
        ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
        dirs.write("XDG_DOWNLOAD_DIR=\"$HOME/Incoming\"\n");
        dirs.close();
        AppRun::start();
    }

    // A fixed script; file names reach it only as arguments.
    void shell(const char* script, const QStringList& args)
    {
        QProcess sh;
        sh.start(QStringLiteral("/bin/sh"), QStringList{"-c", QString::fromLatin1(script), "writer"} + args);
        ASSERT_TRUE(sh.waitForStarted(patienceMs));
        ASSERT_TRUE(sh.waitForFinished(patienceMs));
        ASSERT_EQ(sh.exitCode(), 0);
    }
};

// The desktop's file manager as far as the app uses it: records every ShowItems call.
class FakeFileManager final : public QDBusVirtualObject {
public:
    QList<QStringList> shown;

    QString introspect(const QString&) const override
    {
        return QStringLiteral(R"(<interface name="org.freedesktop.FileManager1"><method name="ShowItems">)"
                              R"(<arg type="as" direction="in"/><arg type="s" direction="in"/></method></interface>)");
    }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.member() != QLatin1String("ShowItems"))
            return false;
        shown << message.arguments().value(0).toStringList();
        connection.send(message.createReply());
        return true;
    }
};

// A FakeFileManager holding the file manager's name on the app's bus for as long as it lives.
struct FileManagerOnBus {
    FakeFileManager manager;
    QDBusConnection bus;

    explicit FileManagerOnBus(const QString& address)
        : bus(QDBusConnection::connectToBus(address, QStringLiteral("file-manager")))
    {
    }
    ~FileManagerOnBus()
    {
        bus.unregisterService(QStringLiteral("org.freedesktop.FileManager1"));
        QDBusConnection::disconnectFromBus(QStringLiteral("file-manager"));
    }
    bool registered()
    {
        return bus.registerVirtualObject(QStringLiteral("/org/freedesktop/FileManager1"), &manager)
               && bus.registerService(QStringLiteral("org.freedesktop.FileManager1"));
    }
};

// The notch's centre on the rig's 1280 × 800 screen, which has no notch: the simulated one is
// centred at its top (185 × 24, or 120 × 30 for the floating island).
const QPoint notchCentre(640, 12);

// Runs xdotool on the app's display.
bool xdotool(const AppRun& a, const QStringList& arguments)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), a.x.display);
    p.setProcessEnvironment(env);
    p.start(QStandardPaths::findExecutable(QStringLiteral("xdotool")), arguments);
    return p.waitForFinished(patienceMs) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

} // namespace

TEST(DownloadsApp, ADownloadShowsAsOneBatchAndLeaves)
{
    RunningApp a;
    VESK_REQUIRE(a.servicesReady(), "Xvfb, pulseaudio and dbus-daemon");
    a.start();
    const QString partial = a.downloads() + "/report.pdf.crdownload";
    a.shell("for i in 1 2 3 4; do printf 'chunk' >> \"$1\"; sleep 0.3; done; mv \"$1\" \"$2\"",
            {partial, a.downloads() + "/report.pdf"});
    EXPECT_TRUE(a.waitFor("event downloadProgress"));
    EXPECT_TRUE(a.waitFor("downloads:active"));
    EXPECT_TRUE(a.waitFor("event downloadFinished"));
    EXPECT_TRUE(a.waitFor("downloads:completed"));
    // The finished batch leaves 5 s later.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const QStringList lines = a.linesAfterMark("activities →");
            return !lines.isEmpty() && !lines.last().contains("downloads:");
        },
        patienceMs));

    // A partial deleted while an unrelated file appears was cancelled, not finished as that file.
    const QString movie = a.downloads() + "/movie.mkv.part";
    a.shell("dd if=/dev/zero of=\"$1\" bs=1024 count=8 2>/dev/null", {movie});
    ASSERT_TRUE(a.waitFor("downloads:active"));
    a.shell("printf 'notes' > \"$2\"; rm \"$1\"", {movie, a.downloads() + "/notes.txt"});
    EXPECT_TRUE(a.waitFor("event downloadCancelled"));
    // A later download that goes on under another partial name is decided one vanish check after
    // the first: a second decision about the first would show before it.
    const qsizetype decided = a.mark;
    const QString later = a.downloads() + "/later.iso.part";
    a.shell("printf 'iso' > \"$1\"", {later});
    ASSERT_TRUE(a.waitFor("event downloadProgress"));
    a.shell("mv \"$1\" \"$2\"", {later, a.downloads() + "/later.iso.crdownload"});
    ASSERT_TRUE(a.waitFor("event downloadCancelled"));
    EXPECT_FALSE(a.trace.mid(decided).contains("event downloadFinished")) << a.trace.constData();
}

TEST(DownloadsApp, AClickOnADownloadsRowShowsItsFileInTheFileManager)
{
    VESK_REQUIRE_TOOL(QStandardPaths::findExecutable(QStringLiteral("xdotool")), "xdotool");
    RunningApp a;
    VESK_REQUIRE(a.servicesReady(), "Xvfb, pulseaudio and dbus-daemon");
    FileManagerOnBus fileManager(a.bus.address);
    ASSERT_TRUE(fileManager.registered());
    const FakeFileManager& manager = fileManager.manager;
    a.start();

    const QString partial = a.downloads() + "/big file.iso.part";
    a.shell("dd if=/dev/zero of=\"$1\" bs=1024 count=16 2>/dev/null", {partial});
    ASSERT_TRUE(a.waitFor("downloads:active"));
    // A click on the island opens the card (until the island is laid out a click passes through);
    // a click on the download's row, 40 to 86 below the top, reveals it.
    // --sync waits for a motion, so the pointer comes in from elsewhere for every click.
    const auto clickAt = [&](int x, int y) {
        return xdotool(a, {"mousemove", "--sync", "10", "700"})
               && xdotool(a, {"mousemove", "--sync", QString::number(x), QString::number(y), "click", "1"});
    };
    bool opened = false;
    for (int attempt = 0; attempt < 20 && !opened; ++attempt) {
        ASSERT_TRUE(clickAt(notchCentre.x(), notchCentre.y()));
        opened = a.waitFor("presenter surface → detail-downloads", 3000);
    }
    ASSERT_TRUE(opened) << a.trace.constData();
    ASSERT_TRUE(a.waitFor("island resting → expanded")) << "the card has opened under the pointer";
    // The row is clicked once the card has grown to its size (a click while it still grows counts
    // as outside and closes it: then it is opened again).
    ASSERT_TRUE(a.waitFor("island: expanded at rest")) << a.trace.constData();
    // A click is answered by the reveal or, when it came before the card took it, by the card
    // closing; only then is it opened and clicked again. Clicking again on a slow answer would
    // reveal twice.
    bool revealed = false;
    for (int attempt = 1; attempt <= 10 && !revealed; ++attempt) {
        ASSERT_TRUE(clickAt(notchCentre.x(), 63));
        const int answer = a.waitForAny({QStringLiteral("download: reveal"), QStringLiteral("(clickOutside)")});
        ASSERT_GE(answer, 0) << a.trace.constData();
        revealed = answer == 0;
        if (!revealed) {
            ASSERT_TRUE(clickAt(notchCentre.x(), notchCentre.y()));
            ASSERT_TRUE(a.waitFor("→ expanded"));
            ASSERT_TRUE(a.waitFor("island: expanded at rest"));
        }
    }
    ASSERT_TRUE(revealed) << a.trace.constData();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !manager.shown.isEmpty(); }, patienceMs));
    // A click outside, handled after the row's: a second reveal would be traced before it.
    ASSERT_TRUE(xdotool(a, {"mousemove", "--sync", "10", "700", "click", "1"}));
    ASSERT_TRUE(a.waitFor("(clickOutside)")) << a.trace.constData();
    EXPECT_EQ(a.linesWith("download: ").size(), 1) << a.trace.constData();
    ASSERT_EQ(manager.shown.size(), 1);
    ASSERT_EQ(manager.shown[0].size(), 1);
    EXPECT_EQ(manager.shown[0][0], QUrl::fromLocalFile(partial).toString(QUrl::FullyEncoded))
        << "the partial file itself, percent-encoded";
}

TEST(DownloadsApp, AClickOnTheDownloadWingShowsTheOneDownloadInTheFileManager)
{
    VESK_REQUIRE_TOOL(QStandardPaths::findExecutable(QStringLiteral("xdotool")), "xdotool");
    RunningApp a;
    VESK_REQUIRE(a.servicesReady(), "Xvfb, pulseaudio and dbus-daemon");
    FileManagerOnBus fileManager(a.bus.address);
    ASSERT_TRUE(fileManager.registered());
    const FakeFileManager& manager = fileManager.manager;
    // A held file puts the tray beside the download, so the two share the wings of the notched
    // island (the floating one would show only one of them). The tray shows from the launch on.
    const QString held = a.path("held.txt");
    QFile file(held);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    QDir().mkpath(a.path("config/vesk"));
    Defaults defaults(a.path("config/vesk/defaults.json"));
    defaults.write(Pref::fileTrayBookmarks, {held.toUtf8()});
    defaults.write(Pref::trialDynamicIsland, false);
    a.ready = QStringLiteral("activities → fileTray:active");
    a.start();

    const QString partial = a.downloads() + "/disk.img.part";
    a.shell("dd if=/dev/zero of=\"$1\" bs=1024 count=16 2>/dev/null", {partial});
    ASSERT_TRUE(a.waitFor("presenter surface → wings"));
    // Both sit in the right wing (66 wide beside the 185-wide notch), the download in its inner
    // half, the tray outermost. The pointer is warped there and clicks at once: no motion reaches
    // the app before the click itself.
    const QPoint downloadWing(notchCentre.x() + 185 / 2 + 66 / 4, notchCentre.y());
    bool clicked = false;
    for (int attempt = 0; attempt < 10 && !clicked; ++attempt) {
        // --sync waits for a motion, so the pointer comes in from elsewhere each time.
        ASSERT_TRUE(xdotool(a, {"mousemove", "--sync", "10", "700"}));
        ASSERT_TRUE(xdotool(a, {"mousemove", "--sync", QString::number(downloadWing.x()),
                                QString::number(downloadWing.y()), "click", "1"}));
        clicked = a.waitFor("notch: clicked the ", 3000);
        ASSERT_TRUE(a.linesAfterMark("presenter surface → home").isEmpty()) << "taken for a click on the notch";
        ASSERT_TRUE(a.linesAfterMark("presenter surface → detail-").isEmpty()) << "taken for the tray's wing";
    }
    ASSERT_TRUE(clicked) << a.trace.constData();
    EXPECT_TRUE(a.linesWith("notch: clicked the ").value(0).endsWith("notch: clicked the download wing"))
        << a.trace.constData();
    EXPECT_TRUE(a.waitFor("download: click"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !manager.shown.isEmpty(); }, patienceMs));
    EXPECT_TRUE(a.linesWith("presenter surface → detail-").isEmpty()) << "a lone download is shown, not opened";
    // A click on the tray's wing, handled after the download's: a second call would be traced
    // (as a second "download: " action) before it.
    const QPoint trayWing(notchCentre.x() + 185 / 2 + 66 * 3 / 4, notchCentre.y());
    bool trayClicked = false;
    for (int attempt = 0; attempt < 10 && !trayClicked; ++attempt) {
        ASSERT_TRUE(xdotool(a, {"mousemove", "--sync", "10", "700"}));
        ASSERT_TRUE(xdotool(a, {"mousemove", "--sync", QString::number(trayWing.x()), QString::number(trayWing.y()),
                                "click", "1"}));
        trayClicked = a.waitFor("notch: clicked the ", 3000);
    }
    ASSERT_TRUE(trayClicked) << a.trace.constData();
    EXPECT_FALSE(a.linesWith("notch: clicked the ").last().endsWith("download wing")) << a.trace.constData();
    EXPECT_TRUE(a.linesWith("presenter surface → detail-download").isEmpty()) << a.trace.constData();
    EXPECT_EQ(a.linesWith("download: ").size(), 1) << a.trace.constData();
    ASSERT_EQ(manager.shown.size(), 1);
    EXPECT_EQ(manager.shown[0], QStringList{QUrl::fromLocalFile(partial).toString(QUrl::FullyEncoded)});
}

// No AirDrop here: left of the centre, where a system that sends files on shows its AirDrop zone,
// the tray's zone takes the drop.
TEST(DownloadsApp, AFileDroppedOnTheZonesIsHeldOnceAndNoZoneOffersAirDrop)
{
    VESK_REQUIRE_TOOL(QStandardPaths::findExecutable(QStringLiteral("xdotool")), "xdotool");
    RunningApp a;
    VESK_REQUIRE(a.servicesReady(), "Xvfb, pulseaudio and dbus-daemon");
    a.start();
    const QString path = a.path("report.pdf");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("pdf");
    file.close();

    const QByteArray savedDisplay = qgetenv("DISPLAY");
    const QByteArray savedPlatform = qgetenv("QT_QPA_PLATFORM");
    qputenv("DISPLAY", a.x.display.toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "xcb");
    FixtureProcess source(QStringLiteral("drag_source"), {"file", path});
    qputenv("DISPLAY", savedDisplay);
    qputenv("QT_QPA_PLATFORM", savedPlatform);
    ASSERT_TRUE(source.waitForLine(QStringLiteral("window ")));
    ASSERT_TRUE(xdotool(a, {"mousemove", "--sync", "140", "700", "mousedown", "1"}));
    ASSERT_TRUE(source.waitForLine(QStringLiteral("drag started")));
    // Real motion in steps: onto the notch, then small moves there until the zones open, then
    // over to the tray zone, left of the centre and below the header, and small moves there until
    // the zones find the drag over the tray (a drag's position is told only as it moves).
    const auto moveBy = [&](QPoint by) {
        return xdotool(a, {"mousemove_relative", "--sync", "--", QString::number(by.x()), QString::number(by.y())});
    };
    const auto nudgeUntil = [&](const QString& needle) {
        const QDeadlineTimer deadline(patienceMs);
        for (int i = 0; !deadline.hasExpired(); ++i) {
            if (a.waitFor(needle, 1000))
                return true;
            if (!moveBy(QPoint(i % 2 ? -2 : 2, 0)))
                return false;
        }
        return false;
    };
    const QPoint toNotch = (notchCentre + QPoint(10, 10) - QPoint(140, 700)) / 8;
    for (int i = 1; i <= 8; ++i)
        ASSERT_TRUE(moveBy(toNotch));
    ASSERT_TRUE(nudgeUntil("presenter surface → drop-zones")) << a.trace.constData();
    // The zones are aimed at once they have grown to their size: until then the drag may leave
    // them as they grow under it.
    ASSERT_TRUE(a.waitFor("island: expanded at rest")) << a.trace.constData();
    const QPoint tray(notchCentre.x() - 105, 100);
    const QPoint step = (tray - (QPoint(140, 700) + toNotch * 8)) / 8;
    for (int i = 1; i <= 8; ++i)
        ASSERT_TRUE(moveBy(step));
    ASSERT_TRUE(nudgeUntil("drop zones: over the tray")) << a.trace.constData();
    // The source drops only once it has heard an accepting answer, and the app gives one as it
    // traces the tray zone (the way here crosses no other zone): the release waits until the app's
    // latest zone is the tray and the source's latest answer an accepting one, nudging meanwhile
    // (a drag's position is told only as it moves).
    const auto overTrayAndHeard = [&] {
        const QStringList zones = a.linesWith("drop zones: over ");
        const QStringList answers = source.lines().filter(QRegularExpression(QStringLiteral("^drop status: ")));
        return !zones.isEmpty() && zones.last().endsWith(QLatin1String("over the tray")) && !answers.isEmpty()
               && answers.last().startsWith(QLatin1String("drop status: accepted"));
    };
    bool heard = false;
    const QDeadlineTimer deadline(patienceMs);
    for (int i = 0; !heard && !deadline.hasExpired(); ++i) {
        heard = waitFor(overTrayAndHeard, 1000);
        if (!heard)
            ASSERT_TRUE(moveBy(QPoint(i % 2 ? -2 : 2, 0)));
    }
    ASSERT_TRUE(heard) << source.lines().join(QLatin1Char('\n')).toStdString() << a.trace.constData();
    ASSERT_TRUE(xdotool(a, {"mouseup", "1"}));
    const auto ended = source.waitForLine(QStringLiteral("drag ended"));
    ASSERT_TRUE(ended);
    EXPECT_EQ(*ended, QStringLiteral(": taken")) << "the tray zone took the drop\n"
                                                 << source.lines().join(QLatin1Char('\n')).toStdString()
                                                 << a.trace.constData();
    EXPECT_TRUE(a.waitFor("file tray: 1 dropped"));
    EXPECT_TRUE(a.waitFor("fileTray:active"));
    // The drag watch ends after the release's own delayed delivery would have come.
    EXPECT_TRUE(a.waitFor("notch: drag watch ended")) << a.trace.constData();
    EXPECT_EQ(a.linesWith("file tray: ").size(), 1) << "the hold receives the drop once";
    EXPECT_TRUE(a.linesWith("airdrop: ").isEmpty());
    EXPECT_TRUE(a.linesWith("drop zones: over AirDrop").isEmpty());
}

} // namespace vesk::test::downloads_app_test
