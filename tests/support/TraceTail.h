/*
 * Captures trace text in memory by standing in as the system log, so a test can check what was
 * written. `ScopedTrace` installs the tail and takes it out again at the end of its scope.
 */
#pragma once

#include "vesk/core/Trace.h"
#include "vesk/platform/SystemLog.h"

#include <QMutex>
#include <QStringList>

#include <memory>

namespace vesk::test {

// Collects the trace lines written while it lives.
class TraceTail final : public SystemLog {
public:
    static std::shared_ptr<TraceTail> install()
    {
        auto tail = std::make_shared<TraceTail>();
        Trace::setSystemLog(tail);
        return tail;
    }
    ~TraceTail() override = default;
    void write(const QString&, const QString&, const QString& text) override
    {
        QMutexLocker lock(&m_mutex);
        m_lines << text;
    }
    QStringList lines() const
    {
        QMutexLocker lock(&m_mutex);
        // Returns a copy, so the caller can go through it without the lock.
        return m_lines;
    }
    QStringList starting(const QString& prefix) const
    {
        QStringList out;
        // Takes the lock inside `lines()`; holding it here as well would deadlock, as this mutex
        // is not recursive.
        for (const QString& l : lines())
            if (l.startsWith(prefix))
                out << l;
        return out;
    }
    void clear()
    {
        QMutexLocker lock(&m_mutex);
        m_lines.clear();
    }

private:
    // Mutable so that the const readers can lock it.
    mutable QMutex m_mutex;
    QStringList m_lines;
};

struct ScopedTrace {
    std::shared_ptr<TraceTail> tail = TraceTail::install();
    ~ScopedTrace() { Trace::setSystemLog(nullptr); }
    TraceTail* operator->() { return tail.get(); }
};

} // namespace vesk::test
