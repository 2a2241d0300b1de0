#pragma once

#include "vesk/platform/DragSensing.h"
#include "vesk/platform/linux/XcbConnection.h"

#include <QSet>
#include <QTimer>

#include <optional>
#include <vector>

namespace vesk {

// Drags between X clients (XDND): the drag's source owns the XdndSelection selection while it
// drags. XFixes tells the backend's own X connection each time that selection changes owner (the
// change count); each new owner is asked, without waiting, for its data as "text/uri-list", and
// the local files in the answer are kept until the next change. A source that refuses or does not
// answer is asked again a few times while it still owns the drag: a Qt source answers only
// requests stamped with the time of its latest drag step, which moves while the drag goes on, so
// the times of the pointer's latest raw events are tried too. Having asked with every time there
// was without files, it traces "drag sensing: stopped asking, no files" and waits for new input. An
// answer that comes in pieces (INCR) leaves the drag without files. The left button's presses are
// read on the same connection (XInput 2 raw events), so a press and the drag it starts keep the
// server's order whichever of the application's connections reads its news first.
class X11DragSensing final : public DragSensing {
    Q_OBJECT
public:
    explicit X11DragSensing(QObject* parent = nullptr);
    ~X11DragSensing() override;

    bool isAvailable() const override { return m_available; }
    int changeCount() const override { return m_changeCount; }
    // Reads what the server has sent so far first (one round trip): the press just read on another
    // connection is then read here too.
    int changeCountAtPress() override;
    QList<QUrl> draggedFiles() const override { return m_files; }

private:
    void selectPresses();
    void handle(const xcb_generic_event_t& event);
    void requestFiles(const std::vector<quint32>& timestamps);
    void readAnswer(quint32 property);
    void askAgain();

    XcbConnection m_x;
    bool m_available = false;
    quint8 m_xfixesEventBase = 0;
    quint8 m_xiOpcode = 0; // 0: presses are not read here
    int m_changeCountAtPress = 0;
    bool m_readingNow = false; // changes found while reading on request are announced later
    quint32 m_requestor = 0; // our invisible window that receives the answers
    // Requests for the current owner await answers; the times they carried.
    bool m_asking = false;
    QSet<quint32> m_asked;
    quint32 m_ownerTimestamp = 0;
    std::vector<quint32> m_inputTimes; // pointer input while asking, oldest first
    int m_tries = 0;
    bool m_stoppedAsking = false; // traced once per stop, not for each input after the last round
    QTimer m_retry;
    int m_changeCount = 0;
    QList<QUrl> m_files;
};

} // namespace vesk
