#pragma once

#include "vesk/platform/DragSensing.h"
#include "vesk/platform/linux/XcbConnection.h"

#include <QTimer>

#include <optional>

namespace vesk {

// Drags between X clients (XDND): the drag's source owns the XdndSelection selection while it
// drags. XFixes tells the backend's own X connection each time that selection changes owner (the
// change count); each new owner is asked once, without waiting, for its data as "text/uri-list",
// and the local files in the answer are kept until the next change. A source that refuses or does
// not answer is asked again a few times while it still owns the drag: a Qt source answers only
// requests stamped with the time of its latest drag step, which moves while the drag goes on. An
// answer that comes in pieces (INCR) leaves the drag without files.
class X11DragSensing final : public DragSensing {
    Q_OBJECT
public:
    explicit X11DragSensing(QObject* parent = nullptr);
    ~X11DragSensing() override;

    bool isAvailable() const override { return m_available; }
    int changeCount() const override { return m_changeCount; }
    QList<QUrl> draggedFiles() const override { return m_files; }

private:
    void handle(const xcb_generic_event_t& event);
    void requestFiles(quint32 timestamp);
    void readAnswer(quint32 property);
    void askAgain();

    XcbConnection m_x;
    bool m_available = false;
    quint8 m_xfixesEventBase = 0;
    quint32 m_requestor = 0; // our invisible window that receives the answers
    // A request for the current owner awaits its answer; one of them asked at "now".
    bool m_asking = false;
    bool m_askedNow = false;
    quint32 m_ownerTimestamp = 0;
    int m_tries = 0;
    QTimer m_retry;
    int m_changeCount = 0;
    QList<QUrl> m_files;
};

} // namespace vesk
