// The application binary with its system activities over real services started by each test: an
// Xvfb, a PulseAudio null sink, a private bus standing in for both the session and the system bus
// (with a fake UPower on it), and private XDG folders. What the app does is read from its trace.
#include "app/AppTestSupport.h"
#include "vesk/app/MenuBarPanelHost.h"
#include "vesk/app/MenuBarPanelLayout.h"
#include "vesk/core/Defaults.h"
#include "vesk/core/PreferenceKeys.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <optional>

namespace vesk::test::system_activities_app_test {

namespace {

struct RunningApp : AppRun {
    // Ends the app as the session would (SIGTERM): it quits cleanly, with nothing left over.
    void finish()
    {
        ASSERT_TRUE(quit());
        EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(app.exitCode(), 0) << trace.right(4000).constData();
    }

    QString xdotoolOutput(const QStringList& args) { return run("xdotool", args).value_or(QString()); }
    // The visible windows named "vesk" (the island, the screen button, the open panel) by frame.
    QList<QRect> windows()
    {
        QList<QRect> out;
        const QRegularExpression geometry(QStringLiteral("X=(-?\\d+)\\s+Y=(-?\\d+)\\s+WIDTH=(\\d+)\\s+HEIGHT=(\\d+)"));
        for (const QString& id : xdotoolOutput({"search", "--onlyvisible", "--name", "^vesk$"}).split('\n', Qt::SkipEmptyParts)) {
            const QRegularExpressionMatch m = geometry.match(xdotoolOutput({"getwindowgeometry", "--shell", id}));
            if (m.hasMatch())
                out << QRect(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(), m.captured(4).toInt());
        }
        return out;
    }

    // Opens the menu-bar panel with one click on its screen button, once the button shows, and
    // returns where the panel lies on screen.
    std::optional<QRect> openMenuPanel()
    {
        const QRect button = MenuBarPanelHost::screenButtonFrame(QRect(QPoint(0, 0), screen));
        if (!test::waitFor([&] { return windows().contains(button); }) || !clickOn(button.center()))
            return std::nullopt;
        std::optional<QRect> found;
        test::waitFor([&] {
            for (const QRect& w : windows())
                if (w.width() == MenuBarPanelLayout::width)
                    found = w;
            return found.has_value();
        });
        return found;
    }
    // The panel's layout, told by its height (the caption's height depends on the app's font).
    static std::optional<MenuBarPanelLayout> layoutOf(const QRect& panel)
    {
        for (int caption = 1; caption < 80; ++caption)
            if (menuBarPanelLayout(caption).size.height() == panel.height())
                return menuBarPanelLayout(caption);
        return std::nullopt;
    }
    void pressRecord()
    {
        const auto panel = openMenuPanel();
        ASSERT_TRUE(panel);
        const auto layout = layoutOf(*panel);
        ASSERT_TRUE(layout);
        ASSERT_TRUE(clickOn(panel->topLeft() + layout->record.center()));
    }
};

// The bounds of the green pixels (the test's screenshot drawn on screen).
QRect greenArea(const QImage& image)
{
    QRect area;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            if (qGreen(c) > 200 && qRed(c) < 80 && qBlue(c) < 80)
                area |= QRect(x, y, 1, 1);
        }
    return area;
}

void writePng(const QString& file)
{
    QImage image(64, 40, QImage::Format_RGB32);
    image.fill(Qt::green);
    ASSERT_TRUE(image.save(file, "PNG"));
}

// The ffmpeg children of a process.
QList<qint64> ffmpegChildrenOf(qint64 pid)
{
    QList<qint64> out;
    QDirIterator tasks(QStringLiteral("/proc/%1/task").arg(pid), QDir::Dirs | QDir::NoDotAndDotDot);
    while (tasks.hasNext()) {
        QFile children(tasks.next() + QStringLiteral("/children"));
        if (!children.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& child : children.readAll().split(' ')) {
            QFile comm(QStringLiteral("/proc/") + QString::fromLatin1(child.trimmed()) + QStringLiteral("/comm"));
            if (!child.trimmed().isEmpty() && comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == "ffmpeg")
                out << child.trimmed().toLongLong();
        }
    }
    return out;
}

} // namespace

// Output volume, the volume keys, screenshots and the battery, each reaching the island.
TEST(SystemActivitiesApp, VolumeKeysScreenshotsAndBatteryReachTheIsland)
{
    RunningApp run;
    VESK_REQUIRE(run.servicesReady() && !findTool("xdotool").isEmpty(), "Xvfb, pulseaudio, dbus-daemon and xdotool");
    QProcess upower;
    upower.start(fixtureProgram(QStringLiteral("fake_upower")), {run.bus.address});
    ASSERT_TRUE(upower.waitForStarted(patienceMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return upower.canReadLine() || upower.waitForReadyRead(100); }, patienceMs));
    ASSERT_TRUE(upower.readLine().startsWith("ready"));
    QDir().mkpath(run.path(QStringLiteral("Pictures/Screenshots")));
    QFile dirs(run.path(QStringLiteral("config/user-dirs.dirs")));
    QDir().mkpath(run.path(QStringLiteral("config")));
    ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
    dirs.write("XDG_PICTURES_DIR=\"$HOME/Pictures\"\n");
    dirs.close();
    run.setting(Pref::volumeKeysReplaceOverlay, true);
    run.pulse.pactl({"set-sink-volume", "@DEFAULT_SINK@", "50%"});
    run.start();
    EXPECT_EQ(run.linesWith(QStringLiteral("media key tap")).size(), 1);
    EXPECT_TRUE(run.linesWith(QStringLiteral("media key tap")).value(0).endsWith("media key tap: on"));
    EXPECT_EQ(run.linesWith(QStringLiteral("capability battery: available via iokit.power-sources")).size(), 1);

    run.pulse.pactl({"set-sink-volume", "@DEFAULT_SINK@", "30%"});
    ASSERT_TRUE(run.waitFor(QStringLiteral("event volumeChanged")));
    ASSERT_TRUE(run.waitFor(QStringLiteral("presenter surface → hud")));

    run.pulse.pactl({"set-sink-volume", "@DEFAULT_SINK@", "50%"});
    ASSERT_TRUE(run.waitFor(QStringLiteral("event volumeChanged")));
    ASSERT_TRUE(run.xdotool({"key", "XF86AudioRaiseVolume"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return run.pulse.volumePercent() == 56; }, patienceMs)) << run.pulse.volumePercent();

    writePng(run.path(QStringLiteral("Pictures/Screenshots/Screenshot 1.png")));
    ASSERT_TRUE(run.waitFor(QStringLiteral("event screenshotCaptured")));
    ASSERT_TRUE(run.waitFor(QStringLiteral("activities → screenshot:")));
    // While the screenshot's own pill shows, it stands in front of the battery pills, and a short
    // one (Charging) can be held out for all of its hold: the battery waits until it has settled.
    ASSERT_TRUE(run.waitFor(QStringLiteral("activities → screenshot:active")));

    // 21 → 20 % and then the charger: two battery pills ("Low Battery", "Charging") in turn.
    upower.write("percentage 20\n");
    ASSERT_TRUE(upower.waitForBytesWritten(patienceMs));
    ASSERT_TRUE(run.waitFor(QStringLiteral("event batteryChanged")));
    ASSERT_TRUE(run.waitFor(QStringLiteral("presenter pill → legacy-"))) << run.trace.right(4000).constData();
    upower.write("state 1\nonbattery false\n");
    ASSERT_TRUE(upower.waitForBytesWritten(patienceMs));
    ASSERT_TRUE(run.waitFor(QStringLiteral("event batteryChanged")));
    ASSERT_TRUE(run.waitFor(QStringLiteral("presenter pill → legacy-"))) << run.trace.right(4000).constData();
    run.finish();
    upower.closeWriteChannel();
    upower.waitForFinished(patienceMs);
}

// A screenshot opened on the island's card by a click is saved to the Desktop with its Save button
// and then moved to the Trash with its Delete button.
TEST(SystemActivitiesApp, AScreenshotIsSavedAndDeletedFromTheIslandsCard)
{
    RunningApp run;
    VESK_REQUIRE(run.servicesReady() && !findTool("xdotool").isEmpty() && !findTool("ffmpeg").isEmpty(),
                 "Xvfb, pulseaudio, dbus-daemon, xdotool and ffmpeg");
    QDir().mkpath(run.path(QStringLiteral("Pictures/Screenshots")));
    QDir().mkpath(run.path(QStringLiteral("Desktop")));
    QDir().mkpath(run.path(QStringLiteral("config")));
    QFile dirs(run.path(QStringLiteral("config/user-dirs.dirs")));
    ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
    dirs.write("XDG_PICTURES_DIR=\"$HOME/Pictures\"\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n");
    dirs.close();
    run.start();
    // Xvfb has no notch: the island sits on the simulated one, at least 24 high, centred at the top.
    const QPoint centre(run.screen.width() / 2, 12);

    writePng(run.path(QStringLiteral("Pictures/Screenshots/Screenshot 1.png")));
    ASSERT_TRUE(run.waitFor(QStringLiteral("event screenshotCaptured")));
    ASSERT_TRUE(run.waitFor(QStringLiteral("activities → screenshot:")));

    // One click on the island opens the card, once the screenshot has settled on it: while it
    // emerges, before its pill shows, and while the pill goes back, a click on the island is not
    // the screenshot's (a click then opened nothing).
    ASSERT_TRUE(run.waitFor(QStringLiteral("island: at rest (compact-screenshot-settled)"))) << run.trace.right(4000).constData();
    ASSERT_TRUE(run.clickAt(centre));
    ASSERT_TRUE(run.waitFor(QStringLiteral("presenter surface → detail-screenshot"))) << run.trace.right(4000).constData();
    ASSERT_TRUE(run.waitFor(QStringLiteral("island: expanded at rest (detail-screenshot"))) << run.trace.right(4000).constData();

    // The card's preview (376 × 190 as laid out, drawn at the floating island's scale) is the only
    // large green area. Its buttons sit 12 below it, 32 high, one per action (copy, save, markup,
    // delete) across the preview's width with 8 between them. The card rests at its size (traced
    // above); the screen shows it once the app has painted it there.
    const auto left = run.surfacePointOnScreen({0, 0});
    const auto right = run.surfacePointOnScreen({376, 0});
    ASSERT_TRUE(left && right);
    const double scale = (right->x() - left->x()) / 376.0;
    auto buttonCentre = [&](int index, int count) -> std::optional<QPoint> {
        QRect preview;
        if (!run.screenShows([&](const QImage& shot) {
                preview = greenArea(shot);
                return std::abs(preview.width() - 376 * scale) <= 2 && std::abs(preview.height() - 190 * scale) <= 2;
            }))
            return std::nullopt;
        const double width = (preview.width() - 8 * scale * (count - 1)) / count;
        return QPoint(qRound(preview.left() + index * (width + 8 * scale) + width / 2),
                      qRound(preview.bottom() + 1 + (12 + 16) * scale));
    };
    const auto save = buttonCentre(1, 4);
    ASSERT_TRUE(save) << "no card on screen";
    ASSERT_TRUE(run.clickAt(*save));
    ASSERT_TRUE(run.waitFor(QStringLiteral("screenshot saved to Desktop"))) << run.trace.right(4000).constData();
    EXPECT_TRUE(QFile::exists(run.path(QStringLiteral("Desktop/Screenshot 1.png"))));

    // Saved, the card drops its Save button: three buttons remain, Delete (the red one) the last
    // once the row has moved.
    const auto del = buttonCentre(2, 3);
    ASSERT_TRUE(del) << "no card on screen";
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const QRgb c = run.grabScreen().pixel(*del - QPoint(0, 10)); // above its label
            return qRed(c) > 180 && qGreen(c) < 120;
        },
        patienceMs))
        << "Delete not under " << del->x() << "," << del->y();
    ASSERT_TRUE(run.clickAt(*del));
    ASSERT_TRUE(run.waitFor(QStringLiteral("screenshot moved to Trash"))) << run.trace.right(4000).constData();
    EXPECT_TRUE(QFile::exists(run.path(QStringLiteral("data/Trash/files/Screenshot 1.png"))));
    EXPECT_FALSE(QFile::exists(run.path(QStringLiteral("Desktop/Screenshot 1.png"))));
    run.finish();
}

// Keys another client holds leave the tap off with its failure line; the rest of the app runs on.
TEST(SystemActivitiesApp, AVolumeKeyGrabbedElsewhereLeavesTheAppRunning)
{
    RunningApp run;
    VESK_REQUIRE(run.servicesReady(), "Xvfb, pulseaudio and dbus-daemon");
    QProcess grabber;
    grabber.setProcessEnvironment(run.x.env());
    grabber.start(fixtureProgram(QStringLiteral("key_grabber")), {QStringLiteral("1008ff13"), QStringLiteral("0")});
    ASSERT_TRUE(grabber.waitForStarted(patienceMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return grabber.canReadLine() || grabber.waitForReadyRead(100); }, patienceMs));
    ASSERT_TRUE(grabber.readLine().startsWith("grabbed"));
    run.setting(Pref::volumeKeysReplaceOverlay, true);
    run.start();
    EXPECT_TRUE(run.linesWith(QStringLiteral("media key tap")).value(0).endsWith(
        "media key tap: could not create (Accessibility?)"));
    run.pulse.pactl({"set-sink-volume", "@DEFAULT_SINK@", "40%"});
    ASSERT_TRUE(run.waitFor(QStringLiteral("event volumeChanged")));
    run.finish();
    grabber.terminate();
    grabber.waitForFinished(patienceMs);
}

// A one-minute timer from the menu panel completes with three chimes through the sound server, and
// pauses the player that plays.
TEST(SystemActivitiesApp, AMenuPanelTimerCompletesWithThreeChimesAndPausesThePlayer)
{
    RunningApp run;
    VESK_REQUIRE(run.servicesReady() && !findTool("xdotool").isEmpty(), "Xvfb, pulseaudio, dbus-daemon and xdotool");
    run.start();
    Client player(run.bus, fixtureProgram("fake_mpris_player"), {});
    ASSERT_TRUE(player.waitFor("ready\n"));
    for (const QByteArray line : {"title Night Drive", "artist Vesk Band", "length 200000000", "status Playing"})
        player.process.write(line + '\n');
    ASSERT_TRUE(player.process.waitForBytesWritten(patienceMs)); // the app's waits below run no event loop
    ASSERT_TRUE(run.waitFor(QStringLiteral("music source → SystemNowPlayingProvider"))) << run.trace.right(4000).constData();
    QProcess sounds; // the sound server's stream announcements
    sounds.setProcessEnvironment(run.pulse.env());
    sounds.start(findTool("pactl"), {"subscribe"});
    ASSERT_TRUE(sounds.waitForStarted(patienceMs));

    const auto panel = run.openMenuPanel();
    ASSERT_TRUE(panel);
    const auto layout = RunningApp::layoutOf(*panel);
    ASSERT_TRUE(layout);
    ASSERT_TRUE(run.clickOn(panel->topLeft() + layout->presets[0].center())); // 1 min
    ASSERT_TRUE(run.waitFor(QStringLiteral("event timerStarted")));
    ASSERT_TRUE(run.waitFor(QStringLiteral("timer:active")));
    ASSERT_TRUE(run.waitFor(QStringLiteral("event timerCompleted"), 60'000 + patienceMs));
    ASSERT_TRUE(run.waitFor(QStringLiteral("timer:completed")));
    EXPECT_TRUE(player.waitFor("call Pause", patienceMs)) << player.output.constData();
    QByteArray streams;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            streams += sounds.readAllStandardOutput();
            return streams.count("'new' on sink-input") >= 3;
        },
        patienceMs))
        << streams.constData();
    // No fourth: the completed timer leaves 5 s after it, behind the chimes on the app's timeline;
    // then a module loaded now is announced after every stream the sound server made before it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !run.linesWith(QStringLiteral("activities →")).last().contains("timer"); },
                                patienceMs))
        << "the completed timer stays";
    run.pulse.pactl({"load-module", "module-null-sink", "sink_name=after_the_chimes"});
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            streams += sounds.readAllStandardOutput();
            return streams.contains("'new' on module");
        },
        patienceMs))
        << streams.constData();
    EXPECT_EQ(streams.count("'new' on sink-input"), 3);
    run.finish();
    sounds.terminate();
    sounds.waitForFinished(patienceMs);
}

// A recording started and stopped from the menu panel is a movie ffprobe reads; killing ffmpeg
// midway fails the recording and leaves no activity.
TEST(SystemActivitiesApp, ARecordingIsSavedAndAKilledOneFails)
{
    RunningApp run;
    const QString ffprobe = findTool("ffprobe");
    VESK_REQUIRE(run.servicesReady() && !findTool("xdotool").isEmpty() && !findTool("ffmpeg").isEmpty()
                     && !ffprobe.isEmpty(),
                 "Xvfb, pulseaudio, dbus-daemon, xdotool, ffmpeg and ffprobe");
    QDir().mkpath(run.path(QStringLiteral("Desktop")));
    run.start();

    run.pressRecord();
    ASSERT_TRUE(run.waitFor(QStringLiteral("recording:active")));
    QTest::qWait(3000);
    run.pressRecord();
    ASSERT_TRUE(run.waitFor(QStringLiteral("recording:completed")));
    const QStringList movies = QDir(run.path(QStringLiteral("Desktop"))).entryList({QStringLiteral("Screen Recording *.mov")});
    ASSERT_EQ(movies.size(), 1);
    const QString movie = run.path(QStringLiteral("Desktop/") + movies.first());
    EXPECT_GT(runTool(ffprobe, {"-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", movie}).toDouble(), 1.5);

    run.pressRecord();
    ASSERT_TRUE(run.waitFor(QStringLiteral("recording:active")));
    const QList<qint64> children = ffmpegChildrenOf(run.app.processId());
    ASSERT_EQ(children.size(), 1);
    ::kill(pid_t(children.first()), SIGKILL);
    ASSERT_TRUE(run.waitFor(QStringLiteral("recording failed: ")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !run.linesWith(QStringLiteral("activities →")).last().contains("recording"); },
                                patienceMs))
        << "no activity left";
    run.finish();
}

} // namespace vesk::test::system_activities_app_test
