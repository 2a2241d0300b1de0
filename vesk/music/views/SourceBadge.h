#pragma once

#include <QImage>
#include <QWidget>

#include <functional>
#include <optional>

namespace vesk {

// The icon of the application or site a track plays in, over the corner of its artwork, with a
// soft shadow; nothing when no icon is known. The icon is asked for at every paint, so a site
// icon that arrives later shows from the next redraw on. The widget reaches `margin` beyond the
// badge on every side for the shadow: place it with `placeAt`.
class SourceBadge final : public QWidget {
    Q_OBJECT
public:
    using IconSource = std::function<std::optional<QImage>(const std::optional<QString>& key)>;
    using NameSource = std::function<QString(const std::optional<QString>& sourceID)>;

    static constexpr int margin = 3;

    SourceBadge(double size, IconSource icon, NameSource name, QWidget* parent = nullptr);

    void setSourceID(const std::optional<QString>& sourceID);
    const std::optional<QString>& sourceID() const { return m_sourceID; }
    // Puts the badge's own square (not its shadow margin) with its top-left corner at `topLeft`.
    void placeAt(QPointF topLeft);
    // The icon drawn now, if any.
    std::optional<QImage> icon() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_size;
    IconSource m_icon;
    NameSource m_name;
    std::optional<QString> m_sourceID;
};

} // namespace vesk
