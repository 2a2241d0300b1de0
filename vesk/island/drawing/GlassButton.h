#pragma once

#include <QColor>
#include <QPushButton>

#include <optional>

class QPainter;

namespace vesk {

// The shared button look. Without a tint it is the bordered look: a translucent white rounded
// plate with a hairline edge that brightens while pressed, leaving the surrounding colours alone.
// With a tint it is the prominent look: the plate filled with the tint. Text and symbols are white.
// It is a push button, so it also carries a menu.
class GlassButton final : public QPushButton {
    Q_OBJECT
public:
    enum class ControlSize { regular, large };

    explicit GlassButton(const QString& text = {}, QWidget* parent = nullptr);

    void setTint(std::optional<QColor> tint);
    std::optional<QColor> tint() const { return m_tint; }
    void setControlSize(ControlSize size);
    ControlSize controlSize() const { return m_size; }
    // An optional symbol drawn before the text.
    void setSymbol(const QString& name);

    // Plate height and side padding of each control size.
    static double plateHeight(ControlSize size);
    static double sidePadding(ControlSize size);

    // The plate at `rect`: bordered (no tint) or prominent (tint).
    static void paintPlate(QPainter& painter, const QRectF& rect, const std::optional<QColor>& tint, bool pressed,
                           bool hovered);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<QColor> m_tint;
    ControlSize m_size = ControlSize::regular;
    QString m_symbol;
};

} // namespace vesk
