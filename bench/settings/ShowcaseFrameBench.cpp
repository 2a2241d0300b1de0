// The guide cards' cost per display frame: one card's draw and paint at 440 pt, and a whole
// Gestures pane with every card on screen (the share of one core it takes at 60 Hz).
#include "vesk/core/Clock.h"
#include "vesk/settings/guide/GuidePane.h"
#include "vesk/settings/guide/ShowcaseCard.h"

#include "support/LiveFrames.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <ctime>

using namespace vesk;

namespace {

const Showcase::Item& item(const QString& title)
{
    for (const auto* list : {&Showcase::gestureShelves(true), &Showcase::abilityShelves()})
        for (const auto& shelf : *list)
            for (const auto& i : shelf.items)
                if (i.title == title)
                    return i;
    std::abort();
}

// A 440 pt card, stepping its frozen time a frame further on each iteration.
void CardDrawAndPaint(benchmark::State& state, const QString& title)
{
    const Showcase::Item& it = item(title);
    ShowcaseCard card(it, systemClock());
    const int m = ShowcaseCard::margin;
    card.resize(440 + 2 * m, card.heightForWidth(440 + 2 * m));
    QImage image(card.size(), QImage::Format_ARGB32_Premultiplied);
    double t = 0;
    for (auto _ : state) {
        card.setFrozen(t);
        image.fill(Qt::transparent);
        card.render(&image);
        benchmark::DoNotOptimize(image.constBits());
        t += 1.0 / 60;
    }
}
BENCHMARK_CAPTURE(CardDrawAndPaint, ClickToOpen, QStringLiteral("Click to open"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(CardDrawAndPaint, PillScene, QStringLiteral("From your apps"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(CardDrawAndPaint, SwipeToClear, QStringLiteral("Swipe to clear"))->Unit(benchmark::kMillisecond);

// One 60 Hz frame of the Gestures pane with all fourteen cards on screen: every card redraws.
void GesturesPaneFrame(benchmark::State& state)
{
    GuidePane pane(GuidePane::Kind::gestures, [] {}, false, systemClock());
    pane.setReduceMotion([] { return false; });
    pane.resize(1000, 4000);
    pane.show();
    QCoreApplication::processEvents();
    // Each card repaints its own rectangle on a frame, as the window's backing store would ask.
    std::vector<std::pair<ShowcaseCard*, QImage>> targets;
    for (const auto& card : pane.cards())
        targets.emplace_back(card, QImage(card->size(), QImage::Format_ARGB32_Premultiplied));
    const std::clock_t start = std::clock();
    for (auto _ : state) {
        for (auto& [card, image] : targets) {
            image.fill(Qt::transparent);
            card->render(&image, QPoint(), QRegion(card->canvasRect().toAlignedRect()));
            benchmark::DoNotOptimize(image.constBits());
        }
    }
    const double cpuSeconds = double(std::clock() - start) / CLOCKS_PER_SEC;
    state.counters["cards"] = double(pane.cards().size());
    // Seconds of CPU per frame times 60 frames a second.
    state.counters["coreShareAt60Hz"] = cpuSeconds / double(state.iterations()) * 60;
}
BENCHMARK(GesturesPaneFrame)->Unit(benchmark::kMillisecond);

// The Gestures pane in a window of its own on the run's platform (scripts/run-benchmarks.sh runs it
// on Xvfb), every card on screen and playing: the process's CPU time over the frames shown.
void GesturesPaneLive(benchmark::State& state)
{
    GuidePane pane(GuidePane::Kind::gestures, [] {}, false, systemClock());
    pane.setReduceMotion([] { return false; });
    pane.resize(1900, 1060);
    pane.show();
    LiveFrames::settle();
    int playing = 0;
    std::vector<QWidget*> cards;
    for (const auto& card : pane.cards()) {
        playing += card && card->isTicking();
        cards.push_back(card);
    }
    for (auto _ : state)
        LiveFrames::measure(state, cards, 3.0);
    state.counters["cards"] = double(pane.cards().size());
    state.counters["playing"] = playing;
}
BENCHMARK(GesturesPaneLive)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

namespace {

// The description alone, without painting.
void SceneDraw(benchmark::State& state)
{
    const Showcase::Item& it = item(QStringLiteral("Click to open"));
    double t = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(it.scene.draw(t));
        t += 1.0 / 60;
        if (t > it.scene.duration)
            t = 0;
    }
}
BENCHMARK(SceneDraw)->Unit(benchmark::kMicrosecond);

// The description painted onto a 440 pt canvas, without the card around it.
void ScenePaint(benchmark::State& state)
{
    const Showcase::Item& it = item(QStringLiteral("Click to open"));
    ShowcasePainter painter;
    QImage image(440, 240, QImage::Format_ARGB32_Premultiplied);
    const ShowcaseLayer scene = it.scene.draw(1.5);
    for (auto _ : state) {
        QPainter p(&image);
        p.scale(1.15, 1.15);
        painter.paint(p, scene);
    }
}
BENCHMARK(ScenePaint)->Unit(benchmark::kMicrosecond);

} // namespace
