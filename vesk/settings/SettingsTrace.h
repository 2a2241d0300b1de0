#pragma once

#include <QStringList>

// Named trace events of the settings window.
namespace vesk::Trace {

// "settings: Permissions shows <title>: <state> · …", each row's title and what its state says,
// in row order.
void permissionsShown(const QStringList& rows);
// "settings: Status shows <ready> of <total> ready · <name>: <chip> · …", every feature that is
// not ready with its chip's label.
void statusShown(const QString& count, const QStringList& notReady);

} // namespace vesk::Trace
