/*
 * Turns events of the application shell into one line of trace text each and hands it to write().
 * The functions keep no state between calls, so no call depends on an earlier one. The two list
 * functions shorten long lists from opposite ends, because one list has its newest entries last
 * and the other has them first.
 */
#include "vesk/app/AppTrace.h"

#include "vesk/core/CapabilityRegistry.h"

#include <algorithm>
#include <unistd.h>

namespace vesk::Trace {

void anotherInstanceRunning(const QStringList& executablePaths)
{
    QStringList shown;
    // An unknown path still takes its place, so the line names as many copies as were found.
    for (const QString& path : executablePaths)
        shown << (path.isEmpty() ? QStringLiteral("?") : path);
    const QString text = QStringLiteral("another vesk is running (") + shown.join(QStringLiteral(", ")) + QStringLiteral(") — quitting");
    write(text);
    // Whoever started this copy from a terminal learns why nothing appeared, traced or not.
    if (!echoToStderr()) {
        const QByteArray line = QByteArrayLiteral("vesk: ") + text.toUtf8() + '\n';
        // The leading :: picks the POSIX call, since a bare write here would name the trace's own.
        // A failed or short write is neither retried nor reported.
        [[maybe_unused]] const auto n = ::write(STDERR_FILENO, line.constData(), size_t(line.size()));
    }
}

void waitingForLock(qint64 pid)
{
    write(QStringLiteral("single instance: waiting for the copy holding the lock (pid %1)").arg(pid));
}

void launched(const QString& bundleIdentifier, const QString& versionText)
{
    write(QStringLiteral("launched ") + (bundleIdentifier.isEmpty() ? QStringLiteral("-") : bundleIdentifier)
          + QLatin1Char(' ') + versionText);
}

void longMainLoopTurn(double seconds)
{
    write(QStringLiteral("main loop: a turn took ") + wholeNumberText(seconds * 1000.0) + QStringLiteral(" ms"));
}

void display(const QString& platform, DisplayServer::Session session)
{
    write(QStringLiteral("display: ") + platform
          + (session == DisplayServer::Session::wayland ? QStringLiteral(" on a Wayland session") : QString()));
}

void notificationsRestored(const QList<Activity>& current, const QList<Activity>& earlier)
{
    write(QStringLiteral("notifications: restored %1 + %2 earlier").arg(current.size()).arg(earlier.size()));
}

void capabilityState(Capability capability, const CapabilityRegistry& registry)
{
    const CapabilityState state = registry.state(capability);
    write(QStringLiteral("capability ") + toString(capability) + QStringLiteral(": ") + toString(state.status)
          + QStringLiteral(" via ") + registry.state(capability).providerID.value_or(QStringLiteral("-")));
}

void capabilityUnavailable(Capability capability, const CapabilityRegistry& registry)
{
    // The status is not checked here: the word is fixed, so call this only for a capability known
    // to be unavailable. Without a reason the parentheses stay empty.
    write(QStringLiteral("capability ") + toString(capability) + QStringLiteral(": unavailable (")
          + registry.state(capability).reason.value_or(QString()) + QLatin1Char(')'));
}

void activities(const QList<Activity>& live)
{
    // A line per announcement naming every entry would make a flood's trace grow with the square
    // of the live count: a long list is named by its newest entries, after the count of the rest.
    const qsizetype named = std::min<qsizetype>(live.size(), activitiesNamedAtMost);
    QStringList entries;
    entries.reserve(named + 1);
    // With 250 live entries, 150 are counted here and the loop names indexes 150 to 249; with
    // exactly 100 there is no count and the loop starts at 0.
    if (named < live.size())
        entries << QStringLiteral("… %1 before").arg(live.size() - named);
    for (qsizetype i = live.size() - named; i < live.size(); ++i)
        entries << live[i].id + QLatin1Char(':') + toString(live[i].state);
    write(QStringLiteral("activities → ") + entries.join(QStringLiteral(", ")));
}

void activityList(const QStringList& listed)
{
    QStringList entries = listed.mid(0, activitiesNamedAtMost);
    // Compared before anything is appended, while entries holds only identifiers: 130 listed give
    // the first 100, then "… 30 after".
    if (entries.size() < listed.size())
        entries << QStringLiteral("… %1 after").arg(listed.size() - entries.size());
    write(QStringLiteral("activity list → ") + entries.join(QStringLiteral(", ")));
}

} // namespace vesk::Trace
