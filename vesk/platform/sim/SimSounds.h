#pragma once

#include "vesk/platform/Sounds.h"

#include <QStringList>

namespace vesk {

// Records the names it was asked to play, in order, and the sounds it was asked to stop. Sound n
// (counted from 1) is the n-th play.
class SimSounds final : public Sounds {
public:
    QStringList played;
    QList<double> volumes; // 1 for a play at full loudness
    QList<SoundID> stopped;
    SoundID play(const QString& name) override { return play(name, 1.0); }
    SoundID play(const QString& name, double volume) override
    {
        played << name;
        volumes << volume;
        return SoundID(played.size());
    }
    void stop(SoundID id) override { stopped << id; }
};

} // namespace vesk
