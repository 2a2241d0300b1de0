#include "vesk/core/Defaults.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace vesk;

namespace {

mode_t modeOf(const QString& path)
{
    struct stat st{};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 0777;
}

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
    const QString path = dir.filePath(QStringLiteral("sub/defaults.json"));
    {
        Defaults d(path);
        d.set(QStringLiteral("b"), true);
        d.set(QStringLiteral("i"), qint64(9007199254740993)); // beyond 2^53
        d.set(QStringLiteral("d"), 1.5);
        d.set(QStringLiteral("t"), QStringLiteral("text"));
        d.set(QStringLiteral("tl"), QStringList{QStringLiteral("a"), QStringLiteral("b")});
        d.set(QStringLiteral("data"), QByteArray("\0\x01\xff", 3));
        d.set(QStringLiteral("dl"), QList<QByteArray>{QByteArray("x"), QByteArray()});
    }
    EXPECT_EQ(modeOf(path), 0600u);
    EXPECT_EQ(modeOf(dir.filePath(QStringLiteral("sub"))), 0700u);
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
    EXPECT_EQ(d->read(Pref::clipboardIgnoredApps).size(), 7);
    d->set(QStringLiteral("diagnostics.enabled"), QStringLiteral("no"));
    d->set(QStringLiteral("focus.quietFrom"), 12.0); // a double is not an integer
    EXPECT_TRUE(d->read(Pref::diagnosticsEnabled));
    EXPECT_EQ(d->read(Pref::focusQuietFrom), 1320);
    EXPECT_EQ(d->textValue(QStringLiteral("diagnostics.enabled")), QStringLiteral("no"));
    EXPECT_FALSE(d->contains(QStringLiteral("notch.haptics")));
    EXPECT_TRUE(d->read(Pref::notchHaptics));
    EXPECT_FALSE(d->contains(QStringLiteral("notch.haptics")));
}

TEST(Defaults, EachChangeEmitsOneSignal)
{
    test::ScopedDefaults d;
    QSignalSpy spy(&*d, &Defaults::changed);
    d->write(Pref::notchOpenOnHover, true);
    d->remove(QStringLiteral("notch.openOnHover"));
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
        d.write(Pref::onboardingDone, true);
        EXPECT_EQ(Defaults(path).read(Pref::onboardingDone), true);
    }
}

TEST(Defaults, PrefixKeys)
{
    test::ScopedDefaults d;
    EXPECT_FALSE(d->read(Pref::webMediaOptIn, QStringLiteral("com.apple.Safari")));
    d->write(Pref::webMediaOptIn, QStringLiteral("com.apple.Safari"), true);
    EXPECT_TRUE(d->boolValue(QStringLiteral("webMedia.optIn.com.apple.Safari")).value_or(false));
}

TEST(Defaults, ReadsAreSafeFromOtherThreads)
{
    test::ScopedDefaults d;
    std::atomic<bool> stop{false};
    std::thread reader([&] {
        while (!stop)
            (void)d->read(Pref::focusQuietFrom);
    });
    for (int i = 0; i < 50; ++i)
        d->write(Pref::focusQuietFrom, i);
    stop = true;
    reader.join();
    EXPECT_EQ(d->read(Pref::focusQuietFrom), 49);
}
