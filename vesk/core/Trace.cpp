/*
 * Takes each trace line through write(), which numbers it and keeps it in a bounded ring before
 * handing it to the outside logs. The ring, its counter and the installed system log are shared by
 * all threads behind one mutex, which is released before any log is called. Readers get copies, so
 * they can work on them without the lock.
 */
#include "vesk/core/Trace.h"

#include "vesk/core/DiagnosticsLog.h"
#include "vesk/core/TextSafety.h"
#include "vesk/platform/SystemLog.h"

#include <QMutex>

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <unistd.h>

namespace vesk {

namespace {

constexpr std::size_t kRingCapacity = 4000;

struct Sinks {
    QMutex mutex;
    std::shared_ptr<SystemLog> systemLog;
    std::deque<Trace::RecentLine> ring;
    quint64 lastSequence = 0;
};

Sinks& sinks()
{
    // Built on first use, so a line traced during static initialization still finds it ready.
    static Sinks s;
    return s;
}

} // namespace

namespace Trace {

bool echoToStderr()
{
    static const bool value = std::getenv("VESK_TRACE") != nullptr;
    return value;
}

bool underTests()
{
    static const bool value =
        std::getenv("XCTestConfigurationFilePath") != nullptr || std::getenv("VESK_UNDER_TESTS") != nullptr;
    return value;
}

void setSystemLog(std::shared_ptr<SystemLog> log)
{
    QMutexLocker lock(&sinks().mutex);
    sinks().systemLog = std::move(log);
}

std::vector<RecentLine> recentLines(const QDateTime& since)
{
    QMutexLocker lock(&sinks().mutex);
    std::vector<RecentLine> out;
    for (const auto& line : sinks().ring)
        if (!since.isValid() || line.time >= since)
            out.push_back(line);
    return out;
}

std::vector<RecentLine> recentLinesAfter(quint64 sequence)
{
    QMutexLocker lock(&sinks().mutex);
    const auto& ring = sinks().ring;
    // Numbers rise by one along the ring, so the first line wanted is found by subtraction.
    std::vector<RecentLine> out;
    if (ring.empty() || sequence >= ring.back().sequence)
        return out;
    const quint64 first = ring.front().sequence;
    const std::size_t from = sequence < first ? 0 : std::size_t(sequence - first + 1);
    out.assign(ring.begin() + std::ptrdiff_t(from), ring.end());
    return out;
}

quint64 lastSequence()
{
    QMutexLocker lock(&sinks().mutex);
    return sinks().lastSequence;
}

QByteArray echoLine(double secondsSince1970, const QString& text)
{
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "vesk: [%.3f] ", std::fmod(secondsSince1970, 1000.0));
    QByteArray line(stamp);
    line += text.toUtf8();
    line += '\n';
    return line;
}

void write(const QString& text)
{
    // 1. System log, and the ring kept for the problem report.
    std::shared_ptr<SystemLog> systemLog;
    {
        // Numbering and appending share one lock, or two threads could append out of order and
        // break the subtraction in recentLinesAfter(). The copied pointer keeps the log alive if
        // setSystemLog() replaces it meanwhile.
        QMutexLocker lock(&sinks().mutex);
        systemLog = sinks().systemLog;
        auto& ring = sinks().ring;
        ring.push_back({++sinks().lastSequence, QDateTime::currentDateTime(), text});
        if (ring.size() > kRingCapacity)
            ring.pop_front();
    }
    if (systemLog)
        systemLog->write(QLatin1String(subsystem), QLatin1String(category), text);
    // 2. Diagnostics log, which never blocks: it only queues the line.
    if (!underTests())
        writeDiagnosticLine(text);
    // 3. Echo, as one write so lines of different threads never mix.
    if (echoToStderr()) {
        const QByteArray line = echoLine(double(QDateTime::currentMSecsSinceEpoch()) / 1000.0, text);
        // The leading :: picks the POSIX call over Trace::write. A failed or partial echo is
        // ignored.
        [[maybe_unused]] const auto n = ::write(STDERR_FILENO, line.constData(), size_t(line.size()));
    }
}

void log(const std::function<QString()>& compose)
{
    write(compose());
}

void storeWriteFailed(const QString& fileName)
{
    write(QStringLiteral("store: couldn't write ") + traceSafe(fileName));
}

} // namespace Trace

QString wholeNumberText(double value)
{
    // Must come before the cast, which is undefined for NaN, infinities and values beyond qint64.
    if (!std::isfinite(value) || std::fabs(value) >= 1e15)
        return QString(QChar(0x2013));
    return QString::number(static_cast<qint64>(value));
}

} // namespace vesk
