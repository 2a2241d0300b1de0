/*
 * Paints the capsule and magnifier itself, with a frameless, transparent line edit and a clear
 * button laid over them. Typing and the clear button both end in the field's own textEdited
 * signal, while setText changes the text without emitting it. The clear button's visibility is set
 * by hand on those three paths, so a text set straight through edit() leaves it as it was.
 */
#include "vesk/home/views/SearchField.h"

#include "vesk/island/drawing/Symbols.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>

namespace vesk::HomeUI {

namespace {

// The "xmark.circle.fill" clear control.
class ClearSearch final : public QAbstractButton {
public:
    explicit ClearSearch(QWidget* parent) : QAbstractButton(parent)
    {
        setFixedSize(14, 14);
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(QStringLiteral("Clear search"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor color(Qt::white);
        color.setAlphaF(0.45);
        Symbols::paint(painter, QStringLiteral("xmark.circle.fill"), QRectF(1, 1, 12, 12), color);
    }
};

} // namespace

SearchField::SearchField(QWidget* parent) : QWidget(parent)
{
    setFixedHeight(fieldHeight);
    auto* row = new QHBoxLayout(this);
    // Leaves room for the magnifier that paintEvent draws: 11 points of inset, 11 of glyph and 7
    // of gap, so the row starts at 29. Change it together with the glyph's rectangle there.
    row->setContentsMargins(11 + 11 + 7, 0, 11, 0);
    row->setSpacing(7);
    m_edit = new QLineEdit(this);
    m_edit->setFrame(false);
    m_edit->setPlaceholderText(QStringLiteral("Search copied text"));
    QFont font;
    font.setPointSizeF(12.5);
    m_edit->setFont(font);
    QPalette palette = m_edit->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, Qt::white);
    QColor prompt(Qt::white);
    prompt.setAlphaF(0.38);
    palette.setColor(QPalette::PlaceholderText, prompt);
    m_edit->setPalette(palette);
    m_edit->setAttribute(Qt::WA_TranslucentBackground);
    row->addWidget(m_edit, 1);
    m_clear = new ClearSearch(this);
    m_clear->hide();
    row->addWidget(m_clear);
    connect(m_edit, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_clear->setVisible(!text.isEmpty());
        emit textEdited(text);
    });
    // QLineEdit::clear() does not emit the edit's textEdited, which reports user edits alone, so
    // the empty text is announced here.
    connect(static_cast<QAbstractButton*>(m_clear), &QAbstractButton::clicked, this, [this] {
        m_edit->clear();
        m_clear->hide();
        emit textEdited(QString());
    });
}

void SearchField::setText(const QString& text)
{
    // QLineEdit::setText moves the cursor to the end and drops the undo history, so text that
    // already matches is left alone.
    if (m_edit->text() != text)
        m_edit->setText(text);
    m_clear->setVisible(!text.isEmpty());
}

void SearchField::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    const double r = bounds.height() / 2;
    QColor fill(Qt::white);
    fill.setAlphaF(0.07);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(bounds, r, r);
    QColor glyph(Qt::white);
    glyph.setAlphaF(0.5);
    Symbols::paint(painter, QStringLiteral("magnifyingglass"), QRectF(11, bounds.center().y() - 5.5, 11, 11), glyph,
                   Symbols::Weight::semibold);
    QLinearGradient rim(bounds.topLeft(), bounds.bottomLeft());
    QColor top(Qt::white), bottom(Qt::white);
    top.setAlphaF(0.22);
    bottom.setAlphaF(0.06);
    rim.setColorAt(0, top);
    rim.setColorAt(1, bottom);
    painter.setPen(QPen(QBrush(rim), 0.6));
    painter.setBrush(Qt::NoBrush);
    // Half of the 0.6 pen falls on either side of the path; the 0.3 inset keeps the whole rim
    // inside the bounds.
    const QRectF inner = bounds.adjusted(0.3, 0.3, -0.3, -0.3);
    painter.drawRoundedRect(inner, inner.height() / 2, inner.height() / 2);
}

} // namespace vesk::HomeUI
