/*
 * Draws a plain picture of an activity from its icon, title and subtitle. The input is copied at
 * construction and again in update(), which requests a repaint; paintEvent() then gets the icon's
 * box for the role from symbolRect() and places the text relative to that box.
 */
#include "vesk/island/views/PlaceholderActivityView.h"

#include "vesk/island/drawing/Symbols.h"
#include "vesk/island/drawing/VeskStyle.h"
#include "vesk/island/motion/AnimationEngine.h"

#include <QPainter>

#include <algorithm>

namespace vesk {

PlaceholderActivityView::PlaceholderActivityView(Role role, const ActivityViewInput& input, QWidget* parent)
    : ActivityView(parent), m_role(role), m_input(input)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
}

void PlaceholderActivityView::update(const ActivityViewInput& input)
{
    m_input = input;
    // The qualified call reaches the widget's own repaint request, not the overload that takes an
    // input.
    QWidget::update();
}

QRectF PlaceholderActivityView::symbolRect(Role role, const QSizeF& size, const QSizeF& notch)
{
    const double notchHeight = std::max(0.0, finiteOrZero(notch.height()));
    switch (role) {
    case Role::compactWings: {
        // The band is the notch's height capped by the view's, or the whole view without a notch.
        // A notch 32 high in a view 40 high puts the symbol at y = 9.
        const double band = notchHeight > 0 ? std::min(notchHeight, size.height()) : size.height();
        return QRectF(11, (band - 14) / 2, 14, 14);
    }
    case Role::wingGlyph: {
        // Shrinks in a view under 14 in either direction: 10 × 20 gives a side of 10 at (0, 5).
        const double side = std::min({14.0, size.width(), size.height()});
        return QRectF((size.width() - side) / 2, (size.height() - side) / 2, side, side);
    }
    case Role::detail:
        return QRectF(20, notchHeight + 14, 22, 22);
    }
    return {};
}

void PlaceholderActivityView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = symbolRect(m_role, QSizeF(size()), m_input.notch);
    const QString& icon = m_input.activity.icon;
    if (!Symbols::paint(p, icon, box, Qt::white, Symbols::Weight::medium)) {
        // An unknown symbol: a small white dot says "something is here".
        const double d = std::min(box.width(), box.height()) * 0.45;
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        // drawEllipse takes radii, so the diameter is halved; a box of 14 gives a dot 6.3 across.
        p.drawEllipse(box.center(), d / 2, d / 2);
    }
    if (m_role != Role::detail)
        return;
    const double x = box.right() + 12;
    // Leaves 20 free at the right edge and never goes negative in a narrow view. With no notch or
    // any other, x is 54, so a view 300 wide leaves 226 for text.
    const double w = std::max(0.0, width() - x - 20);
    p.setPen(Qt::white);
    p.setFont(VeskStyle::emphasisFont());
    const QFontMetricsF titleMetrics(VeskStyle::emphasisFont());
    p.drawText(QRectF(x, box.top(), w, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
               titleMetrics.elidedText(m_input.activity.title, Qt::ElideRight, w));
    if (m_input.activity.subtitle) {
        QColor dim(Qt::white);
        dim.setAlphaF(0.62);
        p.setPen(dim);
        p.setFont(VeskStyle::pillSubtitleFont());
        const QFontMetricsF subMetrics(VeskStyle::pillSubtitleFont());
        p.drawText(QRectF(x, box.top() + titleMetrics.height() + 2, w, subMetrics.height()),
                   Qt::AlignLeft | Qt::AlignVCenter, subMetrics.elidedText(*m_input.activity.subtitle, Qt::ElideRight, w));
    }
}

} // namespace vesk
