/*
 * Builds a single row of capsule buttons from a notification and turns each click into an action
 * string for the perform callback: "link" for the link chip, "action:" plus the name for an
 * application's action. Chips size themselves from their text, and the constructor then places
 * them from left to right without a layout. The set is fixed at construction, so a change of
 * actions needs a new row.
 */
#include "vesk/notifications/views/NotificationActionChips.h"

#include "vesk/island/drawing/Symbols.h"
#include "vesk/island/views/VeskPressStyle.h"
#include "vesk/notifications/NotificationUI.h"

#include <QAbstractButton>
#include <QPainter>
#include <QPainterPath>

namespace vesk {

namespace {

// One capsule chip: an optional symbol and a title, white on a faint capsule; presses scale it.
class Chip final : public QAbstractButton {
public:
    // The press style is driven by the button's pressed and released signals and asks for a
    // repaint whenever its scale changes; paintEvent reads that scale.
    Chip(const QString& symbol, const QString& title, AnimationEngine* engine, QWidget* parent)
        : QAbstractButton(parent)
        , m_symbol(symbol)
        , m_press(engine)
    {
        setText(title);
        setAccessibleName(title);
        setCursor(Qt::PointingHandCursor);
        m_press.onChange = [this] { update(); };
        connect(this, &QAbstractButton::pressed, this, [this] { m_press.setPressed(true); });
        connect(this, &QAbstractButton::released, this, [this] { m_press.setPressed(false); });
        QFont f = font();
        f.setPointSizeF(12);
        f.setWeight(QFont::Medium);
        setFont(f);
        const double symbolWidth = m_symbol.isEmpty() ? 0 : 11 + 5;
        // Padding, symbol, text and padding, rounded up so the title is not cut: with a symbol and
        // a title 50.3 wide this is 11 + 16 + 50.3 + 11 = 88.3, so 89. paintEvent uses the same
        // numbers, and the two must change together.
        setFixedSize(int(std::ceil(11 + symbolWidth + QFontMetricsF(f).horizontalAdvance(title) + 11)),
                     int(NotificationActionChips::rowHeight));
    }

protected:
    // Only the capsule itself takes clicks; the corners of the widget's rectangle outside the
    // curve do not press the chip.
    bool hitButton(const QPoint& pos) const override
    {
        QPainterPath capsule;
        capsule.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        return capsule.contains(pos);
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QPointF c = QRectF(rect()).center();
        // Moving the origin to the centre and back makes the chip shrink toward its middle rather
        // than its top left corner.
        p.translate(c);
        p.scale(m_press.scale(), m_press.scale());
        p.translate(-c);
        // Inset by half the 0.6 pen width, so the outline stays within the widget.
        const QRectF r = QRectF(rect()).adjusted(0.3, 0.3, -0.3, -0.3);
        p.setPen(QPen(QColor(255, 255, 255, int(255 * 0.14)), 0.6));
        p.setBrush(QColor(255, 255, 255, int(255 * 0.12)));
        p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
        double x = 11;
        if (!m_symbol.isEmpty()) {
            Symbols::paint(p, m_symbol, QRectF(x, (height() - 11) / 2.0, 11, 11), Qt::white, Symbols::Weight::semibold);
            x += 16;
        }
        p.setPen(Qt::white);
        p.drawText(QRectF(x, 0, width() - x - 11, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    }

private:
    QString m_symbol;
    VeskPressStyle m_press;
};

} // namespace

NotificationActionChips::NotificationActionChips(const NotificationInfo& info, std::function<void(const QString&)> perform,
                                                 AnimationEngine* engine, QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    QList<Chip*> chips;
    // Only the presence of a link is tested here; the callback gets the word "link" and not the
    // address.
    if (NotificationUI::bodyLink(info)) {
        auto* link = new Chip(QStringLiteral("arrow.up.right.square"), QStringLiteral("Open link"), engine, this);
        connect(link, &QAbstractButton::clicked, this, [perform] { perform(QStringLiteral("link")); });
        chips << link;
    }
    for (const QString& name : info.appActions) {
        auto* chip = new Chip({}, name, engine, this);
        // The name is captured by value, because the loop's reference does not outlive the
        // constructor.
        connect(chip, &QAbstractButton::clicked, this, [perform, name] { perform(QStringLiteral("action:") + name); });
        chips << chip;
    }
    int x = 0;
    for (Chip* chip : chips) {
        chip->move(x, 0);
        // A gap of 6 between chips: a first chip 89 wide puts the second at 95. The row does not
        // wrap, and chips past the widget's edge are cut off.
        x += chip->width() + 6;
    }
    setFixedHeight(int(rowHeight));
}

QStringList NotificationActionChips::titles() const
{
    QStringList out;
    // Children are listed in creation order, which is the row's order. Chip has no Q_OBJECT of its
    // own, so the search goes by QAbstractButton.
    for (const QAbstractButton* chip : findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly))
        out << chip->text();
    return out;
}

} // namespace vesk
