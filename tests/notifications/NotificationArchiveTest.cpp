// The day's notifications across a restart, and the private History folder.
#include "NotificationTestSupport.h"

#include "vesk/core/FileLocations.h"
#include "vesk/core/HistoryFolder.h"
#include "vesk/notifications/NotificationArchive.h"
#include "support/FifoReleaser.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>
#include <time.h>

namespace vesk::test::notification_archive_test {

using namespace vesk;
using namespace vesk::test;

namespace {

// A fixed local time in mid-afternoon, passed as "now" to every save and load here, so nothing
// depends on the real clock: a few seconds either way stay on the same day, and addDays(1) or
// addDays(-1) lands on another.
const QDateTime kNow(QDate(2024, 5, 14), QTime(15, 0));

QString archivePath() { return QDir(FileLocations::historyDir()).filePath(QStringLiteral("notifications.json")); }

// Only the permission bits are compared. A path that cannot be read gives -1, which equals no real
// mode, so a missing file fails the check instead of passing it.
int modeOf(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

// The creation time and the payload's date start out equal; tests that need them apart change one
// afterwards. bundleID stays unset, so a test can tell an absent value from an empty one after
// loading.
Activity notification(const QString& id, const QDateTime& created, bool seen = true)
{
    Activity a;
    a.id = id;
    a.kind = ActivityKind::notification;
    a.category = ActivityCategory::notification;
    a.title = QStringLiteral("Anna");
    a.createdAt = created;
    a.seen = seen;
    NotificationInfo info;
    info.appName = QStringLiteral("Chat");
    info.title = QStringLiteral("Anna");
    info.body = QStringLiteral("See you");
    info.date = created;
    info.canReply = true;
    a.payload = info;
    return a;
}

// The title and the call's detail stay unset, so what a load returns for them comes from the
// archive. Passing the critical category makes a call that is still ringing, which a save leaves
// out.
Activity missedCall(const QString& id, const QDateTime& created, ActivityCategory category = ActivityCategory::notification)
{
    Activity a;
    a.id = id;
    a.kind = ActivityKind::call;
    a.category = category;
    a.createdAt = created;
    CallInfo call;
    call.name = QStringLiteral("Bob");
    a.payload = call;
    return a;
}

// Goes round the archive's own encoding, so a load can be given content that a save would not
// produce.
void writeRaw(const QByteArray& bytes)
{
    HistoryFolder::writeHistoryFile(bytes, QStringLiteral("notifications.json"));
}

// Clears the folder before the test as well as after it, since a run that was cut short may have
// left files behind. Declared first in a test, it is destroyed last, after the objects that still
// use the folder.
struct Clean {
    Clean() { QDir(FileLocations::historyDir()).removeRecursively(); }
    ~Clean() { QDir(FileLocations::historyDir()).removeRecursively(); }
};

} // namespace

// Five records go in and two come back: "old" fails on its day, "ringing" on its critical category
// and the screenshot on its kind. The two that stay keep to their own lists, current and earlier.
TEST(NotificationArchive, KeepsTodaysRecordsAcrossARestart)
{
    Clean clean;
    const QDateTime yesterday = kNow.addDays(-1);
    Activity screenshot = notification(QStringLiteral("s"), kNow);
    // The payload is still a plain notification's, so the kind alone keeps this record out.
    screenshot.kind = ActivityKind::screenshot;
    NotificationArchive::save({notification(QStringLiteral("n1"), kNow), notification(QStringLiteral("old"), yesterday),
                               missedCall(QStringLiteral("ringing"), kNow, ActivityCategory::critical)},
                              {missedCall(QStringLiteral("m1"), kNow), screenshot}, kNow);
    EXPECT_EQ(modeOf(FileLocations::historyDir()), 0700);
    EXPECT_EQ(modeOf(archivePath()), 0600);

    const ArchivedActivities loaded = NotificationArchive::load(kNow);
    // The sizes are asserted, not just expected, because the indexing below needs one element in
    // each list.
    ASSERT_EQ(loaded.current.size(), 1);
    ASSERT_EQ(loaded.earlier.size(), 1);
    const Activity& n = loaded.current[0];
    EXPECT_EQ(n.id, "n1");
    // The state is set by the load according to the list: missed for a current record, dismissed
    // for an earlier one.
    EXPECT_EQ(n.state, ActivityState::missed);
    EXPECT_FALSE(n.showsInNotch);
    EXPECT_EQ(n.createdAt, kNow);
    const auto& info = std::get<NotificationInfo>(*n.payload);
    EXPECT_EQ(info.appName, QStringLiteral("Chat"));
    // A value that was never set has to come back as absent, not as an empty string.
    EXPECT_FALSE(info.bundleID.has_value());
    EXPECT_TRUE(info.canReply);
    const Activity& m = loaded.earlier[0];
    EXPECT_EQ(m.state, ActivityState::dismissed);
    // missedCall sets no title, so this text is supplied on the way through the archive; the
    // subtitle is the name from the call's payload.
    EXPECT_EQ(m.title, "Missed call");
    EXPECT_EQ(m.subtitle, "Bob");
    EXPECT_FALSE(std::get<CallInfo>(*m.payload).detail.has_value());

    // A later day reads nothing back.
    EXPECT_TRUE(NotificationArchive::load(kNow.addDays(1)).current.isEmpty());
}

TEST(NotificationArchive, AMissedCallKeepsTheApplicationThatCallsBack)
{
    Clean clean;
    Activity linphone = missedCall(QStringLiteral("m1"), kNow);
    // The id marks the call-back action and stays "facetime" whichever application does the
    // calling; the title carries that application's name. Both have to survive the file for the
    // button to work the same after a restart.
    linphone.actions = {ActivityActionItem{QStringLiteral("facetime"), QStringLiteral("Linphone"), std::nullopt,
                                           ActivityActionItem::Role::primary},
                        ActivityActionItem{QStringLiteral("clear"), QStringLiteral("Clear"), std::nullopt,
                                           ActivityActionItem::Role::dismiss}};
    // The second call is saved with no actions at all and still comes back with "clear", so a load
    // supplies that one itself.
    NotificationArchive::save({linphone, missedCall(QStringLiteral("m2"), kNow)}, {}, kNow);
    const ArchivedActivities loaded = NotificationArchive::load(kNow);
    ASSERT_EQ(loaded.current.size(), 2);
    // Flattens each action to id=title, so that one comparison covers their number, order and
    // texts. An action without a title would show as "id=".
    const auto titles = [](const Activity& a) {
        QStringList t;
        for (const ActivityActionItem& item : a.actions)
            t << item.id + QLatin1Char('=') + item.title.value_or(QString());
        return t;
    };
    EXPECT_EQ(titles(loaded.current[0]), (QStringList{"facetime=Linphone", "clear=Clear"}));
    // Nothing to call back with: no call-back button after the restart either.
    EXPECT_EQ(titles(loaded.current[1]), QStringList{"clear=Clear"});
}

TEST(NotificationArchive, RecordRulesOnLoading)
{
    Clean clean;
    // Dates in the file are seconds since the start of 2001 in UTC. With a local zone of UTC, kNow
    // is 8534 days and 15 hours after it: 8534 * 86400 + 54000 = 737391600.
    const double today = double(QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC).msecsTo(kNow)) / 1000.0;
    const double yesterday = today - 86400;
    // Holds the fields a plain record has here. Kind, appName, canReply and fromPhone are left
    // out, and such a record still loads, so those four are optional.
    const auto record = [&](const char* id, double createdAt, double date) {
        return QJsonObject{{"id", id}, {"title", "T"}, {"body", ""}, {"date", date}, {"createdAt", createdAt},
                           {"seen", false}, {"earlier", false}};
    };
    QJsonObject otherKind = record("kind-other", today, today);
    // An unknown kind does not cost the record: it is read as an ordinary notification, which the
    // payload check at the end relies on.
    otherKind.insert("kind", "fax");
    QJsonObject call = record("call", today, today);
    call.insert("kind", "call");
    // For a call the body field carries the detail, here the kind of line.
    call.insert("body", "mobile");
    QJsonObject nulls = record("nulls", today, today);
    // An explicit null counts as an absent app name, so this record stays.
    nulls.insert("appName", QJsonValue::Null);
    QJsonObject badType = record("bad", today, today);
    // A string where a boolean belongs refuses the whole record, even though the field itself may
    // be missing.
    badType.insert("canReply", "yes");
    // Seven records, four kept. The day is judged by createdAt and not by date:
    // "created-yesterday" goes although it is dated today, and "dated-yesterday" stays. "bad" and
    // "missing" are the malformed ones.
    const QJsonArray records{record("created-yesterday", yesterday, today), record("dated-yesterday", today, yesterday),
                             otherKind, call, nulls, badType, QJsonObject{{"id", "missing"}}};
    writeRaw(QJsonDocument(records).toJson());

    const ArchivedActivities loaded = NotificationArchive::load(kNow);
    QStringList ids;
    for (const Activity& a : loaded.current)
        ids << a.id;
    EXPECT_EQ(ids, (QStringList{"dated-yesterday", "kind-other", "call", "nulls"}))
        << "malformed records are skipped one by one";
    EXPECT_EQ(std::get<CallInfo>(*loaded.current[2].payload).detail, QStringLiteral("mobile"));
    EXPECT_FALSE(std::get<NotificationInfo>(*loaded.current[1].payload).fromPhone);
    // The file held records that could not be read: kept aside before a save replaces it.
    const QStringList aside = QDir(FileLocations::historyDir()).entryList({QStringLiteral("notifications.json.corrupt-*")});
    // One malformed record is enough to move the whole file aside, even though its good records
    // were loaded.
    EXPECT_EQ(aside.size(), 1);
    EXPECT_FALSE(QFileInfo::exists(archivePath()));
}

TEST(NotificationArchive, AnUndecodableFileIsSetAsideNotOverwritten)
{
    Clean clean;
    // The text does not parse at all, so unlike a single malformed record it leaves nothing to
    // pick out.
    writeRaw("{not json");
    const ArchivedActivities loaded = NotificationArchive::load(kNow);
    EXPECT_TRUE(loaded.current.isEmpty());
    const QStringList aside = QDir(FileLocations::historyDir()).entryList({QStringLiteral("notifications.json.corrupt-*")});
    ASSERT_EQ(aside.size(), 1);
    QFile kept(QDir(FileLocations::historyDir()).filePath(aside[0]));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // The file set aside keeps its bytes unchanged.
    EXPECT_EQ(kept.readAll(), "{not json");
}

// What is no archive file (a FIFO, a folder, a link, a file over the cap) costs one look: it is set
// aside with a diagnostics line, and the saves that follow write the file whole.
TEST(NotificationArchive, WhatIsNoArchiveFileIsSetAsideAndSavesGoOn)
{
    // The make function puts the odd thing at the archive's path; reason is the exact middle part
    // of the trace line the load has to write for it.
    struct Case {
        const char* name;
        std::function<void(const QString&)> make;
        QString reason;
    };
    const std::vector<Case> cases{
        {"a FIFO", [](const QString& path) { ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0); },
         "is not a regular file"},
        {"a folder", [](const QString& path) { ASSERT_TRUE(QDir().mkpath(path + "/inside")); }, "is not a regular file"},
        {"a link to /dev/zero", [](const QString& path) { ASSERT_TRUE(QFile::link("/dev/zero", path)); }, "is a link"},
        {"over the cap",
         [](const QString& path) {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             ASSERT_TRUE(file.resize(NotificationArchive::maxFileBytes + 1)); // sparse: costs no disk
         },
         QStringLiteral("is larger than %1 bytes").arg(NotificationArchive::maxFileBytes)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Clean clean;
        // Makes the folder again, which Clean has just removed; without it make would have no
        // place to put its file.
        ASSERT_TRUE(HistoryFolder::historyFolderURL());
        c.make(archivePath());
        // Opening a FIFO for reading normally blocks until something opens it for writing. The
        // releaser is set up before the load so that a load that waits shows as a failure instead
        // of hanging the run.
        FifoReleaser releaser(QFile::encodeName(archivePath()));
        // Taken before the load, so lines from earlier cases do not count. The check after the
        // save uses the same mark and so covers both steps.
        const quint64 since = traceMark();
        const ArchivedActivities loaded = NotificationArchive::load(kNow);
        EXPECT_FALSE(releaser.finish()) << "the load waited for a writer";
        EXPECT_TRUE(loaded.current.isEmpty() && loaded.earlier.isEmpty());
        // QDir::System is needed for the FIFO and the link to a device, which a plain listing
        // leaves out; AllEntries brings in the folder and the ordinary file.
        const QStringList aside = QDir(FileLocations::historyDir()).entryList({"notifications.json.corrupt-*"}, QDir::AllEntries | QDir::System);
        ASSERT_EQ(aside.size(), 1);
        EXPECT_EQ(traceLinesSince(since, "notifications:"),
                  QStringList{"notifications: notifications.json " + c.reason + "; moved it to " + aside[0]});

        NotificationArchive::save({notification(QStringLiteral("n1"), kNow)}, {}, kNow);
        // Failed writes are traced with this prefix, so no such line means the save found the path
        // free.
        EXPECT_TRUE(traceLinesSince(since, "store:").isEmpty());
        EXPECT_EQ(NotificationArchive::load(kNow).current.size(), 1);
    }
}

// Saves made while the file's read is not taken in (given up at quit) write this run's records
// before the file's own, read once and never doubled; with none of this run's, the file stays as
// it was. A stored file the load would refuse is set aside and this run's records written alone.
TEST(NotificationArchive, SavesBeforeTheReadKeepTheStoredRecords)
{
    Clean clean;
    NotificationArchive::save({notification(QStringLiteral("stored"), kNow)}, {missedCall(QStringLiteral("m1"), kNow)}, kNow);
    QFile file(archivePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The bytes before any further save, to show that an empty save does not even rewrite the
    // file.
    const QByteArray before = file.readAll();
    file.close();

    // Handed to each save in turn, it carries what the file held before this run. A second save
    // that read the file afresh would find "new" already in it and write it twice.
    NotificationArchive::StoredRecords stored;
    NotificationArchive::save({}, {}, kNow, {}, stored);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    file.close();

    const auto ids = [](const QList<Activity>& list) {
        QStringList out;
        for (const Activity& a : list)
            out << a.id;
        return out;
    };
    NotificationArchive::save({notification(QStringLiteral("new"), kNow)}, {}, kNow, {}, stored);
    // Each save passes this run's full list again. The current records go from "stored" to "new,
    // stored" and then to "new, newer, stored".
    NotificationArchive::save({notification(QStringLiteral("new"), kNow), notification(QStringLiteral("newer"), kNow)}, {}, kNow, {},
                              stored);
    ArchivedActivities loaded = NotificationArchive::load(kNow);
    EXPECT_EQ(ids(loaded.current), (QStringList{"new", "newer", "stored"}));
    EXPECT_EQ(ids(loaded.earlier), QStringList{"m1"});

    QFile::remove(archivePath());
    ASSERT_EQ(::mkfifo(QFile::encodeName(archivePath()).constData(), 0600), 0);
    FifoReleaser releaser(QFile::encodeName(archivePath()));
    // A fresh object, because the first one has already taken in a file and would not look at the
    // FIFO.
    NotificationArchive::StoredRecords fifo;
    NotificationArchive::save({notification(QStringLiteral("new"), kNow)}, {}, kNow, {}, fifo);
    EXPECT_FALSE(releaser.finish());
    // Here the save, not a load, moved the FIFO aside.
    EXPECT_EQ(QDir(FileLocations::historyDir()).entryList({"notifications.json.corrupt-*"}, QDir::System).size(), 1);
    EXPECT_EQ(ids(NotificationArchive::load(kNow).current), QStringList{"new"});
}

TEST(NotificationArchive, DatesAreFiniteAndSavedInTheReferenceEpoch)
{
    Clean clean;
    Activity undated = notification(QStringLiteral("undated"), kNow);
    // Only the payload's date is made invalid; createdAt is still good, and the record is dropped
    // all the same.
    std::get<NotificationInfo>(*undated.payload).date = QDateTime();
    const QByteArray bytes = NotificationArchive::encode({notification(QStringLiteral("n"), kNow), undated}, {}, kNow);
    const QJsonArray records = QJsonDocument::fromJson(bytes).array();
    ASSERT_EQ(records.size(), 1) << "a record without a valid date is never written";
    EXPECT_DOUBLE_EQ(records[0]["createdAt"].toDouble(),
                     double(QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC).msecsTo(kNow)) / 1000.0);
    // An ordinary notification is written without a kind, which matches the load reading a missing
    // or unknown kind as a notification.
    EXPECT_FALSE(records[0].toObject().contains("kind"));
    EXPECT_TRUE(records[0].toObject().contains("fromPhone"));

    // 1e300 is finite and valid JSON, but in milliseconds it is far beyond what 64 bits hold,
    // about 9.2e18, so no date can be made of it and the record is refused.
    writeRaw(R"([{"id":"x","title":"t","body":"","date":1e300,"createdAt":1e300,"seen":true,"earlier":false}])");
    EXPECT_TRUE(NotificationArchive::load(kNow).current.isEmpty());

    // In a zone with summer time, on an ordinary day and on the two days the offset changes.
    const QByteArray zone = qgetenv("TZ");
    // The C library takes up a new TZ at tzset, hence the call after it. The old value is put back
    // at the end, since the zone holds for the whole process and later tests would otherwise run
    // in Berlin time.
    qputenv("TZ", "Europe/Berlin");
    ::tzset();
    for (const QDate day : {QDate(2024, 5, 14), QDate(2024, 3, 31), QDate(2024, 10, 27)}) {
        // 01:30 lies before the change and the other two after it. On 31 March, 01:30 to 12:00 is
        // 9.5 hours of real time, on 27 October 11.5, so adding clock time to a midnight offset
        // would miss the expected seconds.
        for (const QTime time : {QTime(1, 30), QTime(12, 0), QTime(23, 59)}) {
            const QDateTime at(day, time);
            // The record's own time also serves as "now", so it belongs to today by definition; an
            // empty array would mean the bounds of the day were worked out wrongly.
            const QJsonArray saved = QJsonDocument::fromJson(NotificationArchive::encode({notification(QStringLiteral("n"), at)}, {}, at)).array();
            ASSERT_EQ(saved.size(), 1) << at.toString(Qt::ISODate).toStdString();
            EXPECT_DOUBLE_EQ(saved[0]["createdAt"].toDouble(),
                             double(QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC).msecsTo(at)) / 1000.0)
                << at.toString(Qt::ISODate).toStdString();
        }
    }
    // A null value means TZ was not set at all. It is then removed again, because a TZ set to
    // nothing is read as UTC.
    if (zone.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", zone);
    ::tzset();
}

// What was answered and is not an activity yet is saved after the live ones and comes back like
// them, dated when it was answered; one answered on another day is not the archive's.
TEST(NotificationArchive, UnreadNotificationsComeBackAsCurrentOnes)
{
    Clean clean;
    // The first was answered five seconds before now, the second a day before, so one of the two
    // is kept. The second also leaves out the application's name and id, which are optional.
    const QList<NotificationArchive::Unread> unread = {
        {QStringLiteral("notification-U1"), QStringLiteral("Chat"), QStringLiteral("org.chat"), QStringLiteral("Cleo"),
         QStringLiteral("Lunch?"), kNow.addSecs(-5)},
        {QStringLiteral("notification-U2"), std::nullopt, std::nullopt, QStringLiteral("Late"), QString(), kNow.addDays(-1)},
    };
    NotificationArchive::save({notification(QStringLiteral("n1"), kNow)}, {missedCall(QStringLiteral("m1"), kNow)}, kNow, unread);
    const ArchivedActivities loaded = NotificationArchive::load(kNow);
    ASSERT_EQ(loaded.current.size(), 2);
    EXPECT_EQ(loaded.current[0].id, "n1");
    const Activity& u = loaded.current[1];
    EXPECT_EQ(u.id, "notification-U1");
    EXPECT_EQ(u.state, ActivityState::missed);
    EXPECT_EQ(u.createdAt, kNow.addSecs(-5));
    const auto& info = std::get<NotificationInfo>(*u.payload);
    EXPECT_EQ(info.title, "Cleo");
    EXPECT_EQ(info.body, "Lunch?");
    EXPECT_EQ(info.appName, std::optional<QString>("Chat"));
    EXPECT_EQ(info.bundleID, std::optional<QString>("org.chat"));
    EXPECT_EQ(info.date, kNow.addSecs(-5));
    // An unread entry says nothing about replies, so it comes back as one that cannot be replied
    // to, unlike those made by the helper above.
    EXPECT_FALSE(info.canReply);
    ASSERT_EQ(loaded.earlier.size(), 1);
    EXPECT_EQ(loaded.earlier[0].id, "m1");
}

// The file is written as text of its own making: whatever a notification says comes back as it was.
TEST(NotificationArchive, TextsComeBackAsTheyWereSent)
{
    Clean clean;
    // Each text strains the escaping in its own way: quotes and backslashes, line breaks and tabs,
    // the control characters U+0001 and U+001F, letters of several bytes with an emoji outside the
    // 16-bit range, and no text at all.
    const QStringList texts = {
        QStringLiteral("\"quoted\" and \\back\\slashed"), QStringLiteral("two\nlines\tand a tab\r"),
        QString(QChar(0x01)) + QStringLiteral("control") + QChar(0x1f), QStringLiteral("Zoë · 東京 · 🎉"), QString(),
    };
    QList<Activity> current;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        Activity a = notification(QStringLiteral("n%1").arg(i), kNow);
        auto& info = std::get<NotificationInfo>(*a.payload);
        info.title = texts[i];
        // Shifting the index puts every text through all three fields: with five texts, record 3
        // has title 3, body 4 and app name 0.
        info.body = texts[(i + 1) % texts.size()];
        info.appName = texts[(i + 2) % texts.size()];
        current << a;
    }
    NotificationArchive::save(current, {}, kNow);
    const auto loaded = NotificationArchive::load(kNow).current;
    ASSERT_EQ(loaded.size(), texts.size());
    for (qsizetype i = 0; i < texts.size(); ++i) {
        const auto& info = std::get<NotificationInfo>(*loaded[i].payload);
        EXPECT_EQ(info.title, texts[i]) << i;
        EXPECT_EQ(info.body, texts[(i + 1) % texts.size()]) << i;
        // For record 2 the app name is the empty text; it has to come back as present and empty,
        // not as absent.
        EXPECT_EQ(info.appName, std::optional(texts[(i + 2) % texts.size()])) << i;
    }
}

TEST(HistoryFolder, CreatesPrivatelyAndTracesFailuresByNameOnly)
{
    Clean clean;
    ScopedTrace trace;
    const auto folder = HistoryFolder::historyFolderURL();
    ASSERT_TRUE(folder);
    EXPECT_EQ(modeOf(*folder), 0700);
    // A folder that cannot be listed gives no value, which keeps it apart from an empty folder.
    EXPECT_FALSE(HistoryFolder::folderContents(*folder + QStringLiteral("/missing")).has_value());
    HistoryFolder::writeHistoryFile("[]", QStringLiteral("clipboard.json"));
    EXPECT_EQ(HistoryFolder::folderContents(*folder), QStringList{"clipboard.json"});

    // An ordinary file where the folder should be is set aside (it would fail every save), and the
    // folder made again.
    QDir(*folder).removeRecursively();
    QFile blocker(*folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // This one write moves the blocking file aside, makes the folder again with its private mode
    // and then stores the file, as the checks below show.
    HistoryFolder::writeHistoryFile("[]", QStringLiteral("notifications.json"));
    const QStringList aside = QFileInfo(*folder).dir().entryList({"History.corrupt-*"}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(trace->starting("store:"), QStringList{"store: History is not a folder; moved it to " + aside[0]});
    EXPECT_EQ(HistoryFolder::folderContents(*folder), QStringList{"notifications.json"});
    EXPECT_EQ(modeOf(*folder), 0700);
    // The file set aside lies next to the folder, outside what Clean removes, so it is deleted by
    // hand.
    QFile::remove(QFileInfo(*folder).dir().filePath(aside[0]));

    // A folder that cannot be made (a file where its parent should be): every write is traced with
    // the file name only.
    const QString parent = QFileInfo(*folder).path();
    // Removes the whole parent with everything in it, not only History, so the history folder must
    // point to a place that belongs to the tests.
    QDir(parent).removeRecursively();
    QFile parentBlocker(parent);
    ASSERT_TRUE(parentBlocker.open(QIODevice::WriteOnly));
    parentBlocker.close();
    HistoryFolder::writeHistoryFile("[]", QStringLiteral("notifications.json"));
    // The trace was not cleared since the start, so a single line also shows that the earlier
    // writes all succeeded.
    EXPECT_EQ(trace->starting("store: couldn't"), QStringList{"store: couldn't write notifications.json"});
    // Left in place, this file would keep every later test from making its folder.
    QFile::remove(parent);
}

} // namespace vesk::test::notification_archive_test
