// One frame of a celebration scene on the card (368 × 238): computing the particles and painting
// them, for the heaviest scenes and the glyph ones.
#include "vesk/notifications/Celebration.h"
#include "vesk/notifications/views/CelebrationOverlay.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

using namespace vesk;

namespace {

void celebrationFrame(benchmark::State& state)
{
    const auto kind = Celebration::Kind(state.range(0));
    CelebrationOverlay overlay(kind, false, 1.0, nullptr, [] { return false; });
    QImage canvas(368, 238, QImage::Format_ARGB32_Premultiplied);
    double t = 1.0;
    for (auto _ : state) {
        canvas.fill(Qt::transparent);
        QPainter painter(&canvas);
        overlay.paintFrame(painter, t, canvas.size());
        painter.end();
        benchmark::DoNotOptimize(canvas.constBits());
        t = t < 4.0 ? t + 1.0 / 60 : 1.0;
    }
    state.SetLabel(Celebration::toString(kind).toStdString());
}

} // namespace

BENCHMARK(celebrationFrame)->DenseRange(0, int(Celebration::Kind::confetti))->Unit(benchmark::kMicrosecond);
