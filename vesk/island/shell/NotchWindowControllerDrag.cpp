// Files dragged by other applications toward the notch: the drop phase follows the pointer while
// the left button is held, and a release over the zones delivers the files once.
#include "vesk/island/shell/NotchWindowController.h"

#include "vesk/core/DropModel.h"
#include "vesk/core/Trace.h"
#include "vesk/platform/DragSensing.h"
#include "vesk/platform/GlobalInput.h"

#include <cmath>

namespace vesk {

void NotchWindowController::startDragWatch()
{
    if (!m_platform.drag || !m_platform.input)
        return;
    // As of the press in the display server's order, not as of reading it: a busy machine may
    // read the drag that press started first, or the press only after the drag.
    m_dragChangeCount = m_platform.drag->changeCountAtPress();
    m_dropDelivered = false;
    scheduleDragPoll();
}

void NotchWindowController::followDragActivity()
{
    if (!m_platform.drag || !m_platform.input || !(m_platform.input->pressedMouseButtons() & Qt::LeftButton))
        return;
    // Held while another drag is under way: watched even when its press never came as a press
    // outside (read late, when the pointer was already over the island).
    if (!m_dragPoll.isPending() && m_platform.drag->changeCount() != m_platform.drag->changeCountAtPress())
        startDragWatch();
}

void NotchWindowController::scheduleDragPoll()
{
    QPointer<NotchWindowController> self(this);
    m_dragPoll = m_scheduler->schedule(dragPollInterval, [self] {
        if (self)
            self->pollDrag();
    });
}

void NotchWindowController::pollDrag()
{
    if (!m_platform.drag || !m_platform.input || !m_drop)
        return;
    QPointer<NotchWindowController> self(this);
    if (!(m_platform.input->pressedMouseButtons() & Qt::LeftButton)) {
        // Released: the poll ends here.
        m_dragPoll.cancel();
        if (m_drop->phase().value() == DropModel::Phase::zones) {
            const double x = m_platform.input->pointerLocation().x();
            const QList<QUrl> files = m_platform.drag->draggedFiles();
            const bool airDrop = m_model->geometry().notchRect.center().x() > x;
            m_dropDelivery = m_scheduler->schedule(0.1, [self, files, airDrop] {
                if (self)
                    self->deliverDrop(files, airDrop);
            });
        }
        m_dropReset = m_scheduler->schedule(0.25, [self] {
            if (self)
                self->resetDropPhase();
        });
        return;
    }
    scheduleDragPoll();
    // Nothing is dragged yet, or not files: the phase stays as it is.
    if (m_platform.drag->changeCount() == m_dragChangeCount || m_platform.drag->draggedFiles().isEmpty())
        return;
    const QPointF p = m_platform.input->pointerLocation();
    const NotchGeometry& g = m_model->geometry();
    DropModel::Phase phase = DropModel::Phase::none;
    if (m_drop->phase().value() == DropModel::Phase::zones && containsPointer(m_model->islandRect(), 12, p)) {
        phase = DropModel::Phase::zones;
    } else {
        const double dx = std::abs(p.x() - g.notchRect.center().x());
        const double dy = g.screenFrame.bottom() - p.y(); // below the top of the screen (y up)
        if (dx < g.notchRect.width() / 2 + 40 && dy < g.notchRect.height() + 60)
            phase = DropModel::Phase::zones;
        else if (dx < 260 && dy < 200)
            phase = DropModel::Phase::approach;
    }
    m_drop->phase().setIfChanged(phase);
    if (phase == DropModel::Phase::zones)
        setAcceptsMouse(true);
}

void NotchWindowController::resetDropPhase()
{
    if (!m_drop)
        return;
    const bool held = m_platform.input && (m_platform.input->pressedMouseButtons() & Qt::LeftButton);
    if (held)
        return;
    m_drop->phase().setIfChanged(DropModel::Phase::none);
    // After the release's own delivery: nothing more comes of this drag.
    Trace::write(QStringLiteral("notch: drag watch ended"));
}

} // namespace vesk
