// A bundle's "Info.plist" is read only when it is a regular file of sane size: a download folder
// holds whatever an archive or a page put there.
#include "support/FifoReleaser.h"

#include "vesk/system/downloads/SafariProgress.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace vesk::test::safari_progress_test {

namespace {

const QByteArray validPlist = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                              "<key>DownloadEntryProgressBytesSoFar</key><integer>500</integer>"
                              "<key>DownloadEntryProgressTotalToLoad</key><integer>2000</integer></dict></plist>";

} // namespace

TEST(SafariProgress, OnlyARegularPlistIsRead)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto bundle = [&](const QString& name) {
        QDir(dir.path()).mkpath(name);
        return dir.filePath(name);
    };
    const QString good = bundle(QStringLiteral("good.iso.download"));
    QFile plist(good + QStringLiteral("/Info.plist"));
    ASSERT_TRUE(plist.open(QIODevice::WriteOnly));
    plist.write(validPlist);
    plist.close();
    EXPECT_EQ(readSafariProgress(good), (SafariProgress{500, 2000}));

    const QString linked = bundle(QStringLiteral("linked.iso.download"));
    ASSERT_TRUE(QFile::link(plist.fileName(), linked + QStringLiteral("/Info.plist")));
    EXPECT_EQ(readSafariProgress(linked), std::nullopt);

    const QString device = bundle(QStringLiteral("device.iso.download"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), device + QStringLiteral("/Info.plist")));
    EXPECT_EQ(readSafariProgress(device), std::nullopt);

    const QString large = bundle(QStringLiteral("large.iso.download"));
    QFile big(large + QStringLiteral("/Info.plist"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    ASSERT_TRUE(big.resize(2LL * 1024 * 1024 * 1024));
    big.close();
    EXPECT_EQ(readSafariProgress(large), std::nullopt);

    // A FIFO (a tarball can carry one) is refused at once, with no writer ever coming.
    const QString piped = bundle(QStringLiteral("piped.iso.download"));
    const QByteArray fifo = QFile::encodeName(piped + QStringLiteral("/Info.plist"));
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    FifoReleaser releaser(fifo);
    EXPECT_EQ(readSafariProgress(piped), std::nullopt);
    EXPECT_FALSE(releaser.finish());
}

} // namespace vesk::test::safari_progress_test
