/*
 * Turns the day's activities into a compact JSON array and such an array back into activities. On
 * the way out recordOf makes one record's text, writeRecords gathers the texts into chunks under
 * the size cap, and a callback carries each chunk to a file or a byte array. On the way in load
 * reads the whole file, decode checks each member's type and activityOf rebuilds the activity.
 * Both ways go by the local day of the `now` they are given. StoredRecords lets a save append the
 * text of the existing file without decoding it.
 */
#include "vesk/notifications/NotificationArchive.h"

#include "vesk/core/HistoryFolder.h"
#include "vesk/core/ReadGate.h"
#include "vesk/core/StoredFile.h"
#include "vesk/notifications/NotificationTrace.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

namespace vesk::NotificationArchive {

namespace {

// Zero point of the stored numbers, so 0 is this instant and earlier dates are negative. Moving it
// would shift the dates of archives already on disk.
const QDateTime kReferenceDate(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
// Far beyond any real date; keeps QDateTime arithmetic exact.
constexpr double kMaxSeconds = 1e11;

// `today` is the current calendar day in the local time zone, worked out once per save or load.
bool isToday(const QDateTime& date, const QDate& today)
{
    // The day is the local one: with an offset of two hours, 23:30 UTC already belongs to the next
    // day.
    return date.isValid() && date.toLocalTime().date() == today;
}

// Seconds from the reference date with millisecond precision: 1.5 s after it gives 1.5. An invalid
// date, or one beyond the limit dateOf also applies, gives nothing.
std::optional<double> secondsOf(const QDateTime& date)
{
    if (!date.isValid())
        return std::nullopt;
    const double seconds = double(kReferenceDate.msecsTo(date)) / 1000.0;
    if (!std::isfinite(seconds) || std::abs(seconds) > kMaxSeconds)
        return std::nullopt;
    return seconds;
}

std::optional<QDateTime> dateOf(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double seconds = value.toDouble();
    // The limit also bounds the product below to 1e14 milliseconds, which fits a qint64.
    if (!std::isfinite(seconds) || std::abs(seconds) > kMaxSeconds)
        return std::nullopt;
    // Rounded, not truncated: 1.005 * 1000 comes out just under 1005 in binary and would lose a
    // millisecond.
    return kReferenceDate.addMSecs(qint64(std::llround(seconds * 1000.0)));
}

// The writer builds the compact JSON itself: a day of a flood is thousands of records, and Qt's
// JSON objects cost far more per member than the text they make.
class RecordWriter {
public:
    // One writer serves one record, since m_first is not reset. It keeps a reference, so `out`
    // must outlive it, and the closing brace is left to recordEnd.
    explicit RecordWriter(QByteArray& out) : m_out(out) {}
    void text(const char* key, QStringView value)
    {
        name(key);
        m_out += '"';
        // What needs no escape goes in runs: a flood's texts are thousands of characters each.
        const QByteArray utf8 = value.toUtf8();
        const char* run = utf8.constData();
        const char* const end = run + utf8.size();
        for (const char* c = run; c != end; ++c) {
            // Bytes of multi-byte characters are 0x80 and up and pass through as UTF-8. Where char
            // is signed they are negative, so without the cast they would be taken for control
            // characters.
            if (*c != '"' && *c != '\\' && uchar(*c) >= 0x20)
                continue;
            // For a"b the run "a" goes out here, then the escaped quote, and "b" follows with the
            // append after the loop.
            m_out.append(run, c - run);
            run = c + 1;
            switch (*c) {
            case '"': m_out += "\\\""; break;
            case '\\': m_out += "\\\\"; break;
            case '\n': m_out += "\\n"; break;
            case '\r': m_out += "\\r"; break;
            case '\t': m_out += "\\t"; break;
            default: {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", unsigned(uchar(*c)));
                m_out += escaped;
            }
            }
        }
        // The rest after the last escape, or the whole text when nothing needed one.
        m_out.append(run, end - run);
        m_out += '"';
    }
    void number(const char* key, double value)
    {
        name(key);
        // The shortest digits that read back as the same double. The value must be finite, because
        // JSON has no form for infinity or NaN.
        m_out += QByteArray::number(value, 'g', QLocale::FloatingPointShortest);
    }
    void flag(const char* key, bool value)
    {
        name(key);
        m_out += value ? "true" : "false";
    }

private:
    void name(const char* key)
    {
        // The first member opens the object, so a record needs at least one before recordEnd
        // closes it. Keys are written unescaped and must be plain literals.
        m_out += m_first ? '{' : ',';
        m_first = false;
        m_out += '"';
        m_out += key;
        m_out += "\":";
    }
    QByteArray& m_out;
    bool m_first = true;
};

// Seconds since the reference date for the dates of one day. Turning a local date into UTC asks
// the system's time zone every time (a file check each); on a day without a change of offset (all
// but two a year) the day's one offset serves every date of it.
class DayClock {
public:
    // Compares the offsets at the start of this day and of the next. With 7200 at both the day is
    // steady; with 3600 and then 7200 the clocks change within it and each date takes the slow
    // way.
    explicit DayClock(const QDate& today)
        : m_today(today)
        , m_offset(today.startOfDay().offsetFromUtc())
        , m_steady(m_offset == today.addDays(1).startOfDay().offsetFromUtc())
    {
    }
    const QDate& today() const { return m_today; }
    std::optional<double> seconds(const QDateTime& date) const
    {
        // A date of another day may have another offset, and one not in local time has no use for
        // this one, so both go through the full conversion.
        if (!m_steady || date.timeSpec() != Qt::LocalTime || date.date() != m_today)
            return secondsOf(date);
        // Reads the local clock time as if it were UTC, then takes the offset off. At offset 7200,
        // 02:00 local on 2001-01-01 reads as 7200 s past the reference and gives 0.
        const qint64 local = QDateTime(date.date(), date.time(), Qt::UTC).toMSecsSinceEpoch();
        return double(local - qint64(m_offset) * 1000 - kReferenceDate.toMSecsSinceEpoch()) / 1000.0;
    }

private:
    QDate m_today;
    int m_offset;
    bool m_steady;
};

// Shared by both kinds of notification record. `info.date` is not used: the caller passes the date
// already converted and checked. Absent names are left out instead of written as null, which
// decode treats alike.
void notificationFields(RecordWriter& r, const NotificationInfo& info, double date)
{
    r.text("title", info.title);
    r.text("body", info.body);
    if (info.appName)
        r.text("appName", *info.appName);
    if (info.bundleID)
        r.text("bundleID", *info.bundleID);
    r.number("date", date);
    r.flag("canReply", info.canReply);
    r.flag("fromPhone", info.fromPhone);
}

// Must come last and with the writer that filled `bytes`, as it closes the object.
QByteArray recordEnd(QByteArray& bytes, RecordWriter& r, double createdAt, bool seen, bool earlier)
{
    r.number("createdAt", createdAt);
    r.flag("seen", seen);
    r.flag("earlier", earlier);
    bytes += '}';
    return bytes;
}

// The record of `a` as a JSON object, or nothing when `a` makes none.
std::optional<QByteArray> recordOf(const Activity& a, bool earlier, const DayClock& day)
{
    // Turned away before any text is made: another day's activity, or one without a payload.
    if (!isToday(a.createdAt, day.today()) || !a.payload)
        return std::nullopt;
    const auto createdAt = day.seconds(a.createdAt);
    if (!createdAt)
        return std::nullopt;
    QByteArray bytes;
    RecordWriter r(bytes);
    r.text("id", a.id);
    if (const auto* call = std::get_if<CallInfo>(&*a.payload)) {
        // A call payload counts only with this kind and category. The text begun above is dropped
        // with the return.
        if (a.kind != ActivityKind::call || a.category != ActivityCategory::notification)
            return std::nullopt;
        r.text("title", call->name);
        // No detail is stored as an empty body, and activityOf turns an empty body back into no
        // detail.
        r.text("body", call->detail.value_or(QString()));
        r.number("date", *createdAt);
        r.text("kind", u"call");
        // The application that calls back, when the missed call offers one.
        for (const ActivityActionItem& action : a.actions)
            if (action.id == QLatin1String("facetime") && action.title) {
                // The button's title is what is stored as the application's name. Stopping at the
                // first match keeps the key from appearing twice.
                r.text("appName", *action.title);
                break;
            }
    } else if (const auto* info = std::get_if<NotificationInfo>(&*a.payload)) {
        if (a.kind != ActivityKind::notification)
            return std::nullopt;
        // A notification carries its own date beside createdAt, and the record needs both: one
        // that cannot be converted drops it.
        const auto date = day.seconds(info->date);
        if (!date)
            return std::nullopt;
        notificationFields(r, *info, *date);
    } else {
        return std::nullopt;
    }
    return recordEnd(bytes, r, *createdAt, a.seen, earlier);
}

// The record of a notification answered and not yet an activity: a current one, dated when it was
// answered (as its activity would be).
std::optional<QByteArray> recordOf(const Unread& u, const DayClock& day)
{
    if (!isToday(u.answeredAt, day.today()))
        return std::nullopt;
    const auto at = day.seconds(u.answeredAt);
    if (!at)
        return std::nullopt;
    QByteArray bytes;
    RecordWriter r(bytes);
    r.text("id", u.id);
    // The reply and phone flags stay at the type's defaults, as Unread carries neither.
    NotificationInfo info;
    info.title = u.title;
    info.body = u.body;
    info.appName = u.appName;
    info.bundleID = u.bundleID;
    notificationFields(r, info, *at);
    return recordEnd(bytes, r, *at, false, false);
}

// Decoding: a missing member and null are alike for optional fields; a wrong type fails the record.
struct Record {
    QString id, title, body;
    // `kind` is "call" in the records of missed calls and absent in those of notifications.
    std::optional<QString> appName, bundleID, kind;
    QDateTime date, createdAt;
    bool seen = false, earlier = false;
    std::optional<bool> canReply, fromPhone;
};

// The result tells whether the member is acceptable, not whether it was there. For a missing or
// null one `out` stays as it was; a number such as 5 answers false, and decode then refuses the
// record.
bool optionalText(const QJsonObject& o, const char* key, std::optional<QString>& out)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return true;
    if (!v.isString())
        return false;
    out = v.toString();
    return true;
}

bool optionalFlag(const QJsonObject& o, const char* key, std::optional<bool>& out)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return true;
    // Strict on purpose of the format: 0 and 1 are numbers and are refused.
    if (!v.isBool())
        return false;
    out = v.toBool();
    return true;
}

std::optional<Record> decode(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject o = value.toObject();
    Record r;
    // These three must be present as strings; an empty string will do.
    for (auto [key, out] : {std::pair{"id", &r.id}, std::pair{"title", &r.title}, std::pair{"body", &r.body}}) {
        const QJsonValue v = o.value(QLatin1String(key));
        if (!v.isString())
            return std::nullopt;
        *out = v.toString();
    }
    const auto date = dateOf(o.value(QLatin1String("date")));
    const auto createdAt = dateOf(o.value(QLatin1String("createdAt")));
    const QJsonValue seen = o.value(QLatin1String("seen"));
    const QJsonValue earlier = o.value(QLatin1String("earlier"));
    // `date` is required of calls too, although activityOf takes a call's times from createdAt.
    if (!date || !createdAt || !seen.isBool() || !earlier.isBool())
        return std::nullopt;
    r.date = *date;
    r.createdAt = *createdAt;
    r.seen = seen.toBool();
    r.earlier = earlier.toBool();
    if (!optionalText(o, "appName", r.appName) || !optionalText(o, "bundleID", r.bundleID) || !optionalText(o, "kind", r.kind)
        || !optionalFlag(o, "canReply", r.canReply) || !optionalFlag(o, "fromPhone", r.fromPhone))
        return std::nullopt;
    return r;
}

Activity activityOf(const Record& r)
{
    Activity a;
    a.id = r.id;
    // Together with the call kind below, this is what recordOf asks of a missed call, so a
    // restored one can be saved again.
    a.category = ActivityCategory::notification;
    a.state = r.earlier ? ActivityState::dismissed : ActivityState::missed;
    a.createdAt = r.createdAt;
    // The time of the last update is not stored, so the creation time stands in for it.
    a.updatedAt = r.createdAt;
    a.expiration = ActivityExpiration::untilDismissed;
    a.interaction = ActivityInteraction::none;
    a.seen = r.seen;
    a.reannouncing = false;
    a.showsInNotch = false;
    const auto item = [](const char* id, const char* title, ActivityActionItem::Role role) {
        return ActivityActionItem{QString::fromLatin1(id), QString::fromLatin1(title), std::nullopt, role};
    };
    // An absent kind does not equal "call", so it falls to the notification branch, as does any
    // other word.
    if (r.kind == QLatin1String("call")) {
        a.kind = ActivityKind::call;
        a.title = QStringLiteral("Missed call");
        a.subtitle = r.title;
        a.icon = QStringLiteral("phone.arrow.down.left");
        // A record that names no application to call back with offers no call-back button.
        if (r.appName)
            a.actions.append(ActivityActionItem{QStringLiteral("facetime"), *r.appName, std::nullopt, ActivityActionItem::Role::primary});
        a.actions.append(item("clear", "Clear", ActivityActionItem::Role::dismiss));
        CallInfo call;
        call.name = r.title;
        call.detail = r.body.isEmpty() ? std::nullopt : std::optional(r.body);
        call.phase = CallInfo::Phase::ended(0);
        a.payload = call;
    } else {
        a.kind = ActivityKind::notification;
        a.title = r.title;
        a.subtitle = r.body;
        a.icon = QStringLiteral("bell.fill");
        a.actions = {item("open", "Open", ActivityActionItem::Role::primary), item("clear", "Clear", ActivityActionItem::Role::dismiss)};
        NotificationInfo info;
        info.appName = r.appName;
        info.bundleID = r.bundleID;
        info.title = r.title;
        info.body = r.body;
        info.date = r.date;
        // Records without these flags count as not answerable and not from the phone.
        info.canReply = r.canReply.value_or(false);
        info.fromPhone = r.fromPhone.value_or(false);
        a.payload = info;
    }
    return a;
}

// Sets the refused file aside for the user to inspect, unless the read was given up meanwhile.
void setAside(const QString& path, const QString& reason, ReadGate* gate)
{
    const auto move = [&] { StoredFile::setAsideTraced(QStringLiteral("notifications"), path, reason); };
    // The saves pass no gate, so for them the file is moved without asking.
    if (gate)
        gate->ifWanted(move);
    else
        move();
}

QString archivePath(const QString& folder) { return QDir(folder).filePath(QString::fromLatin1(fileName)); }

// What a save hands on at a time: a day's archive in a flood is a few hundred megabytes, which
// are written as they are made rather than gathered first.
constexpr qsizetype kChunkBytes = 1 << 20;

// Writes "[" and the records through `write` as they are made, those past the size cap left out
// (counted in `leftOut`), then "]" when `close`. Tells whether every write worked.
bool writeRecords(const QList<Activity>& current, const QList<Activity>& earlier, const QDateTime& now, const QList<Unread>& unread,
                  const std::function<bool(QByteArrayView)>& write, bool close, qsizetype& leftOut)
{
    // One clock for the whole save: a save that runs past midnight still sorts its records by the
    // day of `now`.
    const DayClock day(now.toLocalTime().date());
    QByteArray chunk;
    // A chunk is handed on once it reaches 1 MiB, so it overshoots by at most the last record. The
    // extra quarter takes most of that without growing the buffer.
    chunk.reserve(kChunkBytes + kChunkBytes / 4);
    qint64 total = 1; // the file so far, "[" included
    qsizetype records = 0;
    bool ok = true;
    const auto flush = [&] {
        // After a failed write nothing more is handed on and the gathered bytes are dropped.
        if (ok && !chunk.isEmpty())
            ok = write(chunk);
        chunk.resize(0); // its room stays for the next
    };
    chunk += '[';
    const auto add = [&](const std::optional<QByteArray>& record) {
        if (!record || !ok)
            return;
        // Records in order until one would not fit: what is left out is the end of the list.
        if (leftOut > 0 || total + 2 + record->size() > maxFileBytes) {
            // The 2 in the test is room for a comma and the closing bracket. With 10 bytes left a
            // record of 8 still goes in and one of 9 does not; after the first refusal even a
            // small one is left out.
            ++leftOut;
            return;
        }
        if (records++ > 0) {
            chunk += ',';
            ++total;
        }
        chunk += *record;
        total += record->size();
        if (chunk.size() >= kChunkBytes)
            flush();
    };
    for (const Activity& a : current)
        add(recordOf(a, false, day));
    for (const Unread& u : unread)
        add(recordOf(u, day));
    for (const Activity& a : earlier)
        add(recordOf(a, true, day));
    // Left open, the array can be continued by the caller with the stored elements.
    if (close)
        chunk += ']';
    // Hands on the remainder; with no records and `close` set that is "[]".
    flush();
    return ok;
}

// Whether the lists make any record at all.
bool makesRecords(const QList<Activity>& current, const QList<Activity>& earlier, const QDateTime& now, const QList<Unread>& unread)
{
    // Asks recordOf itself, so the same day and kind rules apply as in writeRecords. It stops at
    // the first record found.
    const DayClock day(now.toLocalTime().date());
    return std::any_of(current.cbegin(), current.cend(), [&](const Activity& a) { return recordOf(a, false, day).has_value(); })
        || std::any_of(unread.cbegin(), unread.cend(), [&](const Unread& u) { return recordOf(u, day).has_value(); })
        || std::any_of(earlier.cbegin(), earlier.cend(), [&](const Activity& a) { return recordOf(a, true, day).has_value(); });
}

} // namespace

QByteArray encode(const QList<Activity>& current, const QList<Activity>& earlier, const QDateTime& now, const QList<Unread>& unread)
{
    // Must start at 0: writeRecords takes a count above 0 as the cap already reached and would
    // leave out everything.
    qsizetype leftOut = 0;
    QByteArray out;
    // The view points into a buffer writeRecords uses again for the next chunk, so the bytes are
    // copied here.
    writeRecords(current, earlier, now, unread, [&](QByteArrayView bytes) { out += bytes; return true; }, true, leftOut);
    return out;
}

void save(const QList<Activity>& current, const QList<Activity>& earlier, const QDateTime& now, const QList<Unread>& unread)
{
    qsizetype leftOut = 0;
    // Holds references to the arguments and to `leftOut`, so it may not be run after this function
    // returns.
    const WriteChunks records = [&](const std::function<bool(QByteArrayView)>& write) {
        return writeRecords(current, earlier, now, unread, write, true, leftOut);
    };
    HistoryFolder::writeHistoryFile({records}, QString::fromLatin1(fileName));
    if (leftOut > 0)
        Trace::archiveRecordsLeftOut(maxFileBytes, leftOut);
}

// Keeps the file open together with the place of its elements, for as long as the StoredRecords
// lives.
struct StoredRecords::File {
    StoredFile::Opened opened;
    FileStretch elements;
};

// Constructor and destructor are defined here because File is complete only at this point, and
// unique_ptr needs the full type to delete it.
StoredRecords::StoredRecords() = default;
StoredRecords::~StoredRecords() = default;

std::optional<FileStretch> StoredRecords::elements()
{
    if (m_taken)
        return m_file ? std::optional(m_file->elements) : std::nullopt;
    // Set before any way out, so the file is looked at once, whatever came of it. Looking again
    // after a save would find this run's own records and append them a second time.
    m_taken = true;
    const auto folder = HistoryFolder::historyFolderURL();
    if (!folder)
        return std::nullopt;
    const QString path = archivePath(*folder);
    StoredFile::Open open = StoredFile::open(path, maxFileBytes);
    if (auto* refused = std::get_if<StoredFile::Refused>(&open)) {
        setAside(path, refused->reason, nullptr);
        return std::nullopt;
    }
    auto* opened = std::get_if<StoredFile::Opened>(&open);
    if (!opened)
        return std::nullopt;
    bool noArray = false;
    const std::optional<FileStretch> elements = StoredFile::arrayElements(*opened, noArray);
    if (noArray)
        setAside(path, QStringLiteral("is not a JSON array"), nullptr);
    // There may be no stretch without `noArray` being set; the file is then left in place and
    // nothing is appended.
    if (!elements)
        return std::nullopt;
    // Moved only now, as arrayElements above still needed the opened file.
    m_file = std::make_unique<File>(File{std::move(*opened), *elements});
    return m_file->elements;
}

void save(const QList<Activity>& current, const QList<Activity>& earlier, const QDateTime& now, const QList<Unread>& unread,
          StoredRecords& stored)
{
    // Checked before the stored file is touched, so an empty run neither opens it nor sets it
    // aside. It also keeps the joined text below from starting with "[,".
    if (!makesRecords(current, earlier, now, unread))
        return; // nothing of this run: the file stays as it was
    qsizetype leftOut = 0;
    const std::optional<FileStretch> kept = stored.elements();
    const WriteChunks records = [&](const std::function<bool(QByteArrayView)>& write) {
        // The array is closed here only when nothing follows. Otherwise the pieces join up:
        // "[{A}", ",", "{B}" and "]" make "[{A},{B}]".
        return writeRecords(current, earlier, now, unread, write, !kept, leftOut);
    };
    if (kept)
        HistoryFolder::writeHistoryFile({records, QByteArrayView(","), *kept, QByteArrayView("]")}, QString::fromLatin1(fileName));
    else
        HistoryFolder::writeHistoryFile({records}, QString::fromLatin1(fileName));
    if (leftOut > 0)
        Trace::archiveRecordsLeftOut(maxFileBytes, leftOut);
}

ArchivedActivities load(const QDateTime& now, ReadGate* gate)
{
    ArchivedActivities result;
    const auto folder = HistoryFolder::historyFolderURL();
    if (!folder)
        return result;
    const QString path = archivePath(*folder);
    StoredFile::Read read = StoredFile::read(path, maxFileBytes);
    if (std::holds_alternative<StoredFile::Absent>(read))
        return result;
    if (auto* refused = std::get_if<StoredFile::Refused>(&read)) {
        setAside(path, refused->reason, gate);
        return result;
    }
    // Without a gate a load cannot be given up. Asked after the long read and before each record,
    // so giving up takes effect soon.
    const auto abandoned = [gate] { return gate && gate->abandoned(); };
    if (abandoned())
        return {};
    QJsonDocument document = QJsonDocument::fromJson(std::get<QByteArray>(read));
    // Lets go of the file's bytes, up to 256 MiB, before the activities are built.
    read = StoredFile::Absent{};
    // Text that does not parse gives a null document, so broken JSON ends here too.
    if (!document.isArray()) {
        setAside(path, QStringLiteral("is not a JSON array"), gate);
        return result;
    }
    const QJsonArray array = document.array();
    document = QJsonDocument();
    const QDate today = now.toLocalTime().date();
    bool allDecoded = true;
    for (const QJsonValue& value : array) {
        if (abandoned())
            return {};
        const auto record = decode(value);
        if (!record) {
            // Noted and passed over, so the good records around it are still returned.
            allDecoded = false;
            continue;
        }
        // A sound record of another day is skipped without counting as unreadable, so old records
        // alone do not get the file set aside.
        if (!isToday(record->createdAt, today))
            continue;
        Activity a = activityOf(*record);
        (record->earlier ? result.earlier : result.current).append(a);
    }
    if (!allDecoded)
        setAside(path, QStringLiteral("has records that could not be read"), gate);
    return result;
}

} // namespace vesk::NotificationArchive
