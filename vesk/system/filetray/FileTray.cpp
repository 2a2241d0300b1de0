/*
 * Keeps the dropped files as an ordered, published list and writes their paths to the defaults
 * after an add, a removal or a clear. Listing an item and finding out what it is are separate
 * steps: the constructor and add() hand items to lookAt(), which gathers one result per id, and
 * takeLooks() merges those results into the list held by then. Without an off-main-thread runner
 * the same steps run in place before the call returns.
 */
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
    // Stateless makes a sequence cut off at the end of the bytes an error; otherwise the decoder
    // would hold it back for a next call and hasError() would stay false.
    QStringDecoder decode(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString path = decode(bytes);
    if (decode.hasError() || path.isEmpty() || path.contains(QChar(u'\0')) || !QDir::isAbsolutePath(path))
        return {};
    return path;
}

} // namespace

std::optional<FileTray::Item::Look> FileTray::Item::lookAt(const QString& path)
{
    const QFileInfo info(path);
    // A symbolic link whose target is gone counts as missing too, as exists() follows links.
    if (!info.exists())
        return std::nullopt;
    Look look;
    look.directory = info.isDir();
    if (look.directory) {
        // Hidden entries are left out, since QDir::Hidden is not asked for. An empty or unreadable
        // folder gives "0 items".
        const qsizetype n = QDir(path).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size();
        look.subtitle = n == 1 ? QStringLiteral("1 item") : QString::number(n) + QStringLiteral(" items");
    } else {
        look.subtitle = byteCountText(info.size());
    }
    return look;
}

FileTray::FileTray(Defaults& defaults, OffMainThread offMainThread)
    : m_defaults(defaults), m_offMainThread(std::move(offMainThread))
{
    QList<Item> stored;
    for (const QByteArray& blob : m_defaults.read(Pref::fileTrayBookmarks)) {
        // A damaged element costs only itself.
        if (const QString path = storedPath(blob); !path.isEmpty())
            stored.append(Item{QUuid::createUuid(), QUrl::fromLocalFile(path)});
    }
    if (stored.isEmpty())
        return;
    // With a runner the unchecked items show at once; without one the list stays empty until
    // lookAt() has sorted out the missing ones.
    if (m_offMainThread)
        m_items.set(stored);
    lookAt(stored, true);
}

void FileTray::lookAt(const QList<Item>& items, bool dropMissing)
{
    QList<std::pair<QUuid, QString>> paths;
    for (const Item& item : items)
        paths.append({item.id, item.url.toLocalFile()});
    auto looks = std::make_shared<Looks>();
    // Works on copies of the paths and a shared result table, never on the tray, so it may outlast
    // the tray. The table needs no lock because it is read only after the work has ended.
    const auto work = [paths, looks] {
        for (const auto& [id, path] : paths)
            looks->insert(id, Item::lookAt(path));
    };
    if (!m_offMainThread) {
        work();
        if (dropMissing) {
            // Nothing listed yet: the stored items that exist join at once.
            QList<Item> kept;
            for (Item item : items)
                if (const std::optional<Item::Look> look = looks->value(item.id)) {
                    item.look = look;
                    kept.append(std::move(item));
                }
            m_items.set(std::move(kept));
        } else {
            takeLooks(*looks, false);
        }
        return;
    }
    // The weak pointer expires with the tray, so results that arrive after its destruction are
    // dropped and `this` is not touched.
    m_offMainThread(work, [this, looks, dropMissing, alive = std::weak_ptr<bool>(m_alive)] {
        if (alive.lock())
            takeLooks(*looks, dropMissing);
    });
}

void FileTray::takeLooks(const Looks& looks, bool dropMissing)
{
    QList<Item> next;
    bool changed = false;
    // Goes through the list as it is now, not as it was when the look began: an item removed
    // meanwhile stays removed, and one added meanwhile is kept without a look.
    for (const Item& item : m_items.value()) {
        const auto found = looks.constFind(item.id);
        if (found == looks.cend()) {
            next.append(item);
            continue;
        }
        // Dropping is not followed by store(), so the path of a vanished file stays in the
        // defaults until the next add, remove or clear.
        if (!*found && dropMissing) {
            changed = true;
            continue;
        }
        Item looked = item;
        // A file added that is not there (yet) counts as an empty one.
        looked.look = found->value_or(Item::Look{false, byteCountText(0)});
        changed = changed || looked.look != item.look;
        next.append(std::move(looked));
    }
    if (changed)
        m_items.set(std::move(next));
}

void FileTray::add(const QList<QUrl>& urls)
{
    Trace::logCount(urls, QStringLiteral("file tray: "), QStringLiteral(" dropped"));
    QList<Item> added;
    for (const QUrl& url : urls) {
        const QString path = trayPath(url);
        if (path.isEmpty())
            continue;
        // Read afresh for each URL, as the list grows within the loop: a file that appears twice
        // in one drop is found here the second time and skipped.
        const QList<Item>& held = m_items.value();
        if (std::any_of(held.begin(), held.end(), [&](const Item& i) { return trayPath(i.url) == path; }))
            continue;
        QList<Item> next = held;
        next.append(Item{QUuid::createUuid(), url});
        added.append(next.last());
        m_items.set(std::move(next));
    }
    // Stored before the look, so that a file system that is slow to answer cannot hold up the
    // write.
    store();
    if (!added.isEmpty())
        lookAt(added, false);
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
    // Items not looked at yet are stored too: a store never drops what the last run held.
    QList<QByteArray> blobs;
    // Writes the cleaned path while the item keeps its URL as added: "/a/../b.txt" is stored as
    // "/b.txt".
    for (const Item& item : m_items.value())
        if (const QString path = trayPath(item.url); !path.isEmpty())
            blobs << path.toUtf8();
    m_defaults.write(Pref::fileTrayBookmarks, blobs);
}

} // namespace vesk
