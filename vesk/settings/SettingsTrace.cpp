/*
 * Formats what the settings panes show into single trace lines, with the parts set apart by one
 * shared separator.
 */
#include "vesk/settings/SettingsTrace.h"

#include "vesk/core/Trace.h"

namespace vesk::Trace {

namespace {

const QString separator = QStringLiteral(" · ");

} // namespace

void permissionsShown(const QStringList& rows) { write(QStringLiteral("settings: Permissions shows ") + rows.join(separator)); }

void statusShown(const QString& count, const QStringList& notReady)
{
    // An empty list adds no separator: "3 of 3" gives "settings: Status shows 3 of 3 ready".
    write(QStringLiteral("settings: Status shows ") + count + QStringLiteral(" ready")
          + (notReady.isEmpty() ? QString() : separator + notReady.join(separator)));
}

} // namespace vesk::Trace
