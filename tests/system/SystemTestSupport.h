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

// Trace lines written since the mark was made that start with `prefix`. (Counted in the ring of
// recent lines, which holds a few thousand: plenty for one test.)
class TraceMark {
public:
    QStringList lines(const QString& prefix = {}) const
    {
        const auto all = Trace::recentLines();
        QStringList out;
        for (std::size_t i = std::min(m_start, all.size()); i < all.size(); ++i)
            if (all[i].text.startsWith(prefix))
                out << all[i].text;
        return out;
    }

private:
    std::size_t m_start = Trace::recentLines().size();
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
