#include "vesk/home/ClipboardStore.h"

#include "vesk/core/CappedText.h"
#include "vesk/core/Defaults.h"
#include "vesk/core/HistoryFolder.h"
#include "vesk/core/MainThread.h"
#include "vesk/core/BackgroundReads.h"
#include "vesk/core/SerialQueue.h"
#include "vesk/core/StoredFile.h"
#include "vesk/home/HomeTrace.h"
#include "vesk/platform/Pasteboard.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImageIOHandler>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vesk {

namespace {

const QString historyFileName = QStringLiteral("clipboard.json");
const QString asidePrefix = QStringLiteral("clipboard.json.corrupt-");
const QString imagePrefix = QStringLiteral("clip-");
const QString pngType = QStringLiteral("image/png");
const QString tiffType = QStringLiteral("image/tiff");
const QString uriListType = QStringLiteral("text/uri-list");
const QString plainTextType = QStringLiteral("text/plain");
constexpr int decodeLimitMB = 256;

const QDateTime& referenceDate()
{
    static const QDateTime date(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    return date;
}

double secondsSinceReference(const QDateTime& date) { return double(referenceDate().msecsTo(date)) / 1000.0; }
QDateTime dateFromReference(double seconds) { return referenceDate().addMSecs(qint64(std::llround(seconds * 1000.0))); }

QString idText(const QUuid& id) { return id.toString(QUuid::WithoutBraces).toUpper(); }

// A record's id: exactly the 36-character text form of a UUID.
std::optional<QUuid> parseId(const QJsonValue& value)
{
    if (!value.isString())
        return std::nullopt;
    const QString text = value.toString();
    if (text.size() != 36)
        return std::nullopt;
    const QUuid id = QUuid::fromString(text);
    if (id.isNull() || idText(id) != text.toUpper())
        return std::nullopt;
    return id;
}

// Local files only: "file:" URLs with an empty or "localhost" host and an absolute path.
QList<QUrl> localFiles(const QJsonArray& list)
{
    QList<QUrl> files;
    for (const QJsonValue& v : list) {
        if (!v.isString())
            continue;
        const QUrl url(v.toString(), QUrl::StrictMode);
        if (url.isValid() && url.scheme() == QLatin1String("file")
            && (url.host().isEmpty() || url.host() == QLatin1String("localhost")) && url.path().startsWith(QLatin1Char('/')))
            files << url;
    }
    return files;
}

// A picture kept beside the history: a regular file (never through a link) of at most `cap` bytes.
std::optional<QByteArray> readRegularFile(const QString& path, qint64 cap)
{
    StoredFile::Read read = StoredFile::read(path, cap);
    if (auto* bytes = std::get_if<QByteArray>(&read))
        return std::move(*bytes);
    return std::nullopt;
}

// Equal texts and equal file lists share a key; pictures have none.
QString contentKey(const ClipboardStore::Item::Content& content)
{
    if (const auto* text = std::get_if<ClipboardStore::Item::Text>(&content))
        return QLatin1Char('t') + text->text;
    if (const auto* files = std::get_if<ClipboardStore::Item::Files>(&content)) {
        QString key = QStringLiteral("f");
        for (const QUrl& url : files->urls)
            key += url.toString(QUrl::FullyEncoded) + QLatin1Char('\n');
        return key;
    }
    return {};
}

// What an entry costs the day's limit: a text's length, the length of its file paths.
qsizetype contentLength(const ClipboardStore::Item::Content& content)
{
    if (const auto* text = std::get_if<ClipboardStore::Item::Text>(&content))
        return text->text.size();
    qsizetype length = 0;
    if (const auto* files = std::get_if<ClipboardStore::Item::Files>(&content))
        for (const QUrl& url : files->urls)
            length += url.path().size();
    return length;
}

bool writeWithStoredRecords(QByteArray json, const QString& folder);

// The history as "clipboard.json", missing image files written from their thumbnails, and image
// files no record names removed. Runs on the store's queue, with its own copy of the lists. With
// `keepStored` (the file was never read in), the records the file holds follow the lists' own.
void writeHistory(const QList<ClipboardStore::Item>& items, const QList<ClipboardStore::Item>& earlier,
                  bool keepImageFiles, bool writeJson, bool keepStored = false)
{
    using Item = ClipboardStore::Item;
    const std::optional<QString> folder = HistoryFolder::historyFolderURL();
    QSet<QString> referenced;
    QJsonArray records;
    const auto add = [&](const Item& e, bool isEarlier) {
        QJsonObject record;
        record.insert(QStringLiteral("id"), idText(e.id));
        record.insert(QStringLiteral("date"), secondsSinceReference(e.date));
        if (e.appBundleID)
            record.insert(QStringLiteral("app"), *e.appBundleID);
        record.insert(QStringLiteral("earlier"), isEarlier);
        if (e.pinned)
            record.insert(QStringLiteral("pinned"), true);
        if (const auto* text = std::get_if<Item::Text>(&e.content)) {
            record.insert(QStringLiteral("text"), text->text);
        } else if (const auto* files = std::get_if<Item::Files>(&e.content)) {
            QJsonArray list;
            for (const QUrl& url : files->urls)
                list.append(url.toString(QUrl::FullyEncoded));
            record.insert(QStringLiteral("files"), list);
        } else {
            const QString name = ClipboardStore::imageFileName(e.id);
            record.insert(QStringLiteral("image"), name);
            referenced.insert(name);
            if (folder && !QFileInfo::exists(QDir(*folder).filePath(name)))
                HistoryFolder::writeHistoryFile(std::get<Item::Image>(e.content).thumbnail, name);
        }
        records.append(record);
    };
    for (const Item& e : items)
        add(e, false);
    for (const Item& e : earlier)
        add(e, true);
    // A refused history that could not be moved aside stays where it is, and so do its images.
    if (!writeJson)
        return;
    QByteArray json = QJsonDocument(records).toJson(QJsonDocument::Compact);
    if (keepStored && folder) {
        writeWithStoredRecords(std::move(json), *folder);
        return;
    }
    HistoryFolder::writeHistoryFile(json, historyFileName);

    if (!folder || keepImageFiles)
        return;
    const QDir dir(*folder);
    const QStringList names = HistoryFolder::folderContents(*folder).value_or(QStringList());
    // Images as old as a history set aside may be its own: they stay while it does.
    qint64 asideUntil = std::numeric_limits<qint64>::min();
    for (const QString& name : names) {
        struct stat st {};
        if (name.startsWith(asidePrefix) && ::lstat(QFile::encodeName(dir.filePath(name)).constData(), &st) == 0)
            asideUntil = std::max(asideUntil, qint64(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec);
    }
    for (const QString& name : names) {
        if (!name.startsWith(imagePrefix) || referenced.contains(name))
            continue;
        // Only our own regular files: a link is never followed nor removed.
        struct stat st {};
        const QByteArray path = QFile::encodeName(dir.filePath(name));
        if (::lstat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        if (qint64(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec <= asideUntil)
            continue;
        ::unlink(path.constData());
    }
}

// Whether a picture whose thumbnail could not be made off the main thread may have been refused
// for the decode limit, which is process-wide and set by decoders on the main thread as they go:
// a picture within the store's own bound that is read whole (scaled PNG and JPEG reads never
// hold the full picture, so their failures are their own).
bool decodeMayHaveBeenLimited(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return false;
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    return size.isValid() && !size.isEmpty() && qint64(size.width()) * size.height() * 4 <= qint64(decodeLimitMB) * 1024 * 1024
           && !reader.supportsOption(QImageIOHandler::ScaledSize);
}

// Sets a refused "clipboard.json" aside; false when it could not be moved.
bool moveAsideRefused(const QString& folder, const QString& reason)
{
    const QString moved = StoredFile::setAside(QDir(folder).filePath(historyFileName));
    if (moved.isEmpty()) {
        Trace::clipboardHistoryNotSetAside(reason);
        return false;
    }
    Trace::clipboardHistorySetAside(reason, QFileInfo(moved).fileName());
    return true;
}

// Writes `json` (an array) followed by the records of the stored "clipboard.json", taken as they
// are (only its brackets are looked at; the kernel copies the rest). A file the load would refuse
// is set aside, and this one written alone; one that cannot be moved is never written over.
bool writeWithStoredRecords(QByteArray json, const QString& folder)
{
    const QString path = QDir(folder).filePath(historyFileName);
    StoredFile::Open open = StoredFile::open(path, ClipboardStore::maxHistoryFileBytes);
    QString refusal;
    std::optional<FileStretch> stored;
    if (auto* refused = std::get_if<StoredFile::Refused>(&open)) {
        refusal = refused->reason;
    } else if (auto* opened = std::get_if<StoredFile::Opened>(&open)) {
        bool noArray = false;
        stored = StoredFile::arrayElements(*opened, noArray);
        if (noArray)
            refusal = QStringLiteral("is not a JSON array");
    }
    if (!refusal.isEmpty() && !moveAsideRefused(folder, refusal))
        return false;
    if (!stored) {
        HistoryFolder::writeHistoryFile(json, historyFileName);
        return true;
    }
    json.chop(1);
    if (json.size() > 1)
        json += ',';
    HistoryFolder::writeHistoryFile({QByteArrayView(json), *stored, QByteArrayView("]")}, historyFileName);
    return true;
}

bool isPinnedIn(const QList<ClipboardStore::Item>& list, const ClipboardStore::Item::Content& content)
{
    for (const auto& item : list)
        if (item.pinned && item.content == content)
            return true;
    return false;
}

} // namespace

const QSet<QString>& ClipboardStore::markerTypes()
{
    static const QSet<QString> types{QStringLiteral("org.nspasteboard.ConcealedType"),
                                     QStringLiteral("org.nspasteboard.TransientType"),
                                     QStringLiteral("org.nspasteboard.AutoGeneratedType"),
                                     QStringLiteral("com.agilebits.onepassword")};
    return types;
}

struct ClipboardStore::History {
    QList<Item> items;
    QList<Item> earlier;
    bool read = false;          // "clipboard.json" was there and decoded
    bool rewrite = false;       // the file does not hold these lists as they are
    bool refused = false;       // the file was refused (and set aside when `writeHistory`)
    bool writeHistory = true;
    // Image entries whose thumbnails are made on the main thread (their thumbnails still empty).
    QSet<QUuid> thumbnailsOnMain;
};

ClipboardStore::ClipboardStore(Environment env)
    : m_env(std::move(env)),
      m_saves(std::make_unique<SerialQueue>("vesk.clipboard-history"))
{
    m_changeCount = m_env.pasteboard->changeCount();
}

ClipboardStore::~ClipboardStore()
{
    QObject::disconnect(m_changes);
    if (!m_loading)
        return;
    // A big history takes long to read and one on a share that does not answer may never be:
    // quitting waits for neither. The read answers nothing from here, and copies made meanwhile go
    // before the records the file holds, so quitting at once loses none of either.
    m_readGate->abandon();
    if (m_reads)
        m_reads->abandon();
    if (m_saveAfterLoad && m_writeHistory)
        m_saves->async([items = items.value(), earlier = earlier.value()] { writeHistory(items, earlier, true, true, true); });
}

void ClipboardStore::waitForSaves()
{
    m_saves->sync([] {});
}

void ClipboardStore::writeImageFile(const QByteArray& bytes, const QString& name)
{
    m_saves->async([bytes, name] { HistoryFolder::writeHistoryFile(bytes, name); });
}

void ClipboardStore::start()
{
    // A big history takes seconds to read and decode: it must not hold up the launch.
    m_loading = true;
    m_read = std::make_shared<History>();
    auto read = [history = m_read, now = m_env.now(), gate = m_readGate] { *history = readHistory(now, gate.get()); };
    auto done = [this] { takeIn(std::move(*m_read)); };
    if (m_env.readOffMainThread) {
        m_env.readOffMainThread(std::move(read), std::move(done));
    } else {
        m_reads = std::make_unique<BackgroundReads>("vesk.clip-read");
        m_reads->run(std::move(read), std::move(done));
    }
    // The clipboard announces its changes, so the once-a-second look runs only while one waits
    // to be taken in: an unchanged clipboard never wakes the app.
    m_changes = QObject::connect(m_env.pasteboard, &Pasteboard::changed, m_env.pasteboard, [this] { schedulePoll(); });
    schedulePoll();
}

void ClipboardStore::schedulePoll()
{
    if (m_timer.isPending() || m_env.pasteboard->changeCount() == m_changeCount)
        return;
    m_timer = m_env.scheduler->schedulePoll(pollInterval, [this] {
        poll();
        // Still waiting (the island unseen) or changed again meanwhile.
        schedulePoll();
    });
}

QStringList ClipboardStore::ignoredApps() const
{
    if (m_env.ignoredApps)
        return m_env.ignoredApps();
    return Defaults::standard().read(Pref::clipboardIgnoredApps);
}

bool ClipboardStore::marked(const QStringList& types) const
{
    for (const QString& type : types)
        if (markerTypes().contains(type))
            return true;
    const QString hint = QString::fromLatin1(passwordHintType);
    return types.contains(hint) && m_env.pasteboard->data(hint).trimmed() == "secret";
}

void ClipboardStore::poll()
{
    Pasteboard& pb = *m_env.pasteboard;
    if (m_env.visible && !m_env.visible())
        return;
    if (pb.changeCount() == m_changeCount)
        return;
    // From here this change is consumed, whatever follows decides.
    m_changeCount = pb.changeCount();
    if (m_ownChange && *m_ownChange == m_changeCount)
        return;
    // Judged by who owned the clipboard when it changed, not by who is in front now.
    const std::optional<QString> app = pb.changeOwner();
    if (app && ignoredApps().contains(*app)) {
        Trace::clipboardNotKept(QStringLiteral("ignored application"));
        return;
    }
    const QStringList types = pb.types();
    // A silent owner makes every read wait: one unanswered read abandons the change.
    if (pb.lastReadTimedOut() || marked(types) || pb.lastReadTimedOut()) {
        Trace::clipboardNotKept(pb.lastReadTimedOut() ? QStringLiteral("unanswered") : QStringLiteral("marked not to be kept"));
        return;
    }

    const QUuid id = QUuid::createUuid();
    const std::optional<Item::Content> content = readContent(types, id);
    if (!content) {
        Trace::clipboardNotKept(pb.lastReadTimedOut()                ? QStringLiteral("unanswered")
                                : !pb.oversizedTypes().isEmpty() ? QStringLiteral("over the read limit")
                                                                 : QStringLiteral("nothing to keep"));
        return;
    }

    Item entry;
    entry.id = id;
    entry.content = *content;
    entry.date = m_env.now();
    entry.appBundleID = app;
    entry.pinned = isPinnedIn(items.value(), *content);
    QList<Item> list = items.value();
    list.removeIf([&](const Item& item) { return item.content == *content; });
    list.prepend(entry);
    items.set(std::move(list));
    prune();
    if (items.value().size() > maxEntries) {
        QList<Item> capped = items.value();
        capped.resize(maxEntries);
        items.set(std::move(capped));
    }
    QList<Item> current = items.value();
    QList<Item> old = earlier.value();
    if (limitClipHistory(current, old)) {
        items.set(std::move(current));
        earlier.set(std::move(old));
    }
    // Traced once written: the line tells that the history on disk holds the copy.
    saveThen(true);
    if (onCopy)
        onCopy();
}

std::optional<ClipboardStore::Item::Content> ClipboardStore::readContent(const QStringList& types, const QUuid& id)
{
    Pasteboard& pb = *m_env.pasteboard;
    if (types.contains(uriListType)) {
        const QList<QUrl> files = pb.fileURLs();
        if (pb.lastReadTimedOut())
            return std::nullopt;
        if (!files.isEmpty())
            return Item::Files{files};
    }
    QByteArray bytes;
    if (types.contains(pngType))
        bytes = pb.data(pngType);
    if (!pb.lastReadTimedOut() && bytes.isEmpty() && types.contains(tiffType))
        bytes = pb.data(tiffType);
    if (pb.lastReadTimedOut())
        return std::nullopt;
    // The size cap comes before any decoding; an oversized or undecodable image leaves the text.
    if (!bytes.isEmpty() && bytes.size() <= maxImageBytes) {
        if (auto thumbnail = makeClipThumbnail(bytes)) {
            writeImageFile(bytes, imageFileName(id));
            return Item::Image{*thumbnail};
        }
    }
    const std::optional<QString> text = pb.text();
    if (pb.lastReadTimedOut() || !text || text->trimmed().isEmpty())
        return std::nullopt;
    // Only the beginning was read: far past the long-text limit, so kept as its preview.
    if (pb.oversizedTypes().contains(plainTextType)) {
        Trace::clipboardOversizedPreviewKept();
        return Item::Text{cappedText(*text, previewLength)};
    }
    return Item::Text{clipTextToKeep(*text)};
}

void ClipboardStore::prune()
{
    const QDateTime now = m_env.now();
    QList<Item> current = items.value();
    const qsizetype before = current.size();
    current.removeIf([&](const Item& item) { return !item.pinned && !sameDay(item.date, now); });
    if (current.size() != before)
        items.set(std::move(current));
    QList<Item> old = earlier.value();
    const qsizetype oldBefore = old.size();
    old.removeIf([&](const Item& item) { return !sameDay(item.date, now); });
    if (old.size() != oldBefore)
        earlier.set(std::move(old));
}

void ClipboardStore::copy(Item item)
{
    Pasteboard& pb = *m_env.pasteboard;
    if (const auto* text = std::get_if<Item::Text>(&item.content)) {
        pb.writeText(text->text);
    } else if (const auto* image = std::get_if<Item::Image>(&item.content)) {
        QByteArray bytes = image->thumbnail;
        if (const auto folder = HistoryFolder::historyFolderURL()) {
            const QString path = QDir(*folder).filePath(imageFileName(item.id));
            // A copy taken a moment ago may still be on its way to disk.
            if (!QFileInfo(path).isFile())
                waitForSaves();
            if (auto full = readRegularFile(path, maxImageBytes))
                bytes = *full;
        }
        pb.writeData(bytes.startsWith("\x89PNG") ? pngType : tiffType, bytes);
    } else if (const auto* files = std::get_if<Item::Files>(&item.content)) {
        pb.writeFiles(files->urls);
    }
    m_ownChange = pb.changeCount();
    m_changeCount = pb.changeCount();

    const auto inEarlier = [&](const Item& e) { return e.id == item.id; };
    if (std::any_of(earlier.value().begin(), earlier.value().end(), inEarlier)) {
        QList<Item> old = earlier.value();
        old.removeIf(inEarlier);
        earlier.set(std::move(old));
        QList<Item> current = items.value();
        current.removeIf([&](const Item& e) { return e.content == item.content; });
        current.prepend(item);
        items.set(std::move(current));
    }

    const QUuid id = item.id;
    justCopied.set(id);
    m_justCopiedReset = m_env.scheduler->schedule(justCopiedSeconds, [this, id] {
        if (justCopied.value() == id)
            justCopied.set(std::nullopt);
    });
}

void ClipboardStore::togglePin(Item item)
{
    QList<Item> current = items.value();
    for (Item& e : current) {
        if (e.id == item.id) {
            e.pinned = !e.pinned;
            items.set(std::move(current));
            save();
            return;
        }
    }
}

void ClipboardStore::moveToEarlier(Item item)
{
    QList<Item> current = items.value();
    current.removeIf([&](const Item& e) { return e.id == item.id; });
    items.set(std::move(current));
    QList<Item> old = earlier.value();
    Item moved = item;
    moved.pinned = false;
    old.prepend(moved);
    if (old.size() > maxEntries)
        old.resize(maxEntries);
    earlier.set(std::move(old));
    save();
}

void ClipboardStore::clear()
{
    QList<Item> old;
    QList<Item> kept;
    for (const Item& e : items.value())
        (e.pinned ? kept : old).append(e);
    old += earlier.value();
    if (old.size() > maxEntries)
        old.resize(maxEntries);
    earlier.set(std::move(old));
    items.set(std::move(kept));
    save();
}

void ClipboardStore::restoreAll()
{
    QList<Item> current = items.value();
    QList<Item> collected;
    for (const Item& e : earlier.value()) {
        const bool present = std::any_of(current.begin(), current.end(), [&](const Item& c) { return c.content == e.content; });
        if (!present)
            collected.append(e);
    }
    current += collected;
    if (current.size() > maxEntries)
        current.resize(maxEntries);
    items.set(std::move(current));
    earlier.set({});
    save();
}

QList<ClipboardStore::Item> ClipboardStore::filtered(bool showingEarlier) const
{
    QList<Item> base;
    if (showingEarlier) {
        base = earlier.value();
    } else {
        for (const Item& e : items.value())
            if (e.pinned)
                base.append(e);
        for (const Item& e : items.value())
            if (!e.pinned)
                base.append(e);
    }
    // Spaces and tabs only: a query that is a newline still searches.
    QString q = query.value();
    qsizetype from = 0;
    qsizetype to = q.size();
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (from < to && blank(q.at(from)))
        ++from;
    while (to > from && blank(q.at(to - 1)))
        --to;
    if (from == to)
        return base;
    q = q.mid(from, to - from).toCaseFolded();
    base.removeIf([&](const Item& e) { return !clipContentMatches(e.content, q); });
    return base;
}

bool clipContentMatches(const ClipboardStore::Item::Content& content, const QString& foldedQuery)
{
    if (const auto* text = std::get_if<ClipboardStore::Item::Text>(&content))
        return text->folded.contains(foldedQuery);
    if (std::holds_alternative<ClipboardStore::Item::Image>(content))
        return QStringLiteral("image").contains(foldedQuery) || QStringLiteral("screenshot").contains(foldedQuery);
    const auto& files = std::get<ClipboardStore::Item::Files>(content);
    for (const QUrl& url : files.urls)
        if (url.fileName().toCaseFolded().contains(foldedQuery))
            return true;
    return false;
}

QString ClipboardStore::imageFileName(const QUuid& id) { return imagePrefix + idText(id) + QStringLiteral(".img"); }

bool ClipboardStore::sameDay(const QDateTime& a, const QDateTime& b) { return a.toLocalTime().date() == b.toLocalTime().date(); }

void ClipboardStore::save()
{
    saveThen(false);
}

void ClipboardStore::saveThen(bool traceCount)
{
    prune();
    if (m_loading) {
        // Written now, the file would hold only what was copied since launch; the image files of
        // the entries not yet read would go with it.
        m_saveAfterLoad = true;
        m_traceCountAfterLoad = m_traceCountAfterLoad || traceCount;
        return;
    }
    const quint64 generation = ++*m_saveGeneration;
    const std::optional<qsizetype> count = traceCount ? std::optional(items.value().size()) : std::nullopt;
    m_saves->async([items = items.value(), earlier = earlier.value(), keepImageFiles = m_keepImageFiles,
                    writeJson = m_writeHistory, generation, latest = m_saveGeneration, count] {
        // A later save queued behind this one writes the newer lists anyway.
        if (generation == latest->load())
            writeHistory(items, earlier, keepImageFiles, writeJson);
        if (count)
            Trace::clipboardCount(*count);
    });
}

void ClipboardStore::load()
{
    takeIn(readHistory(m_env.now(), nullptr));
}

ClipboardStore::History ClipboardStore::readHistory(const QDateTime& now, ReadGate* gate)
{
    History history;
    const std::optional<QString> folder = HistoryFolder::historyFolderURL();
    if (!folder)
        return history;
    const QDir dir(*folder);
    QString refusal;
    std::optional<QByteArray> bytes;
    StoredFile::Read stored = StoredFile::read(dir.filePath(historyFileName), maxHistoryFileBytes);
    if (std::holds_alternative<StoredFile::Absent>(stored))
        return history; // no history yet
    if (auto* refused = std::get_if<StoredFile::Refused>(&stored))
        refusal = refused->reason;
    else
        bytes = std::move(std::get<QByteArray>(stored));
    stored = StoredFile::Absent{};
    QJsonDocument document;
    if (bytes) {
        QJsonParseError error{};
        document = QJsonDocument::fromJson(*bytes, &error);
        bytes.reset();
        if (error.error != QJsonParseError::NoError || !document.isArray())
            refusal = QStringLiteral("is not a JSON array");
    }
    if (!refusal.isEmpty()) {
        // Kept for the user to inspect, with the images it may name; what cannot be moved aside is
        // never written over. A read given up sets nothing aside.
        history.refused = true;
        if (gate)
            gate->ifWanted([&] { history.writeHistory = moveAsideRefused(*folder, refusal); });
        else
            history.writeHistory = moveAsideRefused(*folder, refusal);
        return history;
    }

    QList<Item>& current = history.items;
    QList<Item>& old = history.earlier;
    // Records taken as they are stored: when that is all of them, the file is not written again.
    qsizetype unchanged = 0;
    QHash<QString, qsizetype> currentByContent;
    const QJsonArray array = document.array();
    document = QJsonDocument();
    // Record by record: one that cannot be decoded is skipped, the rest still load.
    for (const QJsonValue& value : array) {
        if (gate && gate->abandoned())
            return {};
        bool cut = false;
        if (!value.isObject())
            continue;
        const QJsonObject record = value.toObject();
        const std::optional<QUuid> id = parseId(record.value(QStringLiteral("id")));
        const QJsonValue date = record.value(QStringLiteral("date"));
        const QJsonValue isEarlier = record.value(QStringLiteral("earlier"));
        if (!id || !date.isDouble() || !std::isfinite(date.toDouble()) || std::abs(date.toDouble()) > 1e11
            || !isEarlier.isBool())
            continue;
        const bool pinned = record.value(QStringLiteral("pinned")).toBool(false);
        const QDateTime when = dateFromReference(date.toDouble());
        if (!pinned && !sameDay(when, now))
            continue;

        std::optional<Item::Content> content;
        const QJsonValue text = record.value(QStringLiteral("text"));
        const QJsonValue files = record.value(QStringLiteral("files"));
        if (text.isString()) {
            const QString whole = text.toString();
            QString kept = clipTextToKeep(whole);
            if (kept.size() != whole.size())
                cut = true;
            content = Item::Text{std::move(kept)};
        } else if (QList<QUrl> urls = files.isArray() ? localFiles(files.toArray()) : QList<QUrl>(); !urls.isEmpty()) {
            content = Item::Files{urls};
        } else if (record.contains(QStringLiteral("image"))) {
            // "image" only marks the kind: the file name always comes from the validated id.
            if (auto image = readRegularFile(dir.filePath(imageFileName(*id)), maxImageBytes)) {
                if (auto thumbnail = makeClipThumbnail(*image)) {
                    content = Item::Image{*thumbnail};
                } else if (decodeMayHaveBeenLimited(*image)) {
                    content = Item::Image{};
                    history.thumbnailsOnMain.insert(*id);
                }
            }
        }
        if (!content)
            continue;

        Item item;
        item.id = *id;
        item.content = *content;
        item.date = when;
        if (const QJsonValue app = record.value(QStringLiteral("app")); app.isString())
            item.appBundleID = app.toString();
        item.pinned = pinned && !isEarlier.toBool();
        if (!isEarlier.toBool()) {
            // A copy made while a read was given up at quit is written before the records it
            // repeats: the first (newest) stays, pinned when either was.
            const QString key = contentKey(item.content);
            if (!key.isEmpty()) {
                if (const auto seen = currentByContent.constFind(key); seen != currentByContent.cend()) {
                    current[*seen].pinned = current[*seen].pinned || item.pinned;
                    continue;
                }
                currentByContent.insert(key, current.size());
            }
        }
        (isEarlier.toBool() ? old : current).append(item);
        if (!cut)
            ++unchanged;
    }
    history.read = true;
    // Rewriting an unchanged history would only cost time at every launch.
    history.rewrite = limitClipHistory(current, old) || unchanged != array.size();
    return history;
}

void ClipboardStore::takeIn(History history)
{
    m_loading = false;
    m_reads.reset();
    m_read.reset();
    if (history.refused) {
        m_keepImageFiles = true;
        m_writeHistory = history.writeHistory;
    }
    if (!history.thumbnailsOnMain.isEmpty()) {
        const std::optional<QString> folder = HistoryFolder::historyFolderURL();
        for (QList<Item>* list : {&history.items, &history.earlier}) {
            QList<Item> made;
            for (Item& e : *list) {
                if (history.thumbnailsOnMain.contains(e.id)) {
                    std::optional<QByteArray> thumbnail;
                    if (folder)
                        if (auto image = readRegularFile(QDir(*folder).filePath(imageFileName(e.id)), maxImageBytes))
                            thumbnail = makeClipThumbnail(*image);
                    if (!thumbnail) {
                        history.rewrite = true;
                        continue;
                    }
                    e.content = Item::Image{*thumbnail};
                }
                made.append(std::move(e));
            }
            *list = std::move(made);
        }
    }
    // Whatever the lists hold now was copied since launch, so it is newer than anything read: it
    // stays first, and a copy equal to a read current entry replaces it, pinned when it was.
    QList<Item> current = items.value();
    QList<Item> old = earlier.value();
    const bool copiedMeanwhile = !current.isEmpty() || !old.isEmpty();
    const auto copiedAgain = [&](const Item& read) {
        const auto same = [&](const Item& e) { return e.content == read.content; };
        return std::any_of(current.begin(), current.end(), same) || std::any_of(old.begin(), old.end(), same);
    };
    for (Item& e : current)
        e.pinned = e.pinned || isPinnedIn(history.items, e.content);
    QList<Item> kept;
    for (Item& e : history.items)
        if (!copiedAgain(e))
            kept.append(std::move(e));
    current += kept;
    old += history.earlier;
    for (QList<Item>* list : {&current, &old})
        if (list->size() > maxEntries)
            list->resize(maxEntries);
    const bool limited = copiedMeanwhile && limitClipHistory(current, old);
    items.set(std::move(current));
    earlier.set(std::move(old));
    if (history.read)
        Trace::clipboardRestored(kept.size(), history.earlier.size());
    if (copiedMeanwhile || history.rewrite || limited || m_saveAfterLoad)
        saveThen(std::exchange(m_traceCountAfterLoad, false));
    m_saveAfterLoad = false;
}

QString clipTextToKeep(const QString& text)
{
    if (text.size() <= ClipboardStore::maxTextLength)
        return text;
    Trace::clipboardPreviewKept(text.size());
    return cappedText(text, ClipboardStore::previewLength);
}

bool limitClipHistory(QList<ClipboardStore::Item>& items, QList<ClipboardStore::Item>& earlier)
{
    using Item = ClipboardStore::Item;
    qsizetype total = 0;
    for (const QList<Item>* list : {&items, &earlier})
        for (const Item& e : *list)
            total += contentLength(e.content);
    if (total <= ClipboardStore::maxDayTextLength)
        return false;
    const qsizetype before = total;
    qsizetype previews = 0;
    qsizetype dropped = 0;
    // Oldest first: the end of the earlier list, then the end of the current one.
    for (QList<Item>* list : {&earlier, &items}) {
        for (qsizetype i = list->size() - 1; i >= 0 && total > ClipboardStore::maxDayTextLength; --i) {
            const auto* text = std::get_if<Item::Text>(&list->at(i).content);
            if (!text || text->text.size() <= ClipboardStore::previewLength)
                continue;
            QString preview = cappedText(text->text, ClipboardStore::previewLength);
            total -= text->text.size() - preview.size();
            (*list)[i].content = Item::Text{std::move(preview)};
            ++previews;
        }
    }
    for (QList<Item>* list : {&earlier, &items}) {
        for (qsizetype i = list->size() - 1; i >= 0 && total > ClipboardStore::maxDayTextLength; --i) {
            const qsizetype length = contentLength(list->at(i).content);
            if (length == 0)
                continue;
            total -= length;
            list->removeAt(i);
            ++dropped;
        }
    }
    Trace::clipboardDayLimit(before, previews, dropped);
    return true;
}

std::optional<QByteArray> makeClipThumbnail(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return std::nullopt;
    QImageReader::setAllocationLimit(decodeLimitMB);
    QImageReader reader(&buffer);
    // The header's size first: a picture that would not fit the decode limit is no image.
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty() || qint64(size.width()) * size.height() * 4 > qint64(decodeLimitMB) * 1024 * 1024)
        return std::nullopt;
    if (std::max(size.width(), size.height()) > ClipboardStore::thumbnailMaxPixels) {
        QSize scaled = size.scaled(ClipboardStore::thumbnailMaxPixels, ClipboardStore::thumbnailMaxPixels, Qt::KeepAspectRatio);
        reader.setScaledSize(scaled.expandedTo(QSize(1, 1)));
    }
    const QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    QByteArray png;
    QBuffer out(&png);
    out.open(QIODevice::WriteOnly);
    if (!image.save(&out, "PNG"))
        return std::nullopt;
    return png;
}

} // namespace vesk
