#pragma once

#include <QByteArray>
#include <QString>

#include <variant>

// vesk's own stored files (settings, histories, the archive, pictures kept across launches), read
// the one way that costs no more than a bounded read whatever sits under the name: opened without
// blocking and without following a link, checked on the open descriptor, regular files only, at
// most a cap fit for the store. What is refused is set aside, never read again nor written over,
// so the store starts empty and saves normally.
namespace vesk::StoredFile {

// No file under the name: an empty store.
struct Absent {
    bool operator==(const Absent&) const = default;
};
// Not taken; `reason` follows the file's name in a diagnostics line ("is not a regular file").
struct Refused {
    QString reason;
    bool operator==(const Refused&) const = default;
};
using Read = std::variant<QByteArray, Absent, Refused>;

// The whole file, when it is a regular file of at most `maxBytes` (a file growing past it while
// read is refused too). A FIFO, a device, a folder, a link or a file over the cap costs one open
// and one fstat. Any thread.
Read read(const QString& path, qint64 maxBytes);

// The reason for a file over `maxBytes`.
QString tooLarge(qint64 maxBytes);

// Moves the entry at `path`, whatever it is (a link is moved, not followed), to
// "<path>.corrupt-<UTC time>", with a counter when that name is taken; an earlier aside entry is
// never replaced. A regular file moved is made owner-only. The new path, or empty when nothing
// could be moved.
QString setAside(const QString& path);
// setAside() with its diagnostics line: "<area>: <file name> <reason>; moved it to <new name>", or
// "<area>: <file name> <reason> and could not be moved aside". Tells whether it was moved.
bool setAsideTraced(const QString& area, const QString& path, const QString& reason);

} // namespace vesk::StoredFile
