/*
 * Keeps a snapshot of the clipboard in m_contents and answers reads from it. A clipboard change
 * held by another program goes through fetch, which reads on the worker thread, then fetched back
 * on this object's thread, then announce. Our own writes fill m_contents first and then hand the
 * data to QClipboard, whose change signal raises the counters. m_generation links the two paths: a
 * fetch result is dropped if one of our writes came after the fetch began.
 */
#include "vesk/platform/linux/QtPasteboard.h"

#include "vesk/platform/linux/UriList.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QSysInfo>

namespace vesk {

namespace {

const QString pngType = QStringLiteral("image/png");

} // namespace

// m_onX11 is computed from m_reader, so the header must keep declaring m_reader before it. Both a
// reader connection and the xcb platform are needed before another program's contents are fetched.
QtPasteboard::QtPasteboard(QObject* parent, int answerWaitMs, CompositorBridge bridge)
    : Pasteboard(parent), m_answerWaitMs(answerWaitMs), m_reader(std::make_unique<X11ClipboardReader>(std::move(bridge.isBridge))),
      m_onX11(m_reader->connected() && QGuiApplication::platformName() == QLatin1String("xcb")),
      m_unknownOwners(std::move(bridge.unknownOwners))
{
    m_thread.setObjectName(QStringLiteral("vesk.clipboard"));
    m_worker = new QObject;
    m_worker->moveToThread(&m_thread);
    m_thread.start();
    connect(QGuiApplication::clipboard(), &QClipboard::changed, this, [this](QClipboard::Mode mode) {
        if (mode != QClipboard::Clipboard)
            return;
        // Without X11 (the offscreen platform) the clipboard lives in this process: every change is ours.
        if (!m_onX11 || QGuiApplication::clipboard()->ownsClipboard()) {
            // Raising the generation makes a fetch already under way stale: one begun at 4 no
            // longer matches once this write makes it 5.
            ++m_generation;
            ++m_count;
            emit changed();
            return;
        }
        fetch();
    });
}

QtPasteboard::~QtPasteboard()
{
    // Cancel comes first so that a read in progress need not run out its wait; the thread can
    // handle quit only after the read returns. The worker is deleted once the thread has ended,
    // since nothing can then be running on it.
    m_reader->cancel();
    m_thread.quit();
    m_thread.wait();
    delete m_worker;
}

void QtPasteboard::fetch()
{
    // Three changes during one fetch set this flag three times but cause a single further fetch,
    // which reads the latest contents.
    if (m_fetching) {
        m_fetchAgain = true;
        return;
    }
    m_fetching = true;
    m_fetchAgain = false;
    X11ClipboardReader* reader = m_reader.get();
    // Copied here on the main thread, so the worker never touches the member while a write may be
    // changing it.
    const quint64 generation = m_generation;
    const int wait = m_answerWaitMs;
    QMetaObject::invokeMethod(
        m_worker,
        [this, reader, generation, wait] {
            X11ClipboardReader::Contents contents = reader->read(wait);
            // The destructor waits for this thread before `this` goes away.
            QMetaObject::invokeMethod(
                this, [this, generation, contents = std::move(contents)]() mutable { fetched(generation, std::move(contents)); },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

void QtPasteboard::fetched(quint64 generation, X11ClipboardReader::Contents contents)
{
    // Cleared before the follow-up below, or fetch would only set m_fetchAgain again and never
    // start.
    m_fetching = false;
    // Superseded by our own write (or read back from ourselves): that write was the change.
    if (generation == m_generation && !contents.ours)
        announce(std::move(contents));
    if (m_fetchAgain)
        fetch();
}

void QtPasteboard::announce(X11ClipboardReader::Contents contents)
{
    m_contents = std::move(contents);
    // Without this, data would keep answering image/png with our earlier image instead of the
    // other program's.
    m_ownImage = {};
    ++m_count;
    emit changed();
}

QByteArray QtPasteboard::data(const QString& type) const
{
    // writeImage lists the type but stores no bytes, so the PNG is encoded here on each request.
    // Other types, or a foreign PNG, come from the snapshot, with an empty array for a missing
    // type.
    if (type == pngType && !m_ownImage.isNull()) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        m_ownImage.save(&buffer, "PNG");
        return png;
    }
    return m_contents.data.value(type);
}

QList<QUrl> QtPasteboard::fileURLs() const
{
    return UriList::localFiles(data(QStringLiteral("text/uri-list")), QSysInfo::machineHostName());
}

std::optional<QString> QtPasteboard::text() const
{
    const QString plain = QStringLiteral("text/plain");
    // Tells absent text from empty text: no entry gives nullopt, an entry of zero bytes gives an
    // empty string.
    if (!m_contents.data.contains(plain))
        return std::nullopt;
    return QString::fromUtf8(m_contents.data.value(plain));
}

bool QtPasteboard::writeImage(const QImage& image)
{
    if (image.isNull())
        return false;
    X11ClipboardReader::Contents own;
    own.types = {pngType};
    // Set before the clipboard call because the change signal can fire inside it, and listeners
    // reading then must see the new contents.
    m_contents = own;
    m_ownImage = image;
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setImage(image);
    // Held by us, Qt answers from the data it was given; nothing waits on another client.
    return !m_onX11 || clipboard->ownsClipboard();
}

void QtPasteboard::writeText(const QString& text)
{
    X11ClipboardReader::Contents own;
    own.types = {QStringLiteral("text/plain")};
    own.data.insert(own.types.first(), text.toUtf8());
    m_contents = own;
    m_ownImage = {};
    QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
}

void QtPasteboard::writeData(const QString& type, const QByteArray& bytes)
{
    X11ClipboardReader::Contents own;
    own.types = {type};
    own.data.insert(type, bytes);
    m_contents = own;
    m_ownImage = {};
    auto* mime = new QMimeData;
    // The clipboard takes ownership of mime in the call below, so it is not deleted here.
    mime->setData(type, bytes);
    QGuiApplication::clipboard()->setMimeData(mime, QClipboard::Clipboard);
}

void QtPasteboard::writeFiles(const QList<QUrl>& files)
{
    auto* mime = new QMimeData;
    mime->setUrls(files);
    X11ClipboardReader::Contents own;
    own.types = {QStringLiteral("text/uri-list")};
    // Reads back the encoded list while mime is still ours, so the snapshot holds the same bytes
    // that the clipboard offers.
    own.data.insert(own.types.first(), mime->data(own.types.first()));
    m_contents = own;
    m_ownImage = {};
    QGuiApplication::clipboard()->setMimeData(mime, QClipboard::Clipboard);
}

} // namespace vesk
