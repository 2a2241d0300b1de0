#pragma once

#include "vesk/platform/LanguageModel.h"

#include <QList>

namespace vesk {

// A scripted model: records every request and prewarm, and holds each answer until the test gives it
// with answer().
class SimLanguageModel final : public LanguageModel {
public:
    bool available = true;
    QList<Request> requests;
    QStringList prewarmed;

    bool isAvailable() const override { return available; }
    void respond(const Request& request, std::function<void(Answer)> done) override
    {
        requests << request;
        m_pending << std::move(done);
    }
    void prewarm(const QString& instructions) override { prewarmed << instructions; }

    // Answers the oldest request still waiting; false when none waits.
    bool answer(const Answer& answer)
    {
        if (m_pending.isEmpty())
            return false;
        auto done = m_pending.takeFirst();
        done(answer);
        return true;
    }

private:
    QList<std::function<void(Answer)>> m_pending;
};

} // namespace vesk
