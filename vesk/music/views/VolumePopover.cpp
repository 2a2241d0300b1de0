#include "vesk/music/views/VolumePopover.h"

#include "vesk/island/drawing/NotchShape.h"
#include "vesk/island/drawing/VeskGlass.h"
#include "vesk/island/motion/VeskMotion.h"
#include "vesk/music/PlayerVolume.h"
#include "vesk/music/VolumeGlyph.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace vesk {

namespace {

constexpr int steps = 1000; // the slider's integer range stands for 0…1
constexpr double knob = 12;
constexpr double track = 4;

QColor faded(QColor color, double opacity)
{
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}

} // namespace

VolumeSlider::VolumeSlider(QWidget* parent) : QSlider(Qt::Horizontal, parent)
{
    setRange(0, steps);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::StrongFocus); // the arrow keys move it as well
}

void VolumeSlider::setTint(const QColor& tint)
{
    m_tint = tint;
    update();
}

int VolumeSlider::valueAt(double x) const
{
    const double usable = std::max(1.0, width() - knob);
    const double fraction = std::clamp((x - knob / 2) / usable, 0.0, 1.0);
    return minimum() + int(std::lround(fraction * (maximum() - minimum())));
}

void VolumeSlider::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double span = maximum() > minimum() ? double(value() - minimum()) / (maximum() - minimum()) : 0;
    const double cy = height() / 2.0;
    const QRectF groove(knob / 2, cy - track / 2, std::max(0.0, width() - knob), track);
    QPainterPath whole;
    whole.addRoundedRect(groove, track / 2, track / 2);
    p.fillPath(whole, QColor(255, 255, 255, 56));
    const double x = groove.left() + groove.width() * std::clamp(span, 0.0, 1.0);
    QPainterPath filled;
    filled.addRoundedRect(QRectF(groove.left(), groove.top(), x - groove.left(), track), track / 2, track / 2);
    p.fillPath(filled, isEnabled() ? m_tint : faded(m_tint, 0.4));
    const QRectF handle(x - knob / 2, cy - knob / 2, knob, knob);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 60));
    p.drawEllipse(handle.translated(0, 0.5));
    p.setBrush(isSliderDown() ? QColor(225, 225, 230) : QColor(Qt::white));
    p.drawEllipse(handle);
}

void VolumeSlider::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    setSliderDown(true);
    setValue(valueAt(event->position().x()));
    event->accept();
}

void VolumeSlider::mouseMoveEvent(QMouseEvent* event)
{
    if (!isSliderDown()) {
        event->ignore();
        return;
    }
    setValue(valueAt(event->position().x()));
    event->accept();
}

void VolumeSlider::mouseReleaseEvent(QMouseEvent* event)
{
    if (!isSliderDown()) {
        event->ignore();
        return;
    }
    setValue(valueAt(event->position().x()));
    setSliderDown(false);
    event->accept();
}

VolumePopover::VolumePopover(PlayerVolume& volume, const std::optional<QColor>& tint, AnimationEngine* engine,
                             QWidget* parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint),
      m_volume(volume),
      m_glyph(new VolumeGlyph(engine, this)),
      m_slider(new VolumeSlider(this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_TranslucentBackground);
    // The click that closes the popover over its own button must not open it again.
    setAttribute(Qt::WA_NoMouseReplay);
    setAccessibleName(QStringLiteral("Volume"));
    setWindowTitle(QStringLiteral("vesk volume")); // how the window is known on the display
    setToolTip(QStringLiteral("This app has no volume of its own: this computer's volume"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 10, 14, 10);
    row->setSpacing(8);
    row->setSizeConstraint(QLayout::SetFixedSize);
    const QColor secondary(255, 255, 255, 150);
    m_glyph->setPointSize(11);
    m_glyph->setFixedSize(16, 16);
    m_glyph->setColor(secondary);
    m_slider->setFixedSize(140, 16);
    m_slider->setAccessibleName(QStringLiteral("System volume"));
    m_slider->setTint(tint.value_or(QColor(Qt::white)));
    auto* full = new VolumeGlyph(engine, this);
    full->setPointSize(11);
    full->setFixedSize(16, 16);
    full->setLevel(1, false);
    full->setColor(secondary);
    row->addWidget(m_glyph);
    row->addWidget(m_slider);
    row->addWidget(full);
    m_watch = m_volume.level().subscribe([this](double level) {
        m_glyph->setLevel(level, false);
        const int position = std::isfinite(level) ? int(std::lround(std::clamp(level, 0.0, 1.0) * steps)) : 0;
        if (m_slider->value() != position) {
            const QSignalBlocker quiet(m_slider);
            m_slider->setValue(position);
            m_slider->update();
        }
    });
    connect(m_slider, &QSlider::valueChanged, this, [this](int value) { m_volume.set(double(value) / steps); });
}

void VolumePopover::popUpBelow(const QRect& anchor)
{
    adjustSize();
    QPoint at(anchor.center().x() - width() / 2, anchor.bottom() + 5);
    if (QScreen* screen = QGuiApplication::screenAt(anchor.center())) {
        const QRect area = screen->geometry();
        at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() + 1 - width())));
        if (at.y() + height() > area.bottom() + 1) // no room below: above the anchor
            at.setY(anchor.top() - 5 - height());
    }
    move(at);
    show();
}

void VolumePopover::resizeEvent(QResizeEvent*)
{
    // Without a compositor the window shows every pixel of its rectangle: cut it to the capsule.
    setMask(QRegion(CapsuleShape{}.path(QRectF(rect())).toFillPolygon().toPolygon()));
}

void VolumePopover::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    VeskGlass{CapsuleShape{}, std::nullopt}.paint(p, QRectF(rect()),
                                                  GlassContext{VeskMotion::display().reduceTransparency(), this, nullptr});
}

} // namespace vesk
