// vesk's own files read the one safe way: whatever sits under the name costs one bounded read, and
// what is refused is set aside, never replaced.
#include "vesk/core/StoredFile.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

namespace vesk::test::stored_file_test {

using namespace vesk;
using namespace vesk::test;

namespace {

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

TEST(StoredFile, OnlyARegularFileWithinTheCapIsRead)
{
    constexpr qint64 cap = 1000;
    struct Case {
        const char* name;
        std::function<void(const QString&)> make;
        StoredFile::Read expected;
    };
    const std::vector<Case> cases{
        {"absent", [](const QString&) {}, StoredFile::Absent{}},
        {"a file", [](const QString& path) { writeFile(path, "[1,2]"); }, QByteArray("[1,2]")},
        {"an empty file", [](const QString& path) { writeFile(path, {}); }, QByteArray()},
        {"at the cap", [](const QString& path) { writeFile(path, QByteArray(cap, 'x')); }, QByteArray(cap, 'x')},
        {"over the cap", [](const QString& path) { writeFile(path, QByteArray(cap + 1, 'x')); },
         StoredFile::Refused{"is larger than 1000 bytes"}},
        {"a FIFO", [](const QString& path) { ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0); },
         StoredFile::Refused{"is not a regular file"}},
        {"a folder", [](const QString& path) { ASSERT_TRUE(QDir().mkdir(path)); }, StoredFile::Refused{"is not a regular file"}},
        {"a link to a device", [](const QString& path) { ASSERT_TRUE(QFile::link("/dev/zero", path)); },
         StoredFile::Refused{"is a link"}},
        {"a link to a file", [](const QString& path) {
             writeFile(path + ".real", "[]");
             ASSERT_TRUE(QFile::link(path + ".real", path));
         },
         StoredFile::Refused{"is a link"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath("store.json");
        c.make(path);
        EXPECT_EQ(StoredFile::read(path, cap), c.expected);
    }
}

// Whatever the entry is, it moves to a fresh aside name (owner-only when a file); an earlier aside
// entry is never replaced, and the name is free for the store again.
TEST(StoredFile, SetAsideMovesTheEntryAndNeverReplacesAnother)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("store.json");
    QStringList moved;
    for (int i = 0; i < 3; ++i) {
        if (i == 1)
            ASSERT_TRUE(QDir().mkdir(path));
        else
            writeFile(path, QByteArray::number(i));
        ::chmod(QFile::encodeName(path).constData(), i == 1 ? 0755 : 0644);
        const QString aside = StoredFile::setAside(path);
        ASSERT_FALSE(aside.isEmpty());
        EXPECT_TRUE(aside.startsWith(path + ".corrupt-")) << aside.toStdString();
        EXPECT_FALSE(QFileInfo::exists(path));
        moved << aside;
    }
    EXPECT_EQ(QSet<QString>(moved.begin(), moved.end()).size(), 3);
    for (const QString& aside : {moved[0], moved[2]}) {
        QFile file(aside);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    }
    EXPECT_EQ(QFile(moved[2]).size(), 1);
    EXPECT_TRUE(QFileInfo(moved[1]).isDir());
    EXPECT_TRUE(StoredFile::setAside(path).isEmpty()) << "nothing there to move";
}

} // namespace vesk::test::stored_file_test
