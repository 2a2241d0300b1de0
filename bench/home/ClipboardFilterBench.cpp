// The clipboard tab's search over a full history: 500 current entries (texts of up to 2,000
// characters, images and file lists) narrowed by a three-letter query, as each keystroke does.
#include "vesk/core/Scheduler.h"
#include "vesk/home/ClipboardStore.h"
#include "vesk/platform/sim/SimPasteboard.h"

#include <QRandomGenerator>

#include <benchmark/benchmark.h>

using namespace vesk;

namespace {

void FilterFullHistory(benchmark::State& state)
{
    ManualScheduler scheduler;
    SimPasteboard pasteboard;
    ClipboardStore::Environment env;
    env.pasteboard = &pasteboard;
    env.scheduler = &scheduler;
    env.now = systemClock();
    ClipboardStore store(std::move(env));

    QRandomGenerator random(19);
    const QString letters = QStringLiteral("abcdefghijklmnopqrstuvwxyz     ");
    QList<ClipboardStore::Item> items;
    for (int i = 0; i < ClipboardStore::maxEntries; ++i) {
        ClipboardStore::Item item;
        item.id = QUuid::createUuid();
        item.date = QDateTime::currentDateTime();
        item.pinned = i % 50 == 0;
        if (i % 10 == 0) {
            item.content = ClipboardStore::Item::Image{QByteArray(4000, 'x')};
        } else if (i % 10 == 1) {
            QList<QUrl> files;
            for (int f = 0; f < 5; ++f)
                files << QUrl::fromLocalFile(QStringLiteral("/home/user/Documents/report-%1-%2.pdf").arg(i).arg(f));
            item.content = ClipboardStore::Item::Files{files};
        } else {
            QString text;
            const int length = 1 + int(random.bounded(2000));
            text.reserve(length);
            for (int c = 0; c < length; ++c)
                text += letters.at(int(random.bounded(letters.size())));
            item.content = ClipboardStore::Item::Text{text};
        }
        items << item;
    }
    store.items.set(items);
    store.query.set(QStringLiteral("qzx"));

    for (auto _ : state) {
        auto shown = store.filtered(false);
        benchmark::DoNotOptimize(shown);
    }
}
BENCHMARK(FilterFullHistory)->Unit(benchmark::kMicrosecond);

} // namespace
