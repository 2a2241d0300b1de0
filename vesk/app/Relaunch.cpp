/*
 * Starts a second copy of the program and ends this one only after that start has succeeded.
 * relaunchThisApplication hands run the real executable path, the detached start and a deferred
 * quit; run itself sees these only as functions, so the decision works with other starters too.
 */
#include "vesk/app/Relaunch.h"

#include "vesk/app/SingleInstance.h"
#include "vesk/core/TextSafety.h"
#include "vesk/core/Trace.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTimer>

namespace vesk {

QStringList Relaunch::arguments(const QStringList& launch)
{
    const QString wait = QString::fromLatin1(SingleInstance::waitFlag);
    QStringList args = launch.mid(1);
    // A copy that was itself relaunched already carries the flag; removing it first leaves exactly
    // one. For example "vesk --wait-for-lock -platform xcb" gives "-platform xcb --wait-for-lock".
    args.removeAll(wait);
    args << wait;
    return args;
}

bool Relaunch::run(const QString& program, const Starter& start, const std::function<void()>& quit,
                   const QStringList& launch)
{
    // Checked left to right: calling an empty std::function would throw, so a missing starter
    // counts as a failed start.
    if (program.isEmpty() || !start || !start(program, arguments(launch))) {
        Trace::write(QStringLiteral("relaunch: couldn't start ") + traceSafe(program) + QStringLiteral(" — staying"));
        return false;
    }
    Trace::write(QStringLiteral("relaunch: new copy started — quitting"));
    if (quit)
        quit();
    return true;
}

bool Relaunch::startDetached(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    return process.startDetached();
}

bool Relaunch::relaunchThisApplication(const QStringList& launch)
{
    return run(
        QCoreApplication::applicationFilePath(), &Relaunch::startDetached,
        [] {
            // On the next turn, so the button that asked finishes its click first.
            QTimer::singleShot(0, QCoreApplication::instance(), [] { QCoreApplication::quit(); });
        },
        launch);
}

} // namespace vesk
