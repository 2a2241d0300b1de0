#pragma once

#include "vesk/platform/UrlLoader.h"

#include <QHash>
#include <QList>
#include <QCoreApplication>
#include <QPointer>

namespace vesk {

// Answers from a table a test fills (a missing address is a transport error), at the next turn of
// the main queue; every request is recorded.
class SimUrlLoader final : public UrlLoader {
public:
    QHash<QUrl, Response> responses;
    QList<QUrl> requested;

    void get(const QUrl& url, QObject* context, Done done) override
    {
        requested << url;
        std::optional<Response> answer;
        if (const auto it = responses.constFind(url); it != responses.cend())
            answer = *it;
        QPointer<QObject> guard(context);
        QMetaObject::invokeMethod(
            context ? context : static_cast<QObject*>(qApp),
            [guard, hasContext = context != nullptr, answer, done = std::move(done)] {
                if (!hasContext || guard)
                    done(answer);
            },
            Qt::QueuedConnection);
    }
};

} // namespace vesk
