#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace vesk {

// Replacing this copy of the application with a new one. The new copy is started while this one
// still holds the single-instance lock, so it is told to wait for the lock; this copy quits only
// once the new one has started, so a failed start leaves the user with the copy they had.
class Relaunch final {
public:
    // Starts `program` with `arguments`; false when it could not be started.
    using Starter = std::function<bool(const QString& program, const QStringList& arguments)>;

    // The new copy's command line: this copy's own arguments (`launch`, program first, as main()
    // saw them, so -display and -platform are kept) and the flag that makes it wait for the old
    // copy's lock instead of quitting at it.
    static QStringList arguments(const QStringList& launch = {});

    // Starts the new copy through `start` and, once it has started, calls `quit`. A failed start
    // is traced and nothing quits. Returns whether the new copy started.
    static bool run(const QString& program, const Starter& start, const std::function<void()>& quit,
                    const QStringList& launch = {});

    // The real start: detached, with no standard streams of ours (the old copy's may be a pipe
    // that closes when it exits, which would end the new copy at its first trace line).
    static bool startDetached(const QString& program, const QStringList& arguments);

    // This executable with `launch`'s arguments, detached, then a quit of the event loop on its next turn.
    static bool relaunchThisApplication(const QStringList& launch);
};

} // namespace vesk
