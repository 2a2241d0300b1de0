#pragma once

#include "vesk/island/drawing/Symbols.h"
#include "vesk/island/views/VeskPressStyle.h"

#include <QAbstractButton>
#include <QColor>
#include <QFont>

#include <optional>

namespace vesk {

// A painted island button: a symbol and an optional title on a filled circle or rounded rectangle,
// which is also its hit shape, pressed with the shared press-scale style.
class SymbolButton final : public QAbstractButton {
    Q_OBJECT
public:
    struct Look {
        QString symbol;       // empty: none
        double symbolSize = 13;
        Symbols::Weight weight = Symbols::Weight::semibold;
        QString title;        // empty: none
        QFont titleFont;
        QColor foreground = Qt::white;
        QColor fill;
        std::optional<double> cornerRadius; // none: a circle
        QColor border;        // drawn inside the shape when opaque enough to see
        double borderWidth = 0;
        bool operator==(const Look&) const = default;
    };

    explicit SymbolButton(AnimationEngine* engine, QWidget* parent = nullptr);

    void setLook(const Look& look);
    // How far the button has come in (0 to 1): it shows scaled from 0.9 and faded by this.
    void setPresence(double presence);
    double presence() const { return m_presence; }
    const Look& look() const { return m_look; }
    const VeskPressStyle& pressStyle() const { return m_press; }
    QPainterPath shape() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    Look m_look;
    VeskPressStyle m_press;
    double m_presence = 1;
};

} // namespace vesk
