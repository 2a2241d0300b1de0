/*
 * Keeps typed settings in a map in memory and mirrors the whole map to one JSON file. The
 * constructor loads the file; afterwards reads copy values out under a shared lock, and a change
 * serializes and saves a modified copy of the map under the exclusive lock before that copy takes
 * over. When damaged content cannot be preserved under another name, saving is switched off so the
 * original stays. Two shared stores are built on first use unless one was installed before. Traces
 * and change signals wait until the lock is free, because they can lead back into the store.
 */
#include "vesk/core/Defaults.h"

#include "vesk/core/FileLocations.h"
#include "vesk/core/MainThread.h"
#include "vesk/core/PrivateFiles.h"
#include "vesk/core/StoredFile.h"
#include "vesk/core/TextSafety.h"
#include "vesk/core/Trace.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QThread>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vesk {

namespace {

constexpr auto kFormat = "vesk-defaults";
// parse() accepts only this exact number. Raising it without teaching parse() the old one makes
// load() treat every existing file as unknown and move it aside.
constexpr int kVersion = 1;

// Gives nothing both for a missing value and for one of another type, without converting. A
// setting stored with the wrong type therefore reads as if it were not set.
template <class T>
std::optional<T> get(const std::optional<DefaultsValue>& v)
{
    if (v)
        if (const T* p = std::get_if<T>(&*v))
            return *p;
    return std::nullopt;
}

// The size is passed along because a string view need not end in a null character.
QString fromView(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

// Wraps the value in an object with one entry whose key names the type: true becomes {"bool":
// true} and 5 becomes {"int": "5"}. JSON has a single number type, so without the tag decode()
// could not tell the integer 5 from the double 5.0.
QJsonValue encode(const DefaultsValue& value)
{
    return std::visit(
        [](const auto& v) -> QJsonValue {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, bool>)
                return QJsonObject{{QStringLiteral("bool"), v}};
            else if constexpr (std::is_same_v<T, qint64>)
                // Integers travel as text so values beyond 2^53 survive the JSON number type.
                return QJsonObject{{QStringLiteral("int"), QString::number(v)}};
            else if constexpr (std::is_same_v<T, double>)
                return QJsonObject{{QStringLiteral("double"), v}};
            else if constexpr (std::is_same_v<T, QString>)
                return QJsonObject{{QStringLiteral("text"), v}};
            else if constexpr (std::is_same_v<T, QStringList>)
                return QJsonObject{{QStringLiteral("texts"), QJsonArray::fromStringList(v)}};
            else if constexpr (std::is_same_v<T, QByteArray>)
                return QJsonObject{{QStringLiteral("data"), QString::fromLatin1(v.toBase64())}};
            else {
                // This last branch takes whatever type is left, which is the list of byte arrays.
                // A type added to DefaultsValue needs its own branch before it, and a matching tag
                // in decode().
                QJsonArray a;
                for (const auto& d : v)
                    a.append(QString::fromLatin1(d.toBase64()));
                return QJsonObject{{QStringLiteral("datas"), a}};
            }
        },
        value);
}

std::optional<QByteArray> decodeBase64(const QJsonValue& v)
{
    if (!v.isString())
        return std::nullopt;
    // Without the abort option Qt skips characters that are not Base64 and returns whatever the
    // rest decodes to, so damage would pass as data.
    auto r = QByteArray::fromBase64Encoding(v.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!r)
        return std::nullopt;
    return *r;
}

// The reverse of encode(). Tag and JSON type must both fit, so {"bool": "true"} is refused, as are
// an unknown tag and an object with two entries. parse() counts each refusal as one dropped
// record.
std::optional<DefaultsValue> decode(const QJsonValue& json)
{
    if (!json.isObject() || json.toObject().size() != 1)
        return std::nullopt;
    const QJsonObject o = json.toObject();
    const QString tag = o.begin().key();
    const QJsonValue v = o.begin().value();
    if (tag == u"bool" && v.isBool())
        return DefaultsValue(v.toBool());
    if (tag == u"int" && v.isString()) {
        bool ok = false;
        // The conversion also fails on overflow: "9223372036854775807" is the largest value that
        // passes, and one more drops the record.
        const qint64 n = v.toString().toLongLong(&ok);
        if (ok)
            return DefaultsValue(n);
        return std::nullopt;
    }
    // The parser reads numbers beyond the double range as infinities; JSON cannot store them back.
    if (tag == u"double" && v.isDouble() && std::isfinite(v.toDouble()))
        return DefaultsValue(v.toDouble());
    if (tag == u"text" && v.isString())
        return DefaultsValue(v.toString());
    if (tag == u"texts" && v.isArray()) {
        QStringList list;
        for (const auto& e : v.toArray()) {
            // One element that is not a string refuses the whole list, unlike the byte array list
            // below.
            if (!e.isString())
                return std::nullopt;
            list << e.toString();
        }
        return DefaultsValue(list);
    }
    if (tag == u"data") {
        if (auto d = decodeBase64(v))
            return DefaultsValue(*d);
        return std::nullopt;
    }
    if (tag == u"datas" && v.isArray()) {
        // Each element stands alone: one damaged entry must not cost the list its other entries.
        QList<QByteArray> list;
        for (const auto& e : v.toArray())
            if (auto d = decodeBase64(e))
                list << *d;
        return DefaultsValue(list);
    }
    return std::nullopt;
}

bool isFinite(const DefaultsValue& value)
{
    // Values of the other types have no infinity or NaN and pass.
    const double* d = std::get_if<double>(&value);
    return !d || std::isfinite(*d);
}

// "<path>.corrupt-<UTC time>", with a counter when that name is taken.
QString asideName(const QString& path, const QDateTime& now, int attempt)
{
    QString name = path + QStringLiteral(".corrupt-") + now.toString(QStringLiteral("yyyyMMdd'T'HHmmss.zzz'Z'"));
    // The first name has no counter; attempt 1 ends in "-2" and attempt 2 in "-3".
    if (attempt > 0)
        name += QLatin1Char('-') + QString::number(attempt + 1);
    return name;
}

// Writes `bytes` to a new owner-only file at a free aside name. Empty when it could not be written.
QString copyAside(const QString& path, const QByteArray& bytes)
{
    // Taken once, so that the names tried differ only in their counter.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString to = asideName(path, now, attempt);
        // O_EXCL makes the check for a free name and the creation one step, so an earlier copy is
        // never overwritten. A taken name leads to the next attempt, while any other error ends
        // the search.
        const int fd = ::open(QFile::encodeName(to).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return {};
        }
        qsizetype done = 0;
        // One write may take only part of the bytes, so the loop continues from where it stopped
        // and repeats a call that a signal interrupted.
        while (done < bytes.size()) {
            const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            done += n;
        }
        // The copy counts only when it is complete and flushed to storage, because load() then
        // allows later saves to replace the original. An incomplete copy is deleted below so that
        // it cannot be mistaken for a full one.
        const bool ok = done == bytes.size() && ::fsync(fd) == 0;
        ::close(fd);
        if (ok)
            return to;
        ::unlink(QFile::encodeName(to).constData());
        return {};
    }
    return {};
}

// The place of one shared store. `installed` is what callers get and may point to an object owned
// elsewhere; `owned` holds only a store that fromSlot() built itself. The mutex orders building
// and installing, while plain lookups read the atomic pointer without it.
struct Slot {
    QMutex mutex;
    std::atomic<Defaults*> installed{nullptr};
    std::unique_ptr<Defaults> owned;
};

Slot& standardSlot()
{
    // A local static is constructed on first use, and the language makes that safe when several
    // threads arrive together.
    static Slot slot;
    return slot;
}

Slot& screenCaptureSlot()
{
    static Slot slot;
    return slot;
}

// Returns the installed store or builds one from `fileName` in the configuration folder. The usual
// call ends at the first load without taking the mutex; the acquire pairs with the release store
// below, so a thread that sees the pointer also sees the finished object.
Defaults& fromSlot(Slot& slot, const QString& fileName)
{
    if (Defaults* d = slot.installed.load(std::memory_order_acquire))
        return *d;
    Defaults* made = nullptr;
    {
        QMutexLocker lock(&slot.mutex);
        // Another thread may have built or installed a store while this one waited for the mutex.
        // Without the second look, both would build one and the later would destroy the earlier.
        if (Defaults* d = slot.installed.load(std::memory_order_acquire))
            return *d;
        slot.owned = std::make_unique<Defaults>(FileLocations::configDir() + QLatin1Char('/') + fileName);
        // Owned by the slot for the whole run; it lives on the main thread for its change signal.
        if (auto* app = QCoreApplication::instance())
            slot.owned->moveToThread(app->thread());
        // Kept for use after the lock ends: tracing can call standard(), which must find the store
        // installed and the mutex free.
        made = slot.owned.get();
        slot.installed.store(made, std::memory_order_release);
    }
    // Traced only now: tracing reads the store (whether the diagnostics log is on).
    if (const QString problem = made->loadProblem(); !problem.isEmpty())
        Trace::write(problem);
    return *made;
}

} // namespace

Defaults::Defaults(QString filePath, QObject* parent) : QObject(parent), m_path(std::move(filePath))
{
    load();
}

Defaults::~Defaults()
{
    for (Slot* slot : {&standardSlot(), &screenCaptureSlot()}) {
        // Clears a slot only if it still points to this object, so a store installed in its place
        // stays. A failed exchange overwrites `self` with the slot's pointer, which is why it is
        // set anew for each slot.
        Defaults* self = this;
        slot->installed.compare_exchange_strong(self, nullptr);
    }
}

Defaults& Defaults::standard() { return fromSlot(standardSlot(), QStringLiteral("defaults.json")); }
Defaults& Defaults::screenCapture() { return fromSlot(screenCaptureSlot(), QStringLiteral("screencapture.json")); }

// Does not take ownership: the caller keeps the object alive while it is installed. After null is
// installed, the next standard() builds a store from the file again.
void Defaults::installStandard(Defaults* defaults)
{
    QMutexLocker lock(&standardSlot().mutex);
    standardSlot().installed.store(defaults, std::memory_order_release);
}

void Defaults::installScreenCapture(Defaults* defaults)
{
    QMutexLocker lock(&screenCaptureSlot().mutex);
    screenCaptureSlot().installed.store(defaults, std::memory_order_release);
}

// Separates two kinds of damage. Nothing is returned when the file as a whole cannot be used,
// while a bad record only raises droppedRecords and the others are kept. load() moves the file
// aside in the first case and copies it in the second.
std::optional<Defaults::Parsed> Defaults::parse(const QByteArray& bytes)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject root = doc.object();
    if (root.value(QStringLiteral("format")).toString() != QLatin1String(kFormat)
        || root.value(QStringLiteral("version")).toInt(-1) != kVersion
        || !root.value(QStringLiteral("values")).isObject())
        return std::nullopt;
    Parsed parsed;
    const QJsonObject entries = root.value(QStringLiteral("values")).toObject();
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        if (auto v = decode(it.value()))
            parsed.values.emplace(it.key(), std::move(*v));
        else
            ++parsed.droppedRecords; // one bad record costs only itself
    }
    return parsed;
}

// Produces the complete file, not a difference. set() measures these same bytes against the size
// limit and then saves them, so the check covers exactly what is written.
QByteArray Defaults::serialize(const std::map<QString, DefaultsValue>& values)
{
    QJsonObject entries;
    for (const auto& [key, value] : values)
        entries.insert(key, encode(value));
    QJsonObject root{{QStringLiteral("format"), QLatin1String(kFormat)},
                     {QStringLiteral("version"), kVersion},
                     {QStringLiteral("values"), entries}};
    QByteArray bytes = QJsonDocument(root).toJson(QJsonDocument::Indented);
    // Qt's UTF-8 decoding drops a U+FEFF that starts a string, so it is written as an escape. Raw
    // non-ASCII bytes only occur inside strings, where the escape means the same character.
    bytes.replace("\xEF\xBB\xBF", "\\ufeff");
    return bytes;
}

// Runs inside the constructor, before another thread can know the object, and therefore writes the
// members without the lock. Problems are only recorded in m_loadProblem, for fromSlot() to trace
// once the store is installed.
void Defaults::load()
{
    removeStaleTemporaries(QFileInfo(m_path).path(), QFileInfo(m_path).fileName());
    // Nothing but a regular file of a settings file's size: this runs before anything could notice
    // a hang or a runaway read.
    QString reason;
    QByteArray bytes;
    StoredFile::Read read = StoredFile::read(m_path, maxFileSize);
    // No file is no problem: the store starts empty and reads give their fallbacks.
    if (std::holds_alternative<StoredFile::Absent>(read))
        return;
    if (auto* refused = std::get_if<StoredFile::Refused>(&read))
        reason = refused->reason;
    else
        bytes = std::move(std::get<QByteArray>(read));
    if (reason.isEmpty()) {
        if (auto parsed = parse(bytes)) {
            // The readable records are used even when others were dropped or the copy below fails.
            m_values = std::move(parsed->values);
            if (parsed->droppedRecords == 0)
                return;
            const QString name = QFileInfo(m_path).fileName();
            // A copy rather than a move, since the original still holds the good records. It must
            // exist before the first save, which writes only what was understood.
            const QString copy = copyAside(m_path, bytes);
            if (copy.isEmpty()) {
                // The next save would drop the unreadable records for good: keep the file as it is.
                m_persist = false;
                m_loadProblem = QStringLiteral("settings: %1 has %2 unreadable record(s), left out; no copy could be "
                                               "kept, so changes will not be saved")
                                    .arg(name)
                                    .arg(parsed->droppedRecords);
            } else {
                m_loadProblem = QStringLiteral("settings: %1 has %2 unreadable record(s), left out; kept a copy as %3")
                                    .arg(name)
                                    .arg(parsed->droppedRecords)
                                    .arg(QFileInfo(copy).fileName());
            }
            return;
        }
        reason = QStringLiteral("corrupt or of an unknown shape");
    }
    moveAside(reason);
}

void Defaults::moveAside(const QString& reason)
{
    // Keep the user's file: move it aside instead of overwriting it with defaults later.
    const QString name = QFileInfo(m_path).fileName();
    // An empty result means the file is still in its place. After a successful move the path is
    // free and the next save creates a new file there.
    const QString aside = StoredFile::setAside(m_path);
    if (!aside.isEmpty()) {
        m_loadProblem = QStringLiteral("settings: %1 %2, starting with defaults; moved it to %3")
                            .arg(name, reason, QFileInfo(aside).fileName());
    } else {
        // Saving would replace the bad file; keep changes in memory only so it is never lost.
        m_persist = false;
        m_loadProblem = QStringLiteral("settings: %1 %2 and could not be moved aside; changes will not be saved")
                            .arg(name, reason);
    }
}

QString Defaults::loadProblem() const
{
    QReadLocker lock(&m_lock);
    return m_loadProblem;
}

bool Defaults::contains(const QString& key) const
{
    QReadLocker lock(&m_lock);
    return m_values.count(key) > 0;
}

// Returns a copy, so the caller holds neither the lock nor a reference into a map that set() may
// replace. The typed getters all go through here.
std::optional<DefaultsValue> Defaults::value(const QString& key) const
{
    QReadLocker lock(&m_lock);
    auto it = m_values.find(key);
    if (it == m_values.end())
        return std::nullopt;
    return it->second;
}

QStringList Defaults::keys() const
{
    QReadLocker lock(&m_lock);
    QStringList out;
    // The map is ordered, so the keys come out sorted; the list is a snapshot.
    for (const auto& [k, v] : m_values)
        out << k;
    return out;
}

std::optional<bool> Defaults::boolValue(const QString& key) const { return get<bool>(value(key)); }
std::optional<qint64> Defaults::intValue(const QString& key) const { return get<qint64>(value(key)); }
// Also accepts a stored integer, so 3 reads as 3.0; beyond 2^53 the result may be rounded.
// intValue() does not do the opposite and gives nothing for a stored double.
std::optional<double> Defaults::doubleValue(const QString& key) const
{
    const auto v = value(key);
    if (auto d = get<double>(v))
        return d;
    if (auto i = get<qint64>(v))
        return double(*i);
    return std::nullopt;
}
std::optional<QString> Defaults::textValue(const QString& key) const { return get<QString>(value(key)); }
std::optional<QStringList> Defaults::textListValue(const QString& key) const { return get<QStringList>(value(key)); }
std::optional<QByteArray> Defaults::dataValue(const QString& key) const { return get<QByteArray>(value(key)); }
std::optional<QList<QByteArray>> Defaults::dataListValue(const QString& key) const
{
    return get<QList<QByteArray>>(value(key));
}

// The read overloads put the key's fallback in place of a value that is missing or of another
// type. They store nothing, so contains() stays false for such a key.
bool Defaults::read(const Pref::BoolKey& key) const { return boolValue(Pref::keyName(key.name)).value_or(key.fallback); }
qint64 Defaults::read(const Pref::IntKey& key) const { return intValue(Pref::keyName(key.name)).value_or(key.fallback); }
double Defaults::read(const Pref::DoubleKey& key) const
{
    return doubleValue(Pref::keyName(key.name)).value_or(key.fallback);
}
QString Defaults::read(const Pref::TextKey& key) const
{
    // A stored empty text is a value and is returned as such, without the fallback.
    if (auto v = textValue(Pref::keyName(key.name)))
        return *v;
    return fromView(key.fallback);
}
QStringList Defaults::read(const Pref::TextListKey& key) const
{
    if (auto v = textListValue(Pref::keyName(key.name)))
        return *v;
    QStringList list;
    for (auto s : key.fallback)
        list << fromView(s);
    return list;
}
QByteArray Defaults::read(const Pref::DataKey& key) const { return dataValue(Pref::keyName(key.name)).value_or(QByteArray()); }
QList<QByteArray> Defaults::read(const Pref::DataListKey& key) const
{
    return dataListValue(Pref::keyName(key.name)).value_or(QList<QByteArray>());
}
bool Defaults::read(const Pref::BoolPrefixKey& key, const QString& identifier) const
{
    // The stored key is made from the prefix and the identifier, so each identifier has its own
    // value but shares the fallback.
    return boolValue(Pref::keyFor(key, identifier)).value_or(key.fallback);
}

// False has two meanings. A refused value changes nothing and is not announced, but when only the
// save fails, the new value still applies in memory and listeners are told. Setting an equal value
// again also saves and announces.
bool Defaults::set(const QString& key, const DefaultsValue& value)
{
    // JSON has no infinity or NaN: storing one would leave a file whose record cannot be read back.
    if (!isFinite(value)) {
        Trace::write(QStringLiteral("settings: refused a non-finite number for %1").arg(traceSafe(key)));
        return false;
    }
    bool saved = true;
    // Carries the refusal out of the locked block, because Trace::write() reads the store and
    // would wait for the lock this thread holds.
    qsizetype refusedSize = 0;
    {
        QWriteLocker lock(&m_lock);
        // Changing a copy leaves the current map untouched if the result turns out too large. The
        // lock is held through the save, so concurrent changes reach the file in the order they
        // reach the map.
        auto next = m_values;
        next[key] = value;
        const QByteArray bytes = serialize(next);
        // A file past the load limit would be set aside whole at the next launch, every setting
        // with it: the value that would push it there is not stored.
        if (bytes.size() > maxFileSize)
            refusedSize = bytes.size();
        else {
            saved = save(bytes);
            m_values = std::move(next);
        }
    }
    if (refusedSize > 0) {
        Trace::write(QStringLiteral("settings: refused the value for %1: %2 would grow to %3 bytes, past its limit of %4")
                         .arg(traceSafe(key), QFileInfo(m_path).fileName())
                         .arg(refusedSize)
                         .arg(maxFileSize));
        return false;
    }
    // Called without the lock, since a listener on this thread runs at once and may read or set
    // values.
    announce(key);
    return saved;
}

bool Defaults::remove(const QString& key)
{
    bool saved = true;
    {
        QWriteLocker lock(&m_lock);
        // An absent key counts as success, with no save and no signal.
        if (m_values.count(key) == 0)
            return true;
        auto next = m_values;
        next.erase(key);
        saved = save(serialize(next));
        m_values = std::move(next);
    }
    announce(key);
    return saved;
}

// Expects the caller to hold the write lock, so nothing in here may read the store. With saving
// switched off by load() it returns false without tracing, and changes live in memory only.
bool Defaults::save(const QByteArray& bytes)
{
    if (!m_persist)
        return false;
    const QString folder = QFileInfo(m_path).path();
    WriteResult result;
    if (!ensurePrivateDirectory(folder))
        result = {false, QStringLiteral("cannot create %1").arg(folder)};
    else
        result = writeFileAtomically(m_path, bytes);
    if (!result.ok) {
        // The finished text is captured instead of `this`, so the posted call does not depend on
        // the store still existing.
        const QString line = QStringLiteral("settings: could not save %1 (%2)").arg(QFileInfo(m_path).fileName(), result.error);
        // Tracing reads the store; do it once the lock is released.
        postToMain([line] { Trace::write(line); });
    }
    return result.ok;
}

// On the store's own thread listeners run before set() or remove() returns. From another thread
// the signal is queued and arrives later, when the value may have changed again; it carries only
// the key, so listeners read the current value.
void Defaults::announce(const QString& key)
{
    if (QThread::currentThread() == thread()) {
        emit changed(key);
        return;
    }
    QPointer<Defaults> self(this);
    QMetaObject::invokeMethod(this, [self, key] {
        if (self)
            emit self->changed(key);
    }, Qt::QueuedConnection);
}

} // namespace vesk
