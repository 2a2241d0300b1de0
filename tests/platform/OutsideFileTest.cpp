// Files named by others are read without waiting on them and within a size limit, whatever lies at
// the path: the checks are made on what was opened, never on the name beforehand.
#include "vesk/platform/OutsideFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

#include <sys/stat.h>
#include <unistd.h>

namespace vesk::test::outside_file_test {

namespace {

using Failure = OutsideFile::Failure;
using Links = OutsideFile::Links;

struct Folder {
    QTemporaryDir dir;
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    QString file(const char* name, const QByteArray& bytes) const
    {
        QFile f(path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }
    QString fifo(const char* name) const
    {
        EXPECT_EQ(::mkfifo(QFile::encodeName(path(name)).constData(), 0600), 0);
        return path(name);
    }
    QString link(const char* name, const QString& target) const
    {
        EXPECT_TRUE(QFile::link(target, path(name)));
        return path(name);
    }
};

std::optional<Failure> failureOf(const std::variant<QByteArray, Failure>& result)
{
    if (const Failure* f = std::get_if<Failure>(&result))
        return *f;
    return std::nullopt;
}

} // namespace

TEST(OutsideFile, ReadsRegularFilesOnlyAndNeverWaitsOnWhatItOpens)
{
    Folder d;
    ASSERT_TRUE(d.dir.isValid());
    const QString plain = d.file("plain", "hello");
    const QString fifo = d.fifo("fifo");
    struct Case {
        const char* what;
        QString path;
        Links links;
        std::optional<Failure> failure;
    };
    const Case cases[] = {
        {"a regular file", plain, Links::refuse, std::nullopt},
        {"a FIFO without a writer", fifo, Links::follow, Failure::notRegular},
        {"a character device", QStringLiteral("/dev/zero"), Links::follow, Failure::notRegular},
        {"a folder", d.dir.path(), Links::follow, Failure::notRegular},
        {"a missing file", d.path("missing"), Links::follow, Failure::cannotOpen},
        {"a link where links are refused", d.link("toPlain", plain), Links::refuse, Failure::cannotOpen},
        {"a link to a regular file, followed", d.path("toPlain"), Links::follow, std::nullopt},
        {"a link to a FIFO, followed", d.link("toFifo", fifo), Links::follow, Failure::notRegular},
        {"a relative path that is not there", QStringLiteral("no/such/file"), Links::follow, Failure::cannotOpen},
    };
    for (const Case& c : cases) {
        const auto result = OutsideFile::read(c.path, 1024, c.links);
        EXPECT_EQ(failureOf(result), c.failure) << c.what;
        if (!c.failure) {
            EXPECT_EQ(std::get<QByteArray>(result), QByteArray("hello")) << c.what;
        }
    }
}

TEST(OutsideFile, ReadsWithinTheLimitWhateverTheFileSays)
{
    Folder d;
    ASSERT_TRUE(d.dir.isValid());
    const QString exact = d.file("exact", QByteArray(4096, 'x'));
    EXPECT_EQ(std::get<QByteArray>(OutsideFile::read(exact, 4096)).size(), 4096);
    EXPECT_EQ(failureOf(OutsideFile::read(exact, 4095)), Failure::tooLarge);
    EXPECT_EQ(std::get<QByteArray>(OutsideFile::read(d.file("empty", {}), 16)), QByteArray());

    // A sparse file of 2 GiB is refused by its size, without reading it.
    QFile sparse(d.path("sparse"));
    ASSERT_TRUE(sparse.open(QIODevice::WriteOnly));
    ASSERT_TRUE(sparse.resize(2LL * 1024 * 1024 * 1024));
    sparse.close();
    EXPECT_EQ(failureOf(OutsideFile::read(sparse.fileName(), 1024 * 1024)), Failure::tooLarge);

    // Files in /proc say they hold nothing: what they hold is read all the same, within the limit.
    const auto status = OutsideFile::read(QStringLiteral("/proc/self/status"), 1024 * 1024, Links::follow);
    ASSERT_FALSE(failureOf(status));
    EXPECT_TRUE(std::get<QByteArray>(status).contains("Pid:"));
    EXPECT_EQ(failureOf(OutsideFile::read(QStringLiteral("/proc/self/status"), 8, Links::follow)), Failure::tooLarge);
}

// What a name was when it was looked at says nothing about what it is when opened.
TEST(OutsideFile, APathSwappedForAFifoAfterALookIsRefused)
{
    Folder d;
    ASSERT_TRUE(d.dir.isValid());
    const QString path = d.file("picture.png", "not yet a fifo");
    ASSERT_TRUE(QFileInfo(path).isFile());
    const QString fifo = d.fifo("fifo");
    ASSERT_EQ(::rename(QFile::encodeName(fifo).constData(), QFile::encodeName(path).constData()), 0);
    EXPECT_EQ(failureOf(OutsideFile::read(path, 1024, Links::follow)), Failure::notRegular);
}

} // namespace vesk::test::outside_file_test
