#include "vesk/home/views/HomeHeader.h"

#include "vesk/island/drawing/GlassButton.h"
#include "vesk/island/drawing/Symbols.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>

namespace vesk::HomeUI {

namespace {

QFont titleFont()
{
    QFont font;
    font.setPointSizeF(10);
    font.setWeight(QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    return font;
}

GlassButton* smallButton(const HeaderButton& pair, QWidget* parent)
{
    auto* button = new GlassButton(pair.first, parent);
    QFont font;
    font.setPointSizeF(11);
    font.setWeight(QFont::Medium);
    button->setFont(font);
    QObject::connect(button, &QAbstractButton::clicked, button, [action = pair.second] {
        if (action)
            action();
    });
    return button;
}

} // namespace

Header::Header(const QString& title, std::optional<QString> symbol, std::optional<HeaderButton> secondary, HeaderButton action,
               QWidget* parent)
    : QWidget(parent), m_title(title), m_symbol(std::move(symbol))
{
    setFixedHeight(rowHeight + topPadding);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, topPadding, 0, 0);
    row->setSpacing(6);
    row->addStretch(1);
    if (secondary)
        row->addWidget(smallButton(*secondary, this));
    row->addWidget(smallButton(action, this));
}

Header* Header::earlier(std::function<void()> back, std::function<void()> restoreAll, QWidget* parent)
{
    return new Header(QStringLiteral("EARLIER"), QStringLiteral("clock.arrow.circlepath"),
                      HeaderButton{QStringLiteral("Back"), std::move(back)},
                      HeaderButton{QStringLiteral("Restore All"), std::move(restoreAll)}, parent);
}

void Header::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor dim(Qt::white);
    dim.setAlphaF(0.5);
    double x = 0;
    const QRectF row(0, topPadding, width(), rowHeight);
    if (m_symbol) {
        Symbols::paint(painter, *m_symbol, QRectF(x, row.center().y() - 5, 10, 10), dim, Symbols::Weight::bold);
        x += 10 + 6;
    }
    painter.setFont(titleFont());
    painter.setPen(dim);
    painter.drawText(QRectF(x, row.top(), width() - x, rowHeight), Qt::AlignLeft | Qt::AlignVCenter, m_title);
}

} // namespace vesk::HomeUI
