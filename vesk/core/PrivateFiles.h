#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <functional>

#include <variant>

namespace vesk {

// Creates `path` and any missing parents, each new folder with mode 0700. An existing folder is
// left as it is. Tells whether the folder exists afterwards.
bool ensurePrivateDirectory(const QString& path);

struct WriteResult {
    bool ok = false;
    QString error; // empty when ok
};

// Writes `bytes` to `path` atomically: a temporary file created owner-only (0600) before the
// first byte, flushed to disk, then renamed over the target. The folder must exist.
WriteResult writeFileAtomically(const QString& path, const QByteArray& bytes);

// A stretch of an open file, copied into a write by the kernel (no copy passes through memory).
struct FileStretch {
    int fd = -1;
    qint64 offset = 0;
    qint64 length = 0;
};
// Bytes made as they are written: called once with a sink that writes what it is given (and tells
// whether that worked); answers false to fail the write. Nothing of it need be in memory at once.
using WriteChunks = std::function<bool(const std::function<bool(QByteArrayView)>& write)>;
using WritePiece = std::variant<QByteArrayView, FileStretch, WriteChunks>;
// The same, the file made of the pieces in order.
WriteResult writeFileAtomically(const QString& path, const QList<WritePiece>& pieces);

// A write killed between creating its temporary and renaming it leaves "<name>.tmp-XXXXXX" behind,
// which may hold private data. Removes those in `folder` (only those of `targetName`, when given):
// our own regular files, links and folders never. With `minAgeSeconds` above 0 only temporaries
// last written longer ago than that go, so a write still running in another process keeps its own;
// 0 removes every one, for a folder no one else writes at the moment.
void removeStaleTemporaries(const QString& folder, const QString& targetName = {}, int minAgeSeconds = 60);

} // namespace vesk
