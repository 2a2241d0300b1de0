#pragma once

#include "vesk/core/Scheduler.h"

#include <QObject>
#include <QPointer>

#include <functional>

namespace vesk {

bool isMainThread();

// Runs `fn` at the next turn of the main event loop. With a context object, nothing runs once the
// context is gone.
void postToMain(std::function<void()> fn);
void postToMain(QObject* context, std::function<void()> fn);
// Runs `fn` at the next turn of the main event loop while the returned handle is kept.
[[nodiscard]] ScheduledWork nextTurn(std::function<void()> fn);

} // namespace vesk
