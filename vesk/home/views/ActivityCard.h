#pragma once

#include "vesk/core/Activity.h"
#include "vesk/core/Clock.h"
#include "vesk/island/motion/AnimationEngine.h"

#include <QImage>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;

namespace vesk {
class NotificationAppIcon;
class PointerGlow;
}

namespace vesk::HomeUI {

// One entry of the activity tab as a glass card: the application's icon (or the activity's symbol
// on a tile), its source and age with the unread dot, the title and the detail, and for a running
// screen recording a Stop button. A click anywhere else on the card calls `onTap`.
class ActivityCard final : public QWidget {
    Q_OBJECT
public:
    using IconLookup = std::function<std::optional<QImage>(const QString& key)>;

    static constexpr double cardHeight = 58;
    static constexpr double radius = 14; // max(panel radius − 18, 10)
    static constexpr double iconSide = 34;
    static QColor glowBlue();   // 10, 132, 255
    static QColor unreadDot();  // 143, 180, 255
    static QColor callRed();    // 255, 69, 58

    // Who the card names as its source.
    static QString sourceLabel(const Activity& activity);
    // The notification's body (without a web messenger's host parts), else the subtitle.
    static QString detailText(const Activity& activity);
    // The key of the application icon of a notification; none without one.
    static std::optional<QString> iconKey(const Activity& activity);
    // The symbol drawn without notification data.
    static QString symbol(const Activity& activity);
    static bool hasStop(const Activity& activity);

    struct Options {
        Clock now;
        IconLookup appIcon;
        AnimationEngine* engine = nullptr;
        // Earlier cards carry their own pointer glow; live ones get it from their clearable row.
        bool pointerGlow = false;
    };

    ActivityCard(Activity activity, std::function<void()> onTap, std::function<void()> onStop, Options options,
                 QWidget* parent = nullptr);

    const Activity& activity() const { return m_activity; }
    QAbstractButton* stopButton() const { return m_stop; }
    NotificationAppIcon* appIcon() const { return m_icon; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool isNotification() const;
    QRectF iconRect() const;

    Activity m_activity;
    std::function<void()> m_onTap;
    Options m_options;
    NotificationAppIcon* m_icon = nullptr;
    QAbstractButton* m_stop = nullptr;
    PointerGlow* m_glow = nullptr;
    bool m_pressed = false;
};

} // namespace vesk::HomeUI
