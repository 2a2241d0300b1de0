#include "vesk/music/views/VolumeButton.h"

#include "vesk/music/PlayerVolume.h"
#include "vesk/music/VolumeGlyph.h"
#include "vesk/music/views/VolumePopover.h"

#include <QPainter>

namespace vesk {

VolumeButton::VolumeButton(PlayerVolume& volume, AnimationEngine* engine, QWidget* parent)
    : QAbstractButton(parent),
      m_volume(volume),
      m_engine(engine)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(40, 40);
    setAccessibleName(QStringLiteral("Volume"));
    m_watch = m_volume.level().subscribe([this](double level) {
        m_level = level;
        update();
    });
    connect(this, &QAbstractButton::clicked, this, [this] { open(); });
}

VolumeButton::~VolumeButton()
{
    if (m_popover)
        m_popover->close();
}

void VolumeButton::showEvent(QShowEvent* event)
{
    QAbstractButton::showEvent(event);
    if (!m_refreshed) {
        m_refreshed = true;
        m_volume.refresh();
    }
}

void VolumeButton::open()
{
    // A change made with the keyboard since shows before the popup does.
    m_volume.refresh();
    if (m_popover) {
        m_popover->close();
        return;
    }
    // A window of its own, not a child: a child popup of a widget on the island's canvas would be
    // drawn into the canvas and cut to the island's outline.
    m_popover = new VolumePopover(m_volume, m_tint, m_engine);
    m_popover->popUpBelow(QRect(mapToGlobal(QPoint(0, 0)), size()));
}

void VolumeButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    VolumeGlyph::paint(p, QRectF(rect()), 17, m_level, false, Qt::white);
}

} // namespace vesk
