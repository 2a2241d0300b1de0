#include "vesk/system/downloads/DownloadWatcher.h"

#include "vesk/system/downloads/SafariProgress.h"

#include <QDir>
#include <QSet>

namespace vesk {

namespace {

constexpr double pollInterval = 1.0;
constexpr double vanishDelay = 1.5;
constexpr qint64 sameStartMs = 1500;
constexpr qint64 candidateSlackSecs = 2;

QFileInfoList listing(const QString& folder)
{
    // A folder that cannot be listed reads as empty.
    return QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                      QDir::Unsorted);
}

// The name without its last extension ("report.pdf.part" gives "report.pdf").
QString baseNameOf(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

QString extensionOf(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot + 1);
}

bool isBundleName(const QString& name) { return extensionOf(name).compare(QLatin1String("download"), Qt::CaseInsensitive) == 0; }

// A regular file's size; links are not followed and folders have none.
qint64 plainSize(const QFileInfo& info)
{
    if (info.isSymLink() || !info.isFile())
        return 0;
    return std::max<qint64>(info.size(), 0);
}

} // namespace

DownloadWatcher::DownloadWatcher(QString folder, Emit sink, Scheduler& queue, Clock now,
                                 CreationDate created)
    : m_folder(std::move(folder)),
      m_emit(std::move(sink)),
      m_queue(queue),
      m_now(std::move(now)),
      m_created(std::move(created))
{
}

DownloadWatcher::~DownloadWatcher() { stop(); }

bool DownloadWatcher::isPartialName(const QString& name)
{
    static const QStringList extensions{QStringLiteral("download"), QStringLiteral("crdownload"),
                                        QStringLiteral("part"), QStringLiteral("opdownload")};
    const QString ext = extensionOf(name);
    return std::any_of(extensions.begin(), extensions.end(),
                       [&](const QString& e) { return ext.compare(e, Qt::CaseInsensitive) == 0; });
}

QString DownloadWatcher::displayName(const QString& baseName)
{
    return baseName.startsWith(QLatin1String("Unconfirmed ")) ? QStringLiteral("Download") : baseName;
}

QDateTime DownloadWatcher::birthOrChangeTime(const QFileInfo& info)
{
    const QDateTime birth = info.birthTime();
    return birth.isValid() ? birth : info.metadataChangeTime();
}

void DownloadWatcher::start(FileEvents& events, ToQueue toQueue)
{
    // Watch first, so nothing written between the first listing and the watch goes unseen.
    m_watch = events.watchChanges(m_folder, 0.3,
                                  [this, toQueue = std::move(toQueue)](const QList<FolderChange>& changes) {
                                      m_queuedDeliveries.fetch_add(1);
                                      toQueue([this, changes] {
                                          handleChanges(changes, m_queuedDeliveries.fetch_sub(1) == 1);
                                      });
                                  });
    if (!m_watch)
        return;
    rescan();
}

void DownloadWatcher::stop()
{
    m_watch.reset();
    m_poll.cancel();
    m_vanished.clear();
}

DownloadWatcher::Evidence* DownloadWatcher::evidenceFor(const QString& path)
{
    if (m_active.contains(path))
        return &m_evidence[path];
    for (auto it = m_vanished.rbegin(); it != m_vanished.rend(); ++it)
        if (it->second.record.id == path)
            return &it->second.evidence;
    return nullptr;
}

void DownloadWatcher::forgetRenames(const QString& path)
{
    m_movedFrom.removeIf([&](const QHash<quint32, QString>::iterator& it) { return it.value() == path; });
}

void DownloadWatcher::handleChanges(const QList<FolderChange>& changes, bool listAgain)
{
    if (!m_watch)
        return;
    for (const FolderChange& c : changes) {
        switch (c.kind) {
        case FolderChange::Kind::movedFrom:
            if (c.cookie != 0 && evidenceFor(c.path))
                m_movedFrom.insert(c.cookie, c.path);
            break;
        case FolderChange::Kind::movedTo:
            if (const auto from = m_movedFrom.find(c.cookie); c.cookie != 0 && from != m_movedFrom.end()) {
                if (Evidence* e = evidenceFor(from.value()))
                    e->renamedTo = c.path;
                m_movedFrom.erase(from);
            }
            break;
        case FolderChange::Kind::removed:
            if (Evidence* e = evidenceFor(c.path))
                e->removed = true;
            break;
        case FolderChange::Kind::changed:
        case FolderChange::Kind::overflow:
            break;
        }
    }
    // A rename whose other half has not come counts as a removal of the tracked entry; the half is
    // still awaited until the entry's check, since the two may arrive in different deliveries.
    for (auto it = m_movedFrom.cbegin(); it != m_movedFrom.cend(); ++it)
        if (Evidence* e = evidenceFor(it.value()))
            e->removed = true;
    if (listAgain)
        rescan();
}

void DownloadWatcher::rescan()
{
    QSet<QString> seen;
    for (const QFileInfo& entry : listing(m_folder)) {
        const QString name = entry.fileName();
        if (!isPartialName(name) || entry.isSymLink())
            continue;
        // Safari's bundles are folders; every other partial is a plain file.
        const bool bundle = isBundleName(name);
        if (bundle ? !(entry.isDir() || entry.isFile()) : !entry.isFile())
            continue;
        const QString base = baseNameOf(name);
        if (base.isEmpty() || base.startsWith(QLatin1Char('.')))
            continue;
        const QString key = entry.absoluteFilePath();
        seen.insert(key);
        m_evidence.remove(key); // it is still there, whatever happened to it meanwhile
        forgetRenames(key);

        qint64 received = 0;
        std::optional<qint64> expected;
        std::optional<SafariProgress> plist = bundle && entry.isDir() ? readSafariProgress(key) : std::nullopt;
        if (plist) {
            received = plist->received;
            expected = plist->expected;
        } else {
            received = entry.isFile() ? std::max<qint64>(entry.size(), 0) : 0;
        }

        auto it = m_active.find(key);
        const bool isNew = it == m_active.end();
        if (isNew) {
            DownloadInfo fresh;
            fresh.id = key;
            fresh.fileName = displayName(base);
            const QDateTime created = m_created(entry);
            fresh.startedAt = created.isValid() ? created : m_now();
            it = m_active.insert(key, fresh);
        }
        DownloadInfo& record = it.value();
        if (isNew || record.bytesReceived != received || record.bytesExpected != expected) {
            record.bytesReceived = received;
            record.bytesExpected = expected;
            m_emit(SystemEvent::downloadProgress(record));
        }
    }
    for (auto it = m_active.begin(); it != m_active.end();) {
        if (seen.contains(it.key())) {
            ++it;
            continue;
        }
        const quint64 n = m_nextCheck++;
        Vanished& gone = m_vanished[n];
        gone.record = it.value();
        gone.evidence = m_evidence.take(it.key());
        it = m_active.erase(it);
        // Evidence still on its way (a listing can see a removal before its event arrives) joins
        // the entry until the check runs.
        gone.check = m_queue.schedule(vanishDelay, [this, n] {
            const auto found = m_vanished.find(n);
            if (found == m_vanished.end())
                return;
            const DownloadInfo record = found->second.record;
            const Evidence evidence = found->second.evidence;
            forgetRenames(record.id);
            checkVanished(record, evidence);
            m_vanished.erase(n);
        });
    }
    schedulePoll();
}

void DownloadWatcher::schedulePoll()
{
    // Polled once a second only while something is tracked: writers that only append may not be
    // seen by every backend, and an idle folder costs nothing.
    if (m_active.isEmpty() || !m_watch) {
        m_poll.cancel();
        return;
    }
    if (!m_poll.isPending())
        m_poll = m_queue.schedule(pollInterval, [this] { rescan(); });
}

void DownloadWatcher::checkVanished(DownloadInfo record, Evidence evidence)
{
    // A rename seen in the folder's events decides: to another partial name the download goes on
    // under that name (this one ends), to any other name it finished as that file.
    if (evidence.renamedTo) {
        const QFileInfo target(*evidence.renamedTo);
        if (isPartialName(target.fileName()))
            m_emit(SystemEvent::downloadCancelled(record));
        else
            finish(std::move(record), target, false);
        return;
    }
    const QFileInfo exact(m_folder + QLatin1Char('/') + record.fileName);
    if (!record.fileName.isEmpty() && !record.fileName.contains(QLatin1Char('/'))
        && (exact.exists() || exact.isSymLink())) {
        finish(std::move(record), exact, false);
        return;
    }
    for (const DownloadInfo& other : std::as_const(m_active)) {
        if (other.id != record.id && std::abs(other.startedAt.msecsTo(record.startedAt)) < sameStartMs) {
            m_emit(SystemEvent::downloadCancelled(record));
            return;
        }
    }
    if (const auto found = findFinishedFile(record, evidence.removed))
        finish(std::move(record), found->entry, found->guessed);
    else
        m_emit(SystemEvent::downloadCancelled(record));
}

void DownloadWatcher::finish(DownloadInfo record, const QFileInfo& found, bool guessed)
{
    record.fileName = found.fileName();
    record.bytesReceived = std::max(record.bytesReceived, plainSize(found));
    if (!record.bytesExpected)
        record.bytesExpected = record.bytesReceived;
    record.finishGuessed = guessed;
    m_emit(SystemEvent::downloadFinished(record));
}

std::optional<DownloadWatcher::Found> DownloadWatcher::findFinishedFile(const DownloadInfo& record,
                                                                        bool removed) const
{
    const QString ext = extensionOf(record.fileName);
    const QString base = baseNameOf(record.fileName);
    const QDateTime threshold = record.startedAt.addSecs(-candidateSlackSecs);
    const bool zip = ext.toLower() == QLatin1String("zip");

    struct Candidate {
        QFileInfo entry;
        QDateTime created;
    };
    QList<Candidate> candidates;
    for (const QFileInfo& entry : listing(m_folder)) {
        const QString name = entry.fileName();
        if (isPartialName(name) || entry.isSymLink())
            continue;
        const QDateTime created = m_created(entry);
        if (!created.isValid() || created < threshold)
            continue;
        candidates.append({entry, created});
    }
    for (const Candidate& c : candidates) {
        const QString name = c.entry.fileName();
        const bool numbered = extensionOf(name) == ext
                              && (baseNameOf(name).startsWith(base + QLatin1Char('-'))
                                  || baseNameOf(name).startsWith(base + QStringLiteral(" (")));
        if (numbered || (zip && name == base))
            return Found{c.entry, false};
    }
    // The newest recent entry is only a guess, and never stands in for a download the user deleted.
    if (removed)
        return std::nullopt;
    const Candidate* newest = nullptr;
    for (const Candidate& c : candidates)
        if (!c.entry.fileName().startsWith(QLatin1Char('.')) && (!newest || c.created > newest->created))
            newest = &c;
    if (!newest)
        return std::nullopt;
    return Found{newest->entry, true};
}

} // namespace vesk
