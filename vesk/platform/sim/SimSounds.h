#pragma once

#include "vesk/platform/Sounds.h"

#include <QStringList>

namespace vesk {

// Records the names it was asked to play, in order.
class SimSounds final : public Sounds {
public:
    QStringList played;
    void play(const QString& name) override { played << name; }
};

} // namespace vesk
