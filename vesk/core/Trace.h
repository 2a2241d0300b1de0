#pragma once

#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace vesk {
class SystemLog;
}

// The one channel through which every subsystem reports its notable steps. Each line goes, in this
// order, to the system log (and the in-process ring of recent lines), the diagnostics log (not under
// a test runner) and, when "VESK_TRACE" is set, standard error. Named events of each area extend
// this namespace in that area's own *Trace.h file.
namespace vesk::Trace {

inline constexpr auto subsystem = "app.vesk.mac";
inline constexpr auto category = "trace";

void write(const QString& text);
// Calls `compose` exactly once, before anything else, then writes its result.
void log(const std::function<QString()>& compose);

// prefix + the number of elements + suffix.
template <class List>
void logCount(const List& list, const QString& prefix, const QString& suffix)
{
    write(prefix + QString::number(qint64(std::size(list))) + suffix);
}

// The echo line for a moment in seconds since 1970: "vesk: [<seconds mod 1000, %.3f>] <text>\n".
QByteArray echoLine(double secondsSince1970, const QString& text);

// Where the system-log entries go; the composition root installs the platform's log. Without one,
// lines reach only the ring buffer and the other sinks.
void setSystemLog(std::shared_ptr<SystemLog> log);

// The environment switches, each read once per process.
bool echoToStderr();
bool underTests(); // "XCTestConfigurationFilePath" or our own "VESK_UNDER_TESTS"

struct RecentLine {
    // The line's place in the process's trace: 1 for the first line, one more for each after it.
    // Many lines share a millisecond; their numbers tell their order.
    quint64 sequence = 0;
    QDateTime time;
    QString text;
};
// Trace lines kept in memory for the problem report (the newest few thousand), oldest first.
std::vector<RecentLine> recentLines(const QDateTime& since = {});
// The kept lines numbered above `sequence`, oldest first.
std::vector<RecentLine> recentLinesAfter(quint64 sequence);
// The number of the newest line written so far; 0 before the first.
quint64 lastSequence();

// "store: couldn't write <file name>" (a history or settings file; never its content).
void storeWriteFailed(const QString& fileName);

} // namespace vesk::Trace

namespace vesk {

// A Double as a whole number's text: truncated toward zero; "–" when not finite or |v| >= 1e15.
QString wholeNumberText(double value);

} // namespace vesk
