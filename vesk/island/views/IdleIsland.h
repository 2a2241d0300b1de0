#pragma once

#include <QWidget>

#include <functional>

namespace vesk {

// The resting island on a display that does not show the island: a black capsule with a faint
// edge where the display has no notch, an all but invisible plate over a hardware notch. The
// whole rectangle takes the click.
class IdleIsland final : public QWidget {
    Q_OBJECT
public:
    IdleIsland(bool visible, std::function<void()> onClick, QWidget* parent = nullptr);

    bool isDrawn() const { return m_visible; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool m_visible;
    std::function<void()> m_onClick;
};

} // namespace vesk
