#pragma once

#include "vesk/core/Published.h"

#include <QFrame>

#include <optional>

class QSlider;

namespace vesk {

class AnimationEngine;
class PlayerVolume;
class VolumeGlyph;

// The small popup beside a volume button: the speaker showing the level, a slider that sets the
// system volume as it moves, and the full speaker.
class VolumePopover final : public QFrame {
public:
    VolumePopover(PlayerVolume& volume, const std::optional<QColor>& tint, AnimationEngine* engine,
                  QWidget* parent = nullptr);

    QSlider* slider() const { return m_slider; }
    VolumeGlyph* glyph() const { return m_glyph; }

private:
    PlayerVolume& m_volume;
    VolumeGlyph* m_glyph;
    QSlider* m_slider;
    Subscription m_watch;
};

} // namespace vesk
