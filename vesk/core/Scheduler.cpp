#include "vesk/core/Scheduler.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>

namespace vesk {

namespace {

qint64 nowNSecs()
{
    return QDeadlineTimer::current(Qt::PreciseTimer).deadlineNSecs();
}

// The queue behind every MainQueueScheduler: one per application, on its thread.
class MainTimerQueue final : public QObject {
public:
    static MainTimerQueue* instance()
    {
        static std::mutex made;
        static QPointer<MainTimerQueue> queue;
        std::lock_guard lock(made);
        auto* app = QCoreApplication::instance();
        if (!app)
            return nullptr;
        if (!queue) {
            queue = new MainTimerQueue;
            queue->moveToThread(app->thread());
            queue->setParent(app);
        }
        return queue;
    }

    void add(qint64 at, std::shared_ptr<ScheduledWork::State> state, std::function<void()> work)
    {
        bool first;
        {
            std::lock_guard lock(m_mutex);
            m_entries.push_back(Entry{at, ++m_seq, std::move(state), std::move(work)});
            std::push_heap(m_entries.begin(), m_entries.end(), Later());
            first = m_entries.front().seq == m_seq;
        }
        if (!first)
            return;
        if (QThread::currentThread() == thread())
            arm();
        else
            QMetaObject::invokeMethod(this, [this] { arm(); }, Qt::QueuedConnection);
    }

private:
    struct Entry {
        qint64 at; // nanoseconds on the precise monotonic clock
        quint64 seq;
        std::shared_ptr<ScheduledWork::State> state;
        std::function<void()> work;
    };
    // The heap's front is the earliest (ties: the first scheduled).
    struct Later {
        bool operator()(const Entry& a, const Entry& b) const { return a.at != b.at ? a.at > b.at : a.seq > b.seq; }
    };

    MainTimerQueue()
    {
        m_timer.setSingleShot(true);
        m_timer.setTimerType(Qt::PreciseTimer);
        connect(&m_timer, &QTimer::timeout, this, [this] { runDue(); });
    }

    // Wakes at the earliest entry (a precise timer may still wake a millisecond early: what is not
    // due yet waits for the next wake).
    void arm()
    {
        qint64 at;
        {
            std::lock_guard lock(m_mutex);
            if (m_entries.empty()) {
                m_timer.stop();
                return;
            }
            at = m_entries.front().at;
        }
        const qint64 remaining = std::max<qint64>(at - nowNSecs(), 0);
        m_timer.start(int(std::min<qint64>((remaining + 999'999) / 1'000'000, std::numeric_limits<int>::max())));
    }

    void runDue()
    {
        const qint64 now = nowNSecs();
        QElapsedTimer slice;
        slice.start();
        // What this pass schedules runs at the next turn at the earliest.
        quint64 last;
        {
            std::lock_guard lock(m_mutex);
            last = m_seq;
        }
        for (;;) {
            Entry entry;
            {
                std::lock_guard lock(m_mutex);
                if (m_entries.empty() || m_entries.front().at > now || m_entries.front().seq > last)
                    break;
                std::pop_heap(m_entries.begin(), m_entries.end(), Later());
                entry = std::move(m_entries.back());
                m_entries.pop_back();
            }
            if (entry.state->cancelled)
                continue;
            entry.state->ran = true;
            entry.work();
            if (slice.elapsed() >= MainQueueScheduler::sliceMilliseconds)
                break;
        }
        arm();
    }

    std::mutex m_mutex;
    std::vector<Entry> m_entries; // a heap
    quint64 m_seq = 0;
    QTimer m_timer{this}; // moves with the queue to the application's thread
};

} // namespace

ScheduledWork MainQueueScheduler::schedule(double delaySeconds, std::function<void()> work)
{
    // Negative and NaN delays both run at the next turn of the loop.
    const double interval = (delaySeconds >= 0) ? delaySeconds : 0.0;
    const double ns = std::min(interval * 1e9, double(std::numeric_limits<qint64>::max() / 4));
    auto state = std::make_shared<ScheduledWork::State>();
    if (MainTimerQueue* queue = MainTimerQueue::instance())
        queue->add(nowNSecs() + qint64(std::ceil(ns)), state, std::move(work));
    return ScheduledWork::make(std::move(state));
}

ScheduledWork MainQueueScheduler::schedulePoll(double delaySeconds, std::function<void()> work)
{
    // Qt rounds a coarse timer's moment only from 20 ms up; shorter polls stay precise.
    const double interval = (delaySeconds >= 0) ? delaySeconds : 0.0;
    if (!(interval >= 0.02) || interval > double(std::numeric_limits<int>::max() / 1000))
        return schedule(delaySeconds, std::move(work));
    auto state = std::make_shared<ScheduledWork::State>();
    QTimer::singleShot(std::chrono::milliseconds(qint64(std::llround(interval * 1000))), Qt::CoarseTimer,
                       QCoreApplication::instance(), [state, work = std::move(work)] {
                           if (state->cancelled)
                               return;
                           state->ran = true;
                           work();
                       });
    return ScheduledWork::make(std::move(state));
}

ScheduledWork ManualScheduler::schedule(double delaySeconds, std::function<void()> work)
{
    ++m_seq;
    auto state = std::make_shared<ScheduledWork::State>();
    m_items.push_back(Item{m_now + delaySeconds, m_seq, std::move(work), state});
    return ScheduledWork::make(std::move(state));
}

std::size_t ManualScheduler::pendingCount() const
{
    return std::size_t(std::count_if(m_items.begin(), m_items.end(),
                                     [](const Item& i) { return !i.state->cancelled; }));
}

void ManualScheduler::advance(double seconds)
{
    const double target = m_now + seconds;
    constexpr double tolerance = 1e-9;
    for (;;) {
        // Cancelled work leaves the queue without running.
        m_items.erase(std::remove_if(m_items.begin(), m_items.end(),
                                     [](const Item& i) { return i.state->cancelled; }),
                      m_items.end());
        auto chosen = m_items.end();
        for (auto it = m_items.begin(); it != m_items.end(); ++it) {
            if (!(it->at <= target + tolerance))
                continue;
            if (chosen == m_items.end() || it->at < chosen->at || (it->at == chosen->at && it->seq < chosen->seq))
                chosen = it;
        }
        if (chosen == m_items.end())
            break;
        Item item = std::move(*chosen);
        m_items.erase(chosen);
        m_now = std::max(m_now, item.at);
        item.state->ran = true;
        item.work();
    }
    m_now = target;
}

} // namespace vesk
