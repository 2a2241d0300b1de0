#pragma once

#include <QPixmap>
#include <QPointF>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

class QDrag;

namespace vesk {

// Turns an area of a view into something that is either clicked or dragged out as a file: a plain
// click runs `onClick`; pulling the pointer more than 4 points away starts a real file drag (file
// URL on the drag data, a thumbnail or the file's icon under the pointer) that can be dropped into a
// file manager or another application. Inside this application the drag is offered to no one, so
// the island's own drop targets never take it. Transparent: it draws nothing itself.
class FileDragSource final : public QWidget {
    Q_OBJECT
public:
    explicit FileDragSource(QWidget* parent = nullptr);
    ~FileDragSource() override;

    // Copies the four fields in; `url` stays none until the first configure.
    void configure(const QUrl& url, std::function<void()> onClick, std::function<void()> onDragBegan,
                   std::function<void(bool)> onDragEnded);

    std::optional<QUrl> url() const { return m_url; }
    bool isPressed() const { return m_downAt.has_value(); }
    bool isDragging() const { return m_dragging; }

    // A press that moves further than this (in points) becomes a drag.
    static constexpr double dragThreshold = 4;

    // The image under the pointer: the file's picture scaled to 140 points wide (height rounded,
    // halves away from zero) with corners of radius 8; the file's icon when it is no picture.
    static QPixmap dragImage(const QUrl& url, double devicePixelRatio = 1);

    // Runs this source's drag sessions and answers the operation each ended with. The default runs
    // QDrag::exec; tests install their own.
    using DragRunner = std::function<Qt::DropAction(QDrag&)>;
    void setDragRunner(DragRunner runner);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void startDrag();
    void sessionEnded(Qt::DropAction operation);

    std::optional<QUrl> m_url;
    std::function<void()> m_onClick = [] {};
    std::function<void()> m_onDragBegan = [] {};
    std::function<void(bool)> m_onDragEnded = [](bool) {};
    std::optional<QPointF> m_downAt; // window coordinates of the press
    bool m_dragging = false;
    DragRunner m_runner;
};

} // namespace vesk
