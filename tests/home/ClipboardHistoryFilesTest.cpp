// The clipboard history on disk: "clipboard.json" and the "clip-" image files in the private
// History folder, written by one store and read back by the next.
#include "home/ClipboardTestSupport.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

#include <sys/stat.h>

namespace vesk::test::clipboard_history_files_test {

using Item = ClipboardStore::Item;

namespace {

const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);

double secondsAt(const QDateTime& date) { return double(reference.msecsTo(date)) / 1000.0; }

QJsonArray readHistory(const ClipboardRig& rig)
{
    QFile file(rig.history("clipboard.json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).array();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

void writeHistory(const ClipboardRig& rig, const QJsonArray& records)
{
    writeFile(rig.history("clipboard.json"), QJsonDocument(records).toJson());
}

QJsonObject record(const QString& id, double date, bool earlier)
{
    return QJsonObject{{"id", id}, {"date", date}, {"earlier", earlier}};
}

QString newId() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(); }

} // namespace

TEST(ClipboardHistoryFiles, TheFormatAndItsPermissions)
{
    ClipboardRig rig;
    rig.copyText("hello", QStringLiteral("org.gnome.TextEditor"));
    rig.store->poll();
    rig.pasteboard.copyFromElsewhere("image/png", pngBytes(50, 50));
    rig.store->poll();
    rig.pasteboard.copyFromElsewhere("text/uri-list", "file:///tmp/a%20b.txt\r\n");
    rig.store->poll();
    rig.store->togglePin(rig.items()[1]);
    rig.store->moveToEarlier(rig.items()[0]);

    EXPECT_EQ(unixMode(rig.history()), 0700);
    EXPECT_EQ(unixMode(rig.history("clipboard.json")), 0600);
    const QJsonArray records = readHistory(rig);
    ASSERT_EQ(records.size(), 3);
    // Current entries first, then earlier ones.
    const QJsonObject image = records[0].toObject();
    const QJsonObject text = records[1].toObject();
    const QJsonObject files = records[2].toObject();
    EXPECT_EQ(image["image"].toString(), "clip-" + image["id"].toString() + ".img");
    EXPECT_EQ(image["pinned"], QJsonValue(true));
    EXPECT_EQ(image["earlier"], QJsonValue(false));
    EXPECT_FALSE(image.contains("app"));
    EXPECT_EQ(text["text"].toString(), "hello");
    EXPECT_EQ(text["app"].toString(), "org.gnome.TextEditor");
    EXPECT_FALSE(text.contains("pinned"));
    EXPECT_DOUBLE_EQ(text["date"].toDouble(), secondsAt(ClipboardRig::noon()));
    EXPECT_EQ(files["files"].toArray(), QJsonArray{"file:///tmp/a%20b.txt"});
    EXPECT_EQ(files["earlier"], QJsonValue(true));
    const QString id = text["id"].toString();
    EXPECT_EQ(id.size(), 36);
    EXPECT_EQ(id, id.toUpper());
    EXPECT_EQ(unixMode(rig.history(image["image"].toString())), 0600);

    // Read back by the next launch.
    const QList<Item> items = rig.items();
    const QList<Item> earlier = rig.earlier();
    rig.make();
    const quint64 since = traceMark();
    rig.store->load();
    ASSERT_EQ(rig.items().size(), 2);
    EXPECT_EQ(rig.items()[0].id, items[0].id);
    EXPECT_EQ(rig.items()[0].pinned, true);
    EXPECT_EQ(rig.items()[1], items[1]);
    ASSERT_EQ(rig.earlier().size(), 1);
    EXPECT_EQ(rig.earlier()[0], earlier[0]);
    EXPECT_EQ(traceLinesSince(since, "clipboard:"), QStringList{"clipboard: restored 2 + 1 earlier"});
}

TEST(ClipboardHistoryFiles, LoadingKeepsTodayAndPinsAndSkipsBadRecordsOneByOne)
{
    ClipboardRig rig;
    const double today = secondsAt(ClipboardRig::noon().addSecs(-3600));
    const double lastWeek = secondsAt(ClipboardRig::noon().addDays(-7));
    const QString pinnedImage = newId();
    const QString missingImage = newId();
    writeFile(rig.history("clip-" + pinnedImage + ".img"), pngBytes(20, 20));
    QJsonArray records;
    QJsonObject r;
    r = record(newId(), today, false), r["text"] = "today", records.append(r);
    r = record(newId(), lastWeek, false), r["text"] = "old", records.append(r);
    r = record(pinnedImage, lastWeek, false), r["image"] = "whatever", r["pinned"] = true, records.append(r);
    r = record(missingImage, today, false), r["image"] = "clip-" + missingImage + ".img", records.append(r);
    r = record(newId(), today, false), r["files"] = QJsonArray{}, records.append(r);
    r = record(newId(), today, false), r["files"] = QJsonArray{"https://x/y", "file://remote/z"}, records.append(r);
    r = QJsonObject{{"id", newId()}, {"date", today}, {"text", "no earlier"}}, records.append(r);
    r = record("not-a-uuid", today, false), r["text"] = "bad id", records.append(r);
    r = record(newId().toLower().left(35), today, false), r["text"] = "short id", records.append(r);
    r = QJsonObject{{"id", newId()}, {"date", "noon"}, {"earlier", false}, {"text", "text date"}}, records.append(r);
    r = record(newId(), today, true), r["text"] = "earlier today", r["pinned"] = true, records.append(r);
    r = record(newId(), today, false), r["text"] = "pinned false", r["pinned"] = false, records.append(r);
    records.append(QJsonValue("not an object"));
    writeHistory(rig, records);
    writeFile(rig.history("clip-" + newId() + ".img"), "left over");
    writeFile(rig.history("notifications.json"), "[]");

    rig.store->load();
    QStringList current;
    for (const Item& i : rig.items())
        current << (std::holds_alternative<Item::Image>(i.content) ? "image" : textOf(i));
    EXPECT_EQ(current, (QStringList{"today", "image", "pinned false"}));
    EXPECT_TRUE(rig.items()[1].pinned);
    ASSERT_EQ(rig.earlier().size(), 1);
    EXPECT_EQ(textOf(rig.earlier()[0]), "earlier today");
    EXPECT_FALSE(rig.earlier()[0].pinned);
    // The save that follows keeps only named images and leaves other files alone.
    QStringList left = QDir(rig.history()).entryList(QDir::Files);
    left.sort();
    EXPECT_EQ(left, (QStringList{"clip-" + pinnedImage + ".img", "clipboard.json", "notifications.json"}));
}

TEST(ClipboardHistoryFiles, TheImageValueNeverNamesTheFileThatIsRead)
{
    ClipboardRig rig;
    const QString elsewhere = QDir(rig.history()).filePath("../elsewhere.png");
    writeFile(elsewhere, pngBytes(30, 30));
    QJsonObject r = record(newId(), secondsAt(ClipboardRig::noon()), false);
    r["image"] = "../elsewhere.png";
    writeHistory(rig, {r});
    rig.store->load();
    EXPECT_TRUE(rig.items().isEmpty());
    EXPECT_TRUE(QFile::exists(elsewhere));
}

TEST(ClipboardHistoryFiles, AFileThatIsNoArrayIsMovedAsideAndNoImageIsDeletedThisRun)
{
    ClipboardRig rig;
    const QString image = rig.history("clip-" + newId() + ".img");
    writeFile(image, pngBytes(10, 10));
    writeFile(rig.history("clipboard.json"), "{\"id\": 1");
    rig.store->load();
    EXPECT_TRUE(rig.items().isEmpty());
    const QStringList aside = QDir(rig.history()).entryList({"clipboard.json.corrupt-*"}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(unixMode(rig.history(aside[0])), 0600);

    rig.record("new");
    EXPECT_TRUE(QFile::exists(image));
    EXPECT_EQ(readHistory(rig).size(), 1);
}

// A history the loader refuses is the user's data: set aside with a trace, never written over, and
// the images it may name stay while it does, across launches.
TEST(ClipboardHistoryFiles, ARefusedHistoryIsSetAsideAndItsImagesKept)
{
    struct Case {
        const char* name;
        std::function<void(const QString&)> make;
        QString reason;
    };
    const std::vector<Case> cases{
        {"over the load limit",
         [](const QString& path) {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             ASSERT_TRUE(file.resize(ClipboardStore::maxHistoryFileBytes + 1)); // sparse: costs no disk
         },
         QStringLiteral("is larger than %1 bytes").arg(ClipboardStore::maxHistoryFileBytes)},
        {"a FIFO", [](const QString& path) { ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0); },
         QStringLiteral("is not a regular file")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClipboardRig rig;
        const QString image = rig.history("clip-" + newId() + ".img");
        writeFile(image, pngBytes(10, 10));
        c.make(rig.history("clipboard.json"));
        const quint64 since = traceMark();
        rig.store->load();
        const QStringList aside = QDir(rig.history()).entryList({"clipboard.json.corrupt-*"}, QDir::AllEntries | QDir::System);
        ASSERT_EQ(aside.size(), 1);
        EXPECT_EQ(traceLinesSince(since, "clipboard:"),
                  QStringList{"clipboard: clipboard.json " + c.reason + "; moved it to " + aside[0]});

        rig.record("new");
        EXPECT_EQ(readHistory(rig).size(), 1);
        rig.make();
        rig.store->load();
        rig.record("newer");
        EXPECT_EQ(readHistory(rig).size(), 2);
        EXPECT_TRUE(QFile::exists(image));
        EXPECT_EQ(QDir(rig.history()).entryList({"clipboard.json.corrupt-*"}, QDir::AllEntries | QDir::System), aside);
    }
}

TEST(ClipboardHistoryFiles, AnUnchangedHistoryIsNotWrittenAgainAtLaunch)
{
    ClipboardRig rig;
    const double today = secondsAt(ClipboardRig::noon().addSecs(-60));
    QJsonObject first = record(newId(), today, false), second = record(newId(), today, true);
    first["text"] = "kept", first["pinned"] = true, second["text"] = "earlier";
    writeHistory(rig, {first, second}); // indented: a save would write it compact
    QFile file(rig.history("clipboard.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray stored = file.readAll();
    file.close();

    rig.store->load();
    ASSERT_EQ(rig.items().size(), 1);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), stored);
}

TEST(ClipboardHistoryFiles, TheCleanUpRemovesOnlyRegularClipFilesAndFollowsNoLink)
{
    ClipboardRig rig;
    QTemporaryDir outside;
    const QString target = outside.filePath("precious");
    writeFile(target, "keep me");
    rig.record("first"); // makes the folder
    const QString link = rig.history("clip-link.img");
    ASSERT_TRUE(QFile::link(target, link));
    QDir().mkpath(rig.history("clip-folder"));
    writeFile(rig.history("clip-stray.img"), "x");
    rig.record("second");
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_TRUE(QFile::exists(target));
    EXPECT_TRUE(QFileInfo(rig.history("clip-folder")).isDir());
    EXPECT_FALSE(QFile::exists(rig.history("clip-stray.img")));
}

TEST(ClipboardHistoryFiles, AMissingImageFileIsWrittenFromTheThumbnailAtSave)
{
    ClipboardRig rig;
    rig.pasteboard.copyFromElsewhere("image/png", pngBytes(500, 100));
    rig.store->poll();
    const Item image = rig.items()[0];
    const QString file = rig.history(ClipboardStore::imageFileName(image.id));
    ASSERT_TRUE(QFile::remove(file));
    rig.record("more");
    QFile written(rig.history(ClipboardStore::imageFileName(image.id)));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), std::get<Item::Image>(image.content).thumbnail);
}

// The history is read off the main thread at start: copies made meanwhile are recorded and confirmed
// at once, no save replaces the file (or deletes an image of it) before it is read, and once read
// the history joins the lists behind those copies, an equal copy taking the place (and pin) of the
// entry it repeats. Held back, the read runs before the copies or after them; on the store's own
// thread, it comes back through the main loop.
TEST(ClipboardHistoryFiles, CopiesMadeWhileTheHistoryIsReadAreMergedAndNothingIsLost)
{
    using Reading = ClipboardRig::Reading;
    struct Case {
        const char* name;
        Reading reading;
        bool readFirst;
    };
    for (const Case& c : {Case{"read after the copies", Reading::held, false}, Case{"read before the copies", Reading::held, true},
                          Case{"the store's own thread", Reading::ownThread, false}}) {
        SCOPED_TRACE(c.name);
        ClipboardRig rig;
        rig.reading = c.reading;
        const double today = secondsAt(ClipboardRig::noon().addSecs(-3600));
        const QString imageId = newId();
        writeFile(rig.history("clip-" + imageId + ".img"), pngBytes(300, 200));
        QJsonObject before = record(newId(), today, false), again = record(newId(), today, false),
                    image = record(imageId, today, false), old = record(newId(), today, true);
        before["text"] = "from before", again["text"] = "copied again", again["pinned"] = true;
        image["image"] = "clip-" + imageId + ".img", old["text"] = "earlier";
        writeHistory(rig, {before, again, image, old});
        const QByteArray stored = [&] {
            QFile file(rig.history("clipboard.json"));
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }();
        rig.make();

        const quint64 since = traceMark();
        rig.store->start();
        if (c.readFirst)
            rig.read();
        rig.record("copied again");
        rig.pasteboard.copyFromElsewhere("image/png", pngBytes(40, 40, Qt::blue));
        rig.store->poll();
        rig.record("new one");
        EXPECT_EQ(rig.copies, 3) << "each copy is confirmed as it is taken in";
        if (c.reading == Reading::held) {
            ASSERT_TRUE(rig.store->isLoading());
            QFile file(rig.history("clipboard.json"));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), stored) << "no save before the history is read";
            EXPECT_TRUE(QFile::exists(rig.history("clip-" + imageId + ".img")));
            EXPECT_TRUE(traceLinesSince(since, "clipboard: ").isEmpty());
            if (!c.readFirst)
                rig.read();
            rig.takeIn();
        } else {
            ASSERT_TRUE(QTest::qWaitFor([&] { return !rig.store->isLoading(); }, patienceMs));
        }

        QStringList current;
        for (const Item& i : rig.items())
            current << (std::holds_alternative<Item::Image>(i.content) ? "image" : textOf(i));
        EXPECT_EQ(current, (QStringList{"new one", "image", "copied again", "from before", "image"}));
        ASSERT_EQ(rig.items().size(), 5);
        EXPECT_TRUE(rig.items()[2].pinned) << "the pin of the entry it repeats";
        EXPECT_NE(rig.items()[2].id.toString(QUuid::WithoutBraces).toUpper(), again["id"].toString());
        EXPECT_EQ(rig.items()[4].id.toString(QUuid::WithoutBraces).toUpper(), imageId);
        ASSERT_EQ(rig.earlier().size(), 1);
        EXPECT_EQ(textOf(rig.earlier()[0]), "earlier");
        // Written once the history was read; the count line tells the file holds the copies.
        EXPECT_EQ(readHistory(rig).size(), 6);
        EXPECT_TRUE(QFile::exists(rig.history("clip-" + imageId + ".img")));
        EXPECT_TRUE(QFile::exists(rig.history(ClipboardStore::imageFileName(rig.items()[1].id))));
        const QStringList lines = traceLinesSince(since, "clipboard: ");
        EXPECT_EQ(lines, (QStringList{"clipboard: restored 2 + 1 earlier", "clipboard: 5 items"}));
    }
}

// A store that goes while its history is still being read (the app quitting at once) gives the
// read up without waiting for it, even one that never ends (held). Without a copy to write it leaves
// the file as it is; with copies, they are written before the history's own records, taken as they
// are stored, and the next launch reads a copy that repeats one of those once, first.
TEST(ClipboardHistoryFiles, QuittingWhileTheHistoryIsReadLosesNeitherTheHistoryNorACopy)
{
    using Reading = ClipboardRig::Reading;
    for (const Reading reading : {Reading::ownThread, Reading::held}) {
        for (const bool copied : {false, true}) {
            SCOPED_TRACE(copied ? "copies wait" : "nothing copied");
            SCOPED_TRACE(reading == Reading::held ? "a read that never ends" : "the store's own thread");
            ClipboardRig rig;
            rig.reading = reading;
            QJsonArray records;
            for (int i = 0; i < ClipboardStore::maxEntries - 1; ++i) {
                QJsonObject r = record(newId(), secondsAt(ClipboardRig::noon()), false);
                r["text"] = QString::number(i);
                records.append(r);
            }
            writeHistory(rig, records);
            QFile file(rig.history("clipboard.json"));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const QByteArray stored = file.readAll();
            file.close();
            rig.make();
            rig.store->start();
            if (copied) {
                rig.record("3");
                rig.record("copied at once");
            }
            rig.store.reset();
            EXPECT_TRUE(queuedCallsRan()) << "an answer the read posted finds no store";
            if (!copied) {
                ASSERT_TRUE(file.open(QIODevice::ReadOnly));
                EXPECT_EQ(file.readAll(), stored);
                file.close();
                continue;
            }
            const QJsonArray written = readHistory(rig);
            ASSERT_EQ(written.size(), ClipboardStore::maxEntries + 1);
            EXPECT_EQ(written[0].toObject()["text"].toString(), "copied at once");
            EXPECT_EQ(written[1].toObject()["text"].toString(), "3");
            EXPECT_EQ(written.last().toObject()["text"].toString(), QString::number(ClipboardStore::maxEntries - 2));

            rig.reading = Reading::atOnce;
            rig.make();
            rig.store->start();
            ASSERT_EQ(rig.items().size(), ClipboardStore::maxEntries);
            EXPECT_EQ(textOf(rig.items()[0]), "copied at once");
            EXPECT_EQ(textOf(rig.items()[1]), "3");
            EXPECT_EQ(std::count_if(rig.items().begin(), rig.items().end(), [](const Item& i) { return textOf(i) == "3"; }), 1);
        }
    }
}

} // namespace vesk::test::clipboard_history_files_test
