#pragma once

#include "vesk/platform/FileReveal.h"

#include <QStringList>

namespace vesk {

// Records the files it was asked to show.
class SimFileReveal final : public FileReveal {
public:
    QStringList revealed;
    void reveal(const QString& path) override { revealed << path; }
};

} // namespace vesk
