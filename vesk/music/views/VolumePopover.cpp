#include "vesk/music/views/VolumePopover.h"

#include "vesk/music/PlayerVolume.h"
#include "vesk/music/VolumeGlyph.h"

#include <QHBoxLayout>
#include <QSlider>

#include <cmath>

namespace vesk {

namespace {

constexpr int steps = 1000; // the slider's integer range stands for 0…1

} // namespace

VolumePopover::VolumePopover(PlayerVolume& volume, const std::optional<QColor>& tint, AnimationEngine* engine,
                             QWidget* parent)
    : QFrame(parent, Qt::Popup),
      m_volume(volume),
      m_glyph(new VolumeGlyph(engine, this)),
      m_slider(new QSlider(Qt::Horizontal, this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setToolTip(QStringLiteral("This app has no volume of its own: this computer's volume"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 10, 14, 10);
    row->setSpacing(8);
    m_glyph->setPointSize(11);
    m_glyph->setFixedWidth(16);
    m_glyph->setColor(palette().color(QPalette::PlaceholderText));
    m_slider->setRange(0, steps);
    m_slider->setFixedWidth(140);
    m_slider->setAccessibleName(QStringLiteral("System volume"));
    QPalette sliderPalette = m_slider->palette();
    sliderPalette.setColor(QPalette::Highlight, tint.value_or(QColor(Qt::white)));
    m_slider->setPalette(sliderPalette);
    auto* full = new VolumeGlyph(engine, this);
    full->setPointSize(11);
    full->setLevel(1, false);
    full->setColor(palette().color(QPalette::PlaceholderText));
    row->addWidget(m_glyph);
    row->addWidget(m_slider);
    row->addWidget(full);
    m_watch = m_volume.level().subscribe([this](double level) {
        m_glyph->setLevel(level, false);
        const int position = std::isfinite(level) ? int(std::lround(std::clamp(level, 0.0, 1.0) * steps)) : 0;
        if (m_slider->value() != position) {
            const QSignalBlocker quiet(m_slider);
            m_slider->setValue(position);
        }
    });
    connect(m_slider, &QSlider::valueChanged, this, [this](int value) { m_volume.set(double(value) / steps); });
}

} // namespace vesk
