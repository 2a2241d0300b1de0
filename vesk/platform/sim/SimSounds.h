#pragma once

#include "vesk/platform/Sounds.h"

#include <QStringList>

namespace vesk {

// Records the names it was asked to play, in order.
class SimSounds final : public Sounds {
public:
    QStringList played;
    QList<double> volumes; // 1 for a play at full loudness
    void play(const QString& name) override { play(name, 1.0); }
    void play(const QString& name, double volume) override
    {
        played << name;
        volumes << volume;
    }
};

} // namespace vesk
