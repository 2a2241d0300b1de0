#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

class QPainter;

namespace vesk {

// A square tile: a white glyph on a rounded, tinted background.
class IconTile final : public QWidget {
    Q_OBJECT
public:
    IconTile(QString symbol, QColor tint, double size, QWidget* parent = nullptr);

    // Draws a tile of side `rect.width()` into `rect`; the rows that paint themselves use this too.
    static void paint(QPainter& painter, const QRectF& rect, const QString& symbol, const QColor& tint,
                      double saturation = 1.0);
    // `image` with its saturation scaled by `saturation` (0: grey, 1: unchanged), each pixel
    // moved towards its own luminance (Rec. 709 weights); alpha is kept.
    static QImage saturated(const QImage& image, double saturation);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString m_symbol;
    QColor m_tint;
};

} // namespace vesk
