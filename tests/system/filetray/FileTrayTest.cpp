// The file tray: what it holds and keeps, its activity, its actions and the AirDrop route.
#include "system/SystemTestSupport.h"

#include "core/ActivityTestSupport.h"
#include "support/TestSupport.h"
#include "vesk/core/PreferenceKeys.h"
#include "vesk/platform/sim/SimSharing.h"
#include "vesk/system/filetray/ByteCountText.h"
#include "vesk/system/filetray/FileTray.h"
#include "vesk/system/filetray/FileTrayController.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace vesk::test::file_tray_test {

using namespace vesk;
using namespace vesk::test;

namespace {

struct Rig {
    ScopedDefaults defaults;
    QTemporaryDir dir;
    ActivityRig activities;
    SimSharing sharing;
    QList<bool> results;

    QString make(const QString& name, qint64 bytes = 3)
    {
        const QString path = dir.path() + "/" + name;
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(QByteArray(bytes, 'x'));
        return path;
    }
    QUrl url(const QString& name) { return QUrl::fromLocalFile(dir.path() + "/" + name); }
    QStringList stored() const
    {
        QStringList out;
        for (const QByteArray& b : Defaults::standard().read(Pref::fileTrayBookmarks))
            out << QString::fromUtf8(b);
        return out;
    }
    static QStringList paths(const FileTray& tray)
    {
        QStringList out;
        for (const FileTray::Item& i : tray.items().value())
            out << i.url.toLocalFile();
        return out;
    }
};

} // namespace

TEST(FileTray, AddingKeepingAndRestoring)
{
    Rig rig;
    const QString a = rig.make("a.txt");
    const QString b = rig.make("b.txt");
    QDir(rig.dir.path()).mkdir("sub");
    const TraceMark mark;
    {
        FileTray tray(Defaults::standard());
        EXPECT_TRUE(tray.items().value().isEmpty());
        tray.add({QUrl::fromLocalFile(a), QUrl::fromLocalFile(a), QUrl::fromLocalFile(rig.dir.path() + "/sub/../a.txt"),
                  QUrl::fromLocalFile(b), QUrl("https://example.com/x.txt"), QUrl("file:relative.txt")});
        EXPECT_EQ(Rig::paths(tray), (QStringList{a, b})) << "once each, local files only";
        tray.add({});
        EXPECT_EQ(rig.stored(), (QStringList{a, b}));
    }
    EXPECT_EQ(mark.lines("file tray:"), (QStringList{"file tray: 6 dropped", "file tray: 0 dropped"}));

    // Restored in order with fresh identifiers; a vanished file and damaged elements are skipped,
    // and reading rewrites nothing.
    QFile::remove(b);
    const QString c = rig.make("c.txt");
    Defaults::standard().write(Pref::fileTrayBookmarks,
                               {a.toUtf8(), QByteArray("\xff\xfe", 2), QByteArray("relative/c.txt"),
                                b.toUtf8(), QByteArray("/tmp/x\0y", 8), c.toUtf8()});
    FileTray restored(Defaults::standard());
    EXPECT_EQ(Rig::paths(restored), (QStringList{a, c}));
    EXPECT_EQ(Defaults::standard().read(Pref::fileTrayBookmarks).size(), 6);
    FileTray again(Defaults::standard());
    EXPECT_NE(again.items().value().first().id, restored.items().value().first().id);

    // Removing an unknown identifier changes nothing but stores the list again.
    restored.remove(QUuid::createUuid());
    EXPECT_EQ(rig.stored(), (QStringList{a, c}));
    restored.remove(restored.items().value().first().id);
    EXPECT_EQ(Rig::paths(restored), QStringList{c});
    restored.clear();
    EXPECT_TRUE(rig.stored().isEmpty());
}

TEST(FileTray, AnElementThatIsNotDataCostsOnlyItself)
{
    Rig rig;
    const QString a = rig.make("a.txt");
    // A settings file written by hand or damaged: one element of the list is not data at all.
    Defaults::standard().write(Pref::fileTrayBookmarks, {a.toUtf8()});
    const QString file = Defaults::standard().filePath();
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QJsonObject root = QJsonDocument::fromJson(f.readAll()).object();
    f.close();
    QJsonObject values = root["values"].toObject();
    QJsonObject entry = values["fileTray.bookmarks"].toObject();
    ASSERT_TRUE(entry.contains("datas"));
    QJsonArray datas = entry["datas"].toArray();
    datas.prepend(12);
    datas.append("***not base64***");
    entry["datas"] = datas;
    values["fileTray.bookmarks"] = entry;
    root["values"] = values;
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QJsonDocument(root).toJson());
    f.close();
    Defaults reread(file);
    FileTray tray(reread);
    EXPECT_EQ(Rig::paths(tray), QStringList{a});
}

// With the existence check off the main thread, the stored items join once it is done, before the
// files added meanwhile (a file added again counts once); a store meanwhile keeps every stored path,
// and a clear meanwhile drops them for good. A tray gone before the answer takes nothing in.
TEST(FileTray, StoredItemsCheckedOffTheMainThreadJoinThoseAddedMeanwhile)
{
    enum class Meanwhile { add, clear, gone };
    for (const Meanwhile meanwhile : {Meanwhile::add, Meanwhile::clear, Meanwhile::gone}) {
        SCOPED_TRACE(int(meanwhile));
        Rig rig;
        const QString a = rig.make("a.txt");
        const QString b = rig.make("b.txt");
        const QString c = rig.make("c.txt");
        const QString gone = rig.dir.path() + "/gone.txt";
        Defaults::standard().write(Pref::fileTrayBookmarks, QList<QByteArray>{a.toUtf8(), gone.toUtf8(), b.toUtf8()});
        std::function<void()> work;
        std::function<void()> done;
        auto tray = std::make_unique<FileTray>(Defaults::standard(), [&](std::function<void()> w, std::function<void()> d) {
            work = std::move(w);
            done = std::move(d);
        });
        ASSERT_TRUE(work && done);
        EXPECT_TRUE(tray->items().value().isEmpty()) << "listed once checked";
        switch (meanwhile) {
        case Meanwhile::add:
            tray->add({QUrl::fromLocalFile(c), QUrl::fromLocalFile(a)});
            EXPECT_EQ(Rig::paths(*tray), (QStringList{c, a}));
            EXPECT_EQ(rig.stored(), (QStringList{a, gone, b, c})) << "nothing the last run held is dropped yet";
            break;
        case Meanwhile::clear:
            tray->clear();
            EXPECT_TRUE(rig.stored().isEmpty());
            break;
        case Meanwhile::gone:
            tray.reset();
            break;
        }
        work();
        done();
        if (meanwhile == Meanwhile::gone) {
            EXPECT_EQ(rig.stored(), (QStringList{a, gone, b})) << "loading never writes";
            continue;
        }
        EXPECT_EQ(Rig::paths(*tray), meanwhile == Meanwhile::add ? (QStringList{a, b, c}) : QStringList());
        tray->add({});
        EXPECT_EQ(rig.stored(), meanwhile == Meanwhile::add ? (QStringList{a, b, c}) : QStringList());
    }
}

TEST(FileTray, Subtitles)
{
    Rig rig;
    QDir root(rig.dir.path());
    root.mkpath("two/.hidden");
    rig.make("two/x");
    rig.make("two/y");
    root.mkpath("one");
    rig.make("one/x");
    root.mkpath("none");
    rig.make("file.bin", 1500);
    const auto subtitle = [&](const QString& name) { return FileTray::Item{QUuid(), rig.url(name)}.subtitle(); };
    EXPECT_EQ(subtitle("two"), "2 items");
    EXPECT_EQ(subtitle("one"), "1 item");
    EXPECT_EQ(subtitle("none"), "0 items");
    EXPECT_EQ(subtitle("file.bin"), "2 KB");
    EXPECT_EQ(subtitle("gone"), "Zero KB");

    struct Case {
        qint64 bytes;
        const char* text;
    };
    for (const Case& c : {Case{-1, "Zero KB"}, Case{0, "Zero KB"}, Case{1, "1 byte"}, Case{999, "999 bytes"},
                          Case{1000, "1 KB"}, Case{1499, "1 KB"}, Case{999'499, "999 KB"}, Case{999'999, "1 MB"},
                          Case{1'500'000, "1.5 MB"}, Case{12'340'000, "12.3 MB"}, Case{2'250'000'000, "2.25 GB"},
                          Case{1'000'000'000'000, "1 TB"}, Case{std::numeric_limits<qint64>::max(), "9.22 EB"}})
        EXPECT_EQ(byteCountText(c.bytes), c.text) << c.bytes;
}

TEST(FileTrayController, TheTrayActivityFollowsTheItems)
{
    Rig rig;
    const QString a = rig.make("a.txt"), b = rig.make("b.txt"), c = rig.make("c.txt");
    Defaults::standard().write(Pref::fileTrayBookmarks, {a.toUtf8(), b.toUtf8(), c.toUtf8()});
    FileTray tray(Defaults::standard());
    FileTrayController controller(tray, rig.activities.manager, rig.sharing, [&](bool sent) { rig.results << sent; });
    auto live = rig.activities.manager.activity("fileTray");
    ASSERT_TRUE(live) << "a restored tray shows at once";
    EXPECT_EQ(live->state, ActivityState::active);
    EXPECT_EQ(live->title, "File Tray");
    EXPECT_EQ(live->subtitle, "3");
    EXPECT_EQ(live->icon, "tray.full.fill");
    EXPECT_EQ(live->category, ActivityCategory::ambient);

    controller.perform("remove:not-a-uuid", *live);
    EXPECT_EQ(tray.items().value().size(), 3);
    controller.perform("remove:" + tray.items().value().first().id.toString(QUuid::WithoutBraces), *live);
    EXPECT_EQ(rig.activities.manager.activity("fileTray")->subtitle, "2");
    controller.perform("clear", *live);
    EXPECT_EQ(rig.activities.stateOf("fileTray"), "ended dismissed");
    tray.add({QUrl::fromLocalFile(a)});
    EXPECT_EQ(rig.activities.manager.activity("fileTray")->subtitle, "1");
}

TEST(FileTrayController, SendingByAirDrop)
{
    struct Case {
        const char* what;
        QString unavailable;
        std::optional<int> error;
        bool emptyTray;
        QList<bool> results;
        std::size_t offered;
    };
    const QList<Case> cases{
        {"sent", {}, std::nullopt, false, {true}, 1},
        {"failed", {}, 5, false, {false}, 1},
        {"cancelled by the user: nothing", {}, 3072, false, {}, 1},
        {"no service", "AirDrop is not available on Linux", std::nullopt, false, {false}, 0},
        {"an empty tray", {}, std::nullopt, true, {false}, 0},
    };
    for (const Case& c : cases) {
        Rig rig;
        rig.sharing.airDropReason = c.unavailable;
        rig.sharing.airDropError = c.error;
        FileTray tray(Defaults::standard());
        if (!c.emptyTray)
            tray.add({QUrl::fromLocalFile(rig.make("a.txt")), QUrl::fromLocalFile(rig.make("b.txt"))});
        FileTrayController controller(tray, rig.activities.manager, rig.sharing, [&](bool sent) { rig.results << sent; });
        const TraceMark mark;
        controller.perform("airdropAll", Activity{});
        QTest::qWait(0);
        QCoreApplication::processEvents();
        EXPECT_EQ(rig.results, c.results) << c.what;
        EXPECT_EQ(rig.sharing.airDropped.size(), c.offered) << c.what;
        EXPECT_EQ(mark.lines("airdrop:"), QStringList{c.emptyTray ? "airdrop: 0 file(s)" : "airdrop: 2 file(s)"}) << c.what;
        EXPECT_EQ(tray.items().value().size(), c.emptyTray ? 0 : 2) << c.what << ": the tray is unchanged";
    }
}

} // namespace vesk::test::file_tray_test
