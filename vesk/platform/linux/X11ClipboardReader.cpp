#include "vesk/platform/linux/X11ClipboardReader.h"

#include "vesk/platform/linux/ProcessApplication.h"

#include <QDeadlineTimer>
#include <QScopeGuard>

#include <xcb/res.h>
#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace vesk {

namespace {

template <class Reply>
using XcbReply = std::unique_ptr<Reply, decltype(&std::free)>;

template <class Reply>
XcbReply<Reply> own(Reply* reply)
{
    return XcbReply<Reply>(reply, &std::free);
}

const QString plainText = QStringLiteral("text/plain");
const QByteArray passwordHint = QByteArrayLiteral("x-kde-passwordManagerHint");

// Targets of the selection protocol itself, never contents.
bool protocolTarget(const QByteArray& name)
{
    static const QList<QByteArray> names{"TARGETS", "MULTIPLE", "TIMESTAMP", "SAVE_TARGETS", "DELETE",
                                         "INSERT_SELECTION", "INSERT_PROPERTY", "INCR"};
    return name.isEmpty() || names.contains(name);
}

// X11's names for text, best first; all of them are "text/plain" to a reader.
const QList<QByteArray>& textTargets()
{
    static const QList<QByteArray> names{"UTF8_STRING", "text/plain;charset=utf-8", "text/plain", "STRING", "TEXT",
                                         "COMPOUND_TEXT"};
    return names;
}

// Property chunks are read in pieces of this many 32-bit units.
constexpr quint32 chunkUnits = 256 * 1024;

} // namespace

const QStringList& X11ClipboardReader::fetchedTypes()
{
    static const QStringList types{QStringLiteral("text/uri-list"), QStringLiteral("image/png"),
                                   QStringLiteral("image/tiff")};
    return types;
}

X11ClipboardReader::X11ClipboardReader(std::function<bool(pid_t)> isBridge) : m_isBridge(std::move(isBridge))
{
    m_wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    m_connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(m_connection))
        return;
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
    if (!screen)
        return;
    m_window = xcb_generate_id(m_connection);
    // Property changes announce the pieces of an incremental transfer.
    const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
    m_selection = atom("CLIPBOARD");
    m_property = atom("VESK_CLIPBOARD");
    m_incr = atom("INCR");
    m_stamp = atom("VESK_TIME_STAMP");
    // An owner that quits or loses the clipboard mid-transfer never answers: hearing it go ends
    // the wait, so the next copy is read at once rather than after the whole wait.
    const xcb_query_extension_reply_t* fixes = xcb_get_extension_data(m_connection, &xcb_xfixes_id);
    if (fixes && fixes->present) {
        std::free(xcb_xfixes_query_version_reply(m_connection, xcb_xfixes_query_version(m_connection, 5, 0), nullptr));
        m_fixesEventBase = fixes->first_event;
        xcb_xfixes_select_selection_input(m_connection, m_window, m_selection,
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER
                                              | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY
                                              | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
    }
    xcb_flush(m_connection);
}

X11ClipboardReader::~X11ClipboardReader()
{
    if (m_connection)
        xcb_disconnect(m_connection);
    if (m_wake >= 0)
        ::close(m_wake);
}

bool X11ClipboardReader::connected() const
{
    return m_connection && !xcb_connection_has_error(m_connection) && m_window != 0 && m_wake >= 0;
}

void X11ClipboardReader::cancel()
{
    const uint64_t one = 1;
    if (m_wake >= 0)
        [[maybe_unused]] const auto written = ::write(m_wake, &one, sizeof one);
}

quint32 X11ClipboardReader::atom(const QByteArray& name)
{
    if (const auto it = m_atoms.constFind(name); it != m_atoms.constEnd())
        return *it;
    auto reply = own(xcb_intern_atom_reply(
        m_connection, xcb_intern_atom(m_connection, 0, uint16_t(name.size()), name.constData()), nullptr));
    const quint32 a = reply ? reply->atom : quint32(XCB_ATOM_NONE);
    if (a != XCB_ATOM_NONE) {
        m_atoms.insert(name, a);
        m_names.insert(a, name);
    }
    return a;
}

QByteArray X11ClipboardReader::atomName(quint32 a)
{
    if (const auto it = m_names.constFind(a); it != m_names.constEnd())
        return *it;
    auto reply = own(xcb_get_atom_name_reply(m_connection, xcb_get_atom_name(m_connection, a), nullptr));
    if (!reply)
        return {};
    const QByteArray name(xcb_get_atom_name_name(reply.get()), xcb_get_atom_name_name_length(reply.get()));
    m_names.insert(a, name);
    m_atoms.insert(name, a);
    return name;
}

std::optional<pid_t> X11ClipboardReader::ownerPid(quint32 window)
{
    const xcb_atom_t pidAtom = atom("_NET_WM_PID");
    if (pidAtom != XCB_ATOM_NONE) {
        auto reply = own(xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, window, pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr));
        if (reply && reply->format == 32 && xcb_get_property_value_length(reply.get()) >= 4)
            if (const auto pid = pid_t(*static_cast<const quint32*>(xcb_get_property_value(reply.get()))); pid > 0)
                return pid;
    }
    // The X server's own record of which local process opened the connection that made `window`.
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(m_connection, &xcb_res_id);
    if (!ext || !ext->present)
        return std::nullopt;
    xcb_res_client_id_spec_t spec{window, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
    auto reply = own(xcb_res_query_client_ids_reply(m_connection, xcb_res_query_client_ids(m_connection, 1, &spec), nullptr));
    if (!reply)
        return std::nullopt;
    for (auto it = xcb_res_query_client_ids_ids_iterator(reply.get()); it.rem; xcb_res_client_id_value_next(&it)) {
        if ((it.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) && it.data->length == 4)
            return pid_t(*xcb_res_client_id_value_value(it.data));
    }
    return std::nullopt;
}

bool X11ClipboardReader::ownerLeft(const void* event) const
{
    const auto* e = static_cast<const xcb_generic_event_t*>(event);
    if (m_fixesEventBase == 0 || (e->response_type & 0x7f) != quint8(m_fixesEventBase + XCB_XFIXES_SELECTION_NOTIFY))
        return false;
    // An owner taking the selection again with the same window (as some re-assert it) still answers.
    const auto* n = static_cast<const xcb_xfixes_selection_notify_event_t*>(event);
    return n->selection == m_selection && n->owner != m_asked;
}

template <class Wanted>
void* X11ClipboardReader::nextEvent(Wanted wanted, int waitMs)
{
    QDeadlineTimer deadline(waitMs);
    for (;;) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
            if (wanted(event))
                return event;
            const bool left = ownerLeft(event);
            std::free(event);
            if (left)
                return nullptr;
        }
        if (xcb_connection_has_error(m_connection))
            return nullptr;
        const qint64 left = deadline.remainingTime();
        if (left == 0)
            return nullptr;
        pollfd fds[2] = {{xcb_get_file_descriptor(m_connection), POLLIN, 0}, {m_wake, POLLIN, 0}};
        if (::poll(fds, 2, int(left)) < 0 && errno != EINTR)
            return nullptr;
        if (fds[1].revents & POLLIN)
            return nullptr;
    }
}

std::optional<quint32> X11ClipboardReader::serverTime(int waitMs)
{
    // Appending nothing changes nothing but still reports the change, with the server's time.
    xcb_change_property(m_connection, XCB_PROP_MODE_APPEND, m_window, m_stamp, XCB_ATOM_INTEGER, 32, 0, nullptr);
    xcb_flush(m_connection);
    const auto stamped = own(static_cast<xcb_property_notify_event_t*>(nextEvent(
        [&](xcb_generic_event_t* e) {
            if ((e->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
                return false;
            const auto* p = reinterpret_cast<xcb_property_notify_event_t*>(e);
            return p->window == m_window && p->atom == m_stamp;
        },
        waitMs)));
    if (!stamped)
        return std::nullopt;
    return stamped->time;
}

std::optional<qsizetype> X11ClipboardReader::takeProperty(quint32 requestor, qsizetype room, QByteArray& into, quint32* type)
{
    std::optional<qsizetype> size;
    quint32 offset = 0;
    qsizetype taken = 0;
    for (;;) {
        const auto units = quint32(std::min<qsizetype>(chunkUnits, (room - taken + 3) / 4));
        auto reply = own(xcb_get_property_reply(
            m_connection,
            xcb_get_property(m_connection, 0, requestor, m_property, XCB_GET_PROPERTY_TYPE_ANY, offset, units),
            nullptr));
        if (!reply) {
            size.reset();
            break;
        }
        *type = reply->type;
        const int length = xcb_get_property_value_length(reply.get());
        if (!size)
            size = length + qsizetype(reply->bytes_after);
        const qsizetype kept = std::min<qsizetype>(length, room - taken);
        into.append(static_cast<const char*>(xcb_get_property_value(reply.get())), kept);
        taken += kept;
        if (reply->bytes_after == 0 || length == 0 || taken >= room)
            break;
        offset += quint32(length / 4);
    }
    xcb_delete_property(m_connection, requestor, m_property);
    xcb_flush(m_connection);
    return size;
}

X11ClipboardReader::Transfer X11ClipboardReader::transfer(quint32 target, quint32 time, int answerWaitMs)
{
    // A window of this transfer's own: an owner still answering an earlier request, or sending
    // the pieces of one given up on, writes elsewhere.
    const xcb_window_t requestor = xcb_generate_id(m_connection);
    const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, requestor, xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root,
                      0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
    // An owner in the middle of an incremental transfer sends its next piece only when asked, by
    // the deletion of the last one, and would otherwise wait for it forever (xclip then answers no
    // one else either). Given up on, it is asked once more and finds the window gone: the error
    // ends its transfer. After a whole transfer both requests change nothing.
    const auto destroy = qScopeGuard([&] {
        xcb_delete_property(m_connection, requestor, m_property);
        xcb_destroy_window(m_connection, requestor);
        xcb_flush(m_connection);
    });
    xcb_convert_selection(m_connection, requestor, m_selection, target, m_property, time);
    xcb_flush(m_connection);
    const auto notify = own(static_cast<xcb_selection_notify_event_t*>(nextEvent(
        [&](xcb_generic_event_t* e) {
            if ((e->response_type & 0x7f) != XCB_SELECTION_NOTIFY)
                return false;
            const auto* n = reinterpret_cast<xcb_selection_notify_event_t*>(e);
            return n->requestor == requestor && n->selection == m_selection && n->target == target && n->time == time
                && (n->property == m_property || n->property == XCB_ATOM_NONE);
        },
        answerWaitMs)));
    if (!notify)
        return {Outcome::unanswered, {}, 0};
    // Only the owner asked knows the window; an answer counts while it still owns the clipboard.
    const auto owner = own(xcb_get_selection_owner_reply(m_connection, xcb_get_selection_owner(m_connection, m_selection), nullptr));
    if (!owner || owner->owner != m_asked)
        return {Outcome::unanswered, {}, 0};
    if (notify->property == XCB_ATOM_NONE)
        return {Outcome::refused, {}, 0};

    Transfer result;
    const std::optional<qsizetype> size = takeProperty(requestor, maxTypeBytes, result.bytes, &result.type);
    if (!size)
        return {Outcome::refused, {}, 0};
    if (result.type != m_incr) {
        result.outcome = *size > maxTypeBytes ? Outcome::cut : Outcome::received;
        return result;
    }
    // Incremental: deleting the property asked for the first piece; an empty piece ends it. Past
    // the limit the pieces are deleted unread, so the owner comes to its end and serves again.
    result.bytes.clear();
    result.outcome = Outcome::received;
    for (;;) {
        const auto piece = own(static_cast<xcb_property_notify_event_t*>(nextEvent(
            [&](xcb_generic_event_t* e) {
                if ((e->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
                    return false;
                const auto* p = reinterpret_cast<xcb_property_notify_event_t*>(e);
                return p->window == requestor && p->atom == m_property && p->state == XCB_PROPERTY_NEW_VALUE;
            },
            answerWaitMs)));
        // Once cut, what was kept is the beginning, whatever happens to the rest.
        if (!piece)
            return result.outcome == Outcome::cut ? result : Transfer{Outcome::unanswered, {}, 0};
        const qsizetype room = maxTypeBytes - result.bytes.size();
        const std::optional<qsizetype> pieceSize = takeProperty(requestor, room, result.bytes, &result.type);
        if (!pieceSize)
            return result.outcome == Outcome::cut ? result : Transfer{Outcome::refused, {}, 0};
        if (*pieceSize == 0)
            return result;
        if (*pieceSize > room)
            result.outcome = Outcome::cut;
    }
}

X11ClipboardReader::Contents X11ClipboardReader::read(int answerWaitMs)
{
    Contents contents;
    if (!connected())
        return contents;
    auto owner = own(xcb_get_selection_owner_reply(m_connection, xcb_get_selection_owner(m_connection, m_selection), nullptr));
    // Events the server sent before this reply are already queued: they tell of earlier owners
    // (or answers to abandoned transfers) and must not end this read.
    while (xcb_generic_event_t* stale = xcb_poll_for_queued_event(m_connection))
        std::free(stale);
    if (!owner || owner->owner == XCB_WINDOW_NONE)
        return contents;
    m_asked = owner->owner;
    const std::optional<pid_t> pid = ownerPid(owner->owner);
    if (pid && *pid == ::getpid()) {
        contents.ours = true;
        return contents;
    }
    // The compositor stands in for whichever Wayland program copied: crediting it would name the
    // wrong program, and its name on the ignore list would swallow every Wayland program's copy.
    const bool bridged = pid && m_isBridge && m_isBridge(*pid);
    contents.owner = pid && !bridged ? ProcessApplication::of(*pid) : std::nullopt;
    // Every request of this read carries its time, and only answers naming it count.
    const std::optional<quint32> time = serverTime(answerWaitMs);
    if (!time) {
        contents.unanswered = true;
        return contents;
    }

    const Transfer targets = transfer(atom("TARGETS"), *time, answerWaitMs);
    if (targets.outcome == Outcome::unanswered) {
        contents.unanswered = true;
        return contents;
    }
    QHash<QString, quint32> offered;
    const auto* atoms = reinterpret_cast<const quint32*>(targets.bytes.constData());
    for (qsizetype i = 0; i < targets.bytes.size() / qsizetype(sizeof(quint32)); ++i) {
        const QByteArray name = atomName(atoms[i]);
        if (protocolTarget(name))
            continue;
        const QString type = textTargets().contains(name) ? plainText : QString::fromLatin1(name);
        if (!contents.types.contains(type))
            contents.types << type;
        offered.insert(QString::fromLatin1(name), atoms[i]);
    }

    // Fetches one offered target; false when the owner went silent and the read is over.
    const auto fetch = [&](const QString& name, const QString& as) {
        const auto it = offered.constFind(name);
        if (it == offered.constEnd() || contents.data.contains(as))
            return true;
        Transfer t = transfer(*it, *time, answerWaitMs);
        if (t.outcome == Outcome::unanswered) {
            contents.unanswered = true;
            return false;
        }
        if (t.outcome == Outcome::cut && !contents.oversized.contains(as))
            contents.oversized << as;
        // Of a text, the beginning is still the text's; of anything else, a part is nothing.
        if (t.outcome == Outcome::received || (t.outcome == Outcome::cut && as == plainText)) {
            if (as == plainText && name == QLatin1String("STRING"))
                t.bytes = QString::fromLatin1(t.bytes).toUtf8();
            contents.data.insert(as, t.bytes);
        }
        return true;
    };
    // A password manager's secret is never fetched beyond the hint that marks it.
    const QString hint = QString::fromLatin1(passwordHint);
    if (!fetch(hint, hint) || contents.data.value(hint).trimmed() == "secret")
        return contents;
    for (const QString& type : fetchedTypes())
        if (!fetch(type, type))
            return contents;
    for (const QByteArray& name : textTargets())
        if (!fetch(QString::fromLatin1(name), plainText))
            return contents;
    return contents;
}

} // namespace vesk
