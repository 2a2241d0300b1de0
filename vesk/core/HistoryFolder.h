#pragma once

#include "vesk/core/PrivateFiles.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// The private folder of the history files (notification archive, clipboard history): mode 0700,
// files 0600 from their first byte, written atomically. Looked up afresh at every call.
namespace vesk::HistoryFolder {

// The folder, created owner-only with any missing parent when absent (an existing one keeps its
// permissions). A failed creation is not reported: the following write fails and is traced.
std::optional<QString> historyFolderURL();
// Replaces the named file (one path component) in the folder; a failure is traced by file name only.
void writeHistoryFile(const QByteArray& bytes, const QString& fileName);
// The same, the file made of the pieces in order.
void writeHistoryFile(const QList<WritePiece>& pieces, const QString& fileName);
// Removes the temporaries of history writes a kill interrupted (they may hold clipboard text).
// `soleWriter`: no other process writes the folder now (this one holds the single-instance lock),
// so fresh ones are leftovers too.
void removeLeftoverTemporaries(bool soleWriter);
// The entry names directly inside `folder`, hidden ones included; nothing when it cannot be listed.
std::optional<QStringList> folderContents(const QString& folder);

} // namespace vesk::HistoryFolder
