#pragma once

#include "vesk/island/views/PillView.h"
#include "vesk/onboarding/scene/ShowcaseLayer.h"

#include <QImage>
#include <QPainterPath>

#include <functional>
#include <memory>
#include <vector>

class QPainter;

namespace vesk {

// Draws any showcase scene description. Pills are the island's own pill view, drawn only; an
// application's icon comes from `appIcon` (the bell glyph when it answers a null image or is unset).
class ShowcasePainter final {
public:
    ShowcasePainter();
    ~ShowcasePainter();
    ShowcasePainter(const ShowcasePainter&) = delete;
    ShowcasePainter& operator=(const ShowcasePainter&) = delete;

    void setAppIcon(std::function<QImage(const QString& appId)> appIcon);

    // Paints `root` in the painter's current coordinates (stage points for a scene).
    void paint(QPainter& painter, const ShowcaseLayer& root);

    // The outline of a shape layer in its own coordinates (0, 0 at its frame's top left).
    static QPainterPath shapePath(const ShowcaseLayer& layer);

private:
    void paintLayer(QPainter& p, const ShowcaseLayer& l, double opacity);
    void paintBlurred(QPainter& p, const ShowcaseLayer& l, double opacity);
    void paintOwn(QPainter& p, const ShowcaseLayer& l);
    void paintPill(QPainter& p, const ShowcaseLayer& l);
    void paintAppIcon(QPainter& p, const ShowcaseLayer& l);
    const QImage& pillImage(const PillContent& content);

    std::function<QImage(const QString&)> m_appIcon;
    PillServices m_services;
    struct CachedPill {
        PillContent content;
        QImage image;
    };
    std::vector<CachedPill> m_pills;
    QHash<QString, QImage> m_icons;
};

} // namespace vesk
