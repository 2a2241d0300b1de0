#pragma once

#include <QSizeF>
#include <QUrl>
#include <QWidget>

#include <memory>
#include <optional>

namespace vesk {

class ArtworkStore;
class Subscription;

// Shows the store's picture of a URL at a point size: the image of that size once loaded, a sharper
// or blurrier one of the same picture meanwhile, the accent gradient while there is none. Setting
// the picture asks the store to load it; the view repaints whenever the store publishes an image.
// Optionally clipped to a rounded rectangle with a border drawn inside it.
class ArtworkView final : public QWidget {
    Q_OBJECT
public:
    ArtworkView(ArtworkStore& store, QWidget* parent = nullptr);
    ~ArtworkView() override;

    // The picture and the point size it is shown at (the image is stretched to the view).
    void setArtwork(const QUrl& url, const QSizeF& pointSize);
    void setCornerRadius(double radius);
    void setBorder(const QColor& color, double width);
    // The whole picture's opacity (for cross-fades).
    void setOpacity(double opacity);
    double opacity() const { return m_opacity; }

    QUrl url() const { return m_url; }
    QSizeF pointSize() const { return m_pointSize; }
    // What is drawn now: the image, or none while the gradient shows.
    std::optional<QImage> shownImage() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ArtworkStore& m_store;
    QUrl m_url;
    QSizeF m_pointSize;
    double m_radius = 0;
    QColor m_borderColor;
    double m_borderWidth = 0;
    double m_opacity = 1;
    std::unique_ptr<Subscription> m_images;
};

} // namespace vesk
