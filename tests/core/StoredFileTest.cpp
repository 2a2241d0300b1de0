// vesk's own files read the one safe way: whatever sits under the name costs one bounded read, and
// what is refused is set aside, never replaced.
#include "vesk/core/PrivateFiles.h"
#include "vesk/core/StoredFile.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

namespace vesk::test::stored_file_test {

using namespace vesk;
using namespace vesk::test;

namespace {

// Creates or truncates the file and closes it on return, so the bytes are written out before the
// caller reads them. A failed ASSERT leaves only this helper: the failure is recorded, but the
// calling test goes on.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

// Each case puts one entry under the same name in its own folder, then compares the whole result:
// which alternative came back, and the bytes or the reason it holds.
TEST(StoredFile, OnlyARegularFileWithinTheCapIsRead)
{
    // The refusal text below spells this number out, so the two must change together.
    constexpr qint64 cap = 1000;
    struct Case {
        const char* name;
        std::function<void(const QString&)> make;
        StoredFile::Read expected;
    };
    // 1000 bytes pass and 1001 do not. A FIFO without a writer would block a plain open, and
    // /dev/zero has no end, so these cases also show that the type is settled before any content
    // is wanted. A link is refused as a link even when it leads to a readable regular file.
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
    // Three rounds use one path: the file "0", a folder, then the file "2". A round can create its
    // entry only because the one before it freed the name.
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
    // Three distinct names, although the moves follow each other at once.
    EXPECT_EQ(QSet<QString>(moved.begin(), moved.end()).size(), 3);
    // Both files had mode 0644 when they were moved, so the missing group and other read bits show
    // that the move itself narrowed them. The folder in moved[1] is left out of this check.
    for (const QString& aside : {moved[0], moved[2]}) {
        QFile file(aside);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    }
    // The single byte is the digit written in round 2.
    EXPECT_EQ(QFile(moved[2]).size(), 1);
    EXPECT_TRUE(QFileInfo(moved[1]).isDir());
    EXPECT_TRUE(StoredFile::setAside(path).isEmpty()) << "nothing there to move";
}

// A stored array's elements are found by its ends alone, and copied into a new file by the kernel,
// between bytes of the caller's: the way a save keeps records it never read.
TEST(StoredFile, AnArraysElementsAreFoundByItsEndsAndCopiedWhole)
{
    const QByteArray big = "[" + QByteArray(10000, 'x') + "]";
    struct Case {
        const char* name;
        QByteArray file;
        std::optional<QByteArray> elements; // none: an empty array
        // Tells two empty results apart: with no elements, false means a valid empty array and
        // true means content that is not enclosed as an array.
        bool noArray;
    };
    // The object contains brackets, but its own ends are braces; "[1,2" lacks its closing end.
    // Blanks are dropped outside the elements and kept between them, so " 1 , 2 " yields "1 , 2".
    const std::vector<Case> cases{
        {"empty array", "[]", std::nullopt, false},
        {"blanks around", " \n[ \t]\r\n", std::nullopt, false},
        {"one record", "[{\"a\":1}]", QByteArray("{\"a\":1}"), false},
        {"records with blanks", "\n [ 1 , 2 ]\n", QByteArray("1 , 2"), false},
        {"larger than both ends", big, QByteArray(10000, 'x'), false},
        {"an object", "{\"a\":[]}", std::nullopt, true},
        {"cut short", "[1,2", std::nullopt, true},
        {"empty file", "", std::nullopt, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath("store.json");
        writeFile(path, c.file);
        StoredFile::Open open = StoredFile::open(path, 1 << 20);
        ASSERT_TRUE(std::holds_alternative<StoredFile::Opened>(open));
        // Refers into the variant above, which must stay alive and unassigned while this is in
        // use.
        const StoredFile::Opened& opened = std::get<StoredFile::Opened>(open);
        bool noArray = false;
        const std::optional<FileStretch> elements = StoredFile::arrayElements(opened, noArray);
        EXPECT_EQ(noArray, c.noArray);
        // Stops on a mismatch, so that the expected elements can be dereferenced below whenever
        // the found ones exist.
        ASSERT_EQ(elements.has_value(), c.elements.has_value());
        if (!elements)
            continue;
        // The markers around the stretch expose a byte too many or too few at either end: "[{}]"
        // would have to arrive as "<{}>".
        const QString copy = dir.filePath("copy.json");
        ASSERT_TRUE(writeFileAtomically(copy, {QByteArrayView("<"), *elements, QByteArrayView(">")}).ok);
        QFile written(copy);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        EXPECT_EQ(written.readAll(), "<" + *c.elements + ">");
    }
}

} // namespace vesk::test::stored_file_test
