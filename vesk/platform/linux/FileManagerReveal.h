#pragma once

#include "vesk/platform/FileReveal.h"

namespace vesk {

// Asks the file manager to show the files selected (org.freedesktop.FileManager1 ShowItems over
// the session bus, percent-encoded file URIs); when no file manager answers, opens the first file's
// folder with the desktop's handler.
class FileManagerReveal final : public FileReveal {
public:
    void revealAll(const QStringList& paths) override;
    void openFolder(const QString& folder) override;
};

} // namespace vesk
