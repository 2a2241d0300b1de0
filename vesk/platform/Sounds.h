#pragma once

#include <QString>

namespace vesk {

// Plays the desktop's named system sounds ("Glass", "Ping", ...). A name the desktop does not know
// plays nothing; playing the same name again while it still sounds starts another copy.
class Sounds {
public:
    virtual ~Sounds() = default;
    virtual void play(const QString& name) = 0;
    // At a fraction of full loudness (0 to 1).
    virtual void play(const QString& name, double volume) = 0;
};

} // namespace vesk
