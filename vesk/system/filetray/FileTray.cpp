#include "vesk/system/filetray/FileTray.h"

#include "vesk/core/Defaults.h"
#include "vesk/core/PreferenceKeys.h"
#include "vesk/core/Trace.h"
#include "vesk/system/filetray/ByteCountText.h"

#include <QDir>
#include <QFileInfo>
#include <QStringDecoder>

namespace vesk {

namespace {

// The clean absolute path of a local file URL; empty for anything else (remote, relative, NUL).
QString trayPath(const QUrl& url)
{
    if (!url.isLocalFile())
        return {};
    const QString path = url.toLocalFile();
    if (path.isEmpty() || !QDir::isAbsolutePath(path) || path.contains(QChar(u'\0')))
        return {};
    return QDir::cleanPath(path);
}

// A stored element: strict UTF-8, absolute, NUL-free; empty when it is none of these.
QString storedPath(const QByteArray& bytes)
{
    QStringDecoder decode(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString path = decode(bytes);
    if (decode.hasError() || path.isEmpty() || path.contains(QChar(u'\0')) || !QDir::isAbsolutePath(path))
        return {};
    return path;
}

} // namespace

bool FileTray::Item::isDirectory() const { return QFileInfo(url.toLocalFile()).isDir(); }

QString FileTray::Item::subtitle() const
{
    const QString path = url.toLocalFile();
    if (isDirectory()) {
        const qsizetype n = QDir(path).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size();
        return n == 1 ? QStringLiteral("1 item") : QString::number(n) + QStringLiteral(" items");
    }
    const QFileInfo info(path);
    return byteCountText(info.exists() ? info.size() : 0);
}

FileTray::FileTray(Defaults& defaults) : m_defaults(defaults)
{
    QList<Item> loaded;
    for (const QByteArray& blob : m_defaults.read(Pref::fileTrayBookmarks)) {
        // A damaged element costs only itself.
        const QString path = storedPath(blob);
        if (path.isEmpty() || !QFileInfo::exists(path))
            continue;
        loaded.append(Item{QUuid::createUuid(), QUrl::fromLocalFile(path)});
    }
    m_items.set(std::move(loaded));
}

void FileTray::add(const QList<QUrl>& urls)
{
    Trace::logCount(urls, QStringLiteral("file tray: "), QStringLiteral(" dropped"));
    for (const QUrl& url : urls) {
        const QString path = trayPath(url);
        if (path.isEmpty())
            continue;
        const QList<Item>& held = m_items.value();
        if (std::any_of(held.begin(), held.end(), [&](const Item& i) { return trayPath(i.url) == path; }))
            continue;
        QList<Item> next = held;
        next.append(Item{QUuid::createUuid(), url});
        m_items.set(std::move(next));
    }
    store();
}

void FileTray::remove(const QUuid& id)
{
    QList<Item> next = m_items.value();
    next.removeIf([&](const Item& i) { return i.id == id; });
    m_items.set(std::move(next));
    store();
}

void FileTray::clear()
{
    m_items.set({});
    store();
}

void FileTray::store()
{
    QList<QByteArray> blobs;
    for (const Item& item : m_items.value())
        if (const QString path = trayPath(item.url); !path.isEmpty())
            blobs << path.toUtf8();
    m_defaults.write(Pref::fileTrayBookmarks, blobs);
}

} // namespace vesk
