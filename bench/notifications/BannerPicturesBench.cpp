// The pixel work on banner pictures: cutting an application icon out of a banner capture, and
// composing vesk's banner window picture and cropping a notification's picture out of it.
#include "vesk/notifications/BannerIconImage.h"
#include "vesk/notifications/NotificationPictures.h"
#include "vesk/platform/AccessibilityTree.h"
#include "vesk/platform/linux/ComposedBannerCapture.h"
#include "vesk/platform/linux/FreedesktopNotificationServer.h"
#include "vesk/platform/sim/SimSystemInfo.h"

#include <QDBusConnection>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace vesk;

namespace {

// The left part of a banner at scale 2: material, a rounded icon, a stray letter of the title.
QImage bannerCapture()
{
    QImage image(220, 128, QImage::Format_RGBA8888_Premultiplied);
    image.fill(QColor(236, 236, 238));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(40, 90, 220));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(24, 20, 88, 88), 18, 18);
    p.fillRect(QRectF(190, 50, 6, 18), QColor(30, 30, 30));
    return image;
}

void BM_IsolateBannerIcon(benchmark::State& state)
{
    const QImage capture = bannerCapture();
    for (auto _ : state)
        benchmark::DoNotOptimize(BannerIconImage::isolateBannerIcon(capture, 2));
}
BENCHMARK(BM_IsolateBannerIcon)->Name("isolateBannerIcon (220 × 128 px)")->Unit(benchmark::kMicrosecond);

void BM_ComposeAndCropBanner(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("photo.png"));
    QImage photo(640, 480, QImage::Format_RGB32);
    photo.fill(QColor(200, 40, 40));
    photo.save(png);
    AccessibilityTree tree;
    FreedesktopNotificationServer server(tree, QDBusConnection(QStringLiteral("no-bus")));
    server.notify(QStringLiteral("Chat"), 0, QStringLiteral("Anna"), QStringLiteral("A photo from the beach"), {},
                  {{QStringLiteral("image-path"), png}}, 0, png);
    ComposedBannerCapture capture(server, 2);
    SimSystemInfo system;
    const auto banners = server.bannerPictures();
    const QRectF rect = banners.front().pictureFrame.adjusted(1.5, 1.5, -1.5, -1.5);
    for (auto _ : state)
        benchmark::DoNotOptimize(NotificationPictures::captureNotificationCenterRect(system, capture, rect));
}
BENCHMARK(BM_ComposeAndCropBanner)->Name("banner picture composed and cropped")->Unit(benchmark::kMicrosecond);

} // namespace
