#include "vesk/system/filetray/FileTray.h"

#include "vesk/core/Defaults.h"
#include "vesk/core/PreferenceKeys.h"
#include "vesk/core/Trace.h"
#include "vesk/system/filetray/ByteCountText.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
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

FileTray::FileTray(Defaults& defaults, OffMainThread offMainThread) : m_defaults(defaults)
{
    QStringList stored;
    for (const QByteArray& blob : m_defaults.read(Pref::fileTrayBookmarks)) {
        // A damaged element costs only itself.
        if (const QString path = storedPath(blob); !path.isEmpty())
            stored << path;
    }
    const auto existing = [](const QStringList& paths) {
        QStringList out;
        for (const QString& path : paths)
            if (QFileInfo::exists(path))
                out << path;
        return out;
    };
    if (!offMainThread || stored.isEmpty()) {
        QList<Item> loaded;
        for (const QString& path : existing(stored))
            loaded.append(Item{QUuid::createUuid(), QUrl::fromLocalFile(path)});
        m_items.set(std::move(loaded));
        return;
    }
    m_unchecked = stored;
    auto checked = std::make_shared<QStringList>();
    offMainThread([stored, checked, existing] { *checked = existing(stored); },
                  [this, checked, alive = std::weak_ptr<bool>(m_alive)] {
                      if (alive.lock())
                          restored(*checked);
                  });
}

void FileTray::restored(const QStringList& existing)
{
    if (!m_unchecked)
        return; // cleared meanwhile
    m_unchecked.reset();
    QList<Item> loaded;
    for (const QString& path : existing)
        loaded.append(Item{QUuid::createUuid(), QUrl::fromLocalFile(path)});
    // Files added while the check ran are newer than every stored one.
    const QSet<QString> held(existing.begin(), existing.end());
    for (const Item& item : m_items.value())
        if (!held.contains(trayPath(item.url)))
            loaded.append(item);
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
    m_unchecked.reset();
    m_items.set({});
    store();
}

void FileTray::store()
{
    // Paths still being checked are kept: a store then never drops what the last run held.
    QStringList paths = m_unchecked.value_or(QStringList());
    const QSet<QString> unchecked(paths.begin(), paths.end());
    for (const Item& item : m_items.value())
        if (const QString path = trayPath(item.url); !path.isEmpty() && !unchecked.contains(path))
            paths << path;
    QList<QByteArray> blobs;
    for (const QString& path : paths)
        blobs << path.toUtf8();
    m_defaults.write(Pref::fileTrayBookmarks, blobs);
}

} // namespace vesk
