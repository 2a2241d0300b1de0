#include "vesk/home/HomeTrace.h"

#include "vesk/core/Trace.h"

namespace vesk::Trace {

void clipboardRestored(qsizetype items, qsizetype earlier)
{
    write(QStringLiteral("clipboard: restored ") + QString::number(items) + QStringLiteral(" + ")
          + QString::number(earlier) + QStringLiteral(" earlier"));
}

void clipboardCount(qsizetype items) { write(QStringLiteral("clipboard: ") + QString::number(items) + QStringLiteral(" items")); }

} // namespace vesk::Trace
