#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace vesk {

// The square icon of the notifying application: its icon stretched to the square, or a white bell
// on a rounded blue tile when there is none.
class NotificationAppIcon final : public QWidget {
    Q_OBJECT
public:
    using IconLookup = std::function<std::optional<QImage>(const QString& key)>;

    NotificationAppIcon(IconLookup lookup, std::optional<QString> iconKey, double size, QWidget* parent = nullptr);

    void setIconKey(std::optional<QString> iconKey);
    double edge() const { return m_size; }
    static void paintIcon(QPainter& painter, const QRectF& square, const std::optional<QImage>& icon);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    IconLookup m_lookup;
    std::optional<QString> m_key;
    double m_size;
};

} // namespace vesk
