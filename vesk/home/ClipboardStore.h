#pragma once

#include "vesk/core/Clock.h"
#include "vesk/core/Published.h"
#include "vesk/core/ReadGate.h"
#include "vesk/core/Scheduler.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUuid>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace vesk {

class Pasteboard;
class BackgroundReads;
class SerialQueue;

// The clipboard history: what the user copies (text, images, local files) recorded at the top of
// the current list, kept for the day (pinned entries longer) in the private History folder, put
// back on the clipboard on request, moved aside into an "earlier" list, and searched. The
// clipboard is looked at once a second while a change it announced waits to be taken in; a change
// is judged by the application that owned the clipboard when it changed. Clipboard contents are
// outside input and never traced. Main thread; the history files are read at start on a thread of
// their own and written on the store's own queue.
class ClipboardStore final {
public:
    struct Item {
        struct Text {
            Text() = default;
            explicit Text(QString copied) : text(std::move(copied)), folded(text.toCaseFolded()) {}
            QString text;
            // The text case-folded once, so a search is a plain substring scan.
            QString folded;
            bool operator==(const Text& other) const { return text == other.text; }
        };
        // The PNG thumbnail only; the full image lives in the entry's image file.
        struct Image {
            QByteArray thumbnail;
            bool operator==(const Image&) const = default;
        };
        struct Files {
            QList<QUrl> urls;
            bool operator==(const Files&) const = default;
        };
        using Content = std::variant<Text, Image, Files>;

        QUuid id;
        Content content;
        QDateTime date;
        std::optional<QString> appBundleID;
        bool pinned = false;
        bool operator==(const Item&) const = default;
    };

    struct Environment {
        Pasteboard* pasteboard = nullptr; // outlives the store
        Scheduler* scheduler = nullptr;   // outlives the store
        Clock now;
        // Whether anybody can see the island; unset counts as visible.
        std::function<bool()> visible;
        // "clipboard.ignoredApps"; unset reads the standard defaults.
        std::function<QStringList()> ignoredApps;
        // Runs `read` off the main thread and then `done` on the main thread; unset: the store's own
        // reading thread, then the main event loop. (Tests hold the read back.)
        std::function<void(std::function<void()> read, std::function<void()> done)> readOffMainThread;
    };

    static constexpr int maxEntries = 500;
    // What the history keeps of texts, in UTF-16 units: a longer copy (or one the pasteboard read
    // only the beginning of) is kept as a preview of its first `previewLength`; once all texts together pass `maxDayTextLength`, the oldest become
    // previews, and entries that still do not fit are not kept. Traced with sizes only.
    static constexpr qsizetype maxTextLength = 1 << 20;
    static constexpr qsizetype previewLength = 4096;
    static constexpr qsizetype maxDayTextLength = 8 << 20;
    // A "clipboard.json" the loader refuses (larger than this, not a regular file, unreadable or
    // not a JSON array) is renamed aside, never overwritten, and no image file is deleted while an
    // aside copy exists.
    static constexpr qint64 maxHistoryFileBytes = 512LL * 1024 * 1024;
    static constexpr qsizetype maxImageBytes = 24'999'999;
    static constexpr int thumbnailMaxPixels = 240;
    static constexpr double pollInterval = 1.0;
    static constexpr double justCopiedSeconds = 1.6;
    // Types whose presence marks a copy the history must not record.
    static const QSet<QString>& markerTypes();
    // KDE's password-manager hint: a copy offering it with the value "secret" is not recorded.
    static constexpr auto passwordHintType = "x-kde-passwordManagerHint";

    // Takes the clipboard's change count now: what it holds already is never recorded.
    explicit ClipboardStore(Environment env);
    // Gives up a read of the history still under way without waiting for it (copies made meanwhile
    // are written before the history's own records, left as they are stored), then writes the saves
    // still queued.
    ~ClipboardStore();
    ClipboardStore(const ClipboardStore&) = delete;
    ClipboardStore& operator=(const ClipboardStore&) = delete;

    Published<QList<Item>> items{QList<Item>{}};
    Published<std::optional<QUuid>> justCopied{std::nullopt};
    Published<QString> query{QString()};
    Published<QList<Item>> earlier{QList<Item>{}};
    // Called after every recorded copy.
    std::function<void()> onCopy;

    // Looks at the clipboard a second after each change it announces, from now on, while the
    // history is read off the main thread; the lists take the history in once it is read, after
    // the copies recorded meanwhile (see load()).
    void start();
    // True from start() until the history read has been taken in.
    bool isLoading() const { return m_loading; }
    // Each takes its own copy of the entry: callers often pass one of the lists' own elements.
    // Puts the entry back on the clipboard (that change is never recorded); an earlier entry
    // returns to the top of the current list. Marks it in `justCopied` for 1.6 s.
    void copy(Item item);
    void togglePin(Item item);
    void moveToEarlier(Item item);
    void clear();
    void restoreAll();
    // What the clipboard tab lists: `earlier`, or the current list with pinned entries first,
    // narrowed by `query`.
    QList<Item> filtered(bool showingEarlier) const;

    // The timer's work: takes in a new clipboard change.
    void poll();
    // Drops unpinned current entries and every earlier entry not dated today.
    void prune();
    // The history files. Load reads on the calling thread and takes the history in: entries already
    // in the lists were copied since launch, so they stay first, an equal copy replaces a read entry
    // (taking over its pin), and it saves only what it had to change. A save takes a copy of the
    // lists and writes it on the store's queue, a later save replacing one that has not started;
    // while the history is being read, saves wait for it, so the file is never replaced by only what
    // was copied since launch.
    void load();
    void save();
    // Returns once every save queued so far is written.
    void waitForSaves();

    // "clip-<ID>.img"
    static QString imageFileName(const QUuid& id);
    // "Today" for the history: the same local calendar day as `now`.
    static bool sameDay(const QDateTime& a, const QDateTime& b);

private:
    // What a read of the history files found; made on any thread without touching the store.
    struct History;
    static History readHistory(const QDateTime& now, ReadGate* gate);
    void takeIn(History history);
    void schedulePoll();
    // Queues a save; with `traceCount`, the number of current entries is traced once it is written.
    void saveThen(bool traceCount);
    bool marked(const QStringList& types) const;
    std::optional<Item::Content> readContent(const QStringList& types, const QUuid& id);
    QStringList ignoredApps() const;
    // A history file written by this store's queue, in order with its saves.
    void writeImageFile(const QByteArray& bytes, const QString& name);

    Environment m_env;
    qint64 m_changeCount = 0;
    std::optional<qint64> m_ownChange;
    ScheduledWork m_timer;
    QMetaObject::Connection m_changes;
    ScheduledWork m_justCopiedReset;
    // After "clipboard.json" was found unreadable, this run deletes no image file.
    bool m_keepImageFiles = false;
    // A refused "clipboard.json" that could not be moved aside is never replaced.
    bool m_writeHistory = true;
    std::shared_ptr<std::atomic<quint64>> m_saveGeneration = std::make_shared<std::atomic<quint64>>(0);
    // While the history is read, saves wait; the first save after it also traces the count when a
    // save that waited was to.
    bool m_loading = false;
    bool m_saveAfterLoad = false;
    bool m_traceCountAfterLoad = false;
    std::shared_ptr<ReadGate> m_readGate = std::make_shared<ReadGate>();
    std::shared_ptr<History> m_read; // what the read under way fills in
    std::unique_ptr<SerialQueue> m_saves;
    std::unique_ptr<BackgroundReads> m_reads;
};

// A copied text as the history keeps it: longer than `ClipboardStore::maxTextLength`, its first
// `ClipboardStore::previewLength` units (traced with its length).
QString clipTextToKeep(const QString& text);
// Applies the day's limit to both lists, newest first, then earlier: the oldest long texts become
// previews, and entries that still do not fit are dropped. Answers whether anything changed.
bool limitClipHistory(QList<ClipboardStore::Item>& items, QList<ClipboardStore::Item>& earlier);

// PNG bytes of a thumbnail at most 240 px on its longer side, or nothing when the bytes are no
// decodable image within the size and memory bounds.
std::optional<QByteArray> makeClipThumbnail(const QByteArray& bytes);

// Whether an entry's content matches a trimmed, non-empty, case-folded search text.
bool clipContentMatches(const ClipboardStore::Item::Content& content, const QString& foldedQuery);

} // namespace vesk
