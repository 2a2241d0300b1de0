#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The Exec value of a desktop entry, as the Desktop Entry Specification spells it: arguments with a
// reserved character are double-quoted with `"`, `` ` ``, `$` and `\` backslashed inside, `%` is
// doubled, and the whole value then gets the string escape of `\`.
namespace vesk::DesktopExec {

// None when an argument holds a control character: no escape survives every reader of the file.
std::optional<QString> encode(const QStringList& arguments);
// The argument list of a stored value; field codes (%f, %U, …) are dropped. None when the quoting
// is broken.
std::optional<QStringList> decode(const QString& value);

} // namespace vesk::DesktopExec
