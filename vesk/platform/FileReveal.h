#pragma once

#include <QString>
#include <QStringList>

namespace vesk {

// Shows files to the user: a file-manager window with the files selected (or at least their folder).
class FileReveal {
public:
    virtual ~FileReveal() = default;
    virtual void reveal(const QString& path) { revealAll({path}); }
    // All of `paths` in one request, so the file manager can select them together.
    virtual void revealAll(const QStringList& paths) = 0;
    // Opens the folder itself in the file manager.
    virtual void openFolder(const QString& folder) = 0;
};

} // namespace vesk
