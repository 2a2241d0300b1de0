/*
 * Queues work on an event loop, so even a call made on the main thread returns before the function
 * runs.
 */
#include "vesk/core/MainThread.h"

#include <QCoreApplication>
#include <QThread>

namespace vesk {

bool isMainThread()
{
    auto* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

void postToMain(std::function<void()> fn)
{
    postToMain(QCoreApplication::instance(), std::move(fn));
}

void postToMain(QObject* context, std::function<void()> fn)
{
    // Before the application object exists, the context is null and the function is dropped.
    if (!context)
        return;
    QMetaObject::invokeMethod(context, std::move(fn), Qt::QueuedConnection);
}

ScheduledWork nextTurn(std::function<void()> fn)
{
    return MainQueueScheduler().schedule(0, std::move(fn));
}

} // namespace vesk
