#include "vesk/platform/linux/QtPasteboard.h"

#include "vesk/platform/linux/ProcessApplication.h"
#include "vesk/platform/linux/UriList.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMimeData>
#include <QSysInfo>

#include <xcb/res.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace vesk {

namespace {

template <class Reply>
using XcbReply = std::unique_ptr<Reply, decltype(&std::free)>;

template <class Reply>
XcbReply<Reply> own(Reply* reply)
{
    return XcbReply<Reply>(reply, &std::free);
}

xcb_atom_t internAtom(xcb_connection_t* c, const char* name)
{
    auto reply = own(xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(qstrlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

pid_t windowPid(xcb_connection_t* c, xcb_window_t window)
{
    const xcb_atom_t pidAtom = internAtom(c, "_NET_WM_PID");
    if (pidAtom == XCB_ATOM_NONE)
        return 0;
    auto reply = own(xcb_get_property_reply(c, xcb_get_property(c, 0, window, pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr));
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4)
        return 0;
    return pid_t(*static_cast<const quint32*>(xcb_get_property_value(reply.get())));
}

// The X server's own record of which local process opened the connection that made `window`.
pid_t clientPid(xcb_connection_t* c, xcb_window_t window)
{
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_res_id);
    if (!ext || !ext->present)
        return 0;
    xcb_res_client_id_spec_t spec{window, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
    auto reply = own(xcb_res_query_client_ids_reply(c, xcb_res_query_client_ids(c, 1, &spec), nullptr));
    if (!reply)
        return 0;
    for (auto it = xcb_res_query_client_ids_ids_iterator(reply.get()); it.rem; xcb_res_client_id_value_next(&it)) {
        if ((it.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) && it.data->length == 4)
            return pid_t(*xcb_res_client_id_value_value(it.data));
    }
    return 0;
}

// Each read times itself: Qt answers a silent owner with nothing after its own wait.
template <class Read>
auto timedRead(bool& timedOut, Read read)
{
    QElapsedTimer watch;
    watch.start();
    auto result = read();
    timedOut = watch.elapsed() >= QtPasteboard::unansweredAfterMs;
    return result;
}

} // namespace

QtPasteboard::QtPasteboard(QObject* parent) : Pasteboard(parent)
{
    connect(QGuiApplication::clipboard(), &QClipboard::changed, this, [this](QClipboard::Mode mode) {
        if (mode != QClipboard::Clipboard)
            return;
        ++m_count;
        m_owner = QGuiApplication::clipboard()->ownsClipboard() ? std::nullopt : ownerApplication();
        emit changed();
    });
}

std::optional<QString> QtPasteboard::ownerApplication() const
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c)
        return std::nullopt;
    const xcb_atom_t clipboard = internAtom(c, "CLIPBOARD");
    auto owner = own(xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, clipboard), nullptr));
    if (!owner || owner->owner == XCB_WINDOW_NONE)
        return std::nullopt;
    pid_t pid = windowPid(c, owner->owner);
    if (pid <= 0)
        pid = clientPid(c, owner->owner);
    return ProcessApplication::of(pid);
}

QStringList QtPasteboard::types() const
{
    return timedRead(m_timedOut, [] {
        const QMimeData* data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
        return data ? data->formats() : QStringList();
    });
}

QByteArray QtPasteboard::data(const QString& type) const
{
    return timedRead(m_timedOut, [&type] {
        const QMimeData* data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
        return data ? data->data(type) : QByteArray();
    });
}

QList<QUrl> QtPasteboard::fileURLs() const
{
    const QByteArray list = data(QStringLiteral("text/uri-list"));
    return UriList::localFiles(list, QSysInfo::machineHostName());
}

std::optional<QString> QtPasteboard::text() const
{
    return timedRead(m_timedOut, []() -> std::optional<QString> {
        const QMimeData* data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
        if (!data || !data->hasText())
            return std::nullopt;
        return data->text();
    });
}

bool QtPasteboard::writeImage(const QImage& image)
{
    if (image.isNull())
        return false;
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setImage(image);
    const QMimeData* now = clipboard->mimeData();
    return now && now->hasImage();
}

void QtPasteboard::writeText(const QString& text)
{
    QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
}

void QtPasteboard::writeData(const QString& type, const QByteArray& bytes)
{
    auto* mime = new QMimeData;
    mime->setData(type, bytes);
    QGuiApplication::clipboard()->setMimeData(mime, QClipboard::Clipboard);
}

void QtPasteboard::writeFiles(const QList<QUrl>& files)
{
    auto* mime = new QMimeData;
    mime->setUrls(files);
    QGuiApplication::clipboard()->setMimeData(mime, QClipboard::Clipboard);
}

} // namespace vesk
