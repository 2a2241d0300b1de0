// The system now-playing source reading its adapter's output: one 4 MiB line (a payload carrying
// a large picture) arriving in 4 KiB pipe reads, from the first chunk to the applied state.
#include "vesk/core/Scheduler.h"
#include "vesk/music/SystemNowPlayingProvider.h"

#include <QBuffer>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

using namespace vesk;

namespace {

QByteArray bigLine(int variant)
{
    // A picture that does not compress: about 3 MiB of PNG, 4 MiB once in Base64.
    QImage image(1100, 960, QImage::Format_RGB32);
    QRandomGenerator random(42 + variant);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, random.generate());
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG", 0);
    QByteArray padded = png.toBase64();
    const QJsonObject payload{{"title", QStringLiteral("Song %1").arg(variant)},
                              {"artist", "Artist"},
                              {"playing", true},
                              {"elapsedTime", 12.5},
                              {"timestamp", "2026-01-01T00:00:00.000Z"},
                              {"artworkData", QString::fromLatin1(padded)}};
    return QJsonDocument(QJsonObject{{"payload", payload}}).toJson(QJsonDocument::Compact) + '\n';
}

void NowPlayingLineInChunks(benchmark::State& state)
{
    ManualScheduler scheduler;
    SystemNowPlayingProvider source({}, scheduler, scheduler.clockFrom(QDateTime::currentDateTimeUtc()), nullptr, nullptr);
    const QByteArray lines[2] = {bigLine(0), bigLine(1)};
    constexpr qsizetype chunk = 4096;
    int turn = 0;
    for (auto _ : state) {
        const QByteArray& line = lines[turn++ % 2];
        for (qsizetype at = 0; at < line.size(); at += chunk)
            source.consumeAdapterOutput(line.mid(at, chunk));
        benchmark::DoNotOptimize(source.currentTrack());
    }
    state.SetBytesProcessed(state.iterations() * lines[0].size());
    state.counters["line MiB"] = double(lines[0].size()) / (1024.0 * 1024.0);
}
BENCHMARK(NowPlayingLineInChunks)->Unit(benchmark::kMillisecond);

} // namespace
