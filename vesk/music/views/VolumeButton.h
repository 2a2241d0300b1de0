#pragma once

#include "vesk/core/Published.h"
#include "vesk/music/views/VolumePopover.h"

#include <QAbstractButton>
#include <QPointer>

#include <optional>

namespace vesk {

class AnimationEngine;
class PlayerVolume;

// The speaker button of the music surfaces (40 × 40): it shows the system volume, read afresh when
// it first shows and whenever it is pressed, and opens the volume popup below it.
class VolumeButton final : public QAbstractButton {
public:
    VolumeButton(PlayerVolume& volume, AnimationEngine* engine, QWidget* parent = nullptr);
    ~VolumeButton() override;

    void setTint(const std::optional<QColor>& tint) { m_tint = tint; }
    VolumePopover* popover() const { return m_popover; }
    double shownLevel() const { return m_level; }

    QSize sizeHint() const override { return {40, 40}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void open();

    PlayerVolume& m_volume;
    AnimationEngine* m_engine;
    std::optional<QColor> m_tint;
    double m_level = 0;
    bool m_refreshed = false;
    QPointer<VolumePopover> m_popover;
    Subscription m_watch;
};

} // namespace vesk
