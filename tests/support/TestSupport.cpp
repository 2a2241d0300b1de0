/*
 * Helpers that let tests wait for queued work, read the trace from a mark onwards, run on settings
 * stores of their own and find fixtures through environment variables that the test entry sets.
 */
#include "support/TestSupport.h"

#include "vesk/core/Trace.h"

#include <QCoreApplication>
#include <QTest>

#include <atomic>
#include <memory>

namespace vesk::test {

bool queuedCallsRan(QObject* receiver)
{
    // Shared with the queued call, which may still run after the wait has timed out and this
    // function has returned.
    auto ran = std::make_shared<std::atomic<bool>>(false);
    QMetaObject::invokeMethod(receiver ? receiver : qApp, [ran] { *ran = true; }, Qt::QueuedConnection);
    return QTest::qWaitFor([&] { return ran->load(); }, patienceMs);
}

quint64 traceMark()
{
    return Trace::lastSequence();
}

QStringList traceLinesSince(quint64 since, const QString& prefix)
{
    QStringList lines;
    for (const auto& line : Trace::recentLinesAfter(since))
        if (line.text.startsWith(prefix))
            lines << line.text;
    return lines;
}

ScopedDefaults::ScopedDefaults()
    : m_defaults(std::make_unique<Defaults>(m_dir.filePath(QStringLiteral("defaults.json")))),
      m_screenCapture(std::make_unique<Defaults>(m_dir.filePath(QStringLiteral("screencapture.json"))))
{
    Defaults::installStandard(m_defaults.get());
    Defaults::installScreenCapture(m_screenCapture.get());
}

ScopedDefaults::~ScopedDefaults()
{
    // Uninstalled first: the members are destroyed after this body, and the standard store must
    // not point to one of them by then.
    Defaults::installStandard(nullptr);
    Defaults::installScreenCapture(nullptr);
}

bool underCi()
{
    // An unset variable reads as empty and so counts as not CI.
    return qEnvironmentVariable("CI") == QLatin1String("true");
}

QString fixtureProgram(const QString& name)
{
    return qEnvironmentVariable("VESK_BINARY_DIR") + QStringLiteral("/fixtures/") + name;
}

QString fixtureFile(const QString& name)
{
    return qEnvironmentVariable("VESK_FIXTURES") + QLatin1Char('/') + name;
}

} // namespace vesk::test
