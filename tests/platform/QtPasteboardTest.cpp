// The clipboard through QClipboard (on the test's offscreen platform).
#include "vesk/platform/linux/QtPasteboard.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace vesk::test::qt_pasteboard_test {

using namespace vesk;

TEST(QtPasteboard, WritesAnImageAndCountsChanges)
{
    QtPasteboard pasteboard;
    QSignalSpy changed(&pasteboard, &Pasteboard::changed);
    const qint64 before = pasteboard.changeCount();
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::blue);
    ASSERT_TRUE(pasteboard.writeImage(image));
    EXPECT_GT(pasteboard.changeCount(), before);
    EXPECT_GE(changed.size(), 1);
    EXPECT_FALSE(pasteboard.types().isEmpty());
    EXPECT_FALSE(pasteboard.writeImage(QImage()));
}

} // namespace vesk::test::qt_pasteboard_test
