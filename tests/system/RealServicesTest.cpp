// The system activities over the real Linux backends, each service started privately by the test:
// PulseAudio with a null sink, Xvfb with xdotool, a fake UPower on a private bus, inotify, ffmpeg.
#include "SystemTestSupport.h"

#include "core/ActivityTestSupport.h"
#include "platform/PrivateServices.h"
#include "support/TestSupport.h"
#include "vesk/core/EventEngine.h"
#include "vesk/core/FileLocations.h"
#include "vesk/platform/linux/FfmpegScreenCapture.h"
#include "vesk/platform/linux/InotifyFileEvents.h"
#include "vesk/platform/linux/PulseOutputAudio.h"
#include "vesk/platform/linux/UPowerPowerSources.h"
#include "vesk/platform/linux/X11VolumeKeys.h"
#include "vesk/platform/sim/SimFileOpener.h"
#include "vesk/platform/sim/SimFileReveal.h"
#include "vesk/platform/sim/SimPasteboard.h"
#include "vesk/system/CoreAudioVolumeProvider.h"
#include "vesk/system/MediaKeyTap.h"
#include "vesk/system/PowerSourceProvider.h"
#include "vesk/system/RecordingActivityController.h"
#include "vesk/system/ScreenshotActivityController.h"
#include "vesk/system/ScreenshotFileProvider.h"
#include "vesk/system/ScreenshotFolder.h"

#include <QDBusConnection>
#include <QDirIterator>
#include <QImage>
#include <QSaveFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace vesk::test::real_services_test {

using namespace vesk;
using namespace vesk::test;

// Follows a volume change both ways: from the server through the provider to the HUD, and from a
// key press through the tap and the provider to the server and back as an event.
TEST(RealServices, OutputVolumeAndTheVolumeKeys)
{
    ScopedDefaults defaults;
    // The servers are declared before their clients, so the clients are destroyed while the
    // servers still run.
    PrivatePulse pulse;
    PrivateX x;
    const QString xdotool = findTool("xdotool");
    VESK_REQUIRE(pulse.running && !x.display.isEmpty() && !xdotool.isEmpty(), "pulseaudio, Xvfb and xdotool");

    PulseOutputAudio audio;
    CoreAudioVolumeProvider provider(audio);
    EXPECT_EQ(provider.state(Capability::volume).status, CapabilityStatus::available);
    auto scheduler = std::make_shared<ManualScheduler>();
    EventEngine engine(scheduler);
    std::vector<VolumeInfo> events;
    // Each event is recorded and then passed to the engine, so once `events` has an entry the wait
    // below ends with the HUD up to date as well.
    provider.start([&](const SystemEvent& e) {
        events.push_back(*e.volume());
        engine.handle(e);
    });

    // Set from outside the program, so the level can get here only through the server's change
    // notice.
    pulse.pactl({"set-sink-volume", "@DEFAULT_SINK@", "30%"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !events.empty(); }, patienceMs));
    // PulseAudio keeps volumes as whole steps of 1/65536, so 30 % is not hit exactly.
    EXPECT_NEAR(events.back().level, 0.3f, 0.001f);
    ASSERT_TRUE(engine.hud().value());
    EXPECT_NEAR(engine.hud().value()->level, 0.3f, 0.001f);

    pulse.pactl({"set-sink-volume", "@DEFAULT_SINK@", "50%"});
    // Waits for the level rather than for a number of events, as one change may bring several
    // notices. `back()` is valid because an event has already arrived.
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::abs(events.back().level - 0.5f) < 0.001f; }, patienceMs));

    // The tap left on starts when made; a press takes the sink from 50 % to 56 %.
    defaults->write(Pref::volumeKeysReplaceOverlay, true);
    // Taken before the tap is made, so that its start line counts as written after the mark.
    const TraceMark mark;
    X11VolumeKeys keys(x.display);
    // The tap does not set the volume itself: its commands go to the provider, which gets the
    // completion to call.
    const CommandRoute route = [&](const SystemCommand& c, CommandCompletion done) { provider.perform(c, std::move(done)); };
    MediaKeyTap tap(keys, audio, route, scheduler);
    EXPECT_EQ(mark.lines("media key tap"), QStringList{"media key tap: on"});
    runTool(xdotool, {"key", "XF86AudioRaiseVolume"}, x.env());
    // A press adds one sixteenth: 0.5 + 0.0625 = 0.5625, which pactl shows as 56 %. The event
    // below carries the unrounded level.
    ASSERT_TRUE(QTest::qWaitFor([&] { return pulse.volumePercent() == 56; }, patienceMs)) << pulse.volumePercent();
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::abs(events.back().level - 0.5625f) < 0.001f; }, patienceMs))
        << "our own write shows through the server's change notice";

    // Keys held by another client: the failure line, and the rest runs on.
    X11VolumeKeys otherClient(x.display);
    // The first tap is still alive and holds the keys on this display, so this one cannot get
    // them.
    MediaKeyTap second(otherClient, audio, route, scheduler);
    EXPECT_EQ(mark.lines("media key tap").last(), QStringLiteral("media key tap: could not create (Accessibility?)"));
    runTool(xdotool, {"key", "XF86AudioLowerVolume"}, x.env());
    // Back from 56.25 % by the same sixteenth to 50 %, which shows that the first tap still
    // answers after the second one failed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return pulse.volumePercent() == 50; }, patienceMs)) << pulse.volumePercent();
}

TEST(RealServices, ChargingAndLowBatteryPillsFromUPower)
{
    ScopedDefaults defaults;
    PrivateBus bus;
    VESK_REQUIRE(!bus.address.isEmpty(), "dbus-daemon");
    QProcess fake;
    fake.start(fixtureProgram(QStringLiteral("fake_upower")), {bus.address});
    ASSERT_TRUE(fake.waitForStarted(patienceMs));
    // Lets the process deliver output in short turns until a whole line is there, since output may
    // arrive in pieces.
    ASSERT_TRUE(QTest::qWaitFor([&] { return fake.canReadLine() || fake.waitForReadyRead(100); }, patienceMs));
    // The fake reports when it is ready; connecting earlier could find no service on the bus.
    ASSERT_TRUE(fake.readLine().startsWith("ready"));
    QDBusConnection connection = QDBusConnection::connectToBus(bus.address, QStringLiteral("vesk-battery-test"));
    {
        // The inner block destroys the sources and the provider before the connection they use is
        // closed by name.
        UPowerPowerSources sources(connection);
        PowerSourceProvider provider(sources);
        ASSERT_EQ(provider.state(Capability::battery).status, CapabilityStatus::available);
        EventEngine engine(std::make_shared<ManualScheduler>());
        provider.start([&](const SystemEvent& e) { engine.handle(e); });
        // Looks at the pill on show and at those waiting, because a second pill may queue behind
        // the first and nothing here moves the engine's manual scheduler on.
        const auto titles = [&] {
            QStringList out;
            if (engine.pill().value())
                out << engine.pill().value()->title;
            for (const auto& p : engine.queue().value())
                out << p.title;
            return out;
        };

        // The fake takes its commands as lines on standard input.
        fake.write("percentage 20\n");
        ASSERT_TRUE(QTest::qWaitFor([&] { return titles().contains("Low Battery"); }, patienceMs)) << titles().join(", ").toStdString();
        fake.write("state 1\nonbattery false\n");
        ASSERT_TRUE(QTest::qWaitFor([&] { return titles().contains("Charging"); }, patienceMs)) << titles().join(", ").toStdString();
        // The engine is destroyed before the provider, so the callback that refers to it has to
        // end first.
        provider.stop();
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("vesk-battery-test"));
    // Closing the channel gives the fake the end of its input, its cue to finish; the wait then
    // collects the process.
    fake.closeWriteChannel();
    fake.waitForFinished(patienceMs);
}

// Drives one file all the way: written to disk, noticed through inotify, shown as an activity,
// saved to the desktop and at last moved to the Trash.
TEST(RealServices, AScreenshotFileBecomesAnActivityThatSavesAndDeletes)
{
    ScopedDefaults defaults;
    // The desktop name decides which folder counts as the screenshot folder.
    ScopedVariable session("XDG_CURRENT_DESKTOP", "GNOME");
    ActivityRig activities;
    const QString shots = FileLocations::homeDir() + "/Pictures/Screenshots";
    const QString desktop = FileLocations::homeDir() + "/Desktop";
    QDir().mkpath(shots);
    QDir().mkpath(desktop);
    // The Trash lives under the data folder, so this keeps deleted files inside the test's home.
    qputenv("XDG_DATA_HOME", QFile::encodeName(FileLocations::homeDir() + "/.local/share"));
    QDir().mkpath(FileLocations::homeDir() + "/.local/share");

    InotifyFileEvents events;
    SimPasteboard pasteboard;
    SimFileOpener opener;
    ScreenshotActivityController controller(activities.manager, pasteboard, opener);
    {
        ScreenshotFileProvider provider(events);
        provider.start([&](const SystemEvent& e) { controller.handle(e); });
        QImage image(16, 9, QImage::Format_RGB32);
        image.fill(Qt::green);
        ASSERT_TRUE(image.save(shots + "/Screenshot 1.png", "PNG"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return activities.manager.activity("screenshot").has_value(); }, patienceMs));
        // Nothing more is needed from the watch: the activity stays with the manager, and the
        // steps below work on it directly.
        provider.stop();
    }
    EXPECT_EQ(activities.manager.activity("screenshot")->artwork->fileURL()->toLocalFile(), shots + "/Screenshot 1.png");

    const TraceMark mark;
    // An empty file already has the name on the desktop, so the save must pick another,
    // "Screenshot 1 2.png", rather than overwrite it.
    QFile(desktop + "/Screenshot 1.png").open(QIODevice::WriteOnly);
    activities.manager.perform("save", "screenshot");
    EXPECT_TRUE(QFile::exists(desktop + "/Screenshot 1 2.png"));
    // Acts on the file where the save put it, which is why the Trash holds it under its new name.
    activities.manager.perform("delete", "screenshot");
    EXPECT_EQ(mark.lines("screenshot"), (QStringList{"screenshot saved to Desktop", "screenshot moved to Trash"}));
    EXPECT_TRUE(QFile::exists(FileLocations::homeDir() + "/.local/share/Trash/files/Screenshot 1 2.png"));
    qunsetenv("XDG_DATA_HOME");
}

TEST(RealServices, AScreenshotFolderMadeAfterLaunchIsPickedUp)
{
    // A fresh GNOME session: neither the pictures folder nor its Screenshots exist yet; GNOME Shell
    // makes both with the first screenshot.
    ScopedDefaults defaults;
    // The variable is a list separated by colons, so GNOME must be found as one entry of it and
    // not just as the whole value.
    ScopedVariable session("XDG_CURRENT_DESKTOP", "ubuntu:GNOME");
    QTemporaryDir root;
    // A folder name other than Pictures, which can be known only from `user-dirs.dirs`.
    const QString pictures = root.path() + "/Bilder";
    const QString shots = pictures + "/Screenshots";
    const QString userDirs = FileLocations::configHome() + "/user-dirs.dirs";
    QDir().mkpath(FileLocations::configHome());
    {
        // The block closes the file, so its text is on disk before anything reads it.
        QFile dirs(userDirs);
        ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
        dirs.write("XDG_PICTURES_DIR=\"" + QFile::encodeName(pictures) + "\"\n");
    }
    // The config folder is shared with the other tests of this process, so the file has to go even
    // when an ASSERT leaves early.
    const auto cleanUp = qScopeGuard([&] { QFile::remove(userDirs); });
    // The path must be worked out although neither folder exists yet.
    ASSERT_EQ(screenshotFolder(), shots);

    InotifyFileEvents events;
    ScreenshotFileProvider provider(events);
    std::vector<ScreenshotInfo> seen;
    provider.start([&](const SystemEvent& e) { seen.push_back(*e.screenshot()); });
    ASSERT_TRUE(provider.watcher());
    EXPECT_FALSE(provider.watcher()->watchesFolder()) << "waiting for the folder";

    const auto save = [](const QString& path) {
        QImage image(16, 9, QImage::Format_RGB32);
        image.fill(Qt::green);
        return image.save(path, "PNG");
    };
    ASSERT_TRUE(QDir().mkpath(shots));
    // Written at once, before the watch on the new folder can have begun.
    ASSERT_TRUE(save(shots + "/Screenshot 1.png"));
    // The file may be older than the watch on its folder, in which case inotify reports nothing
    // for it; it can then be found only by looking through the folder once the watch is set.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !seen.empty(); }, patienceMs));
    EXPECT_TRUE(provider.watcher()->watchesFolder());
    EXPECT_EQ(seen[0].url, QUrl::fromLocalFile(shots + "/Screenshot 1.png"));

    ASSERT_TRUE(save(shots + "/Screenshot 2.png"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen.size() == 2; }, patienceMs));
    EXPECT_EQ(seen[1].url, QUrl::fromLocalFile(shots + "/Screenshot 2.png"));
    // Gives events already waiting a turn, so that a second report of the same file would be
    // counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(seen.size(), 2u) << "each once";
    // `seen` goes out of scope before `provider`, so the callback that fills it is ended here.
    provider.stop();
}

// KDE: Spectacle's save folder changed in its settings while vesk runs (Spectacle writes a new
// spectaclerc over the old one) is watched from then on; removing the settings brings back its default.
TEST(RealServices, SpectaclesFolderChangedWhileRunningIsFollowed)
{
    ScopedDefaults defaults;
    ScopedVariable session("XDG_CURRENT_DESKTOP", "KDE");
    QTemporaryDir root;
    const QString first = root.path() + "/First";
    const QString second = root.path() + "/Second";
    QDir().mkpath(first);
    QDir().mkpath(second);
    QDir().mkpath(FileLocations::configHome());
    const QString settings = FileLocations::configHome() + "/spectaclerc";
    // QSaveFile writes a temporary file and renames it over the old one on commit. The path then
    // names a different file, so a watch on the old file alone would miss later changes.
    const auto writeSettings = [&](const QString& folder) {
        QSaveFile file(settings);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        // The folder is written as a file URL with a closing slash, among other groups and keys;
        // the watcher has to give it back as a plain path without the slash.
        file.write("[General]\nlaunchAction=UseLastUsedCapturemode\n\n[ImageSave]\nimageSaveLocation=file://"
                   + QFile::encodeName(folder) + "/\ntranslatedScreenshotsFolder=Screenshots\n");
        return file.commit();
    };
    ASSERT_TRUE(writeSettings(first));
    // Also covers an early exit; when the test has removed the file itself, the second removal
    // just returns false.
    const auto cleanUp = qScopeGuard([&] { QFile::remove(settings); });

    InotifyFileEvents events;
    ScreenshotFileProvider provider(events);
    std::vector<ScreenshotInfo> seen;
    provider.start([&](const SystemEvent& e) { seen.push_back(*e.screenshot()); });
    ASSERT_TRUE(provider.watcher());
    EXPECT_EQ(provider.watcher()->location(), first);

    const auto save = [](const QString& path) {
        QImage image(16, 9, QImage::Format_RGB32);
        image.fill(Qt::green);
        return image.save(path, "PNG");
    };
    ASSERT_TRUE(writeSettings(second));
    // The screenshot is written after the move has been seen, so this tests the new watch and not
    // the search for files that were there before.
    ASSERT_TRUE(QTest::qWaitFor([&] { return provider.watcher()->location() == second; }, patienceMs));
    ASSERT_TRUE(save(second + "/Screenshot 1.png"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !seen.empty(); }, patienceMs));
    EXPECT_EQ(seen[0].url, QUrl::fromLocalFile(second + "/Screenshot 1.png"));

    // Changed again: the replaced file is followed as well as the first one was.
    ASSERT_TRUE(writeSettings(first));
    ASSERT_TRUE(QTest::qWaitFor([&] { return provider.watcher()->location() == first; }, patienceMs));
    ASSERT_TRUE(QFile::remove(settings));
    // Without settings the watcher goes back to the pictures folder itself, not to the last folder
    // it knew.
    ASSERT_TRUE(QTest::qWaitFor([&] { return provider.watcher()->location() == FileLocations::picturesDir(); }, patienceMs));
    provider.stop();
}

namespace {

// The ffmpeg children of this process.
QList<qint64> ffmpegChildren()
{
    QList<qint64> pids;
    // Linux lists children under the thread that started them, so every thread of this process is
    // looked at.
    QDirIterator tasks(QStringLiteral("/proc/self/task"), QDir::Dirs | QDir::NoDotAndDotDot);
    while (tasks.hasNext()) {
        QFile children(tasks.next() + "/children");
        // A thread can end between being listed and being read.
        if (!children.open(QIODevice::ReadOnly))
            continue;
        // The list ends with a space, so splitting leaves an empty last piece, which the check
        // below drops before its path is opened.
        for (const QByteArray& pid : children.readAll().split(' ')) {
            QFile comm("/proc/" + QString::fromLatin1(pid.trimmed()) + "/comm");
            if (!pid.trimmed().isEmpty() && comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == "ffmpeg")
                pids << pid.trimmed().toLongLong();
        }
    }
    return pids;
}

} // namespace

// Two recordings with real ffmpeg: one stopped in the normal way that must leave a playable file,
// and one whose process is killed that must leave a failure line and no activity.
TEST(RealServices, ARecordingIsSavedOrFailsWhenFfmpegDies)
{
    ScopedDefaults defaults;
    PrivateX x;
    PrivatePulse pulse;
    const QString ffprobe = findTool("ffprobe");
    VESK_REQUIRE(!x.display.isEmpty() && pulse.running && !findTool("ffmpeg").isEmpty() && !ffprobe.isEmpty(),
                 "Xvfb, pulseaudio, ffmpeg and ffprobe");
    QTemporaryDir folder;
    // Sends the movies to a folder that is removed with the test.
    defaults.screenCapture().write(Pref::ScreenCapture::location, folder.path());
    ActivityRig activities;
    FfmpegScreenCapture capture(x.display);
    SimFileOpener opener;
    SimFileReveal reveal;
    RecordingActivityController controller(activities.manager, capture, opener, reveal, activities.scheduler);

    controller.toggle();
    // Starting takes a child process, so the state changes some time after the toggle.
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller.isRecording().value(); }, patienceMs));
    EXPECT_EQ(activities.stateOf("recording"), "active");
    // Real time has to pass, because the screen is recorded as it runs. The length check below
    // asks for just over 1.5 of these 3 seconds, to allow for a slow start.
    QTest::qWait(3000);
    controller.toggle();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !controller.isRecording().value(); }, patienceMs));
    const auto saved = activities.manager.activity("recording");
    ASSERT_TRUE(saved && saved->completion);
    EXPECT_EQ(saved->completion->title, QStringLiteral("Recording saved"));
    const QString movie = saved->artwork->fileURL()->toLocalFile();
    EXPECT_TRUE(QFileInfo(movie).fileName().startsWith("Screen Recording "));
    // ffprobe is told to print the bare duration; any other output converts to 0 and fails the
    // check.
    EXPECT_GT(runTool(ffprobe, {"-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", movie}).toDouble(), 1.5);

    // A fresh mark, so that lines from the first recording do not count.
    const TraceMark mark;
    controller.toggle();
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller.isRecording().value(); }, patienceMs));
    const QList<qint64> children = ffmpegChildren();
    // Exactly one child shows that the first recording's ffmpeg is gone and that the signal goes
    // to the right process.
    ASSERT_EQ(children.size(), 1);
    ::kill(pid_t(children.first()), SIGKILL);
    // SIGKILL cannot be caught, so ffmpeg has no chance to close its file; the controller must
    // notice the death by itself, as no toggle is sent.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !controller.isRecording().value(); }, patienceMs));
    ASSERT_EQ(mark.lines("recording failed: ").size(), 1);
    EXPECT_EQ(activities.stateOf("recording"), "ended dismissed") << "no activity left";
}

} // namespace vesk::test::real_services_test
