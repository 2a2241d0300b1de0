/*
 * Checks how FileDragSource tells a click from a drag and what it hands over when a drag starts.
 * Mouse events go straight to the widget, and DragRecorder stands in for the system's drag loop by
 * installing a runner that notes the drag and answers at once. One mouse move can therefore start
 * a drag, run it and end it, calling the began and ended callbacks before send() returns. The drag
 * image is checked separately: a thumbnail for a picture, an icon for other files.
 */
#include "vesk/core/Trace.h"
#include "vesk/island/views/FileDragSource.h"

#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDrag>
#include <QImage>
#include <QMimeData>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vesk::test::file_drag_test {

using namespace vesk;

namespace {

void send(QWidget& w, QEvent::Type type, QPointF pos, Qt::MouseButtons buttons)
{
    // A move changes no button, so its `button` is NoButton, while `buttons` still holds what is
    // pressed.
    QMouseEvent e(type, pos, pos, w.mapToGlobal(pos), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                  buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &e);
}

bool traced(const QString& line, quint64 since)
{
    return test::traceLinesSince(since).contains(line);
}

// The runner captures this recorder, so it has to outlive the source; the tests declare it first
// for that reason. `answer` is returned as the drop action: CopyAction ends the drag as dropped,
// IgnoreAction as cancelled.
struct DragRecorder {
    int sessions = 0;
    QList<QUrl> urls;
    QSizeF imageSize;
    Qt::DropAction answer = Qt::CopyAction;

    void record(FileDragSource& source)
    {
        source.setDragRunner([this](QDrag& drag) {
            ++sessions;
            // The data is copied out here because the runner gets only a reference to the drag for
            // the length of the call.
            urls = drag.mimeData()->urls();
            imageSize = drag.pixmap().deviceIndependentSize();
            return answer;
        });
    }
};

} // namespace

TEST(FileDragSource, AWobbleOfFourPointsIsAClickAndMoreIsADrag)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("shot.png");
    QImage picture(2000, 1000, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    ASSERT_TRUE(picture.save(path));

    DragRecorder recorder;
    FileDragSource source;
    recorder.record(source);
    source.resize(100, 40);
    int clicks = 0, began = 0;
    std::vector<bool> ended;
    source.configure(QUrl::fromLocalFile(path), [&] { ++clicks; }, [&] { ++began; },
                     [&](bool dropped) { ended.push_back(dropped); });

    send(source, QEvent::MouseButtonPress, {10, 10}, Qt::LeftButton);
    // The limit itself still counts as a wobble: 14 - 10 = 4 is a click, while the 4.1 below is a
    // drag.
    send(source, QEvent::MouseMove, {14, 10}, Qt::LeftButton); // exactly 4 points
    send(source, QEvent::MouseButtonRelease, {14, 10}, Qt::NoButton);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(recorder.sessions, 0);

    const quint64 since = test::traceMark();
    send(source, QEvent::MouseButtonPress, {10, 10}, Qt::LeftButton);
    send(source, QEvent::MouseMove, {14.1, 10}, Qt::LeftButton);
    EXPECT_EQ(recorder.sessions, 1);
    EXPECT_EQ(began, 1);
    EXPECT_EQ(recorder.urls, QList<QUrl>{QUrl::fromLocalFile(path)});
    // The thumbnail is 140 wide and keeps the picture's shape: 2000 × 1000 becomes 140 × 70.
    EXPECT_EQ(recorder.imageSize, QSizeF(140, 70));
    EXPECT_EQ(ended, std::vector<bool>{true});
    EXPECT_TRUE(traced("file drag started", since));
    EXPECT_TRUE(traced("file drag ended (dropped)", since));
    // The release that ends a drag is no click.
    send(source, QEvent::MouseButtonRelease, {30, 10}, Qt::NoButton);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(source.isPressed());

    recorder.answer = Qt::IgnoreAction;
    send(source, QEvent::MouseButtonPress, {10, 10}, Qt::LeftButton);
    send(source, QEvent::MouseMove, {40, 10}, Qt::LeftButton);
    // The list still holds the `true` of the first drag, so two entries also show that each drag
    // reported its end once.
    EXPECT_EQ(ended, (std::vector<bool>{true, false}));
    EXPECT_TRUE(traced("file drag ended (cancelled)", since));
    EXPECT_FALSE(source.isDragging());
}

TEST(FileDragSource, WithoutAFileItOnlyClicks)
{
    DragRecorder recorder;
    FileDragSource source;
    recorder.record(source);
    source.resize(50, 50);
    send(source, QEvent::MouseButtonPress, {10, 10}, Qt::LeftButton);
    // Far beyond the 4 points, so only the missing file can be what keeps a drag from starting.
    send(source, QEvent::MouseMove, {40, 40}, Qt::LeftButton);
    send(source, QEvent::MouseButtonRelease, {40, 40}, Qt::NoButton);
    EXPECT_EQ(recorder.sessions, 0);

    int clicks = 0;
    // The drag callbacks are left empty, since without a file only the click can happen.
    source.configure(QUrl(), [&] { ++clicks; }, {}, {});
    send(source, QEvent::MouseButtonPress, {10, 10}, Qt::LeftButton);
    send(source, QEvent::MouseButtonRelease, {10, 10}, Qt::NoButton);
    EXPECT_EQ(clicks, 1);
}

TEST(FileDragSource, AFileThatIsNoPictureDragsWithItsIcon)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("archive.zip");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("PK not really");
    f.close();
    const QPixmap image = FileDragSource::dragImage(QUrl::fromLocalFile(path));
    // Only the width of a thumbnail is ruled out, because the size of a file icon depends on the
    // platform.
    EXPECT_NE(image.deviceIndependentSize().width(), 140);

    // Corners of the thumbnail are rounded away.
    const QString shot = dir.filePath("tall.png");
    QImage picture(300, 600, QImage::Format_RGB32);
    picture.fill(Qt::white);
    ASSERT_TRUE(picture.save(shot));
    const QImage thumb = FileDragSource::dragImage(QUrl::fromLocalFile(shot)).toImage();
    // Scaling to a width of 140 sets the height: 600 × 140 / 300 = 280. A tall picture is not cut
    // down to fit.
    EXPECT_EQ(thumb.size(), QSize(140, 280));
    // Alpha is compared, not colour: the picture was filled with opaque white, so a clear corner
    // can only come from the rounding. The pixel at the centre has to stay opaque.
    EXPECT_EQ(qAlpha(thumb.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(thumb.pixel(70, 140)), 255);
}

} // namespace vesk::test::file_drag_test
