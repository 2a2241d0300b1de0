/*
 * Lays out a form section as a column: header on top, then the box of rows, then the footer. The
 * box paints its own background and finds the places for its hairlines from the geometry of its
 * child widgets, so rows need no separator widgets. Colours come from SettingsStyle at paint time.
 */
#include "vesk/settings/FormSection.h"

#include "vesk/island/drawing/Symbols.h"
#include "vesk/settings/IconTile.h"
#include "vesk/settings/SettingsStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace vesk {

namespace {

// The rounded box behind a section's rows, with a hairline under every row but the last.
class SectionBox final : public QWidget {
public:
    explicit SectionBox(QWidget* parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // The half-pixel inset keeps the 1-wide outline inside the widget and on pixel centres.
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
        p.fillPath(shape, SettingsStyle::primary(*this, 0.045));
        p.setPen(QPen(SettingsStyle::primary(*this, 0.08), 1));
        p.drawPath(shape);
        const auto rows = findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
        for (QWidget* row : rows) {
            // Finds the last row by position, relying on the bottom margin of 6. In a box 100 high
            // the last row's bottom is 93, at or past 88, so it gets no line; the row above ends
            // at least 8 higher. Hidden rows get none either.
            if (!row->isVisible() || row->geometry().bottom() >= height() - 12)
                continue;
            // Centres the line in the gap: a row whose bottom is 49, with spacing 8, gives 53.5,
            // the middle of a pixel row.
            const double y = row->geometry().bottom() + 0.5 + layout()->spacing() / 2.0;
            p.drawLine(QPointF(14, y), QPointF(width() - 14, y));
        }
    }
};

// The plain-tint 20-point tile of a General pane section header.
class HeaderTile final : public QWidget {
public:
    HeaderTile(QString symbol, QColor tint, QWidget* parent) : QWidget(parent), m_symbol(std::move(symbol)), m_tint(tint)
    {
        setFixedSize(20, 20);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 5, 5);
        p.fillPath(shape, m_tint);
        Symbols::paint(p, m_symbol, QRectF(5, 5, 10, 10), Qt::white, Symbols::Weight::semibold);
    }

private:
    QString m_symbol;
    QColor m_tint;
};

} // namespace

FormSection::FormSection(QWidget* parent) : QWidget(parent)
{
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(6);
    m_box = new SectionBox(this);
    m_rows = new QVBoxLayout(m_box);
    m_rows->setContentsMargins(14, 6, 14, 6);
    m_rows->setSpacing(8);
    m_layout->addWidget(m_box);
}

void FormSection::setHeader(QWidget* header)
{
    header->setParent(this);
    // Index 0 keeps the header above the box even when the footer was set first.
    m_layout->insertWidget(0, header);
}

void FormSection::setPlainHeader(const QString& title)
{
    auto* label = new QLabel(title);
    SettingsStyle::styleLabel(*label, 13, QFont::DemiBold);
    setHeader(label);
}

void FormSection::setFooter(const QString& text)
{
    auto* label = new QLabel(text, this);
    label->setObjectName(QStringLiteral("footer"));
    label->setWordWrap(true);
    SettingsStyle::styleLabel(*label, 11, QFont::Normal, SettingsStyle::secondary(*this));
    m_layout->addWidget(label);
}

void FormSection::addRow(QWidget* row)
{
    // Rows must be direct children of the box, because its paintEvent looks no deeper for them.
    row->setParent(m_box);
    m_rows->addWidget(row);
}

QWidget* FormSection::tiledHeader(const QString& title, const QString& symbol, const QColor& tint, bool iconTile)
{
    // Made without a parent; setHeader hands it to the section, which then owns it.
    auto* header = new QWidget;
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(2, 0, 0, 0);
    row->setSpacing(8);
    if (iconTile)
        row->addWidget(new IconTile(symbol, tint, 20, header));
    else
        row->addWidget(new HeaderTile(symbol, tint, header));
    auto* label = new QLabel(title, header);
    SettingsStyle::styleLabel(*label, 13, QFont::DemiBold);
    row->addWidget(label, 1);
    return header;
}

} // namespace vesk
