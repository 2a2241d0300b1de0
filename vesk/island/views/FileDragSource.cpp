/*
 * Lets one file be dragged out of the island, or clicked. A press stores its position, a move
 * beyond dragThreshold runs startDrag(), and a release without a drag counts as a click.
 * startDrag() blocks until the drag session is over and then hands the result to sessionEnded(),
 * which resets the state for the next press. During the session an event filter on the application
 * hides the drag from this program's own drop areas.
 */
#include "vesk/island/views/FileDragSource.h"

#include "vesk/island/drawing/NotchShape.h"
#include "vesk/island/model/IslandTrace.h"
#include "vesk/island/motion/AnimationEngine.h"

#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QImageReader>
#include <QLineF>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include <cmath>

namespace vesk {

FileDragSource::FileDragSource(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
}

FileDragSource::~FileDragSource()
{
    // startDrag sets m_dragging before it installs the filter, so a widget destroyed during a
    // session takes its filter with it.
    if (m_dragging)
        qApp->removeEventFilter(this);
}

// Empty callbacks become functions that do nothing, so the rest of the class calls them unchecked.
// Without a URL dragging is off, but clicks still work.
void FileDragSource::configure(const QUrl& url, std::function<void()> onClick, std::function<void()> onDragBegan,
                               std::function<void(bool)> onDragEnded)
{
    m_url = url.isEmpty() ? std::nullopt : std::optional<QUrl>(url);
    m_onClick = onClick ? std::move(onClick) : [] {};
    m_onDragBegan = onDragBegan ? std::move(onDragBegan) : [] {};
    m_onDragEnded = onDragEnded ? std::move(onDragEnded) : [](bool) {};
}

// An empty runner means the normal QDrag::exec.
void FileDragSource::setDragRunner(DragRunner runner)
{
    m_runner = std::move(runner);
}

QPixmap FileDragSource::dragImage(const QUrl& url, double dpr)
{
    dpr = std::max(1.0, finiteOrZero(dpr));
    const QString path = url.isLocalFile() ? url.toLocalFile() : QString();
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize full = reader.size();
    if (!path.isEmpty() && full.isValid() && full.width() > 0) {
        const double w = 140;
        // Keeps the proportions at a width of 140: a 4000 × 3000 picture becomes 140 × 105, or 280
        // × 210 pixels at a ratio of 2.
        const double h = std::max(1.0, double(std::lround(full.height() * 140.0 / full.width())));
        const QSize pixels(int(std::ceil(w * dpr)), int(std::ceil(std::min(h, 4096.0) * dpr)));
        // Only scales down while reading, which avoids holding a large picture at full size; a
        // smaller one is enlarged by the painter.
        if (pixels.width() < full.width())
            reader.setScaledSize(pixels);
        const QImage picture = reader.read();
        if (!picture.isNull()) {
            QPixmap out(pixels);
            // Set before painting, so the painter works in logical units and the box can be 140
            // wide at each ratio.
            out.setDevicePixelRatio(dpr);
            out.fill(Qt::transparent);
            QPainter p(&out);
            p.setRenderHint(QPainter::Antialiasing);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            const QRectF box(0, 0, w, std::min(h, 4096.0));
            p.setClipPath(RoundedRectShape{8}.path(box));
            p.drawImage(box, picture);
            return out;
        }
    }
    // Reached for URLs that aren't local and for files that can't be read as a picture.
    static QFileIconProvider icons;
    const QIcon icon = icons.icon(QFileInfo(path));
    return icon.pixmap(QSize(32, 32), dpr);
}

void FileDragSource::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_downAt = event->scenePosition();
    m_dragging = false;
    event->accept();
}

void FileDragSource::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    if (!m_downAt || m_dragging || !m_url)
        return;
    if (QLineF(*m_downAt, event->scenePosition()).length() <= dragThreshold)
        return; // a small wobble stays a click
    startDrag();
}

// The press is forgotten before the callback runs, and no member is touched after it.
void FileDragSource::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    const bool click = !m_dragging && m_downAt.has_value();
    m_downAt.reset();
    if (click)
        m_onClick();
}

void FileDragSource::startDrag()
{
    m_dragging = true;
    auto* mime = new QMimeData;
    mime->setUrls({*m_url});
    QPointer<FileDragSource> self(this);
    QDrag drag(this);
    drag.setMimeData(mime);
    const QPixmap image = dragImage(*m_url, devicePixelRatioF());
    drag.setPixmap(image);
    const QSizeF size = image.deviceIndependentSize();
    // Holds the image by its centre, in logical units: (70, 53) for 140 × 105.
    drag.setHotSpot(QPoint(int(std::lround(size.width() / 2)), int(std::lround(size.height() / 2))));

    Trace::fileDragStarted();
    m_onDragBegan();
    if (!self)
        return;
    // Offered to no target of this application: our own drop areas never see it.
    qApp->installEventFilter(this);
    // Offers a copy and nothing else, so a target can't ask to move the file away.
    const Qt::DropAction result = m_runner ? m_runner(drag) : drag.exec(Qt::CopyAction, Qt::CopyAction);
    if (!self)
        return;
    qApp->removeEventFilter(this);
    sessionEnded(result);
}

void FileDragSource::sessionEnded(Qt::DropAction operation)
{
    m_dragging = false;
    // Without this, a later move with no new press could start another drag.
    m_downAt.reset();
    const bool dropped = operation != Qt::IgnoreAction;
    Trace::fileDragEnded(dropped);
    m_onDragEnded(dropped);
}

bool FileDragSource::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        // The cast holds because all three event types derive from QDropEvent; QDragLeaveEvent
        // doesn't, so it can't join these cases. Drags from other sources pass through.
        if (static_cast<QDropEvent*>(event)->source() == this) {
            event->ignore();
            return true;
        }
        break;
    default: break;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace vesk
