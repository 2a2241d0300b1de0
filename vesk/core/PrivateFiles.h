#pragma once

#include <QByteArray>
#include <QString>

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

} // namespace vesk
