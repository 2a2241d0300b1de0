#pragma once

#include "vesk/core/PrivateFiles.h"

#include <QByteArray>
#include <QString>

#include <optional>

#include <utility>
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

// A stored file open for reading, closed when this goes. Move-only.
class Opened final {
public:
    Opened(int fd, qint64 size) : m_fd(fd), m_size(size) {}
    Opened(Opened&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)), m_size(other.m_size) {}
    Opened& operator=(Opened&& other) noexcept;
    Opened(const Opened&) = delete;
    Opened& operator=(const Opened&) = delete;
    ~Opened();
    int fd() const { return m_fd; }
    qint64 size() const { return m_size; } // when it was opened
private:
    int m_fd = -1;
    qint64 m_size = 0;
};
using Open = std::variant<Opened, Absent, Refused>;

// The file opened, when it is a regular file of at most `maxBytes`; what read() refuses, refused
// the same way. For a caller that reads only part of it, or hands it to the kernel to copy.
Open open(const QString& path, qint64 maxBytes);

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
// Where the elements of the JSON array stored in `file` lie (between its brackets), looked at by
// its first and last few KiB only, so a big file costs no read; none when the array is empty or
// the file is no array by its ends (`noArray`: a store sets such a file aside).
std::optional<FileStretch> arrayElements(const Opened& file, bool& noArray);

// setAside() with its diagnostics line: "<area>: <file name> <reason>; moved it to <new name>", or
// "<area>: <file name> <reason> and could not be moved aside". Tells whether it was moved.
bool setAsideTraced(const QString& area, const QString& path, const QString& reason);

} // namespace vesk::StoredFile
