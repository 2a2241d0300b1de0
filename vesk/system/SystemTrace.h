#pragma once

#include "vesk/core/SystemEventCommand.h"

#include <QString>

// Named trace events of the system activities: volume keys, timers, screenshots, recordings.
// Error texts come from outside (the file system, child processes) and are escaped and capped.
namespace vesk::Trace {

void mediaKeyTapOn();
void mediaKeyTapFailed();
// Only for failed or unsupported results: "timer pause → failed(\"No such timer\")".
void timerChanged(const QString& actionID, const CommandResult& result);
void recordingStop(const QString& error);
void recordingFailed(const QString& error);
void screenshotCopied();
void screenshotCopyUnreadable();
void screenshotMarkupOpened();
void screenshotMarkupFailed(const QString& error);
void screenshotSaved();
void screenshotSaveFailed(const QString& error);
void screenshotTrashed();
void screenshotDeleteFailed(const QString& error);

// The printed form of a result in timer lines: ok, failed("…") or unsupported(reason: "…").
QString printedResult(const CommandResult& result);

} // namespace vesk::Trace
