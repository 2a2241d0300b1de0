// The screenshot folder, the watcher's filter, the provider, and the screenshot activity's actions.
#include "SystemTestSupport.h"

#include "core/ActivityTestSupport.h"
#include "support/TestSupport.h"
#include "vesk/core/FileLocations.h"
#include "vesk/platform/sim/SimFileEvents.h"
#include "vesk/platform/sim/SimFileOpener.h"
#include "vesk/platform/sim/SimPasteboard.h"
#include "vesk/system/ScreenshotActivityController.h"
#include "vesk/system/ScreenshotFileProvider.h"
#include "vesk/system/ScreenshotFolder.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace vesk::test::screenshot_test {

using namespace vesk;
using namespace vesk::test;

namespace {

// Returns the full path. The file is closed when f goes out of scope, so the bytes are written out
// before the caller uses the path. An existing file of that name is overwritten.
QString writeFile(const QString& folder, const QString& name, const QByteArray& bytes = "x")
{
    const QString path = folder + QLatin1Char('/') + name;
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

// Makes a picture that can really be decoded, unlike writeFile. Its 8 by 6 size is what the copy
// test later looks for on the pasteboard.
QString writePng(const QString& folder, const QString& name)
{
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(Qt::red);
    const QString path = folder + QLatin1Char('/') + name;
    image.save(path, "PNG");
    return path;
}

} // namespace

// The variable can hold several names separated by colons, and one matching name is enough, as in
// "ubuntu:GNOME". The names are compared whole: "GNOME-Flashback:Unity" contains the word GNOME
// but has no entry equal to it. "kde" shows that case does not matter there.
TEST(ScreenshotFolder, TheDesktopsScreenshotTool)
{
    const struct {
        const char* desktop;
        ScreenshotTool tool;
    } cases[] = {
        {"GNOME", ScreenshotTool::gnomeShell},   {"ubuntu:GNOME", ScreenshotTool::gnomeShell},
        {"KDE", ScreenshotTool::spectacle},      {"kde", ScreenshotTool::spectacle},
        {"XFCE", ScreenshotTool::other},         {"", ScreenshotTool::other},
        {"GNOME-Flashback:Unity", ScreenshotTool::other},
    };
    for (const auto& c : cases)
        EXPECT_EQ(screenshotToolFor(QString::fromUtf8(c.desktop)), c.tool) << c.desktop;
}

// The function gets the config text and both folders as arguments, so the table needs no files. An
// empty text stands for a missing file.
TEST(ScreenshotFolder, SpectaclesSaveFolder)
{
    // A folder not called Pictures shows that the fallback is the argument and not a fixed English
    // name.
    const QString pictures = "/home/u/Bilder";
    const QString home = "/home/u";
    const struct {
        const char* what;
        const char* config;
        QString folder;
    } cases[] = {
        {"no file", "", pictures},
        {"Plasma 6", "[ImageSave]\nimageSaveLocation=file:///home/u/Pictures/Screenshots/\n", "/home/u/Pictures/Screenshots"},
        {"22.04 settings", "[General]\nx=1\n[Save]\ndefaultSaveLocation=file:///srv/shots\n", "/srv/shots"},
        {"before 22.04", "[General]\ndefault-save-location=file:///home/u/Desktop/\n", "/home/u/Desktop"},
        {"the newest key wins", "[General]\ndefault-save-location=file:///old\n[ImageSave]\nimageSaveLocation=file:///new\n",
         "/new"},
        {"expanded $HOME", "[ImageSave]\nimageSaveLocation[$e]=$HOME/Shots\n", "/home/u/Shots"},
        {"a plain path with ~", "[ImageSave]\nimageSaveLocation=~/Shots\n", "/home/u/Shots"},
        {"the key in another group", "[General]\nimageSaveLocation=file:///elsewhere\n", pictures},
        {"a remote place", "[ImageSave]\nimageSaveLocation=smb://server/share\n", pictures},
        {"an empty value", "[ImageSave]\nimageSaveLocation=\n", pictures},
        {"a relative path", "[ImageSave]\nimageSaveLocation=Shots\n", pictures},
        {"Plasma 6's default", "[ImageSave]\ntranslatedScreenshotsFolder=Bildschirmfotos\n", pictures + "/Bildschirmfotos"},
        {"a set location before the default", "[ImageSave]\ntranslatedScreenshotsFolder=Screenshots\nimageSaveLocation=file:///srv/s\n",
         "/srv/s"},
        {"a default that is not one name", "[ImageSave]\ntranslatedScreenshotsFolder=../../etc\n", pictures},
    };
    for (const auto& c : cases)
        EXPECT_EQ(spectacleSaveFolder(QString::fromUtf8(c.config), pictures, home), c.folder) << c.what;
}

TEST(ScreenshotFolder, WhereThisDesktopsToolSaves)
{
    ScopedDefaults defaults;
    const QString home = FileLocations::homeDir();
    const QString config = FileLocations::configHome() + "/spectaclerc";
    QDir().mkpath(home + "/Desktop");
    // The GNOME check needs this folder to be absent, to show that its path is returned anyway.
    // The XFCE check at the end needs it absent too, because an existing one is preferred to the
    // Desktop.
    QDir(home + "/Pictures/Screenshots").removeRecursively();
    {
        // The variable is put back at the end of the block, so the blocks do not affect each
        // other.
        ScopedVariable desktop("XDG_CURRENT_DESKTOP", "ubuntu:GNOME");
        EXPECT_EQ(screenshotFolder(), home + "/Pictures/Screenshots") << "before GNOME Shell makes it";
    }
    {
        ScopedVariable desktop("XDG_CURRENT_DESKTOP", "KDE");
        // A config left by an earlier run would hide the default that is checked next.
        QFile::remove(config);
        EXPECT_EQ(screenshotFolder(), home + "/Pictures") << "Spectacle's own default";
        QDir().mkpath(FileLocations::configHome());
        QFile file(config);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The path is written as file system bytes with a trailing slash, and the expected result
        // has none. Shots is never created, so the answer comes from the config and not from what
        // exists.
        file.write("[ImageSave]\nimageSaveLocation=file://" + QFile::encodeName(home) + "/Shots/\n");
        // Closing writes the buffered text to disk before screenshotFolder reads the file.
        file.close();
        EXPECT_EQ(screenshotFolder(), home + "/Shots");
        defaults.screenCapture().write(Pref::ScreenCapture::location, QStringLiteral("~/Set"));
        EXPECT_EQ(screenshotFolder(), home + "/Set") << "a set location comes first";
        // An empty location counts as not set, which gives the choice back to the desktop's tool
        // for the last check.
        defaults.screenCapture().write(Pref::ScreenCapture::location, QStringLiteral(""));
        QFile::remove(config);
    }
    ScopedVariable desktop("XDG_CURRENT_DESKTOP", "XFCE");
    EXPECT_EQ(screenshotFolder(), home + "/Desktop");
}

// Walks up the order of preference on one home folder: the Desktop first, then an existing
// Pictures/Screenshots, then a set location. Each step adds one thing and keeps the earlier ones,
// so the steps cannot be reordered.
TEST(ScreenshotFolder, LocationPicturesOrDesktop)
{
    ScopedDefaults defaults;
    ScopedVariable session("XDG_CURRENT_DESKTOP", QByteArray());
    const QString home = FileLocations::homeDir();
    QDir().mkpath(home + "/Desktop");
    EXPECT_EQ(screenshotFolder(), home + "/Desktop");
    defaults.screenCapture().write(Pref::ScreenCapture::location, QStringLiteral(""));
    EXPECT_EQ(screenshotFolder(), home + "/Desktop") << "an empty location counts as none";
    // The Desktop still exists here, so this shows which of the two wins.
    QDir().mkpath(home + "/Pictures/Screenshots");
    EXPECT_EQ(screenshotFolder(), home + "/Pictures/Screenshots");
    defaults.screenCapture().write(Pref::ScreenCapture::location, QStringLiteral("~/Pictures/Shots"));
    EXPECT_EQ(screenshotFolder(), home + "/Pictures/Shots") << "no test of existence";

    SimFileEvents events;
    ScreenshotFileProvider provider(events);
    // The provider was not started, so its state can be asked for without a running watch.
    CapabilityState s = provider.state(Capability::screenshot);
    EXPECT_EQ(s.method, QStringLiteral("Screenshot folder (Shots)"));
    EXPECT_TRUE(s.missingPermissions.isEmpty());
    // The same provider must give the new folder's name, which shows that the location is read
    // again on each call and not kept from construction. Only the last part of the path appears in
    // the method text.
    defaults.screenCapture().write(Pref::ScreenCapture::location, QStringLiteral("~/Desktop"));
    s = provider.state(Capability::screenshot);
    EXPECT_EQ(s.method, QStringLiteral("Screenshot folder (Desktop)"));
    EXPECT_TRUE(s.missingPermissions.isEmpty()) << "no folder is gated here";
    defaults.screenCapture().write(Pref::ScreenCapture::location, QStringLiteral("/srv/Documents"));
    EXPECT_TRUE(provider.state(Capability::screenshot).missingPermissions.isEmpty());
    EXPECT_EQ(provider.state(Capability::screenshot).status, CapabilityStatus::available);
}

// One watcher serves the whole test, because what it remembers from earlier batches is part of
// what is checked.
TEST(ScreenshotWatcher, TheFilter)
{
    ScopedDefaults defaults;
    QTemporaryDir dir;
    // The files get real creation times, so the clock has to start from the real time for them to
    // count as fresh. It then stands still.
    ManualClock clock(QDateTime::currentDateTime());
    QStringList reported;
    ScreenshotFileProvider::Watcher watcher(dir.path(), [&](const ScreenshotInfo& i) { reported << QFileInfo(i.url.toLocalFile()).fileName(); },
                                            clock.clock());

    // A name needs a known prefix, in one of several languages, and a known picture or document
    // extension. Case matters in the prefix but not in the extension: "screenshot 1.png" is
    // refused while "Screenshot 1.PNG" is reported. A leading dot refuses the file whatever
    // follows.
    struct Case {
        const char* name;
        bool reported;
    } cases[] = {
        {"Screenshot 2025-01-01 at 10.00.00.png", true}, {".Screenshot 2025-01-01 at 10.00.01.png", false},
        {"screenshot 1.png", false},                     {"Screenshot 1.PNG", true},
        {"Screenshot.gif", false},                       {"Bildschirmfoto 2025-01-01 um 10.00.00.heic", true},
        {"截屏2025-01-01 10.00.00.png", true},           {"Capture d’écran 1.pdf", true},
        {"Shot 1.png", false},                           {"Screen Shot 2.jpeg", true},
    };
    for (const Case& c : cases) {
        const QString path = writeFile(dir.path(), QString::fromUtf8(c.name));
        reported.clear();
        // The path is given twice in one batch, so an accepted name must still count once.
        watcher.handleFolderEvents({path, path});
        EXPECT_EQ(reported.size(), c.reported ? 1 : 0) << c.name;
    }
    // Several events for one file: reported once.
    reported.clear();
    // This file was reported in the loop above, so the memory has to last from one batch to the
    // next.
    watcher.handleFolderEvents({dir.path() + "/Screenshot 1.PNG"});
    EXPECT_TRUE(reported.isEmpty());
    // A hidden file renamed to its final name is judged again under that name.
    QFile::rename(dir.path() + "/.Screenshot 2025-01-01 at 10.00.01.png", dir.path() + "/Screenshot 2025-01-01 at 10.00.01.png");
    watcher.handleFolderEvents({dir.path() + "/Screenshot 2025-01-01 at 10.00.01.png"});
    EXPECT_EQ(reported, QStringList{"Screenshot 2025-01-01 at 10.00.01.png"});
    // The custom prefix applies from the next path on; a vanished file is skipped.
    defaults.screenCapture().write(Pref::ScreenCapture::name, QStringLiteral("Shot"));
    reported.clear();
    // "Shot 1.png" was refused in the loop under the default prefix. It can be reported now
    // because only reported paths are remembered, not refused ones.
    watcher.handleFolderEvents({dir.path() + "/Shot 1.png", dir.path() + "/Screenshot gone.png"});
    EXPECT_EQ(reported, QStringList{"Shot 1.png"});
}

// Two separate limits are tested, each from both sides. How long before the watcher the file was
// made: 1 s passes and 3 s does not. How old the file is at the event: 29 s passes and 31 s does
// not.
TEST(ScreenshotWatcher, OnlyFreshFiles)
{
    ScopedDefaults defaults;
    QTemporaryDir dir;
    const QString path = writeFile(dir.path(), "Screenshot 9.png");
    // All the times are offsets from the file's own creation date, so the result does not depend
    // on how fast the test runs.
    const QDateTime created = fileCreationDate(path);
    // Not every file system keeps a creation date, and without one the offsets below would mean
    // nothing.
    ASSERT_TRUE(created.isValid());
    // Each refused case breaks one limit only. At 4 s the second file is still young enough, so
    // the watcher's start refuses it. The third was made at the watcher's start, so its age of 31
    // s does.
    struct Case {
        const char* name;
        double startedAfter; // the watcher was made this long after the file
        double nowAfter;     // the event is judged this long after the file
        bool reported;
    } cases[] = {{"made 1 s before the watcher", 1, 2, true},
                 {"made 3 s before the watcher", 3, 4, false},
                 {"31 s old when touched", 0, 31, false},
                 {"29 s old", 0, 29, true},
                 {"from the future", -5, -5, true}};
    for (const Case& c : cases) {
        // The clock must show the starting time while the watcher is constructed, and is moved to
        // the time of the event only afterwards. For the negative case both times lie 5 s before
        // the file was made.
        ManualClock clock(created.addMSecs(qint64(c.startedAfter * 1000)));
        int count = 0;
        // A new watcher for each case, since one that had already reported this path would stay
        // silent.
        ScreenshotFileProvider::Watcher watcher(dir.path(), [&](const ScreenshotInfo&) { ++count; }, clock.clock());
        clock.set(created.addMSecs(qint64(c.nowAfter * 1000)));
        watcher.handleFolderEvents({path});
        EXPECT_EQ(count, c.reported ? 1 : 0) << c.name;
    }
}

TEST(ScreenshotFileProvider, ReportsOnTheMainThreadAndASecondStartReplacesTheFirstWatch)
{
    ScopedDefaults defaults;
    QTemporaryDir dir;
    defaults.screenCapture().write(Pref::ScreenCapture::location, dir.path());
    SimFileEvents events;
    ScreenshotFileProvider provider(events);
    std::vector<ScreenshotInfo> seen;
    // Every event is taken to be a screenshot. Another kind would fail here on the dereference.
    EventSink sink = [&](const SystemEvent& e) { seen.push_back(*e.screenshot()); };
    provider.start(sink);
    ASSERT_EQ(events.watches.size(), 1u);
    EXPECT_EQ(events.watches[0]->folder, dir.path());
    EXPECT_EQ(events.watches[0]->coalesce, 0.2);

    // If the first watch stayed alive, one new file could be reported twice.
    provider.start(sink);
    EXPECT_EQ(events.liveCount(), 1) << "the earlier watch was stopped";

    const QString path = writePng(dir.path(), "Screenshot 1.png");
    events.deliver(dir.path(), {path});
    EXPECT_TRUE(seen.empty()) << "handed to the main thread, not called in place";
    // The wait runs the event loop, which is what lets the queued event arrive. The limit is
    // generous because it is only used up on failure.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !seen.empty(); }, 30000));
    // One more round of the loop gives a second, unwanted delivery the chance to arrive before the
    // count is checked.
    QCoreApplication::processEvents();
    ASSERT_EQ(seen.size(), 1u) << "delivered once";
    EXPECT_EQ(seen[0].url, QUrl::fromLocalFile(path));
    EXPECT_EQ(seen[0].date, fileCreationDate(path));

    provider.stop();
    EXPECT_EQ(events.liveCount(), 0);
    // The picture would pass the filter, so the stop is the only reason for the silence.
    events.deliver(dir.path(), {writePng(dir.path(), "Screenshot 2.png")});
    QCoreApplication::processEvents();
    EXPECT_EQ(seen.size(), 1u);
}

namespace {

// The controller takes the manager, the pasteboard and the opener, so those must be declared
// before it. Both folders are made up front because the save action goes from one to the other.
struct ScreenshotRig {
    ScopedDefaults defaults;
    ActivityRig activities;
    SimPasteboard pasteboard;
    SimFileOpener opener;
    ScreenshotActivityController controller{activities.manager, pasteboard, opener};
    QString shots = FileLocations::homeDir() + "/Pictures/Screenshots";
    QString desktop = FileLocations::homeDir() + "/Desktop";

    ScreenshotRig()
    {
        QDir().mkpath(shots);
        QDir().mkpath(desktop);
        // moveToTrash uses the XDG data folder; keep it inside the test's root.
        qputenv("XDG_DATA_HOME", QFile::encodeName(FileLocations::homeDir() + "/.local/share"));
        QDir().mkpath(FileLocations::homeDir() + "/.local/share");
    }
    ~ScreenshotRig() { qunsetenv("XDG_DATA_HOME"); }
    // Feeds the event straight to the controller, without a provider or a watcher, so the file's
    // age and name are not judged. The result is a copy: later changes show up only when the
    // manager is asked again.
    Activity capture(const QString& path)
    {
        controller.handle(SystemEvent::screenshotCaptured({QUrl::fromLocalFile(path), activities.date(0)}));
        return *activities.manager.activity("screenshot");
    }
    void act(const char* action) { activities.manager.perform(QString::fromLatin1(action), "screenshot"); }
    // Asks the manager each time, so it follows the activity when a save points it elsewhere. Call
    // it only after a capture, since it dereferences the activity and its artwork unchecked.
    QString file() const { return activities.manager.activity("screenshot")->artwork->fileURL()->toLocalFile(); }
};

} // namespace

TEST(ScreenshotActivityController, TheActivityAndItsHold)
{
    ScreenshotRig rig;
    const Activity a = rig.capture(writePng(rig.shots, "Screenshot 1.png"));
    EXPECT_EQ(a.title, QStringLiteral("Screenshot captured"));
    EXPECT_EQ(a.subtitle, QStringLiteral("Tap to preview"));
    EXPECT_EQ(a.category, ActivityCategory::transient);
    EXPECT_EQ(a.actions.size(), 5);

    // A missing value for floating means the preference is removed, which is not the same as
    // false: "short" holds 1.12 when it is false and 3.0 when it is unset.
    struct Case {
        const char* duration;
        std::optional<bool> floating;
        double hold;
    } cases[] = {{"short", false, 1.12}, {"normal", false, 1.6}, {"long", false, 2.72}, {"short", std::nullopt, 3.0},
                 {"long", true, 3.0}};
    // When not floating, the hold scales with the duration: 1.6 for normal, 0.7 times that for
    // short (1.12) and 1.7 times for long (2.72). When floating, it is 3.0 for short and long
    // alike.
    for (const Case& c : cases) {
        rig.defaults->write(Pref::pillsDuration, QString::fromLatin1(c.duration));
        if (c.floating)
            rig.defaults->write(Pref::trialDynamicIsland, *c.floating);
        else
            rig.defaults->remove(Pref::keyName(Pref::trialDynamicIsland.name));
        EXPECT_DOUBLE_EQ(ScreenshotActivityController::lifecycle().hold, c.hold) << c.duration;
    }

    // A second screenshot replaces the first in place.
    rig.capture(writePng(rig.shots, "Screenshot 2.png"));
    EXPECT_EQ(rig.activities.manager.activities().value().size(), 1);
    EXPECT_TRUE(rig.file().endsWith("Screenshot 2.png"));
}

TEST(ScreenshotActivityController, CopyOnlyAReadablePictureAndConfirmOnlyARealCopy)
{
    ScreenshotRig rig;
    const TraceMark mark;
    rig.capture(writePng(rig.shots, "Screenshot 1.png"));
    rig.act("copy");
    EXPECT_EQ(rig.pasteboard.changeCount(), 1);
    EXPECT_EQ(rig.pasteboard.image.size(), QSize(8, 6));
    EXPECT_EQ(rig.controller.copies().value(), 1u);

    // The file can be read here and only the pasteboard says no, so the counter must follow the
    // result of the copy and not the attempt.
    rig.pasteboard.refuse = true;
    rig.act("copy");
    EXPECT_EQ(rig.controller.copies().value(), 1u) << "nothing reached the clipboard, nothing to confirm";
    rig.pasteboard.refuse = false;

    // The extension says PNG but the content does not decode, so the name alone is not enough for
    // a copy. Removing the file next gives the same trace line.
    rig.capture(writeFile(rig.shots, "Screenshot 2.png", "not a picture"));
    rig.act("copy");
    QFile::remove(rig.shots + "/Screenshot 2.png");
    rig.act("copy");
    // Still the 1 from the first copy, after a refusal, an unreadable file and a missing one.
    EXPECT_EQ(rig.pasteboard.changeCount(), 1) << "the clipboard is left as it was";
    EXPECT_EQ(mark.lines("screenshot"), (QStringList{"screenshot copied to clipboard", "screenshot copy: can't read the file",
                                                      "screenshot copy: can't read the file"}));
}

TEST(ScreenshotActivityController, SaveNumbersAClashAndRepointsTheActivity)
{
    ScreenshotRig rig;
    const TraceMark mark;
    rig.capture(writePng(rig.shots, "Screenshot 1.png"));
    // With the plain name and " 2" both taken, the save has to go on to " 3". The number goes
    // before the extension: "Screenshot 1.png" becomes "Screenshot 1 3.png".
    writeFile(rig.desktop, "Screenshot 1.png");
    writeFile(rig.desktop, "Screenshot 1 2.png");
    rig.act("save");
    EXPECT_EQ(rig.file(), rig.desktop + "/Screenshot 1 3.png");
    EXPECT_TRUE(QFile::exists(rig.desktop + "/Screenshot 1 3.png"));
    EXPECT_TRUE(ScreenshotActivityController::isOnDesktop(*rig.activities.manager.activity("screenshot")));
    // The activity already points at the Desktop, so a second save does nothing. If it did save,
    // the next free name would be " 4", and a second trace line would appear.
    rig.act("save");
    EXPECT_FALSE(QFile::exists(rig.desktop + "/Screenshot 1 4.png")) << "already on the Desktop";
    EXPECT_EQ(mark.lines("screenshot"), QStringList{"screenshot saved to Desktop"});

    rig.capture(writePng(rig.shots, "Screenshot 5.png"));
    // The file disappears between the capture and the save, which must end in a traced failure.
    QFile::remove(rig.shots + "/Screenshot 5.png");
    rig.act("save");
    ASSERT_EQ(mark.lines("screenshot save failed: ").size(), 1);
}

TEST(ScreenshotActivityController, DeleteMarkupAndOtherActions)
{
    ScreenshotRig rig;
    const TraceMark mark;
    const QString path = writePng(rig.shots, "Screenshot 1.png");
    rig.capture(path);
    rig.act("markup");
    EXPECT_EQ(rig.opener.opened, QStringList{path});
    // From here on the opener fails, so this markup is traced as an error and the activity stays.
    rig.opener.error = QStringLiteral("No application opens this file");
    rig.act("markup");
    rig.act("nonsense");
    // rfind with position 0 tests only the beginning of the text, so whatever follows "emerging"
    // is ignored.
    EXPECT_EQ(rig.activities.stateOf("screenshot").rfind("emerging", 0), 0u);

    rig.act("delete");
    EXPECT_EQ(rig.activities.stateOf("screenshot"), "ended dismissed");
    EXPECT_FALSE(QFile::exists(path));
    // The file must be moved and not erased. Trash/files below the data folder is where the
    // desktop's Trash standard keeps it.
    EXPECT_TRUE(QFile::exists(FileLocations::homeDir() + "/.local/share/Trash/files/Screenshot 1.png"));

    const QString gone = writePng(rig.shots, "Screenshot 2.png");
    rig.capture(gone);
    // With the file gone there is nothing to move, so the delete fails and the activity must not
    // be dismissed.
    QFile::remove(gone);
    rig.act("delete");
    EXPECT_EQ(rig.activities.stateOf("screenshot").rfind("emerging", 0), 0u) << "kept when the Trash move failed";
    // Only the first three lines are compared in full. The failed delete adds another line, which
    // is checked below by its prefix and count and not by its exact wording.
    EXPECT_EQ(mark.lines("screenshot").mid(0, 3),
              (QStringList{"screenshot opened in Preview for markup", "screenshot markup failed: No application opens this file",
                           "screenshot moved to Trash"}));
    EXPECT_EQ(mark.lines("screenshot delete failed: ").size(), 1);
}

} // namespace vesk::test::screenshot_test
