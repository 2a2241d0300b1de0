#pragma once

#include "vesk/platform/FileReveal.h"

namespace vesk {

// Asks the file manager to show the file selected (org.freedesktop.FileManager1 ShowItems over the
// session bus); when no file manager answers, opens the file's folder with the desktop's handler.
class FileManagerReveal final : public FileReveal {
public:
    void reveal(const QString& path) override;
};

} // namespace vesk
