/*
 * Paints a checkable button as a capsule with a round knob; QAbstractButton handles the clicks and
 * keys and repaints on a change, so the painting reads the checked, enabled and focus states anew
 * each time.
 */
#include "vesk/settings/SettingSwitch.h"

#include "vesk/settings/SettingsStyle.h"

#include <QPainter>

namespace vesk {

SettingSwitch::SettingSwitch(QWidget* parent) : QAbstractButton(parent)
{
    setCheckable(true);
    setFixedSize(sizeHint());
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

void SettingSwitch::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor fill = isChecked() ? SettingsStyle::blue : SettingsStyle::primary(*this, 0.16);
    if (!isEnabled())
        fill.setAlphaF(fill.alphaF() * 0.45);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    const double knob = track.height() - 4;
    // At 38 by 22 the track is 37 by 21 and the knob 17 wide: its left edge is at 2.5 when off and
    // 18.5 when on.
    const double x = isChecked() ? track.right() - 2 - knob : track.left() + 2;
    p.setBrush(QColor(255, 255, 255, isEnabled() ? 255 : 190));
    p.drawEllipse(QRectF(x, track.top() + 2, knob, knob));
    if (hasFocus()) {
        p.setPen(QPen(SettingsStyle::blue.lighter(130), 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(track.adjusted(-1, -1, 1, 1), track.height() / 2 + 1, track.height() / 2 + 1);
    }
}

} // namespace vesk
