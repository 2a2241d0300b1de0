// The moving spectrum's cost per frame: one engine tick (the loop's value advances, the bars'
// heights are interpolated) and the repaint of the 16 × 12 view. And the loop's precomputation,
// which runs once per change of the spectrum's input.
#include "vesk/island/motion/AnimationEngine.h"
#include "vesk/music/views/SpectrumView.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

using namespace vesk;

namespace {

void spectrumFrame(benchmark::State& state)
{
    double now = 0;
    AnimationEngine engine([&] { return now; });
    SpectrumView view(&engine);
    view.show();
    view.apply(SpectrumView::input(true, false, QColor(200, 40, 90), false, true));
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        now += 1.0 / 60;
        engine.tick();
        image.fill(Qt::transparent);
        view.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(spectrumFrame);

void spectrumLoops(benchmark::State& state)
{
    for (auto _ : state)
        for (int bar = 0; bar < 4; ++bar)
            benchmark::DoNotOptimize(SpectrumView::levels(bar, bar % 2 == 0));
}
BENCHMARK(spectrumLoops);

} // namespace
