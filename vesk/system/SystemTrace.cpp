#include "vesk/system/SystemTrace.h"

#include "vesk/core/TextSafety.h"
#include "vesk/core/Trace.h"

namespace vesk::Trace {

namespace {

QString quoted(QString text)
{
    text.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('"'), QLatin1String("\\\""));
    return QLatin1Char('"') + traceSafe(text) + QLatin1Char('"');
}

} // namespace

QString printedResult(const CommandResult& result)
{
    switch (result.kind()) {
    case CommandResult::Case::ok: return QStringLiteral("ok");
    case CommandResult::Case::failed: return QStringLiteral("failed(") + quoted(result.text()) + QLatin1Char(')');
    case CommandResult::Case::unsupported:
        return QStringLiteral("unsupported(reason: ") + quoted(result.text()) + QLatin1Char(')');
    }
    return {};
}

void mediaKeyTapOn() { write(QStringLiteral("media key tap: on")); }
void mediaKeyTapFailed() { write(QStringLiteral("media key tap: could not create (Accessibility?)")); }

void timerChanged(const QString& actionID, const CommandResult& result)
{
    write(QStringLiteral("timer ") + traceSafe(actionID) + QStringLiteral(" → ") + printedResult(result));
}

void recordingStop(const QString& error) { write(QStringLiteral("recording stop: ") + traceSafe(error)); }
void recordingFailed(const QString& error) { write(QStringLiteral("recording failed: ") + traceSafe(error)); }
void screenshotCopied() { write(QStringLiteral("screenshot copied to clipboard")); }
void screenshotCopyUnreadable() { write(QStringLiteral("screenshot copy: can't read the file")); }
void screenshotMarkupOpened() { write(QStringLiteral("screenshot opened in Preview for markup")); }
void screenshotMarkupFailed(const QString& error) { write(QStringLiteral("screenshot markup failed: ") + traceSafe(error)); }
void screenshotSaved() { write(QStringLiteral("screenshot saved to Desktop")); }
void screenshotSaveFailed(const QString& error) { write(QStringLiteral("screenshot save failed: ") + traceSafe(error)); }
void screenshotTrashed() { write(QStringLiteral("screenshot moved to Trash")); }
void screenshotDeleteFailed(const QString& error) { write(QStringLiteral("screenshot delete failed: ") + traceSafe(error)); }

} // namespace vesk::Trace
