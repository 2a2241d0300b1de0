#include "vesk/platform/linux/XcbConnection.h"

#include "vesk/platform/linux/QtScreens.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSocketNotifier>

#include <cstdlib>
#include <vector>

#include <xcb/xcb.h>

namespace vesk {

namespace {

double pixelRatio()
{
    const QScreen* primary = qGuiApp ? QGuiApplication::primaryScreen() : nullptr;
    return primary && primary->devicePixelRatio() > 0 ? primary->devicePixelRatio() : 1.0;
}

} // namespace

XcbConnection::XcbConnection(EventHandler handler, QObject* parent)
    : QObject(parent)
    , m_handler(std::move(handler))
{
    int screenNumber = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
    if (!c || xcb_connection_has_error(c)) {
        if (c)
            xcb_disconnect(c);
        m_reason = QStringLiteral("no X server to connect to (DISPLAY is not set or refused)");
        return;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; it.rem && i < screenNumber; ++i)
        xcb_screen_next(&it);
    if (!it.rem) {
        xcb_disconnect(c);
        m_reason = QStringLiteral("the X server has no screen %1").arg(screenNumber);
        return;
    }
    m_connection = c;
    m_screen = it.data;
    m_notifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(c), QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &XcbConnection::dispatch);
}

XcbConnection::~XcbConnection()
{
    m_notifier.reset();
    if (m_connection)
        xcb_disconnect(m_connection);
}

quint32 XcbConnection::root() const
{
    return m_screen ? m_screen->root : 0;
}

quint32 XcbConnection::atom(const char* name)
{
    internAtoms({name});
    return m_atoms.value(QByteArray(name));
}

void XcbConnection::internAtoms(std::initializer_list<const char*> names)
{
    if (!m_connection)
        return;
    std::vector<std::pair<QByteArray, xcb_intern_atom_cookie_t>> asked;
    for (const char* name : names) {
        const QByteArray key(name);
        if (!m_atoms.contains(key))
            asked.emplace_back(key, xcb_intern_atom(m_connection, 0, uint16_t(key.size()), key.constData()));
    }
    for (auto& [key, cookie] : asked) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(m_connection, cookie, nullptr);
        if (reply) {
            m_atoms.insert(key, reply->atom);
            std::free(reply);
        }
    }
}

std::optional<std::vector<quint32>> XcbConnection::property32(quint32 window, quint32 property, quint32 type)
{
    if (!m_connection || !property)
        return std::nullopt;
    // 4096 items are far beyond any list this code reads (client lists included).
    const auto cookie = xcb_get_property(m_connection, 0, window, property, type, 0, 4096);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(m_connection, cookie, nullptr);
    if (!reply)
        return std::nullopt;
    std::optional<std::vector<quint32>> out;
    if (reply->format == 32 && reply->type == type) {
        const auto* data = static_cast<const quint32*>(xcb_get_property_value(reply));
        out.emplace(data, data + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return out;
}

void XcbConnection::dispatchQueuedLater()
{
    if (!m_connection || m_dispatchPosted)
        return;
    m_dispatchPosted = true;
    QMetaObject::invokeMethod(this, &XcbConnection::dispatch, Qt::QueuedConnection);
}

void XcbConnection::dispatchAllSentNow()
{
    if (!m_connection || xcb_connection_has_error(m_connection))
        return;
    // The reply comes after every event the server queued for us before the request.
    std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    dispatch();
}

void XcbConnection::dispatch()
{
    m_dispatchPosted = false;
    if (!m_connection)
        return;
    if (xcb_connection_has_error(m_connection)) {
        // The server went away: stay quiet rather than spin on a dead socket.
        m_notifier->setEnabled(false);
        return;
    }
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
        // Errors of unchecked requests (a window that vanished meanwhile) are expected; dropped.
        if (event->response_type != 0 && m_handler)
            m_handler(*event);
        std::free(event);
    }
    xcb_flush(m_connection);
}

QPointF XcbConnection::toIsland(const QPointF& pixel)
{
    return QtScreens::toBottomLeft(pixel / pixelRatio());
}

QRectF XcbConnection::toIsland(const QRectF& pixels)
{
    const double r = pixelRatio();
    return QtScreens::toBottomLeft(QRectF(pixels.x() / r, pixels.y() / r, pixels.width() / r, pixels.height() / r));
}

} // namespace vesk
