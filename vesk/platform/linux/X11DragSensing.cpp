#include "vesk/platform/linux/X11DragSensing.h"

#include "vesk/platform/linux/UriList.h"

#include <QGuiApplication>
#include <QSysInfo>

#include <cstdlib>

#include <xcb/xcb.h>
#include <xcb/xfixes.h>

namespace vesk {

namespace {

// Far more than any list of dragged files; a longer answer counts as no files.
constexpr quint32 maxAnswerWords = 1 << 20;
// Asking again: how often, and how long to wait for each answer.
constexpr int maxTries = 6;
constexpr int retryIntervalMs = 200;

// Whether `window` was made by this process's Qt connection (Qt drags from its own selection window):
// X hands each client a range of ids of its own.
bool madeByOurQt(quint32 window)
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return false;
    const xcb_setup_t* setup = xcb_get_setup(x11->connection());
    return setup && (window & ~setup->resource_id_mask) == setup->resource_id_base;
}

} // namespace

X11DragSensing::X11DragSensing(QObject* parent)
    : DragSensing(parent)
    , m_x([this](const xcb_generic_event_t& e) { handle(e); })
{
    if (!m_x.isConnected())
        return;
    xcb_connection_t* c = m_x.get();
    const xcb_query_extension_reply_t* fixes = xcb_get_extension_data(c, &xcb_xfixes_id);
    if (!fixes || !fixes->present)
        return;
    m_xfixesEventBase = fixes->first_event;
    // XFixes must be told the version the client speaks before anything else.
    std::free(xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, 5, 0), nullptr));
    m_x.internAtoms({"XdndSelection", "text/uri-list", "VESK_DRAG_FILES", "INCR"});
    m_requestor = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, m_requestor, m_x.root(), -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_xfixes_select_selection_input(c, m_requestor, m_x.atom("XdndSelection"),
                                      XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER
                                          | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY
                                          | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
    xcb_flush(c);
    m_available = true;
    m_retry.setSingleShot(true);
    m_retry.setInterval(retryIntervalMs);
    connect(&m_retry, &QTimer::timeout, this, &X11DragSensing::askAgain);
    m_x.dispatchQueuedLater();
}

X11DragSensing::~X11DragSensing()
{
    if (m_requestor)
        xcb_destroy_window(m_x.get(), m_requestor);
}

void X11DragSensing::handle(const xcb_generic_event_t& event)
{
    const quint8 type = event.response_type & 0x7f;
    if (type == quint8(m_xfixesEventBase + XCB_XFIXES_SELECTION_NOTIFY)) {
        const auto& notify = reinterpret_cast<const xcb_xfixes_selection_notify_event_t&>(event);
        ++m_changeCount;
        m_files.clear();
        m_asking = false;
        m_askedNow = false;
        m_retry.stop();
        m_tries = 0;
        // A drag out of this application's own windows is no other application's drag: no files.
        if (notify.subtype == XCB_XFIXES_SELECTION_EVENT_SET_SELECTION_OWNER && notify.owner != 0
            && !madeByOurQt(notify.owner)) {
            m_ownerTimestamp = notify.selection_timestamp;
            requestFiles(m_ownerTimestamp);
        }
        emit changed();
    } else if (type == XCB_SELECTION_NOTIFY) {
        const auto& notify = reinterpret_cast<const xcb_selection_notify_event_t&>(event);
        // Any answer to a request for this owner counts, also one that comes after a later request
        // went out (a busy source answers late); an earlier drag's answer carries another time.
        const bool forThisOwner = notify.time == m_ownerTimestamp || (m_askedNow && notify.time == XCB_CURRENT_TIME);
        if (notify.requestor == m_requestor && notify.selection == m_x.atom("XdndSelection") && m_asking
            && forThisOwner) {
            readAnswer(notify.property);
            if (!m_files.isEmpty()) {
                m_asking = false;
                m_retry.stop();
            } else if (m_tries < maxTries) {
                m_retry.start();
            }
        }
    }
}

void X11DragSensing::requestFiles(quint32 timestamp)
{
    // The answer arrives later as SelectionNotify; nothing waits for the dragging application.
    m_asking = true;
    m_askedNow = m_askedNow || timestamp == XCB_CURRENT_TIME;
    ++m_tries;
    m_retry.start(); // also when no answer comes
    xcb_convert_selection(m_x.get(), m_requestor, m_x.atom("XdndSelection"), m_x.atom("text/uri-list"),
                          m_x.atom("VESK_DRAG_FILES"), timestamp);
    xcb_flush(m_x.get());
}

void X11DragSensing::askAgain()
{
    if (m_tries >= maxTries)
        return;
    // Alternate the owner's own time stamp with "now", which sources that do not keep drag times
    // take as the current drag.
    requestFiles(m_tries % 2 ? XCB_CURRENT_TIME : m_ownerTimestamp);
}

void X11DragSensing::readAnswer(quint32 property)
{
    if (property == XCB_ATOM_NONE)
        return; // refused: the drag carries no URI list
    xcb_connection_t* c = m_x.get();
    const auto cookie = xcb_get_property(c, 1, m_requestor, property, XCB_GET_PROPERTY_TYPE_ANY, 0, maxAnswerWords);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(c, cookie, nullptr);
    if (!reply)
        return;
    const bool whole = reply->format == 8 && reply->bytes_after == 0 && reply->type != m_x.atom("INCR");
    if (whole) {
        const QByteArray list(static_cast<const char*>(xcb_get_property_value(reply)), xcb_get_property_value_length(reply));
        m_files = UriList::localFiles(list, QSysInfo::machineHostName());
    }
    std::free(reply);
}

} // namespace vesk
