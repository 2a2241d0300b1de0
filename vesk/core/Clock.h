#pragma once

#include <QDateTime>

#include <functional>

namespace vesk {

// The injected clock: a closure returning the current date. The application passes systemClock();
// tests pass a ManualClock they move by hand.
using Clock = std::function<QDateTime()>;

Clock systemClock();

class ManualClock {
public:
    explicit ManualClock(QDateTime start = QDateTime::fromSecsSinceEpoch(1800000000, Qt::UTC))
        : m_now(std::make_shared<QDateTime>(std::move(start))) {}

    QDateTime now() const { return *m_now; }
    void set(const QDateTime& t) { *m_now = t; }
    void advance(double seconds) { *m_now = m_now->addMSecs(qint64(seconds * 1000.0)); }
    // A Clock that follows this manual clock (copies share the same time).
    Clock clock() const { return [t = m_now] { return *t; }; }

private:
    std::shared_ptr<QDateTime> m_now;
};

} // namespace vesk
