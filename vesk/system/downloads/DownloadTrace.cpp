#include "vesk/system/downloads/DownloadTrace.h"

#include "vesk/core/Trace.h"

#include <QStringList>

namespace vesk::Trace {

void download(const QString& actionID)
{
    // Only the action word: what follows it names a file.
    const QStringList pieces = actionID.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    write(QStringLiteral("download: ") + (pieces.isEmpty() ? QString() : pieces.first()));
}

} // namespace vesk::Trace
