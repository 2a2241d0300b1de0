#pragma once

#include <QString>

#include <cstdint>

namespace vesk {

// Plays the desktop's named system sounds ("Glass", "Ping", ...). A name the desktop does not know
// plays nothing; playing the same name again while it still sounds starts another copy.
class Sounds {
public:
    // Names one sound that was started; 0 names none.
    using SoundID = std::uint32_t;

    virtual ~Sounds() = default;
    virtual SoundID play(const QString& name) = 0;
    // At a fraction of full loudness (0 to 1).
    virtual SoundID play(const QString& name, double volume) = 0;
    // Stops that sound if it still sounds; other copies go on.
    virtual void stop(SoundID id) = 0;
};

} // namespace vesk
