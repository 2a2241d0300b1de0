#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

namespace vesk {

bool isMainThread();

// Runs `fn` at the next turn of the main event loop. With a context object, nothing runs once the
// context is gone.
void postToMain(std::function<void()> fn);
void postToMain(QObject* context, std::function<void()> fn);

} // namespace vesk
