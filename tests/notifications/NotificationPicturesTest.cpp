// Pictures and icons taken from banners: finding the picture, capturing and cropping a window,
// telling blank captures, the attachment store, cutting icons out and keeping them on disk, and
// the capture task that moves the banner window for it.
#include "NotificationTestSupport.h"

#include "vesk/core/AppIconCache.h"
#include "vesk/notifications/AttachmentStore.h"
#include "vesk/notifications/BannerExtrasCapture.h"
#include "vesk/notifications/BannerIconImage.h"
#include "vesk/notifications/BannerIcons.h"
#include "support/FifoReleaser.h"
#include "vesk/notifications/NotificationPictures.h"
#include "vesk/platform/sim/SimSystemInfo.h"
#include "vesk/platform/sim/SimWindowCapture.h"

#include <QDir>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace vesk::test::notification_pictures_test {

using namespace vesk;
using namespace vesk::test;
using namespace vesk::NotificationPictures;

namespace {

const QColor kMaterial(236, 236, 238);
const QColor kIcon(30, 120, 220);

// A banner capture: material everywhere, with solid rectangles painted on it (pixels).
QImage capture(QSize size, const QList<QRect>& shapes, QColor shape = kIcon)
{
    QImage image(size, QImage::Format_RGBA8888_Premultiplied);
    image.fill(kMaterial);
    QPainter p(&image);
    for (const QRect& r : shapes)
        p.fillRect(r, shape);
    return image;
}

// Position and size are two separate accessibility attributes, so both are written. Frames are in
// screen coordinates, not relative to the parent.
void setFrame(NotificationCenterTree& nc, const AXElement& e, const QRectF& frame)
{
    nc.ax.setValue(e, QStringLiteral("AXPosition"), frame.topLeft());
    nc.ax.setValue(e, QStringLiteral("AXSize"), frame.size());
}

// The new element is added to the parent's children. CaptureRig::layout relies on this: an image
// added after the two texts is the third child, and gets its real frame there.
AXElement image(NotificationCenterTree& nc, const AXElement& parent, const QRectF& frame)
{
    const AXElement e = nc.element(parent, QStringLiteral("AXImage"));
    setFrame(nc, e, frame);
    return e;
}

} // namespace

TEST(BannerIconImage, CutsASquareIconAroundTheLargestShape)
{
    // At scale 2, a 76 × 76 px shape on banner material gives a 78 × 78 px icon centred on it.
    const auto icon = BannerIconImage::isolateBannerIcon(capture({200, 120}, {QRect(20, 22, 76, 76), QRect(150, 50, 6, 6)}), 2);
    ASSERT_TRUE(icon);
    // One pixel is kept on each side of the shape: 76 + 2 = 78. So (0, 0) lies on the cleared
    // margin and (1, 1) on the shape's own corner. The 6 × 6 spot is left out as the smaller
    // shape.
    EXPECT_EQ(icon->size(), QSize(78, 78));
    EXPECT_EQ(QColor(icon->pixel(39, 39)), kIcon);
    EXPECT_EQ(qAlpha(icon->pixel(0, 0)), 0) << "material around the shape is cleared";
    EXPECT_EQ(qAlpha(icon->pixel(1, 1)), 255);

    struct Case {
        const char* name;
        QSize size;
        QList<QRect> shapes;
        std::optional<QSize> expected;
    };
    // Sizes are pixels at scale 2, so 28 px are 14 points and 160 px are 80. The antenna touches
    // the square and would stretch its bounds from 60 to 90 px, yet the result is 60 + 2 = 62. In
    // the last case the 40 × 40 square would pass, but the 40 × 100 shape has the larger area,
    // 4000 against 1600, and its ratio of 2.5 is refused.
    const std::vector<Case> cases{
        {"too small a capture", {8, 120}, {QRect(0, 0, 8, 8)}, std::nullopt},
        {"14 points wide", {200, 120}, {QRect(20, 20, 28, 28)}, std::nullopt},
        {"80 points wide", {200, 200}, {QRect(10, 10, 160, 160)}, std::nullopt},
        {"40 × 28 points (ratio 1.43)", {200, 120}, {QRect(20, 20, 80, 56)}, std::nullopt},
        {"a thin antenna does not widen it", {200, 120}, {QRect(20, 22, 60, 60), QRect(80, 40, 30, 4)}, QSize(62, 62)},
        {"a larger letter is the one measured", {220, 120}, {QRect(10, 30, 40, 40), QRect(80, 10, 40, 100)}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto cut = BannerIconImage::isolateBannerIcon(capture(c.size, c.shapes), 2);
        EXPECT_EQ(cut ? std::optional(cut->size()) : std::nullopt, c.expected);
    }
}

TEST(BannerIconImage, StoredIconsLoseStrayPixels)
{
    QImage stored(40, 40, QImage::Format_RGBA8888_Premultiplied);
    stored.fill(Qt::transparent);
    // The temporary painter ends with this statement, so the pixel below is set on an image that
    // is no longer being painted on.
    QPainter(&stored).fillRect(QRect(5, 5, 20, 20), kIcon);
    // Lies apart from the square, which ends at pixel 24, and so forms a second, smaller shape.
    stored.setPixelColor(35, 35, Qt::red);
    const auto cleaned = BannerIconImage::keepLargestOpaqueShape(stored);
    ASSERT_TRUE(cleaned);
    EXPECT_EQ(qAlpha(cleaned->pixel(35, 35)), 0);
    EXPECT_EQ(QColor(cleaned->pixel(10, 10)), kIcon);
    EXPECT_FALSE(BannerIconImage::keepLargestOpaqueShape(QImage(2, 2, QImage::Format_RGBA8888)));
}

TEST(NotificationPictures, FindsTheBannersPictureOnItsRight)
{
    ScopedTrace trace;
    NotificationCenterTree nc;
    const AXElement banner = nc.banner(QStringLiteral("Chat"), QStringLiteral("Anna"), QStringLiteral("Photo"));
    setFrame(nc, banner, QRectF(100, 10, 360, 80));
    image(nc, banner, QRectF(110, 19, 62, 62)); // the app icon, on the left
    EXPECT_FALSE(bannerPictureRect(nc.ax, banner));
    // The trace gives positions relative to the banner: 110 − 100 = 10 and 19 − 10 = 9.
    EXPECT_EQ(trace->lines().last(), "banner images: [\"10,9 62×62\"] in 360×80");

    // The candidates sit one level deeper, so the search must go below the banner's direct
    // children.
    const AXElement group = nc.element(banner, QStringLiteral("AXGroup"));
    image(nc, group, QRectF(380, 12, 19.5, 60));
    image(nc, group, QRectF(330, 12, 40, 40));
    image(nc, group, QRectF(400, 12, 48, 30));
    // 40 × 40 is 1600 square points against 1440 for 48 × 30, so area decides, not width or the
    // place furthest right. The result is in screen coordinates, unlike the trace.
    EXPECT_EQ(bannerPictureRect(nc.ax, banner), QRectF(330, 12, 40, 40)) << "the larger area; 19.5 points is no candidate";
}

TEST(NotificationPictures, CapturesTheWindowAtTheRectangleAndCrops)
{
    ScopedTrace trace;
    SimSystemInfo system;
    SimWindowCapture windows;
    const QString nc = QStringLiteral("com.apple.notificationcenterui");
    // The first window belongs to another application and also covers the centre of the first
    // rectangle below. It must be passed over by its owner, not by its position.
    windows.setWindows({{1, QStringLiteral("org.example.Other"), QRectF(0, 0, 500, 500)},
                        {2, nc, QRectF(0, 0, 200, 100)},
                        {3, nc, QRectF(300, 0, 200, 100)}});
    // The left half is black and the right half has the given colour. Two colours keep a crop
    // across the middle from counting as blank and show which part of which window it came from.
    const auto paint = [](QColor fill, QSize size) {
        QImage i(size, QImage::Format_RGBA8888_Premultiplied);
        i.fill(fill);
        QPainter(&i).fillRect(QRect(0, 0, size.width() / 2, size.height()), Qt::black);
        return i;
    };
    windows.setPicture(2, {paint(Qt::red, {400, 200}), 2});
    windows.setPicture(3, {paint(Qt::green, {400, 200}), 2});

    // Edges are rounded outwards so that no part of a pixel is lost. The left edge is 10.3 × 2 =
    // 20.6, which gives 20, and the right edge 50.3 × 2 = 100.6, which gives 101, hence a width of
    // 81.
    EXPECT_EQ(cropRect(QRectF(310.3, 5, 40, 40), QRectF(300, 0, 200, 100), 2), QRect(20, 10, 81, 80));

    // The centre lies in the second window: it is the one captured.
    auto shot = captureNotificationCenterRect(system, windows, QRectF(340, 10, 100, 40));
    ASSERT_TRUE(shot);
    // The rectangle starts 40 points into the window, so the crop covers pixels 80 to 279. Black
    // ends at 199, which leaves the last column green.
    EXPECT_EQ(shot->size(), QSize(200, 80));
    EXPECT_EQ(QColor(shot->pixel(199, 0)), QColor(Qt::green));
    EXPECT_EQ(trace->lines().last(), "attachment: captured 200×80");

    // Centre outside every window: the larger overlap wins.
    shot = captureNotificationCenterRect(system, windows, QRectF(60, 10, 360, 40));
    // The centre, x = 240, falls into the gap between the two windows, which lasts from 200 to
    // 300. The overlaps are 200 − 60 = 140 and 420 − 300 = 120 points.
    ASSERT_TRUE(shot);
    EXPECT_EQ(QColor(shot->pixel(0, 0)), QColor(Qt::black)) << "from the first window (overlap 140 against 120 points)";

    // A flat picture is blank: nothing, and the trace says so.
    windows.setPicture(3, {capture({400, 200}, {}), 2});
    EXPECT_FALSE(captureNotificationCenterRect(system, windows, QRectF(320, 10, 40, 40)));
    EXPECT_EQ(trace->lines().last(), "attachment: captured 80×80 (blank)");
    EXPECT_TRUE(isBlankImage(capture({30, 30}, {})));
    // A corner of 100 out of 900 pixels in another colour is enough for a picture not to be blank.
    EXPECT_FALSE(isBlankImage(capture({30, 30}, {QRect(0, 0, 10, 10)})));

    EXPECT_FALSE(captureNotificationCenterRect(system, windows, QRectF(900, 900, 10, 10)));
    EXPECT_EQ(trace->lines().last(), "attachment: banner window not found");
    windows.failCapture(-3801);
    EXPECT_FALSE(captureNotificationCenterRect(system, windows, QRectF(320, 10, 40, 40)));
    EXPECT_EQ(trace->lines().last(), "attachment: capture failed (-3801)");
    system.screenCapture = false;
    // The count shows that the permission is checked before a capture is attempted, not learned
    // from a failed one.
    const int before = windows.captureCount();
    EXPECT_FALSE(captureNotificationCenterRect(system, windows, QRectF(320, 10, 40, 40)));
    EXPECT_EQ(trace->lines().last(), "attachment: no Screen Recording permission");
    EXPECT_EQ(windows.captureCount(), before);
}

TEST(AttachmentStore, KeepsFortyPicturesOneEntryPerKey)
{
    AttachmentStore store;
    int announcements = 0;
    // Counts announcements so that the total at the end can show how many each call makes.
    const auto sub = store.images.observe([&](const auto&) { ++announcements; });
    const QImage picture = capture({4, 4}, {});
    for (int i = 0; i < 40; ++i)
        store.store(picture, QString::number(i));
    // Storing a key again moves it to the end instead of listing it twice.
    store.store(capture({5, 5}, {}), QStringLiteral("0"));
    EXPECT_EQ(store.order().size(), 40);
    EXPECT_EQ(store.order().last(), "0");
    // This is the 41st key, so one has to go. Key "0" was moved to the end by storing it again,
    // which leaves "1" as the oldest.
    store.store(picture, QStringLiteral("40"));
    EXPECT_EQ(store.images.value().size(), 40);
    EXPECT_FALSE(store.images.value().contains(QStringLiteral("1"))) << "the oldest goes";
    EXPECT_EQ(store.images.value().value(QStringLiteral("0")).size(), QSize(5, 5)) << "the re-stored picture stays";
    // The keys run from 41 to 44, then 0 to 44, then 0 to 29. That mixes new keys, keys still held
    // and keys dropped earlier, and in each case the order list and the pictures must stay equally
    // long.
    for (int i = 41; i < 120; ++i) {
        store.store(picture, QString::number(i % 45));
        ASSERT_LE(store.images.value().size(), 40);
        ASSERT_EQ(store.order().size(), store.images.value().size());
    }
    // 40 + 1 + 1 + 79 stores make 121, one announcement each: dropping the oldest picture is not
    // announced separately, and subscribing adds none.
    EXPECT_EQ(announcements, 121);
}

namespace {

// A Notification Center window with one banner of an application that is not installed here:
// its icon on the left of its texts, a picture on the right; the capture paints the same.
struct CaptureRig {
    // The order of the members matters: nc refers into rig, icons is built from cache, system,
    // windows and dir, and task from nearly everything above it.
    ScopedTrace trace;
    QTemporaryDir dir;
    ReaderRig rig;
    NotificationCenterTree& nc = rig.nc;
    SimSystemInfo system;
    SimWindowCapture windows;
    AppIconCache cache;
    BannerIcons icons{cache, system, windows, dir.filePath(QStringLiteral("BannerIcons-v1"))};
    AttachmentStore attachments;
    NotificationCenterFlags flags;
    BannerExtrasCapture task{nc.ax, rig.screens, flags, icons, attachments, system, windows, rig.scheduler};
    AXElement banner;
    QList<std::pair<QString, QString>> adopted;

    CaptureRig()
    {
        // The window starts far off the screens. This is also the position it has to return to
        // once a capture is over.
        nc.setWindowPosition(QPointF(-8000, 0));
        nc.ax.setValue(nc.window, QStringLiteral("AXSize"), QSizeF(360, 88));
        banner = nc.banner(QStringLiteral("NoSuchApp"), QStringLiteral("Hi"), QStringLiteral("Photo"));
        task.adoptBannerIconKey = [this](const QString& key, const QString& app) { adopted.push_back({key, app}); };
        layout();
    }
    // Frames follow the window's position, as Notification Center draws them.
    void layout()
    {
        const QPointF at = nc.windowPosition();
        setFrame(nc, banner, QRectF(at, QSizeF(360, 80)));
        // The first two children are the texts made by nc.banner. A third exists only where a test
        // has added a picture.
        const auto kids = nc.ax.children(banner);
        setFrame(nc, kids[0], QRectF(at + QPointF(84, 12), QSizeF(200, 22)));
        setFrame(nc, kids[1], QRectF(at + QPointF(84, 38), QSizeF(200, 30)));
        if (kids.size() > 2)
            setFrame(nc, kids[2], QRectF(at + QPointF(292, 12), QSizeF(56, 56)));
        // Drawn at scale 1 and relative to the window, so points equal pixels and the window's
        // position does not enter. The icon is painted but has no accessibility element; it lies
        // left of the texts, which start at 84.
        QImage picture = capture({360, 88}, {QRect(10, 9, 62, 62)});
        QPainter paint(&picture);
        paint.fillRect(QRect(292, 12, 56, 56), Qt::red);
        // The yellow strip makes the picture two-coloured, so that its capture is not discarded as
        // blank.
        paint.fillRect(QRect(292, 12, 20, 56), Qt::yellow);
        // The window's frame must move together with the elements' frames, because a crop is
        // worked out from the difference between the two.
        windows.setWindows({{7, QStringLiteral("com.apple.notificationcenterui"), QRectF(at, QSizeF(360, 88))}});
        windows.setPicture(7, {picture, 1});
    }
};

} // namespace

TEST(BannerExtrasCapture, ParksTheWindowCapturesIconAndPictureAndHidesIt)
{
    CaptureRig r;
    // Added without a frame of its own; layout() in the next line places it at the right of the
    // banner, where the picture is painted.
    image(r.nc, r.banner, QRectF());
    r.layout();
    NotificationInfo info;
    info.appName = QStringLiteral("NoSuchApp");
    info.fromPhone = true;
    r.task.bannerPresented(r.banner, QStringLiteral("notification-1"), info);
    EXPECT_EQ(r.nc.windowX(), 1511) << "parked at the screens' right edge";
    EXPECT_EQ(r.flags.pictureCaptureInProgress, 1);
    // The task has moved the window, and the simulation does not move the frames along. Without
    // this call the elements and the window to capture would still be at -8000.
    r.layout();
    r.rig.scheduler->advance(0.11);
    EXPECT_TRUE(r.attachments.images.value().isEmpty()) << "0.12 s pass first";
    // 0.11 + 0.02 = 0.13 seconds, just past the wait of 0.12.
    r.rig.scheduler->advance(0.02);
    EXPECT_EQ(r.nc.windowX(), -8000);
    EXPECT_EQ(r.flags.pictureCaptureInProgress, 0);
    EXPECT_TRUE(r.trace->lines().contains(QStringLiteral("banner icon: text at 84 in 360×80")));
    // The painted icon is 62 pixels wide and gets one more on each side.
    EXPECT_TRUE(r.trace->lines().contains(QStringLiteral("banner icon: 64×64 px")));
    // The picture's frame is 56 points wide and high at scale 1, so the capture is two pixels
    // smaller each way. Pixel (40, 20) in it is well past the 20 yellow columns and must be red.
    EXPECT_TRUE(r.trace->lines().contains(QStringLiteral("attachment: captured 54×54"))) << r.trace->lines().join('\n').toStdString();
    EXPECT_EQ(r.attachments.images.value().value(QStringLiteral("notification-1")).pixelColor(40, 20), QColor(Qt::red));
    EXPECT_EQ(r.adopted, (QList<std::pair<QString, QString>>{{"banner:NoSuchApp", "NoSuchApp"}}));
    EXPECT_TRUE(r.icons.tried().contains(QStringLiteral("NoSuchApp")));

    // The icon file survives a restart: a new store finds it, cleaned, at once.
    EXPECT_TRUE(QFileInfo::exists(r.icons.bannerIconFilePath(QStringLiteral("NoSuchApp"))));
    // Cache and icon store are both new and share just the folder with the first ones, so the icon
    // can come from nowhere but the file.
    AppIconCache later;
    BannerIcons again(later, r.system, r.windows, r.dir.filePath(QStringLiteral("BannerIcons-v1")));
    // The cache asks the store through this function, so a "banner:" key can be answered before
    // any banner was presented to the new store.
    later.bannerIconKey = [&](const QString& name) { return again.bannerIconKey(name); };
    const auto icon = later.appIcon(QStringLiteral("banner:NoSuchApp"));
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->size(), QSize(64, 64));
    EXPECT_FALSE(later.appIcon(QStringLiteral("banner:Other")));
    // The failed lookup is remembered under the application's name, without the "banner:" prefix.
    EXPECT_TRUE(again.missing().contains(QStringLiteral("Other")));
}

// A stored icon that is no picture file (a FIFO given its name) costs one look on the main thread:
// set aside with a diagnostics line, the application counted as having none.
TEST(BannerExtrasCapture, AnIconFileThatIsNoFileIsSetAside)
{
    CaptureRig r;
    const QString path = r.icons.bannerIconFilePath(QStringLiteral("Other"));
    // Nothing has been stored yet, and mkfifo does not create the folder.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    // Opening a FIFO for reading normally blocks until a writer appears, so a plain open of this
    // path would hold up the main thread.
    FifoReleaser releaser(QFile::encodeName(path));
    EXPECT_FALSE(r.icons.bannerIconKey(QStringLiteral("Other")));
    EXPECT_FALSE(releaser.finish());
    // QDir::System is needed because Qt lists FIFOs as system files, not as regular ones. Finding
    // the entry also shows that it was renamed, not deleted.
    const QStringList aside = QFileInfo(path).dir().entryList({"Other.png.corrupt-*"}, QDir::System);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_TRUE(r.trace->lines().contains("banner icons: Other.png is not a regular file; moved it to " + aside[0]));
    EXPECT_TRUE(r.icons.missing().contains(QStringLiteral("Other")));
}

// The icon is cut from the banner for any application without an installed icon, not only for
// the phone's: on Linux most senders have no desktop entry.
TEST(BannerExtrasCapture, CutsTheIconOfEveryApplicationWithoutAnInstalledOne)
{
    // A key starting with "banner:" stands for an icon cut from a banner, not for an installed
    // application, so it must not prevent the cutting.
    const struct {
        const char* name;
        std::optional<QString> key;
        bool captured;
    } cases[] = {
        {"no key", std::nullopt, true},
        {"a banner's key", QStringLiteral("banner:NoSuchApp"), true},
        {"an installed application", QStringLiteral("org.example.Installed"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new rig for each case, because adopted keys and tried names are kept in it and would
        // carry over into the next.
        CaptureRig r;
        image(r.nc, r.banner, QRectF());
        r.layout();
        NotificationInfo info;
        info.appName = QStringLiteral("NoSuchApp");
        info.bundleID = c.key;
        r.task.bannerPresented(r.banner, QStringLiteral("notification-1"), info);
        r.layout();
        r.rig.scheduler->advance(0.13);
        EXPECT_EQ(!r.adopted.isEmpty(), c.captured);
        EXPECT_EQ(r.icons.tried().contains(QStringLiteral("NoSuchApp")), c.captured);
    }
}

TEST(BannerExtrasCapture, OverlappingCapturesHoldTheWindowUntilTheLast)
{
    CaptureRig r;
    r.task.captureBannerExtras(std::nullopt, std::nullopt, r.banner, QRectF(300, 20, 40, 40), QStringLiteral("a"));
    r.rig.scheduler->advance(0.06);
    r.task.captureBannerExtras(std::nullopt, std::nullopt, r.banner, QRectF(300, 20, 40, 40), QStringLiteral("b"));
    // The captures start at 0 and 0.06 seconds and end at 0.12 and 0.18. At 0.13 the first is done
    // and the second still needs the window; at 0.19 both are done.
    r.rig.scheduler->advance(0.07);
    EXPECT_EQ(r.flags.pictureCaptureInProgress, 1) << "the first one finishing leaves the second one's hold";
    r.rig.scheduler->advance(0.06);
    EXPECT_EQ(r.flags.pictureCaptureInProgress, 0);

    // Icon regions of 24 and 110 points are not captured; names map to safe file names.
    EXPECT_TRUE(r.icons.bannerIconFilePath(QStringLiteral("A/B:C")).endsWith(QStringLiteral("/A-B-C.png")));
    // Used as they are, these names would lead out of the folder, make a hidden file, or end the
    // path early at the null character in calls that take C strings. The file must still land
    // directly in the icon folder.
    for (const QString& name : {QStringLiteral("../x"), QStringLiteral(".hidden"), QStringLiteral("a") + QChar(0) + QStringLiteral("b")}) {
        const QString path = r.icons.bannerIconFilePath(name);
        EXPECT_EQ(QFileInfo(path).absolutePath(), r.dir.filePath(QStringLiteral("BannerIcons-v1")));
        EXPECT_FALSE(QFileInfo(path).fileName().startsWith(u'.'));
        EXPECT_FALSE(path.contains(QChar(0)));
    }
}

} // namespace vesk::test::notification_pictures_test
