#include "vesk/home/views/HomeEmpty.h"

#include "vesk/island/drawing/GlassButton.h"
#include "vesk/island/drawing/Symbols.h"

#include <QPainter>
#include <QVBoxLayout>

namespace vesk::HomeUI {

namespace {
constexpr int emptyTopPadding = 14;
constexpr int emptySymbolSize = 22;
constexpr int emptySpacing = 8;
constexpr int emptyTextHeight = 18;
} // namespace

Empty::Empty(const QString& symbol, const QString& text, std::optional<HeaderButton> button, QWidget* parent)
    : QWidget(parent), m_symbol(symbol), m_text(text)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, emptyTopPadding + emptySymbolSize + emptySpacing + emptyTextHeight + emptySpacing + 4, 0, 0);
    if (button) {
        auto* glass = new GlassButton(button->first, this);
        QFont font;
        font.setPointSizeF(11);
        font.setWeight(QFont::Medium);
        glass->setFont(font);
        connect(glass, &QAbstractButton::clicked, this, [action = button->second] {
            if (action)
                action();
        });
        column->addWidget(glass, 0, Qt::AlignHCenter | Qt::AlignTop);
    }
    column->addStretch(1);
}

void Empty::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor symbol(Qt::white);
    symbol.setAlphaF(0.4);
    Symbols::paint(painter, m_symbol, QRectF((width() - emptySymbolSize) / 2.0, emptyTopPadding, emptySymbolSize, emptySymbolSize), symbol,
                   Symbols::Weight::medium);
    QFont font;
    font.setPointSizeF(13);
    font.setWeight(QFont::Medium);
    painter.setFont(font);
    QColor text(Qt::white);
    text.setAlphaF(0.55);
    painter.setPen(text);
    painter.drawText(QRectF(0, emptyTopPadding + emptySymbolSize + emptySpacing, width(), emptyTextHeight), Qt::AlignCenter, m_text);
}

} // namespace vesk::HomeUI
