#pragma once

#include "vesk/platform/FileOpener.h"

namespace vesk {

// Opens files with the desktop's default application (xdg-open and friends, through Qt).
class DesktopFileOpener final : public FileOpener {
public:
    void open(const QString& path, Completion done) override;
};

} // namespace vesk
