// A client's picture path is read as that one file: never a pipe or a device, and never another
// file found beside it.
#include "support/FifoReleaser.h"

#include "vesk/platform/linux/NotificationImageHints.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vesk::test::notification_image_hints_test {

namespace {

// File permissions count for this thread as they do for an ordinary user, even when the tests run
// as root (which may open any file).
struct AsOrdinaryUser {
    const bool root = ::geteuid() == 0;
    AsOrdinaryUser()
    {
        if (root)
            ::setfsuid(65534);
    }
    ~AsOrdinaryUser()
    {
        if (root)
            ::setfsuid(0);
    }
};

} // namespace

TEST(NotificationImageHints, PathsToPipesDevicesAndFoldersGiveNoPicture)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString fifo = dir.filePath(QStringLiteral("fifo.png"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const QString& path : {fifo, QStringLiteral("file://") + fifo, QStringLiteral("/dev/zero"), dir.path()})
        EXPECT_TRUE(NotificationImageHints::fromPath(path).isNull()) << path.toStdString();
}

// A file that cannot be opened is no picture: the picture is never looked for under other names
// (a FIFO there would hold the server for good, a file there is not what the client named).
TEST(NotificationImageHints, AFileThatCannotBeOpenedIsNotLookedForElsewhere)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    const QString named = dir.filePath(QStringLiteral("photo"));
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(named, "PNG"));
    ASSERT_EQ(::chmod(QFile::encodeName(named).constData(), 0), 0);

    ASSERT_TRUE(image.save(named + QStringLiteral(".png"), "PNG"));
    ASSERT_EQ(::chmod(QFile::encodeName(named + QStringLiteral(".png")).constData(), 0644), 0);
    {
        AsOrdinaryUser user;
        EXPECT_TRUE(NotificationImageHints::fromPath(named).isNull());
    }

    QFile::remove(named + QStringLiteral(".png"));
    const QByteArray fifo = QFile::encodeName(named + QStringLiteral(".png"));
    ASSERT_EQ(::mkfifo(fifo.constData(), 0666), 0);
    ASSERT_EQ(::chmod(fifo.constData(), 0666), 0);
    FifoReleaser releaser(fifo);
    {
        AsOrdinaryUser user;
        EXPECT_TRUE(NotificationImageHints::fromPath(named).isNull());
    }
    EXPECT_FALSE(releaser.finish());
}

} // namespace vesk::test::notification_image_hints_test
