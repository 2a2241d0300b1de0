#pragma once

#include "vesk/core/Defaults.h"

#include <QDateTime>
#include <QImage>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <utility>

namespace vesk::test {

// A fresh settings store in a temporary folder, installed as the standard store (and a second one
// as the screenshot domain) for the lifetime of the object.
class ScopedDefaults {
public:
    ScopedDefaults();
    ~ScopedDefaults();
    Defaults& operator*() { return *m_defaults; }
    Defaults* operator->() { return m_defaults.get(); }
    Defaults& screenCapture() { return *m_screenCapture; }
    QString folder() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<Defaults> m_defaults;
    std::unique_ptr<Defaults> m_screenCapture;
};

// How long a test waits for a child process, an X server or a D-Bus peer before it gives up. Waits
// end as soon as their condition holds; this bound only ends a test that would otherwise hang, so it
// is far above any figure a loaded machine shows.
inline constexpr int patienceMs = 60'000;

// Waits until every call queued so far to `receiver`'s thread has run (false after `patienceMs`):
// queued calls run in the order they were posted, so a marker posted behind them runs after them.
// For checks that queued work did not do something: its turn is over once this returns.
bool queuedCallsRan(QObject* receiver = nullptr);

// True under CI, where every tool a test needs is installed by the set-up script.
bool underCi();

// A point in the trace: the number of the newest line written so far. Tests read the lines after
// a mark by their numbers, never by their time stamps (many lines share a millisecond).
quint64 traceMark();
// The trace lines written after the mark `since` (0, or {}, for every line still kept) that start
// with `prefix`, oldest first.
QStringList traceLinesSince(quint64 since, const QString& prefix = {});

// `widget` and its children drawn over black, at the widget's size.
inline QImage renderOnBlack(QWidget& widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// Path of a helper program built from tests/fixtures.
QString fixtureProgram(const QString& name);
// Path of a data file in tests/fixtures.
QString fixtureFile(const QString& name);

// The environment of this process, for the children a test starts: set for the test's length.
struct ScopedEnv {
    QList<std::pair<QByteArray, std::optional<QByteArray>>> saved;
    void set(const char* name, const QString& value)
    {
        saved.append({name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt});
        qputenv(name, value.toLocal8Bit());
    }
    ~ScopedEnv()
    {
        for (auto it = saved.rbegin(); it != saved.rend(); ++it)
            it->second ? qputenv(it->first.constData(), *it->second) : qunsetenv(it->first.constData());
    }
};

} // namespace vesk::test

// Ends the test when `program` (an empty path when not found) is missing: a failure under CI, a skip
// elsewhere.
#define VESK_REQUIRE_TOOL(program, what)                                                            \
    do {                                                                                            \
        if ((program).isEmpty()) {                                                                  \
            if (::vesk::test::underCi())                                                            \
                FAIL() << what << " is not installed (CI=true: scripts/install-deps.sh installs it)"; \
            GTEST_SKIP() << what << " is not installed";                                            \
        }                                                                                           \
    } while (false)
