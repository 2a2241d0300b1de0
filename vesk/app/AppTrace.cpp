#include "vesk/app/AppTrace.h"

namespace vesk::Trace {

void launched(const QString& bundleIdentifier, const QString& versionText)
{
    write(QStringLiteral("launched ") + (bundleIdentifier.isEmpty() ? QStringLiteral("-") : bundleIdentifier)
          + QLatin1Char(' ') + versionText);
}

} // namespace vesk::Trace
