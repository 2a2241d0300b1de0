#include "vesk/home/HomeTrace.h"

#include "vesk/core/Trace.h"
#include "vesk/home/ClipboardStore.h"

namespace vesk::Trace {

void clipboardRestored(qsizetype items, qsizetype earlier)
{
    write(QStringLiteral("clipboard: restored ") + QString::number(items) + QStringLiteral(" + ")
          + QString::number(earlier) + QStringLiteral(" earlier"));
}

void homeTabAtRest(const QString& tab) { write(QStringLiteral("home: ") + tab + QStringLiteral(" tab at rest")); }

void clipboardCount(qsizetype items) { write(QStringLiteral("clipboard: ") + QString::number(items) + QStringLiteral(" items")); }

void clipboardNotKept(const QString& reason) { write(QStringLiteral("clipboard: a copy not kept (%1)").arg(reason)); }

void clipboardPreviewKept(qsizetype length)
{
    write(QStringLiteral("clipboard: kept a preview of a copy of %1 characters").arg(length));
}

void clipboardOversizedPreviewKept() { write(QStringLiteral("clipboard: kept a preview of a copy over the read limit")); }

void clipboardDayLimit(qsizetype length, qsizetype previews, qsizetype dropped)
{
    write(QStringLiteral("clipboard: the day's history reached %1 characters, over its limit of %2: %3 kept as previews, "
                         "%4 not kept")
              .arg(length)
              .arg(ClipboardStore::maxDayTextLength)
              .arg(previews)
              .arg(dropped));
}

void clipboardHistorySetAside(const QString& reason, const QString& name)
{
    write(QStringLiteral("clipboard: clipboard.json %1; moved it to %2").arg(reason, name));
}

void clipboardHistoryNotSetAside(const QString& reason)
{
    write(QStringLiteral("clipboard: clipboard.json %1 and could not be moved aside; it is not written over").arg(reason));
}

} // namespace vesk::Trace
