#include "vesk/platform/linux/X11DragSensing.h"

#include "vesk/core/Trace.h"
#include "vesk/platform/linux/UriList.h"

#include <QGuiApplication>
#include <QSysInfo>

#include <algorithm>
#include <cstdlib>

#include <xcb/xcb.h>
#include <xcb/xfixes.h>
#include <xcb/xinput.h>

namespace vesk {

namespace {

// Far more than any list of dragged files; a longer answer counts as no files.
constexpr quint32 maxAnswerWords = 1 << 20;
// Asking again: how often, and how long to wait for each answer.
constexpr int maxTries = 6;
// Input times kept per drag, and how many of them one round asks with (newest first).
constexpr std::size_t maxInputTimes = 32;
constexpr int timesPerRound = 4;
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
    selectPresses();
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

void X11DragSensing::selectPresses()
{
    xcb_connection_t* c = m_x.get();
    const xcb_query_extension_reply_t* xi = xcb_get_extension_data(c, &xcb_input_id);
    if (!xi || !xi->present)
        return;
    // Raw events reach the root window during other clients' grabs (a drag holds one) from 2.1 on.
    xcb_input_xi_query_version_reply_t* version =
        xcb_input_xi_query_version_reply(c, xcb_input_xi_query_version(c, 2, 2), nullptr);
    const bool recent = version && (version->major_version > 2 || (version->major_version == 2 && version->minor_version >= 1));
    std::free(version);
    if (!recent)
        return;
    struct {
        xcb_input_event_mask_t head;
        quint32 mask;
    } select = {};
    select.head.deviceid = XCB_INPUT_DEVICE_ALL_MASTER;
    select.head.mask_len = 1;
    select.mask = XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_MOTION;
    xcb_generic_error_t* error = xcb_request_check(c, xcb_input_xi_select_events_checked(c, m_x.root(), 1, &select.head));
    if (error) {
        std::free(error);
        return;
    }
    m_xiOpcode = xi->major_opcode;
}

int X11DragSensing::changeCountAtPress()
{
    if (!m_xiOpcode)
        return m_changeCount; // without the presses' order: the count as it is read
    m_readingNow = true;
    m_x.dispatchAllSentNow();
    m_readingNow = false;
    return m_changeCountAtPress;
}

void X11DragSensing::handle(const xcb_generic_event_t& event)
{
    const quint8 type = event.response_type & 0x7f;
    if (type == XCB_GE_GENERIC && m_xiOpcode) {
        const auto& ge = reinterpret_cast<const xcb_ge_generic_event_t&>(event);
        if (ge.extension != m_xiOpcode)
            return;
        // Raw motion shares the press's layout up to the time stamp.
        const auto& raw = reinterpret_cast<const xcb_input_raw_button_press_event_t&>(event);
        if (ge.event_type == XCB_INPUT_RAW_BUTTON_PRESS && raw.detail == 1)
            m_changeCountAtPress = m_changeCount;
        // While a drag's files are still unknown: the times its source may stamp its steps with.
        if ((ge.event_type == XCB_INPUT_RAW_BUTTON_PRESS || ge.event_type == XCB_INPUT_RAW_MOTION) && m_asking) {
            if (m_inputTimes.size() == maxInputTimes)
                m_inputTimes.erase(m_inputTimes.begin());
            m_inputTimes.push_back(raw.time);
            if (!m_retry.isActive())
                m_retry.start();
        }
    } else if (type == quint8(m_xfixesEventBase + XCB_XFIXES_SELECTION_NOTIFY)) {
        const auto& notify = reinterpret_cast<const xcb_xfixes_selection_notify_event_t&>(event);
        ++m_changeCount;
        m_files.clear();
        m_asking = false;
        m_asked.clear();
        m_inputTimes.clear();
        m_retry.stop();
        m_tries = 0;
        m_stoppedAsking = false;
        // A drag out of this application's own windows is no other application's drag: no files.
        if (notify.subtype == XCB_XFIXES_SELECTION_EVENT_SET_SELECTION_OWNER && notify.owner != 0
            && !madeByOurQt(notify.owner)) {
            m_ownerTimestamp = notify.selection_timestamp;
            requestFiles({m_ownerTimestamp});
        }
        // Read on request, the caller is busy with the press: it hears of the drag on its next turn.
        if (m_readingNow)
            QMetaObject::invokeMethod(this, &DragSensing::changed, Qt::QueuedConnection);
        else
            emit changed();
    } else if (type == XCB_SELECTION_NOTIFY) {
        const auto& notify = reinterpret_cast<const xcb_selection_notify_event_t&>(event);
        // Any answer to a request for this owner counts, also one that comes after a later request
        // went out (a busy source answers late); an earlier drag's answer carries a time not asked
        // with since.
        const bool forThisOwner = m_asked.contains(notify.time);
        if (notify.requestor == m_requestor && notify.selection == m_x.atom("XdndSelection") && m_asking
            && forThisOwner) {
            readAnswer(notify.property);
            if (!m_files.isEmpty()) {
                m_asking = false;
                m_retry.stop();
            } else {
                m_retry.start();
            }
        }
    }
}

void X11DragSensing::requestFiles(const std::vector<quint32>& timestamps)
{
    // The answers arrive later as SelectionNotify; nothing waits for the dragging application.
    m_asking = true;
    m_stoppedAsking = false;
    ++m_tries;
    m_retry.start(); // also when no answer comes
    for (const quint32 timestamp : timestamps) {
        m_asked.insert(timestamp);
        xcb_convert_selection(m_x.get(), m_requestor, m_x.atom("XdndSelection"), m_x.atom("text/uri-list"),
                              m_x.atom("VESK_DRAG_FILES"), timestamp);
    }
    xcb_flush(m_x.get());
}

void X11DragSensing::askAgain()
{
    // A Qt source answers only a request stamped with the time of its latest step toward a drop
    // target (the time of a pointer event), or with the owner's time before its first such step:
    // read late, the first request finds the drag moved on. So each round asks with the newest
    // input times not asked with yet, and with "now" (other sources take it as the current drag).
    std::vector<quint32> times;
    for (auto t = m_inputTimes.rbegin(); t != m_inputTimes.rend() && int(times.size()) < timesPerRound; ++t)
        if (!m_asked.contains(*t) && std::find(times.begin(), times.end(), *t) == times.end())
            times.push_back(*t);
    if (!m_asked.contains(XCB_CURRENT_TIME))
        times.push_back(XCB_CURRENT_TIME);
    // Asked with every time there was: wait for the next input, up to the rounds allowed.
    if (times.empty() || m_tries >= maxTries + int(maxInputTimes) / timesPerRound) {
        if (!m_stoppedAsking)
            Trace::write(QStringLiteral("drag sensing: stopped asking, no files (") + QString::number(m_tries)
                         + QStringLiteral(" rounds)"));
        m_stoppedAsking = true;
        return;
    }
    requestFiles(times);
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
