#include "support/FifoReleaser.h"
#include "support/TestSupport.h"
#include "vesk/core/CappedText.h"
#include "vesk/core/PreferenceKeys.h"
#include "vesk/music/LastPlayedStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>

#include <sys/stat.h>

namespace vesk::test::LastPlayedStoreTest {

const QString key = Pref::keyName(Pref::homeLastPlayed.name);

NowPlayingInfo info(const QString& id, const QString& title, std::optional<QByteArray> artwork = std::nullopt)
{
    NowPlayingInfo i;
    i.trackID = id;
    i.title = title;
    i.artist = QStringLiteral("Ann");
    i.album = QStringLiteral("Al");
    i.duration = 200;
    i.sourceID = QStringLiteral("mpv");
    i.artwork = std::move(artwork);
    return i;
}

Activity music(std::optional<ActivityPayload> payload)
{
    Activity a;
    a.id = QStringLiteral("music");
    a.kind = ActivityKind::music;
    a.payload = std::move(payload);
    return a;
}

struct Rig {
    ScopedDefaults defaults;
    QTemporaryDir dir;
    Published<QList<Activity>> activities;
    QString folder = dir.filePath(QStringLiteral("vesk"));
    std::unique_ptr<LastPlayedStore> store;

    void open(QString at = QString::fromLatin1("default"))
    {
        store = std::make_unique<LastPlayedStore>(activities, *defaults, at == QLatin1String("default") ? folder : at);
    }
    QString file() const { return QDir(folder).filePath(QStringLiteral("last-played-artwork")); }
    std::optional<QByteArray> fileBytes() const
    {
        QFile f(file());
        return f.open(QIODevice::ReadOnly) ? std::optional(f.readAll()) : std::nullopt;
    }
    void show(const NowPlayingInfo& i) { activities.set({music(i)}); }
};

TEST(LastPlayedStore, RestoresWhatWasStored)
{
    struct Case {
        const char* name;
        QByteArray json;
        bool restores;
    };
    const Case cases[] = {
        {"all fields", R"({"trackID":"1","title":"T","artist":"A","album":"Al","duration":3.5,"sourceID":"mpv"})", true},
        {"extra members", R"({"trackID":"1","title":"T","artist":"A","other":[1]})", true},
        {"no artist", R"({"trackID":"1","title":"T"})", false},
        {"not JSON", "{nope", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.defaults->set(key, c.json);
        ASSERT_TRUE(QDir().mkpath(rig.folder));
        QFile art(rig.file());
        ASSERT_TRUE(art.open(QIODevice::WriteOnly));
        art.write("picture");
        art.close();
        rig.open();
        EXPECT_EQ(rig.store->track().value().has_value(), c.restores);
        EXPECT_EQ(rig.store->artwork().value(), QByteArray("picture"));
    }
    Rig rig;
    rig.defaults->set(key, QByteArray(R"({"trackID":"1","title":"T","artist":"A","album":"Al","duration":3.5,"sourceID":"mpv"})"));
    rig.open();
    EXPECT_EQ(rig.store->track().value(),
              (LastPlayedStore::Track{"1", "T", "A", QStringLiteral("Al"), 3.5, QStringLiteral("mpv")}));
}

// A picture file that is no file of the store's (a FIFO, a folder, one larger than it writes) is set
// aside with a diagnostics line, so the next picture can be written.
TEST(LastPlayedStore, WhatIsNoPictureFileIsSetAside)
{
    struct Case {
        const char* name;
        std::function<void(const QString&)> make;
    };
    const Case cases[] = {
        {"a FIFO", [](const QString& path) { ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0); }},
        {"a folder", [](const QString& path) { ASSERT_TRUE(QDir().mkpath(path + "/inside")); }},
        {"too large", [](const QString& path) {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             ASSERT_TRUE(file.resize(LastPlayedStore::maxArtworkFileBytes + 1));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        ASSERT_TRUE(QDir().mkpath(rig.folder));
        c.make(rig.file());
        FifoReleaser releaser(QFile::encodeName(rig.file()));
        const quint64 since = traceMark();
        rig.open();
        EXPECT_FALSE(releaser.finish());
        EXPECT_FALSE(rig.store->artwork().value());
        const QStringList aside = QDir(rig.folder).entryList({"last-played-artwork.corrupt-*"}, QDir::AllEntries | QDir::System);
        ASSERT_EQ(aside.size(), 1);
        EXPECT_EQ(traceLinesSince(since, "music:").size(), 1);
        rig.show(info("1", "T", QByteArray("art1")));
        EXPECT_EQ(rig.fileBytes(), QByteArray("art1"));
    }
}

TEST(LastPlayedStore, RemembersTracksAndPictures)
{
    Rig rig;
    rig.open();
    rig.show(info("1", "T", QByteArray("art1")));
    ASSERT_TRUE(rig.store->track().value());
    EXPECT_EQ(LastPlayedStore::Track::fromJson(*rig.defaults->dataValue(key)), rig.store->track().value());
    EXPECT_EQ(rig.fileBytes(), QByteArray("art1"));
    EXPECT_EQ(QFileInfo(rig.file()).permissions() & 0x0077, 0); // owner only

    // Only a position or playing change: nothing is written.
    rig.defaults->remove(key);
    NowPlayingInfo moved = info("1", "T", QByteArray("art1"));
    moved.elapsed = 40;
    moved.isPlaying = true;
    rig.show(moved);
    EXPECT_FALSE(rig.defaults->contains(key));

    // A new title under the same id rewrites the track and keeps the picture.
    rig.show(info("1", "T2"));
    EXPECT_EQ(LastPlayedStore::Track::fromJson(*rig.defaults->dataValue(key))->title, "T2");
    EXPECT_EQ(rig.fileBytes(), QByteArray("art1"));

    // A new id drops the picture; new artwork in the same payload is written right after.
    rig.show(info("2", "U"));
    EXPECT_FALSE(rig.fileBytes());
    EXPECT_FALSE(rig.store->artwork().value());
    rig.show(info("3", "V", QByteArray("art3")));
    EXPECT_EQ(rig.fileBytes(), QByteArray("art3"));
}

TEST(LastPlayedStore, TheOldTracksPictureIsNotTakenForTheNewOne)
{
    Rig rig;
    rig.open();
    rig.show(info("1", "T", QByteArray("art1")));
    // The source still hands over the old picture while it reads the new one, of another album.
    NowPlayingInfo next = info("2", "U", QByteArray("art1"));
    next.album = QStringLiteral("Other");
    rig.show(next);
    EXPECT_FALSE(rig.store->artwork().value());
    EXPECT_FALSE(rig.fileBytes());
    next.artwork = QByteArray("art2");
    rig.show(next);
    EXPECT_EQ(rig.fileBytes(), QByteArray("art2"));
}

TEST(LastPlayedStore, TracksOfOneAlbumKeepTheirSharedCover)
{
    Rig rig;
    rig.open();
    rig.show(info("1", "T", QByteArray("cover")));
    // The next track either comes with the same cover at once, or first without a picture and then
    // with the same one: either way the cover stays, in memory and on disk.
    rig.show(info("2", "U", QByteArray("cover")));
    EXPECT_EQ(rig.store->artwork().value(), QByteArray("cover"));
    EXPECT_EQ(rig.fileBytes(), QByteArray("cover"));
    for (const char* id : {"3", "4", "5"}) {
        SCOPED_TRACE(id);
        rig.show(info(id, "V"));
        rig.show(info(id, "V", QByteArray("cover")));
        EXPECT_EQ(rig.store->artwork().value(), QByteArray("cover"));
        EXPECT_EQ(rig.fileBytes(), QByteArray("cover"));
    }
    // A new cover of the same album still replaces it.
    rig.show(info("6", "W", QByteArray("other cover")));
    EXPECT_EQ(rig.fileBytes(), QByteArray("other cover"));
}

// A player's runaway title must not fill the settings file and cost every setting at the next launch.
TEST(LastPlayedStore, StoresCappedTexts)
{
    Rig rig;
    rig.open();
    const QString huge(3'200'000, QLatin1Char('t'));
    NowPlayingInfo i = info(huge, huge);
    i.artist = huge;
    i.album = huge;
    i.sourceID = huge;
    rig.show(i);
    const auto stored = LastPlayedStore::Track::fromJson(rig.defaults->dataValue(key).value_or(QByteArray()));
    ASSERT_TRUE(stored);
    const QString capped = huge.left(maxMetadataTextLength);
    EXPECT_EQ(*stored, (LastPlayedStore::Track{capped, capped, capped, capped, 200, capped}));
    EXPECT_EQ(rig.store->track().value(), stored);
}

TEST(LastPlayedStore, LargePicturesStayInMemory)
{
    Rig rig;
    rig.open();
    const QByteArray limit(LastPlayedStore::maxArtworkFileBytes, 'a');
    rig.show(info("1", "T", limit));
    EXPECT_EQ(rig.fileBytes(), limit);
    const QByteArray over(LastPlayedStore::maxArtworkFileBytes + 1, 'b');
    rig.show(info("1", "T", over));
    EXPECT_EQ(rig.store->artwork().value(), over);
    EXPECT_FALSE(rig.fileBytes());

    // Without a folder nothing touches the disk.
    Rig bare;
    bare.open(QString());
    bare.show(info("1", "T", QByteArray("art")));
    EXPECT_EQ(bare.store->artwork().value(), QByteArray("art"));
    EXPECT_FALSE(QDir(bare.folder).exists());
}

TEST(LastPlayedStore, OnlyTheFirstMusicActivityCounts)
{
    Rig rig;
    rig.open();
    Activity other;
    other.id = QStringLiteral("timer");
    other.kind = ActivityKind::timer;
    rig.activities.set({other, music(std::nullopt), music(info("1", "T"))});
    EXPECT_FALSE(rig.store->track().value());
    rig.activities.set({other, music(info("1", "T"))});
    EXPECT_TRUE(rig.store->track().value());

    // A duration that is not finite cannot be stored: the key goes.
    NowPlayingInfo bad = info("2", "U");
    bad.duration = std::numeric_limits<double>::infinity();
    rig.show(bad);
    EXPECT_FALSE(rig.defaults->contains(key));
}

} // namespace vesk::test::LastPlayedStoreTest

namespace vesk::test::LastPlayedStoreTest {

TEST(LastPlayedStore, KeepsTheAddressTheTrackCanBeOpenedAgainFrom)
{
    Rig rig;
    rig.open(QString());
    NowPlayingInfo i = info(QStringLiteral("/t/1"), QStringLiteral("Song"));
    i.url = QStringLiteral("file:///music/a%20b.ogg");
    rig.show(i);
    rig.store.reset();
    rig.open(QString());
    ASSERT_TRUE(rig.store->track().value());
    EXPECT_EQ(rig.store->track().value()->url, QStringLiteral("file:///music/a%20b.ogg"));

    // An address too long to keep whole names nothing: it is not kept cut.
    i.trackID = QStringLiteral("/t/2");
    i.url = QStringLiteral("file:///") + QString(maxMetadataTextLength, QLatin1Char('a'));
    rig.show(i);
    ASSERT_TRUE(rig.store->track().value());
    EXPECT_FALSE(rig.store->track().value()->url);
}

} // namespace vesk::test::LastPlayedStoreTest
