#include "vesk/platform/linux/UriList.h"

#include <gtest/gtest.h>

namespace vesk::test::uri_list_test {

using namespace vesk;

TEST(UriList, OnlyLocalFilesOfThisHost)
{
    const QString host = QStringLiteral("workstation");
    struct Row {
        const char* list;
        QStringList files;
    };
    const std::vector<Row> rows = {
        {"file:///home/u/a.pdf\r\nfile:///home/u/b%20c.png\r\n", {"/home/u/a.pdf", "/home/u/b c.png"}},
        {"# a comment\r\n\r\nfile://localhost/tmp/x\r\n", {"/tmp/x"}},
        {"file://WorkStation/tmp/%C3%A9t%C3%A9\n", {"/tmp/\u00e9t\u00e9"}}, // our host, any case; UTF-8
        {"file:/tmp/no-authority\n", {"/tmp/no-authority"}},
        {"file://otherhost/tmp/x\n", {}}, // a file of another machine
        {"https://example.com/a.pdf\nfile:///tmp/kept\n", {"/tmp/kept"}}, // web links are left out
        {"just some text", {}},
        {"file:///tmp/a%00b\n", {}}, // a NUL in the path
        {"file:///tmp/a?x=1\nfile:///tmp/a#frag\n", {}}, // query or fragment: not a plain file
        {"file://user@localhost/tmp/x\nfile://localhost:22/tmp/x\n", {}},
        {"file://localhost\nfile:relative/path\n", {}}, // no absolute path
        {"file:///tmp/a b\n", {}}, // not a valid URL (a raw space)
        {"", {}},
    };
    for (const Row& row : rows) {
        QList<QUrl> expected;
        for (const QString& f : row.files)
            expected.append(QUrl::fromLocalFile(f));
        EXPECT_EQ(UriList::localFiles(QByteArray(row.list), host), expected) << row.list;
    }
    EXPECT_TRUE(UriList::localFiles("file://workstation/tmp/x", QString()).isEmpty()) << "no host name of ours";
}

} // namespace vesk::test::uri_list_test
