#pragma once

#include "vesk/core/SystemEventCommand.h"
#include "vesk/core/Trace.h"
#include "vesk/system/CommandRoute.h"

#include <QByteArray>
#include <QList>
#include <QtGlobal>
#include <QStringList>

#include <deque>
#include <functional>

namespace vesk::test {

// Sets an environment variable for one scope, then puts the earlier value back.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const QByteArray& value) : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name))
    {
        value.isNull() ? qunsetenv(name) : qputenv(name, value);
    }
    ~ScopedVariable() { m_had ? qputenv(m_name, m_old) : qunsetenv(m_name); }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* m_name;
    bool m_had;
    QByteArray m_old;
};

// Trace lines written after the mark was made (read by their numbers) that start with `prefix`.
// (Read from the ring of recent lines, which holds a few thousand: plenty for one test.)
class TraceMark {
public:
    QStringList lines(const QString& prefix = {}) const
    {
        QStringList out;
        for (const auto& line : Trace::recentLinesAfter(m_after))
            if (line.text.startsWith(prefix))
                out << line.text;
        return out;
    }

private:
    quint64 m_after = Trace::lastSequence();
};

// A command route that records every command and answers from a queue (ok when it is empty), or
// holds the answers back until release() when `hold` is set.
struct RecordingRoute {
    QList<SystemCommand> sent;
    std::deque<CommandResult> answers;
    bool hold = false;
    std::deque<std::function<void()>> held;

    CommandRoute route()
    {
        return [this](const SystemCommand& c, CommandCompletion done) {
            sent << c;
            CommandResult r = answers.empty() ? CommandResult::ok() : answers.front();
            if (!answers.empty())
                answers.pop_front();
            if (hold)
                held.push_back([done, r] { done(r); });
            else
                done(r);
        };
    }
    void release()
    {
        while (!held.empty()) {
            auto next = std::move(held.front());
            held.pop_front();
            next();
        }
    }
};

} // namespace vesk::test
