#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QPointF>
#include <QRectF>

#include <functional>
#include <memory>
#include <initializer_list>
#include <optional>
#include <vector>

#include <xcb/xcb.h>

class QSocketNotifier;

namespace vesk {

// A backend's own connection to the X server ($DISPLAY), read inside Qt's event loop: a socket
// notifier hands every event to the handler, nothing is polled. Errors never end the process: a
// request that fails answers nothing (replies come back empty, checked requests report the code)
// and stray error events are dropped. Main thread only.
class XcbConnection final : public QObject {
    Q_OBJECT
public:
    using EventHandler = std::function<void(const xcb_generic_event_t& event)>;

    explicit XcbConnection(EventHandler handler, QObject* parent = nullptr);
    ~XcbConnection() override;

    bool isConnected() const { return m_connection != nullptr; }
    QString unavailableReason() const { return m_reason; }
    xcb_connection_t* get() const { return m_connection; }
    quint32 root() const;
    xcb_screen_t* screen() const { return m_screen; }

    // The atom of `name`, interned once and then cached; 0 without a connection.
    quint32 atom(const char* name);
    // Atoms of several names in one round trip (cached like `atom`).
    void internAtoms(std::initializer_list<const char*> names);

    // A window property's items of 32 bits (CARDINAL, WINDOW, ATOM); none when the window or the
    // property is missing or has another format.
    std::optional<std::vector<quint32>> property32(quint32 window, quint32 property, quint32 type);

    // Events that arrived while a reply was awaited wait in the connection's queue, where the
    // socket notifier no longer sees them: call this after waiting outside the event handler.
    void dispatchQueuedLater();
    // One round trip, then every event the server sent before it is handed to the handler now.
    void dispatchAllSentNow();

    // X pixels (origin top-left of the root window) to the island's coordinates (points, origin
    // bottom-left of the primary screen, y up).
    static QPointF toIsland(const QPointF& pixel);
    static QRectF toIsland(const QRectF& pixels);

private:
    void dispatch();

    xcb_connection_t* m_connection = nullptr;
    xcb_screen_t* m_screen = nullptr;
    QString m_reason;
    EventHandler m_handler;
    std::unique_ptr<QSocketNotifier> m_notifier;
    QHash<QByteArray, quint32> m_atoms;
    bool m_dispatchPosted = false;
};

} // namespace vesk
