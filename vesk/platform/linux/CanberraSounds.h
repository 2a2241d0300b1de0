#pragma once

#include "vesk/platform/Sounds.h"

#include <optional>

struct ca_context;

namespace vesk {

// Plays named sounds through libcanberra from the freedesktop sound theme, each name mapped to the
// theme's event id ("Glass" → "alarm-clock-elapsed"). Names without an event play nothing.
class CanberraSounds final : public Sounds {
public:
    CanberraSounds();
    ~CanberraSounds() override;

    SoundID play(const QString& name) override;
    SoundID play(const QString& name, double volume) override;
    void stop(SoundID id) override;

    // The theme event a sound name stands for.
    static std::optional<QString> themeEvent(const QString& name);
    // libcanberra's answer to the last play (0: playing), or none when nothing was played.
    std::optional<int> lastResult() const { return m_lastResult; }

private:
    ca_context* m_context = nullptr;
    std::optional<int> m_lastResult;
    SoundID m_lastID = 0;
};

} // namespace vesk
