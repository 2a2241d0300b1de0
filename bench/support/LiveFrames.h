#pragma once

#include <QCoreApplication>
#include <QGuiApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <vector>

// Measures views playing on the real event loop: how much of one core the whole process (every
// thread: painting, the platform's flushes, Qt's worker pools) spends while they show, and how
// many frames they paint. The figures go into the benchmark's counters and label.
namespace LiveFrames {

inline double processCpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Lets the windows map and paint once.
inline void settle()
{
    QEventLoop loop;
    QTimer::singleShot(500, &loop, &QEventLoop::quit);
    loop.exec();
}

class PaintCounter final : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

inline void measure(benchmark::State& state, const std::vector<QWidget*>& views, double seconds)
{
    PaintCounter counter;
    for (QWidget* v : views)
        if (v)
            v->installEventFilter(&counter);
    QEventLoop loop;
    QTimer::singleShot(int(seconds * 1000), &loop, &QEventLoop::quit);
    QElapsedTimer wall;
    wall.start();
    const double cpu0 = processCpuSeconds();
    loop.exec();
    const double cpu = processCpuSeconds() - cpu0;
    const double elapsed = wall.nsecsElapsed() / 1e9;
    for (QWidget* v : views)
        if (v)
            v->removeEventFilter(&counter);
    const double share = cpu / elapsed;
    const double framesPerView = views.empty() ? 0 : double(counter.paints) / double(views.size());
    state.counters["coreShare"] = share;
    state.counters["framesPerSecond"] = framesPerView / elapsed;
    state.SetLabel(QStringLiteral("%1 % of one core over %2 frames of %3 views in %4 s (%5)")
                       .arg(share * 100, 0, 'f', 1)
                       .arg(counter.paints)
                       .arg(views.size())
                       .arg(elapsed, 0, 'f', 1)
                       .arg(QGuiApplication::platformName())
                       .toStdString());
}

} // namespace LiveFrames
