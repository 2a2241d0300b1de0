// The home panel's long lists from input to the next painted frame: a letter typed into the
// clipboard search over 500 entries (then erased, so every keystroke keeps nearly all of them), a
// copy mark moving between two cards, one wheel step through an activity tab of 300 entries, and a
// notification arriving on top of those 300.
#include "vesk/core/Scheduler.h"
#include "vesk/home/ClipboardStore.h"
#include "vesk/home/views/ActivityTab.h"
#include "vesk/home/views/ClipboardTab.h"
#include "vesk/home/views/SearchField.h"
#include "vesk/platform/sim/SimPasteboard.h"

#include <QApplication>
#include <QKeyEvent>
#include <QRandomGenerator>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <benchmark/benchmark.h>

#include <cmath>

using namespace vesk;

namespace {

// Posted refreshes, layout requests and deferred deletions, then a synchronous paint of the window.
void nextFrame(QWidget& window)
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    window.repaint();
}

QList<ClipboardStore::Item> history(int count)
{
    QRandomGenerator random(23);
    const QString letters = QStringLiteral("abcdefghijklmnopqrstuvwxyz     ");
    QList<ClipboardStore::Item> items;
    for (int i = 0; i < count; ++i) {
        ClipboardStore::Item item;
        item.id = QUuid::createUuid();
        item.date = QDateTime::currentDateTime().addSecs(-60 * i);
        item.pinned = i % 50 == 0;
        if (i % 10 == 1) {
            item.content =
                ClipboardStore::Item::Files{{QUrl::fromLocalFile(QStringLiteral("/home/user/report-%1.pdf").arg(i))}};
        } else {
            // Texts of up to 300 characters; an "e" in each keeps it matching the one-letter query.
            QString text = QStringLiteral("e ");
            const int length = 1 + int(random.bounded(300));
            for (int c = 0; c < length; ++c)
                text += letters.at(int(random.bounded(letters.size())));
            item.content = ClipboardStore::Item::Text{text};
        }
        items << item;
    }
    return items;
}

// A clipboard tab as the home panel shows it, over a history of `count` entries.
struct ClipboardPanel {
    ManualScheduler scheduler;
    SimPasteboard pasteboard;
    std::unique_ptr<ClipboardStore> store;
    QWidget window;
    HomeUI::ClipboardTab* tab = nullptr;

    explicit ClipboardPanel(int count)
    {
        ClipboardStore::Environment env;
        env.pasteboard = &pasteboard;
        env.scheduler = &scheduler;
        env.now = systemClock();
        store = std::make_unique<ClipboardStore>(std::move(env));
        store->items.set(history(count));
        window.resize(392, 394);
        auto* column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        tab = new HomeUI::ClipboardTab(
            *store, false, [] {}, systemClock(), scheduler, nullptr, &window);
        column->addWidget(tab);
        window.show();
        nextFrame(window);
    }
    ~ClipboardPanel() { delete tab; }
};

void ClipboardSearchKeystroke(benchmark::State& state)
{
    ClipboardPanel panel(int(state.range(0)));
    QWidget& window = panel.window;
    HomeUI::ClipboardTab* tab = panel.tab;
    QLineEdit* edit = tab->searchField()->edit();
    edit->setFocus();

    bool typed = false;
    for (auto _ : state) {
        const int key = typed ? Qt::Key_Backspace : Qt::Key_E;
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, typed ? QString() : QStringLiteral("e"));
        QCoreApplication::sendEvent(edit, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, typed ? QString() : QStringLiteral("e"));
        QCoreApplication::sendEvent(edit, &release);
        typed = !typed;
        nextFrame(window);
    }
    state.counters["cards"] = double(tab->cards().size());
}
BENCHMARK(ClipboardSearchKeystroke)
    ->Name("clipboard search keystroke → frame")
    ->Arg(500)
    ->Unit(benchmark::kMillisecond);

void ClipboardCopyMark(benchmark::State& state)
{
    ClipboardPanel panel(int(state.range(0)));
    const QList<ClipboardStore::Item> items = panel.store->items.value();
    bool second = false;
    for (auto _ : state) {
        panel.store->copy(items[second ? 2 : 3]);
        second = !second;
        nextFrame(panel.window);
    }
}
BENCHMARK(ClipboardCopyMark)->Name("clipboard copy mark → frame")->Arg(500)->Unit(benchmark::kMillisecond);

QList<Activity> activities(int count)
{
    QList<Activity> out;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (int i = 0; i < count; ++i) {
        Activity a;
        a.id = QStringLiteral("activity-%1").arg(i);
        a.seen = true;
        a.state = ActivityState::visible;
        a.createdAt = now.addSecs(-90 * i);
        if (i % 3 == 0) {
            a.kind = ActivityKind::screenshot;
            a.title = QStringLiteral("Screenshot %1").arg(i);
            a.subtitle = QStringLiteral("Saved to Desktop");
            a.icon = QStringLiteral("camera.viewfinder");
        } else {
            a.kind = ActivityKind::notification;
            a.category = ActivityCategory::notification;
            a.icon = QStringLiteral("bell");
            NotificationInfo info;
            info.appName = QStringLiteral("Mail");
            info.title = QStringLiteral("Message %1").arg(i);
            info.body = QStringLiteral("Are we still on for the review tomorrow morning?");
            info.date = a.createdAt;
            a.payload = info;
        }
        out << a;
    }
    return out;
}

void ActivityTabScrollStep(benchmark::State& state)
{
    ManualScheduler scheduler;
    QWidget window;
    window.resize(392, 354);
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    auto* tab = new HomeUI::ActivityTab(
        activities(int(state.range(0))), {}, false, [] {}, HomeActions{},
        HomeUI::ActivityTab::Environment{systemClock(), &scheduler, nullptr, {}}, &window);
    column->addWidget(tab);
    window.show();
    nextFrame(window);
    QWidget* viewport = tab->scrollArea()->viewport();
    QScrollBar* bar = tab->scrollArea()->verticalScrollBar();

    int direction = -1; // a negative wheel delta scrolls down
    double travelled = 0;
    for (auto _ : state) {
        const int before = bar->value();
        if (bar->value() >= bar->maximum())
            direction = 1;
        else if (bar->value() <= bar->minimum())
            direction = -1;
        const QPointF at(viewport->width() / 2.0, viewport->height() / 2.0);
        QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, 120 * direction), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(viewport, &wheel);
        nextFrame(window);
        travelled += std::abs(bar->value() - before);
    }
    state.counters["cards"] = double(tab->cards().size());
    state.counters["px_per_step"] = travelled / double(state.iterations());
}
BENCHMARK(ActivityTabScrollStep)->Name("activity tab scroll step → frame")->Arg(300)->Unit(benchmark::kMicrosecond);

void ActivityListChange(benchmark::State& state)
{
    ManualScheduler scheduler;
    QWidget window;
    window.resize(392, 354);
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    const QList<Activity> list = activities(int(state.range(0)) + 1);
    const QList<Activity> without = list.mid(1);
    auto* tab = new HomeUI::ActivityTab(
        without, {}, false, [] {}, HomeActions{},
        HomeUI::ActivityTab::Environment{systemClock(), &scheduler, nullptr, {}}, &window);
    column->addWidget(tab);
    window.show();
    nextFrame(window);
    bool arrived = false;
    for (auto _ : state) {
        arrived = !arrived;
        tab->setLists(arrived ? list : without, {}, false);
        nextFrame(window);
    }
}
BENCHMARK(ActivityListChange)->Name("activity arrives over a list → frame")->Arg(300)->Unit(benchmark::kMillisecond);

} // namespace
