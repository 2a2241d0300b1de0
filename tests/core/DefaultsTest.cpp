/*
 * Exercises the settings store against real files, mostly in temporary directories. Many tests
 * write through one store, or plant raw bytes, and then open another store on the same path, so
 * they judge what reached the disk and not what memory held. A file that cannot be read in full is
 * kept under a name with a corrupt suffix, loadProblem reports it, and the store goes on working
 * with whatever it could load. Refused values must leave the old value, the file and the change
 * signal untouched.
 */
#include "vesk/core/Defaults.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <limits>

namespace vesk::test::defaults_test {

using namespace vesk;

namespace {

// Masks off the file type, so 0100600 comes back as 0600. The struct starts zeroed, so a path that
// cannot be read shows up as mode 0 and matches no expected mode. Links are followed.
mode_t modeOf(const QString& path)
{
    struct stat st{};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 0777;
}

// Replaces whatever the file held. The file closes on return, so the bytes are on disk before a
// store opens it. A failed ASSERT leaves only this helper; the calling test carries on.
void writeRaw(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

TEST(Defaults, EveryTypeRoundTripsThroughTheFileOwnerOnly)
{
    QTemporaryDir dir;
    // The sub directory does not exist yet: the store has to create it, and its mode is checked
    // below as well as the file's.
    const QString path = dir.filePath(QStringLiteral("sub/defaults.json"));
    {
        Defaults d(path);
        d.set(QStringLiteral("b"), true);
        // This is 2^53 + 1. A trip through a double would return 9007199254740992, so the file
        // must carry integers in some other way than as a plain JSON number read as double.
        d.set(QStringLiteral("i"), qint64(9007199254740993)); // beyond 2^53
        d.set(QStringLiteral("d"), 1.5);
        d.set(QStringLiteral("t"), QStringLiteral("text"));
        d.set(QStringLiteral("tl"), QStringList{QStringLiteral("a"), QStringLiteral("b")});
        // The explicit length matters: without it the array would end at the leading zero byte and
        // be empty. 0xff can't occur in UTF-8, so the bytes can't be stored as plain text either.
        d.set(QStringLiteral("data"), QByteArray("\0\x01\xff", 3));
        // The empty second item must survive; dropping it would shorten the list.
        d.set(QStringLiteral("dl"), QList<QByteArray>{QByteArray("x"), QByteArray()});
    }
    EXPECT_EQ(modeOf(path), 0600u);
    EXPECT_EQ(modeOf(dir.filePath(QStringLiteral("sub"))), 0700u);
    // The first store is gone by now, so each value below comes from the file.
    Defaults d(path);
    EXPECT_EQ(d.boolValue(QStringLiteral("b")), true);
    EXPECT_EQ(d.intValue(QStringLiteral("i")), qint64(9007199254740993));
    EXPECT_EQ(d.doubleValue(QStringLiteral("d")), 1.5);
    EXPECT_EQ(d.textValue(QStringLiteral("t")), QStringLiteral("text"));
    EXPECT_EQ(d.textListValue(QStringLiteral("tl")), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(d.dataValue(QStringLiteral("data")), QByteArray("\0\x01\xff", 3));
    EXPECT_EQ(d.dataListValue(QStringLiteral("dl")), (QList<QByteArray>{QByteArray("x"), QByteArray()}));
    EXPECT_TRUE(d.loadProblem().isEmpty());
}

TEST(Defaults, MissingAndWrongTypeReadAsTheDefaultWithoutWritingBack)
{
    test::ScopedDefaults d;
    EXPECT_TRUE(d->read(Pref::diagnosticsEnabled));
    EXPECT_EQ(d->read(Pref::focusQuietFrom), 1320);
    // Absent: the password managers as Linux clipboard owners name them; a saved list stays as saved.
    EXPECT_TRUE(d->read(Pref::clipboardIgnoredApps).contains(QStringLiteral("keepassxc")));
    EXPECT_TRUE(d->read(Pref::clipboardIgnoredApps).contains(QStringLiteral("com.bitwarden.desktop")));
    // A saved list replaces the default list as a whole; the two are not merged.
    d->write(Pref::clipboardIgnoredApps, QStringList{QStringLiteral("com.agilebits.onepassword7")});
    EXPECT_EQ(d->read(Pref::clipboardIgnoredApps), QStringList{QStringLiteral("com.agilebits.onepassword7")});
    // The untyped set accepts text under a key whose preference is a bool. The typed read then
    // falls back to the default, while the stored text stays readable as text.
    d->set(QStringLiteral("diagnostics.enabled"), QStringLiteral("no"));
    d->set(QStringLiteral("focus.quietFrom"), 12.0); // a double is not an integer
    EXPECT_TRUE(d->read(Pref::diagnosticsEnabled));
    EXPECT_EQ(d->read(Pref::focusQuietFrom), 1320);
    EXPECT_EQ(d->textValue(QStringLiteral("diagnostics.enabled")), QStringLiteral("no"));
    EXPECT_FALSE(d->contains(QStringLiteral("notch.haptics")));
    EXPECT_TRUE(d->read(Pref::notchHaptics));
    // Asked again after the read: falling back to a default must not store it, or a later change
    // of the default would not reach this user.
    EXPECT_FALSE(d->contains(QStringLiteral("notch.haptics")));
}

TEST(Defaults, EachChangeEmitsOneSignal)
{
    test::ScopedDefaults d;
    // The wrapper is not the sender, so &*d reaches the store inside it.
    QSignalSpy spy(&*d, &Defaults::changed);
    d->write(Pref::notchOpenOnHover, true);
    d->remove(QStringLiteral("notch.openOnHover"));
    // Removing a key that was never set changes nothing and must stay silent: one write and one
    // real removal make two signals, not three.
    d->remove(QStringLiteral("never.set"));
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.at(0).at(0).toString(), QStringLiteral("notch.openOnHover"));
}

TEST(Defaults, BadFilesAreMovedAsideAndTheStoreStartsEmpty)
{
    const QByteArray cases[] = {
        "{ not json",
        R"({"format":"vesk-defaults","version":1,"values":{"a":{"bool":tr)",   // truncated
        R"([1,2,3])",                                                          // wrong shape
        R"({"format":"vesk-defaults","version":1,"values":{"a":{"int":1.5}}})", // wrong tag type
        R"({"format":"other","version":1,"values":{}})",
    };
    // A new directory for each case keeps the count of files set aside at exactly one. The fourth
    // case is well-formed JSON with a single bad record, yet it leaves the same traces as a file
    // that cannot be parsed.
    for (const QByteArray& bytes : cases) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("defaults.json"));
        writeRaw(path, bytes);
        Defaults d(path);
        EXPECT_TRUE(d.keys().isEmpty()) << bytes.constData();
        EXPECT_TRUE(d.loadProblem().startsWith(QStringLiteral("settings: defaults.json"))) << d.loadProblem().toStdString();
        const QStringList aside = QDir(dir.path()).entryList({QStringLiteral("defaults.json.corrupt-*")});
        ASSERT_EQ(aside.size(), 1) << bytes.constData();
        QFile kept(dir.filePath(aside.first()));
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), bytes); // nothing the user had is lost
        // Recovery must leave a store that can save: a second store on the same path reads the new
        // value back.
        d.write(Pref::onboardingDone, true);
        EXPECT_EQ(Defaults(path).read(Pref::onboardingDone), true);
    }
}

TEST(Defaults, PrefixKeys)
{
    test::ScopedDefaults d;
    EXPECT_FALSE(d->read(Pref::webMediaOptIn, QStringLiteral("com.apple.Safari")));
    d->write(Pref::webMediaOptIn, QStringLiteral("com.apple.Safari"), true);
    // The full key is the preference's prefix followed directly by the given id. Reading it
    // untyped proves the stored name, which the typed read alone would not.
    EXPECT_TRUE(d->boolValue(QStringLiteral("webMedia.optIn.com.apple.Safari")).value_or(false));
}

TEST(Defaults, ReadsAreSafeFromOtherThreads)
{
    test::ScopedDefaults d;
    // The reader discards its values; the test is about reads and writes overlapping. The flag
    // must be set and the thread joined before the function ends, because destroying a running
    // std::thread terminates the program. An ASSERT between here and the join could return early
    // and do just that.
    std::atomic<bool> stop{false};
    std::thread reader([&] {
        while (!stop)
            (void)d->read(Pref::focusQuietFrom);
    });
    for (int i = 0; i < 50; ++i)
        d->write(Pref::focusQuietFrom, i);
    stop = true;
    reader.join();
    // The loop writes 0 to 49, so the last write must win.
    EXPECT_EQ(d->read(Pref::focusQuietFrom), 49);
}

TEST(Defaults, NonFiniteNumbersAreRefusedAndNeverReachTheFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("defaults.json"));
    Defaults d(path);
    ASSERT_TRUE(d.set(QStringLiteral("kept"), true));
    ASSERT_TRUE(d.set(QStringLiteral("n"), 2.5));
    QSignalSpy spy(&d, &Defaults::changed);
    // JSON has no form for infinity or NaN, so writing one could spoil the whole file. Each is
    // refused up front, and the 2.5 stored before stays in place.
    for (double bad : {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                       std::numeric_limits<double>::quiet_NaN()}) {
        EXPECT_FALSE(d.set(QStringLiteral("n"), bad)) << bad;
        EXPECT_EQ(d.doubleValue(QStringLiteral("n")), 2.5) << bad;
    }
    EXPECT_EQ(spy.count(), 0);
    // Loading again shows that the refusals left the file readable, with both earlier keys.
    Defaults reloaded(path);
    EXPECT_TRUE(reloaded.loadProblem().isEmpty()) << reloaded.loadProblem().toStdString();
    EXPECT_EQ(reloaded.keys(), (QStringList{QStringLiteral("kept"), QStringLiteral("n")}));
}

// A file past the load limit would cost every setting at the next launch.
TEST(Defaults, AValueThatWouldPushTheFilePastItsLoadLimitIsRefused)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("defaults.json"));
    Defaults d(path);
    ASSERT_TRUE(d.set(QStringLiteral("kept"), true));
    ASSERT_TRUE(d.set(QStringLiteral("big"), QString(1000, QLatin1Char('b'))));
    QSignalSpy spy(&d, &Defaults::changed);
    // Taken before the refused calls, so the lines counted later are theirs alone.
    const quint64 since = traceMark();
    const QString title(4'300'000, QLatin1Char('t'));
    EXPECT_FALSE(d.set(QStringLiteral("big"), title));
    // The payload alone is as large as the whole file may be, so with the surrounding JSON it
    // cannot fit.
    EXPECT_FALSE(d.set(QStringLiteral("data"), QByteArray(Defaults::maxFileSize, 'd')));
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(d.textValue(QStringLiteral("big")), QString(1000, QLatin1Char('b')));
    EXPECT_FALSE(d.contains(QStringLiteral("data")));
    const QStringList lines = traceLinesSince(since, QStringLiteral("settings: refused"));
    // One trace line for each refusal. ASSERT is needed because lines[0] is read next.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("settings: refused the value for big: defaults.json would grow to ")))
        << lines[0].toStdString();
    EXPECT_LE(QFileInfo(path).size(), Defaults::maxFileSize);

    // Right at the limit still fits; the next launch reads every setting.
    const qsizetype room = Defaults::maxFileSize - Defaults::serialize({{QStringLiteral("big"), QString()},
                                                                         {QStringLiteral("kept"), true}})
                                                       .size();
    // The room is the limit minus the size of the same two settings with an empty text. Each x
    // adds one byte, so if the frame took 100 bytes, limit - 100 letters would fill the file
    // exactly. A character that needs escaping or several bytes would break this sum.
    EXPECT_TRUE(d.set(QStringLiteral("big"), QString(room, QLatin1Char('x'))));
    EXPECT_EQ(QFileInfo(path).size(), Defaults::maxFileSize);
    Defaults reloaded(path);
    EXPECT_TRUE(reloaded.loadProblem().isEmpty()) << reloaded.loadProblem().toStdString();
    EXPECT_EQ(reloaded.keys(), (QStringList{QStringLiteral("big"), QStringLiteral("kept")}));
}

// A bad record costs only itself; the file as it was is kept beside the store.
TEST(Defaults, UnreadableRecordsAreDroppedOneByOne)
{
    const QByteArray bytes = R"({"format":"vesk-defaults","version":1,"values":{
        "good.bool":{"bool":true},
        "bad.null":{"double":null},
        "bad.int":{"int":1.5},
        "bad.tag":{"colour":"red"},
        "bad.texts":{"texts":["a",1]},
        "good.text":{"text":"t"}}})";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("defaults.json"));
    writeRaw(path, bytes);
    Defaults d(path);
    // An unknown tag counts as unreadable just like a wrong value. In bad.texts one item that is
    // not text costs the whole list, so no shortened list is loaded.
    EXPECT_EQ(d.keys(), (QStringList{QStringLiteral("good.bool"), QStringLiteral("good.text")}));
    EXPECT_TRUE(d.loadProblem().contains(QStringLiteral("4 unreadable record(s)"))) << d.loadProblem().toStdString();
    const QStringList aside = QDir(dir.path()).entryList({QStringLiteral("defaults.json.corrupt-*")});
    ASSERT_EQ(aside.size(), 1);
    QFile kept(dir.filePath(aside.first()));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), bytes);
    // writeRaw asks for no special mode, so the store has to see to it that the kept copy is
    // readable by its owner only.
    EXPECT_EQ(modeOf(kept.fileName()), 0600u);
    ASSERT_TRUE(d.set(QStringLiteral("new"), qint64(1)));
    // The two good records plus the new one; the four bad ones do not return with the save.
    EXPECT_EQ(Defaults(path).keys().size(), 3);
}

TEST(Defaults, TextRoundTripsExactly)
{
    // A decoder that strips a leading byte order mark would turn the first text into the second
    // and the third into nothing.
    const QChar bom(0xFEFF);
    // The length 10 carries the text past its inner zero. The lone surrogate 0xD800 has no valid
    // UTF-8 form, and a plain conversion would replace it.
    const QString texts[] = {
        QString(bom) + QStringLiteral("x"),
        QStringLiteral("x"),
        QString(bom),
        QString(bom) + bom + QStringLiteral("y") + bom,
        QString::fromUtf8("nul\0inside", 10) + QChar(0xD800) + QStringLiteral("lone"),
        QStringLiteral("\u00e9\U0001F600\r\n\t\"\\"),
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("defaults.json"));
    {
        Defaults d(path);
        for (const QString& t : texts) {
            // Each text serves as a value, as the end of one key and as the whole of another, so
            // keys have to survive as exactly as values do.
            ASSERT_TRUE(d.set(QStringLiteral("key ") + t, t));
            ASSERT_TRUE(d.set(t, QStringList{t, t}));
        }
    }
    Defaults d(path);
    EXPECT_TRUE(d.loadProblem().isEmpty()) << d.loadProblem().toStdString();
    // Six texts with two keys each give 12. Keys that lost a mark on the way would merge and lower
    // the count.
    EXPECT_EQ(d.keys().size(), 2 * std::size(texts));
    for (const QString& t : texts) {
        EXPECT_EQ(d.textValue(QStringLiteral("key ") + t), t) << t.toStdString();
        EXPECT_EQ(d.textListValue(t), (QStringList{t, t})) << t.toStdString();
    }
}

// Nothing at the settings name can block, follow a link or grow the load without bound.
TEST(Defaults, OnlyARegularFileOfBoundedSizeIsRead)
{
    // Plants one obstacle at the settings path. A plain read of the fifo would wait for a writer,
    // and one of /dev/zero would never end. The dangling link must not lead a save to create its
    // target.
    struct Case {
        const char* name;
        std::function<void(const QString& path, const QString& dir)> plant;
    };
    const Case cases[] = {
        {"fifo", [](const QString& path, const QString&) { ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0); }},
        {"link to /dev/zero", [](const QString& path, const QString&) { ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), path)); }},
        {"link to a settings file",
         [](const QString& path, const QString& dir) {
             // The target is a valid settings file, so an empty store proves that the link itself
             // is refused, not its content.
             const QString other = dir + QStringLiteral("/elsewhere.json");
             writeRaw(other, Defaults::serialize({{QStringLiteral("a"), true}}));
             ASSERT_TRUE(QFile::link(other, path));
         }},
        {"dangling link", [](const QString& path, const QString& dir) { ASSERT_TRUE(QFile::link(dir + QStringLiteral("/none"), path)); }},
        {"oversized file",
         [](const QString& path, const QString&) {
             QByteArray bytes = Defaults::serialize({{QStringLiteral("a"), true}});
             // Spaces after the value are legal JSON, so size is the only thing wrong with this
             // file.
             bytes += QByteArray(Defaults::maxFileSize, ' ');
             writeRaw(path, bytes);
         }},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("defaults.json"));
        c.plant(path, dir.path());
        Defaults d(path);
        EXPECT_TRUE(d.keys().isEmpty()) << c.name;
        EXPECT_TRUE(d.loadProblem().startsWith(QStringLiteral("settings: defaults.json"))) << c.name;
        // The fifo and the dangling link are listed only with QDir::System; the default filter
        // would miss them and the count would be 0.
        EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("defaults.json.corrupt-*")}, QDir::AllEntries | QDir::System).size(), 1)
            << c.name;
        ASSERT_TRUE(d.set(QStringLiteral("b"), true)) << c.name;
        // The save must put a regular file in place of the obstacle, not write through it.
        EXPECT_TRUE(QFileInfo(path).isFile() && !QFileInfo(path).isSymLink()) << c.name;
        EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("none")))) << c.name;
    }
    QTemporaryDir dir;
    const QString other = dir.filePath(QStringLiteral("elsewhere.json"));
    // Checks the write side of a link: saving through the store must leave the file it points to
    // byte for byte as it was.
    writeRaw(other, "unchanged");
    ASSERT_TRUE(QFile::link(other, dir.filePath(QStringLiteral("defaults.json"))));
    Defaults(dir.filePath(QStringLiteral("defaults.json"))).set(QStringLiteral("b"), true);
    QFile target(other);
    ASSERT_TRUE(target.open(QIODevice::ReadOnly));
    EXPECT_EQ(target.readAll(), QByteArray("unchanged"));
}

TEST(Defaults, EachDamagedFileGetsItsOwnAsideName)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("defaults.json"));
    const QByteArray versions[] = {"{ first", "{ second", "{ third"};
    // Each pass finds the path free again, because the store before it moved its damaged file
    // away. All three land in one directory in quick succession, so their names must not clash.
    for (const QByteArray& bytes : versions) {
        writeRaw(path, bytes);
        Defaults d(path);
        EXPECT_FALSE(d.loadProblem().isEmpty());
    }
    QStringList kept;
    for (const QString& name : QDir(dir.path()).entryList({QStringLiteral("defaults.json.corrupt-*")})) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        kept << QString::fromUtf8(f.readAll());
    }
    // Directory order follows the names, not the contents, so the contents are sorted before
    // comparing.
    kept.sort();
    EXPECT_EQ(kept, (QStringList{QStringLiteral("{ first"), QStringLiteral("{ second"), QStringLiteral("{ third")}));
}

TEST(Defaults, StaleTemporariesOfInterruptedSavesAreRemoved)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("defaults.json"));
    const QDateTime old = QDateTime::currentDateTimeUtc().addSecs(-3600);
    // Removal takes three things together: this store's file name, a six-character suffix and
    // enough age. Each of the last three cases misses exactly one of them: age, suffix length,
    // file name.
    const struct {
        const char* name;
        bool old;
        bool removed;
    } cases[] = {
        {"defaults.json.tmp-a1B2c3", true, true},
        {"defaults.json.tmp-fresh1", false, false}, // a save in progress may own it
        {"defaults.json.tmp-toolong", true, false},
        {"screencapture.json.tmp-a1B2c3", true, false},
    };
    for (const auto& c : cases) {
        QFile f(dir.filePath(QString::fromLatin1(c.name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        if (c.old) {
            // The time is set while the file is open, as setFileTime requires. Nothing is written
            // afterwards that would make the file look new again.
            ASSERT_TRUE(f.setFileTime(old, QFileDevice::FileModificationTime));
        }
    }
    // Opening the store is enough to clean up; no value is read or set here.
    Defaults d(path);
    for (const auto& c : cases)
        EXPECT_EQ(QFile::exists(dir.filePath(QString::fromLatin1(c.name))), !c.removed) << c.name;
}

} // namespace vesk::test::defaults_test
