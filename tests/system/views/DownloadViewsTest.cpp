// The download and file-tray views, rendered offscreen and driven with real Qt events: texts,
// sizes, a few pixels, the reveal and tray actions, and drops onto the zones.
#include "support/TestSupport.h"
#include "vesk/core/Defaults.h"
#include "vesk/island/drawing/GlassButton.h"
#include "vesk/island/views/FileDragSource.h"
#include "vesk/island/views/IslandViews.h"
#include "vesk/system/downloads/DownloadActivityController.h"
#include "vesk/system/filetray/ByteCountText.h"
#include "vesk/system/filetray/FileTray.h"
#include "vesk/system/views/DownloadUI.h"
#include "vesk/system/views/DownloadViews.h"
#include "vesk/system/views/SymbolButton.h"
#include "vesk/system/views/TrayUI.h"

#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace vesk::test::download_views_test {

using namespace vesk;

namespace {

// The fixed "now" of these tests. Start times are counted back from it, so rates and remaining
// times come out exact.
const QDateTime t0 = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
const QSizeF notch(185, 32);

// Draws onto black and leaves out the window background, so translucent fills blend with a known
// colour and the pixel checks do not depend on the palette.
QImage render(QWidget& w)
{
    QImage image(w.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    w.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// With the default start of 10 seconds ago the rate is a tenth of the bytes received: 250 bytes
// make 25 bytes per second.
DownloadInfo info(const QString& id, qint64 received, std::optional<qint64> expected, double startedSecondsAgo = 10)
{
    DownloadInfo i;
    i.id = id;
    i.fileName = id + QStringLiteral(".pdf");
    i.bytesReceived = received;
    i.bytesExpected = expected;
    // Goes through milliseconds, so that fractions survive: 0.4 seconds becomes 400 ms before t0.
    i.startedAt = t0.addMSecs(qint64(-startedSecondsAgo * 1000));
    return i;
}

// Builds the activity with the controller's own functions, so the views get the payload the
// controller makes and not a copy put together by hand.
Activity batchOf(const DownloadList& list)
{
    return DownloadActivityController::makeActivity(DownloadActivityController::foldBatch(list.items().value(), t0));
}

// The detail view refers to the list, so it is declared last and destroyed first. An engine has to
// be set before open() and must outlive the rig.
struct DetailRig {
    DownloadList list;
    QStringList performed;
    AnimationEngine* engine = nullptr;
    std::unique_ptr<DownloadUI::Detail> detail;

    // Fill the list first: the card takes its size here, and the rig does not resize it when the
    // list changes later.
    void open()
    {
        ActivityViewActions actions;
        // Records the action together with the activity it was meant for, as in "reveal:a
        // @downloads".
        actions.perform = [this](const QString& action, const QString& id) { performed << action + " @" + id; };
        detail = std::make_unique<DownloadUI::Detail>(ActivityViewInput{batchOf(list), notch}, actions, list,
                                                      [] { return t0; }, engine);
        const SurfaceBase size = DownloadUI::detailLayout(list);
        detail->resize(int(size.width), int(size.height));
    }
};

void click(QWidget* w, QPoint at)
{
    QTest::mousePress(w, Qt::LeftButton, {}, at);
    QTest::mouseRelease(w, Qt::LeftButton, {}, at);
}

} // namespace

TEST(DownloadUI, RemainingTimeTexts)
{
    // Below a minute the text rounds to whole seconds and says at least 1. From 59.5 seconds on it
    // counts minutes, rounded from the unrounded seconds: 89.9 / 60 is 1.498 and gives 1, while 90
    // / 60 is 1.5 and gives 2. There is no unit above minutes, so an hour reads "about 60
    // minutes".
    const struct {
        double seconds;
        const char* text;
    } cases[] = {
        {0, "about 1 second"},     {0.4, "about 1 second"},  {1.49, "about 1 second"},   {1.5, "about 2 seconds"},
        {59.4, "about 59 seconds"}, {59.5, "about 1 minute"}, {89.9, "about 1 minute"},    {90, "about 2 minutes"},
        {3600, "about 60 minutes"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DownloadUI::etaText(c.seconds), QString::fromUtf8(c.text)) << c.seconds;
}

TEST(DownloadUI, HeaderAndRowStatuses)
{
    const auto header = [](const DownloadInfo& i) {
        DownloadList list;
        list.upsert(i, false);
        return DownloadUI::headerStatus(batchOf(list), t0);
    };
    // 250 bytes in 10 seconds are 25 per second; the 750 left take 30 seconds.
    EXPECT_EQ(header(info("a", 250, 1000)), QStringLiteral("25% · about 30 seconds"));
    // With no bytes there is no rate, and so no time to state.
    EXPECT_EQ(header(info("a", 0, 1000)), QStringLiteral("0%")) << "nothing received yet";
    // The start is 0.4 seconds back, too short for a usable rate, so the percentage stands alone.
    EXPECT_EQ(header(info("a", 250, 1000, 0.4)), QStringLiteral("25%")) << "within the first half second";
    // Without an expected size there is neither a share nor a remaining time, just the amount.
    EXPECT_EQ(header(info("a", 12'300'000, std::nullopt)), byteCountText(12'300'000));
    // The share is capped at 100%, and with nothing left to load the time falls to its lower limit
    // of one second.
    EXPECT_EQ(header(info("a", 5000, 1000)), QStringLiteral("100% · about 1 second")) << "more than expected";

    DownloadList list;
    list.upsert(info("a", 250, 1000), false);
    Activity completed = batchOf(list);
    // The payload still says 25%; the completion time takes precedence over it.
    completed.completedAt = t0;
    EXPECT_EQ(DownloadUI::headerStatus(completed, t0), QStringLiteral("Download complete"));
    Activity bare;
    bare.subtitle = QStringLiteral("waiting");
    EXPECT_EQ(DownloadUI::headerStatus(bare, t0), QStringLiteral("waiting")) << "no download payload";

    const auto row = [](const DownloadInfo& i, bool done) { return DownloadUI::rowStatus({i, done}, t0); };
    // The done flag decides, even with 250 of 1000 bytes counted.
    EXPECT_EQ(row(info("a", 250, 1000), true), QStringLiteral("Done"));
    EXPECT_EQ(row(info("a", 999, std::nullopt), false), byteCountText(999));
    EXPECT_EQ(row(info("a", 500, 0), false), byteCountText(500)) << "an expected size under one byte is unknown";
    EXPECT_EQ(row(info("a", 0, 1000), false), QStringLiteral("0%"));
    EXPECT_EQ(row(info("a", 250, 1000, 0.2), false), QStringLiteral("25%"));
    // 50 bytes per second with 500 left give 10 seconds.
    EXPECT_EQ(row(info("a", 500, 1000), false), QStringLiteral("50% · about 10 seconds"));
}

TEST(DownloadUI, CardHeightFollowsTheListUpToFourRows)
{
    // 54 for the header and 54 for a row, with the rows held between 1 and 4. An empty list is as
    // tall as one download, 54 + 54 = 108; four rows give 54 + 216 = 270, and more do not add to
    // it.
    const int heights[] = {108, 108, 162, 216, 270, 270, 270, 270};
    DownloadList list;
    for (int n = 0; n < 8; ++n) {
        if (n > 0)
            list.upsert(info(QString::number(n), 1, 10), false);
        // Measured before anything is added when n is 0, and after the n-th download otherwise.
        const SurfaceBase s = DownloadUI::detailLayout(list);
        EXPECT_EQ(s.height, heights[n]) << n << " downloads";
        // Compares the whole surface, so the height is the one value that may change with the
        // list.
        EXPECT_EQ(s, (SurfaceBase{380, double(heights[n]), 36, 10, 24, SurfaceBase::Style::expanded}));
    }
}

TEST(DownloadUI, PillOfTheBatch)
{
    Activity a;
    a.id = QStringLiteral("downloads");
    a.title = QStringLiteral("report.pdf");
    // An activity without a completion falls back to a general title, with its own title below and
    // no button.
    PillContent none = DownloadUI::pillContent(a);
    EXPECT_EQ(none.title, QStringLiteral("Download complete"));
    EXPECT_EQ(none.subtitle, QStringLiteral("report.pdf"));
    EXPECT_FALSE(none.trailing);
    EXPECT_FALSE(none.trailingActionID);
    EXPECT_EQ(none.ambient, QColor(10, 132, 255));
    ASSERT_TRUE(none.lead.as<PillContent::Lead::Symbol>());
    EXPECT_EQ(none.lead.as<PillContent::Lead::Symbol>()->name, QStringLiteral("arrow.down.circle.fill"));

    // With a completion set, the pill takes its texts and its button from there.
    a.completion = ActivityCompletion{};
    a.completion->title = QStringLiteral("Download complete");
    a.completion->subtitle = QStringLiteral("report.pdf");
    a.completion->trailingSymbol = QStringLiteral("arrow.up.forward.app");
    a.completion->trailingActionID = QStringLiteral("open");
    const PillContent one = DownloadUI::pillContent(a);
    ASSERT_TRUE(one.trailing);
    EXPECT_EQ(one.trailing->symbol, QStringLiteral("arrow.up.forward.app"));
    // The test sets a symbol and an action but no label, so the pill has to supply this one for
    // screen readers.
    EXPECT_EQ(one.trailing->accessibilityLabel, QStringLiteral("Open"));
    EXPECT_EQ(one.trailingActionID, QStringLiteral("open"));

    // A fresh completion, so the symbol and action of the single download are gone and the button
    // with them.
    a.completion = ActivityCompletion{};
    a.completion->title = QStringLiteral("2 downloads complete");
    a.completion->subtitle = QStringLiteral("a.pdf, b.pdf");
    const PillContent two = DownloadUI::pillContent(a);
    EXPECT_EQ(two.title, QStringLiteral("2 downloads complete"));
    EXPECT_EQ(two.subtitle, QStringLiteral("a.pdf, b.pdf"));
    EXPECT_FALSE(two.trailing);
}

TEST(DownloadUI, DetailRowsBarsAndReveal)
{
    DetailRig rig;
    rig.list.upsert(info("a", 400, 1000), false);
    rig.list.upsert(info("b", 5000, std::nullopt), false);
    // Marked done by the flag. This is the one counted in "1 of 3 done".
    rig.list.upsert(info("c", 1000, 1000), true);
    rig.open();
    EXPECT_EQ(rig.detail->titleText(), QStringLiteral("3 DOWNLOADS"));
    EXPECT_EQ(rig.detail->statusText(), QStringLiteral("1 of 3 done"));
    ASSERT_EQ(rig.detail->rows().size(), 3);
    EXPECT_FALSE(rig.detail->scrolls());

    // No expected size: the bar has no value and shows a half-opaque stub, 24 of the 200 wide,
    // instead of a share.
    DownloadUI::Row* unknown = rig.detail->rows()[1];
    EXPECT_FALSE(unknown->bar()->value());
    EXPECT_DOUBLE_EQ(unknown->bar()->barRect(200).width(), 24);
    EXPECT_DOUBLE_EQ(unknown->bar()->barOpacity(), 0.5);
    EXPECT_FALSE(unknown->showsMagnifier());
    EXPECT_EQ(unknown->statusText(), byteCountText(5000));

    DownloadUI::Row* done = rig.detail->rows()[2];
    EXPECT_EQ(done->statusText(), QStringLiteral("Done"));
    EXPECT_EQ(done->bar()->value(), 1.0);
    EXPECT_TRUE(done->bar()->done());
    EXPECT_TRUE(done->showsMagnifier());

    // The finished bar is green across its whole width; the running one blue for 40 %.
    rig.detail->show();
    const QImage image = render(*rig.detail);
    // The image shows the whole card, so the point has to be mapped from the bar to the card. The
    // share runs along the bar's width, one pixel below its top edge.
    const auto barPixel = [&](DownloadUI::Row* row, double share) {
        const QPoint p = row->bar()->mapTo(rig.detail.get(), QPoint(int(row->bar()->width() * share), 1));
        return image.pixelColor(p);
    };
    const QColor green = barPixel(done, 0.95);
    EXPECT_GT(green.green(), 150);
    EXPECT_LT(green.red(), 100);
    // This download stands at 400 of 1000, so 0.3 lies within the filled part and 0.8, checked
    // below, beyond it.
    const QColor blue = barPixel(rig.detail->rows()[0], 0.3);
    EXPECT_GT(blue.blue(), 180);
    EXPECT_LT(blue.red(), 60);
    const QColor track = barPixel(rig.detail->rows()[0], 0.8);
    EXPECT_LT(track.blue(), 80) << "past the bar only the faint track";

    // A click on a row reveals that download; the row takes the press, so the release comes to it
    // however the card is nested.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(60, 20), QPointF(60, 20), Qt::LeftButton, Qt::LeftButton, {});
    // Sent directly, because QTest::mousePress does not tell whether the press was accepted. A
    // press without a release must perform nothing, which is why the click below leaves a single
    // entry.
    QApplication::sendEvent(rig.detail->rows()[0], &press);
    EXPECT_TRUE(press.isAccepted());
    click(rig.detail->rows()[0], QPoint(60, 20));
    EXPECT_EQ(rig.performed, QStringList{"reveal:a @downloads"});

    // The list publishes: rows follow, a kept row stays the same widget.
    DownloadUI::Row* first = rig.detail->rows()[0];
    rig.list.upsert(info("a", 1000, 1000), true);
    // Takes out the middle row, so the third has to move up while the first keeps its place.
    rig.list.remove(QStringLiteral("b"));
    ASSERT_EQ(rig.detail->rows().size(), 2);
    // Compares pointers: rows built anew would show the same texts but lose their hover state and
    // running animations.
    EXPECT_EQ(rig.detail->rows()[0], first);
    EXPECT_EQ(first->statusText(), QStringLiteral("Done"));
    EXPECT_EQ(rig.detail->statusText(), QStringLiteral("2 of 2 done"));
}

// On the island's engine a bar grows toward a new value and the rows left slide up to their places;
// a row that joins takes its place at once.
TEST(DownloadUI, BarsGrowAndRowsSlideOnTheIslandsEngine)
{
    // The engine's clock. Time moves when the test sets it and calls tick(), so the motion can be
    // checked without waiting. Clock and engine are declared before the rig and so outlive the
    // views that use them.
    double now = 0;
    AnimationEngine engine([&] { return now; });
    DetailRig rig;
    rig.engine = &engine;
    rig.list.upsert(info("a", 100, 1000), false);
    rig.list.upsert(info("b", 200, 1000), false);
    rig.open();
    DownloadUI::ProgressBar* bar = rig.detail->rows()[0]->bar();
    // 100 of 1000 across a width of 200 is 20. There is no growing from zero on opening.
    EXPECT_DOUBLE_EQ(bar->barRect(200).width(), 20) << "the first value shows at once";
    rig.list.upsert(info("a", 600, 1000), false);
    // The new value sets a target; nothing moves before the next tick.
    EXPECT_DOUBLE_EQ(bar->barRect(200).width(), 20);
    now = 0.1;
    engine.tick();
    // The target is 600 of 1000, so 120 wide. A tenth of a second in, the bar must be strictly
    // between the two widths.
    EXPECT_GT(bar->barRect(200).width(), 20);
    EXPECT_LT(bar->barRect(200).width(), 120);
    // Far past the end of the animation, so the bar has come to rest within the tolerance.
    now = 3;
    engine.tick();
    EXPECT_NEAR(bar->barRect(200).width(), 120, 0.5);

    DownloadUI::Row* b = rig.detail->rows()[1];
    // Second place: rows are 54 apart.
    EXPECT_EQ(b->y(), 54);
    rig.list.remove(QStringLiteral("a"));
    // The removed row leaves the list at once, while the remaining one still stands where it was
    // and slides from there.
    ASSERT_EQ(rig.detail->rows(), QList<DownloadUI::Row*>{b});
    EXPECT_EQ(b->y(), 54);
    // Half of the 0.42 seconds the slide takes, so the row is under way.
    now += 0.21;
    engine.tick();
    EXPECT_GT(b->y(), 0);
    EXPECT_LT(b->y(), 54);
    // Adds up to 0.43 seconds, just past the end.
    now += 0.22;
    engine.tick();
    EXPECT_EQ(b->y(), 0) << "settled after 0.42 s";
    rig.list.upsert(info("c", 1, 1000), false);
    ASSERT_EQ(rig.detail->rows().size(), 2);
    // No tick has run since the download was added, so the new row cannot have slid here.
    EXPECT_EQ(rig.detail->rows()[1]->y(), 54);
}

TEST(DownloadUI, OneDownloadHeaderAndScrollingFromFiveRows)
{
    DetailRig one;
    one.list.upsert(info("a", 250, 1000), false);
    one.open();
    EXPECT_EQ(one.detail->titleText(), QStringLiteral("DOWNLOAD"));
    EXPECT_EQ(one.detail->statusText(), QStringLiteral("25% · about 30 seconds"));

    // One count that just fills the card and one well beyond it. Both cards are 270 high, so the
    // difference has to come from scrolling.
    for (int n : {4, 7}) {
        DetailRig rig;
        for (int i = 0; i < n; ++i)
            rig.list.upsert(info(QString::number(i), 1, 10), false);
        rig.open();
        rig.detail->show();
        EXPECT_EQ(rig.detail->height(), 270);
        EXPECT_EQ(rig.detail->scrolls(), n >= 5) << n;
        // Checks the real range of the scroll bar against the view's own answer, since the two
        // could drift apart.
        EXPECT_EQ(rig.detail->scrollArea()->verticalScrollBar()->maximum() > 0, n >= 5) << n;
    }
}

TEST(DownloadUI, WingRingShowsTheBatchProgress)
{
    Activity a;
    a.kind = ActivityKind::download;
    a.progress = 0.25;
    a.state = ActivityState::active;
    DownloadUI::WingGlyph glyph(ActivityViewInput{a, notch});
    EXPECT_DOUBLE_EQ(glyph.progress(), 0.25);
    // The state wins over the value: a completed batch shows a full ring although the progress
    // still says 0.25.
    a.state = ActivityState::completed;
    glyph.update(ActivityViewInput{a, notch});
    EXPECT_DOUBLE_EQ(glyph.progress(), 1.0);
    // A batch of unknown size has no progress and shows an empty ring, also right after a full
    // one.
    a.progress.reset();
    a.state = ActivityState::active;
    glyph.update(ActivityViewInput{a, notch});
    EXPECT_DOUBLE_EQ(glyph.progress(), 0.0);
}

// --- Tray views -------------------------------------------------------------------------------

namespace {

// The actions hold a pointer to the rig, so it has to stay where it was built. They record the
// files of one call as one entry, which lets a test tell one drop of three files from three drops.
struct DropRig {
    QList<QList<QUrl>> airDrops;
    QList<QList<QUrl>> holds;
    std::unique_ptr<TrayUI::Zones> zones;

    explicit DropRig(AnimationEngine* engine = nullptr, bool sends = true)
    {
        DropActions actions;
        // Leaving the action empty is how the zones learn that files cannot be sent on.
        if (sends)
            actions.airDrop = [this](const QList<QUrl>& files) { airDrops << files; };
        actions.hold = [this](const QList<QUrl>& files) { holds << files; };
        zones = std::make_unique<TrayUI::Zones>(SurfaceViewInput{IslandSurface::dropZones(), notch}, actions, engine);
        // A fixed size, which the points given as plain numbers in the tests below rely on.
        zones->resize(470, 178);
        zones->show();
    }

    // Enters at `from`, moves to `to`, and drops there; answers whether the drop was accepted.
    bool drag(QMimeData& data, QPointF from, std::optional<QPointF> to, bool drop = true)
    {
        // The events go straight to the zones, with no system drag behind them. They do not take
        // over the data, so the caller must keep it alive while the drag lasts.
        QDragEnterEvent enter(from.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(zones.get(), &enter);
        // A refused enter ends the drag, as Qt sends no moves or drop to a widget that turned it
        // down.
        if (!enter.isAccepted())
            return false;
        if (!to)
            return true;
        QDragMoveEvent move(to->toPoint(), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(zones.get(), &move);
        // Leaves the drag hovering, so that the lit state can be looked at. The answer is then
        // whether the move was accepted.
        if (!drop)
            return move.isAccepted();
        QDropEvent dropped(*to, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(zones.get(), &dropped);
        return dropped.isAccepted();
    }
};

// In the coordinates of the zones themselves, which is what the drag events need.
QPointF centreOf(const DropRig& rig, TrayUI::Zones::Zone zone) { return rig.zones->zoneRect(zone).center(); }

} // namespace

TEST(TrayUI, ZonesTakeLocalFilesAndHandThemOnOnce)
{
    using Zone = TrayUI::Zones::Zone;
    {
        DropRig rig;
        QMimeData data;
        // Three local files around one web address: the address has to fall out without costing
        // the files or their order.
        data.setUrls({QUrl::fromLocalFile("/tmp/a.txt"), QUrl("https://example.com/b.txt"),
                      QUrl::fromLocalFile("/tmp/c.png"), QUrl::fromLocalFile("/tmp/d.pdf")});
        // Enters over one zone and drops on the other. The place of the drop decides, not the
        // place of entry.
        EXPECT_TRUE(rig.drag(data, centreOf(rig, Zone::tray), centreOf(rig, Zone::airDrop)));
        ASSERT_EQ(rig.airDrops.size(), 1);
        EXPECT_EQ(rig.airDrops[0], (QList<QUrl>{QUrl::fromLocalFile("/tmp/a.txt"), QUrl::fromLocalFile("/tmp/c.png"),
                                               QUrl::fromLocalFile("/tmp/d.pdf")}));
        EXPECT_TRUE(rig.holds.isEmpty());
        EXPECT_FALSE(rig.zones->overAirDrop()) << "targeting ends with the drop";
    }
    {
        DropRig rig;
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile("/tmp/a.txt")});
        EXPECT_TRUE(rig.drag(data, centreOf(rig, Zone::airDrop), centreOf(rig, Zone::tray)));
        EXPECT_EQ(rig.holds, (QList<QList<QUrl>>{{QUrl::fromLocalFile("/tmp/a.txt")}}));
        EXPECT_TRUE(rig.airDrops.isEmpty());
    }
    {
        DropRig rig; // dropped on the header: no zone takes it
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile("/tmp/a.txt")});
        // Halfway across the 470 and close to the top edge, above both tiles.
        EXPECT_FALSE(rig.drag(data, QPointF(235, 16), QPointF(235, 16)));
        EXPECT_TRUE(rig.airDrops.isEmpty() && rig.holds.isEmpty());
    }
    // Plain text, a web address and a file address without an absolute path: none of them names a
    // local file, so the drag has to be refused as it enters.
    for (auto fill : {std::function<void(QMimeData&)>([](QMimeData& d) { d.setText("just text"); }),
                      std::function<void(QMimeData&)>([](QMimeData& d) { d.setUrls({QUrl("https://example.com/")}); }),
                      std::function<void(QMimeData&)>([](QMimeData& d) { d.setUrls({QUrl("file:relative.txt")}); })}) {
        DropRig rig;
        QMimeData data;
        fill(data);
        EXPECT_FALSE(rig.drag(data, centreOf(rig, Zone::tray), std::nullopt)) << "no local file: the drag is refused";
        EXPECT_FALSE(rig.zones->overTray());
    }
}

TEST(TrayUI, TheTargetedZoneLightsUpAndTheOtherDims)
{
    using Zone = TrayUI::Zones::Zone;
    DropRig rig;
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile("/tmp/a.txt")});
    // Taken before the drag, as the measure for the lit tile.
    const QImage idle = render(*rig.zones);
    // Ends without a drop, so the tray zone stays targeted for the checks that follow.
    ASSERT_TRUE(rig.drag(data, centreOf(rig, Zone::tray), centreOf(rig, Zone::tray), false));
    EXPECT_TRUE(rig.zones->overTray());
    EXPECT_EQ(rig.zones->title(Zone::tray), QStringLiteral("Release to keep"));
    EXPECT_EQ(rig.zones->title(Zone::airDrop), QStringLiteral("AirDrop"));
    EXPECT_EQ(rig.zones->subtitle(Zone::airDrop), QStringLiteral("Send to nearby devices"));
    // Without an engine the size and opacity are at their final values at once.
    EXPECT_DOUBLE_EQ(rig.zones->scale(Zone::tray), 1.03);
    EXPECT_DOUBLE_EQ(rig.zones->opacity(Zone::airDrop), 0.5);
    EXPECT_DOUBLE_EQ(rig.zones->opacity(Zone::tray), 1.0);

    // The tray tile's fill turns from faint white to the accent (more green than red).
    const QImage lit = render(*rig.zones);
    const QPoint inside = (rig.zones->zoneRect(Zone::tray).topLeft() + QPointF(30, 14)).toPoint();
    // Faint white over black is grey, so red and green are nearly equal; the tolerance covers
    // rounding in the blending.
    EXPECT_NEAR(idle.pixelColor(inside).red(), idle.pixelColor(inside).green(), 2);
    EXPECT_GT(lit.pixelColor(inside).green() - lit.pixelColor(inside).red(), 6);

    QMimeData other;
    other.setUrls({QUrl::fromLocalFile("/tmp/a.txt")});
    // Moves from one zone to the other with no leave in between, so the move alone has to change
    // the target.
    QDragMoveEvent toAirDrop(centreOf(rig, Zone::airDrop).toPoint(), Qt::CopyAction, &other, Qt::LeftButton, {});
    QApplication::sendEvent(rig.zones.get(), &toAirDrop);
    EXPECT_EQ(rig.zones->title(Zone::airDrop), QStringLiteral("Release to AirDrop"));
    EXPECT_EQ(rig.zones->subtitle(Zone::airDrop), QStringLiteral("Choose who to send it to"));
    EXPECT_DOUBLE_EQ(rig.zones->opacity(Zone::tray), 0.5);
    // Leaving the window ends the targeting without a drop.
    QDragLeaveEvent leave;
    QApplication::sendEvent(rig.zones.get(), &leave);
    EXPECT_FALSE(rig.zones->overAirDrop() || rig.zones->overTray());
}

// Where files cannot be sent on, nothing offers it: the tray's tile takes the whole width, and a
// drop where the AirDrop tile would stand is held.
TEST(TrayUI, WithoutSendingTheTrayTileAloneTakesEveryDrop)
{
    using Zone = TrayUI::Zones::Zone;
    // Built with both tiles, as a measure: it shows where the AirDrop tile would stand and where
    // the gap is.
    DropRig two;
    DropRig rig(nullptr, false);
    EXPECT_FALSE(rig.zones->offersAirDrop());
    EXPECT_TRUE(rig.zones->zoneRect(Zone::airDrop).isEmpty());
    // Has to come from the two-tile rig, because the zone of the other is empty and has no useful
    // centre.
    const QPointF left = centreOf(two, Zone::airDrop);
    EXPECT_EQ(rig.zones->zoneAt(left), Zone::tray);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile("/tmp/a.txt")});
    EXPECT_TRUE(rig.drag(data, left, left));
    EXPECT_EQ(rig.holds, (QList<QList<QUrl>>{{QUrl::fromLocalFile("/tmp/a.txt")}}));
    EXPECT_TRUE(rig.airDrops.isEmpty());
    // One tile across: its fill runs on where two tiles leave a gap between them.
    const QPoint gap(235, 50), inTile(60, 50);
    const QImage twoTiles = render(*two.zones), oneTile = render(*rig.zones);
    // Proves that the point really lies in the gap. Without this the next check could pass on a
    // point inside a tile.
    EXPECT_NE(twoTiles.pixel(gap), twoTiles.pixel(inTile));
    EXPECT_EQ(oneTile.pixel(gap), oneTile.pixel(inTile));
}

// On the island's engine the targeted zone's colours cross-fade from the idle white to the accent.
TEST(TrayUI, ZoneColoursCrossFade)
{
    using Zone = TrayUI::Zones::Zone;
    double now = 0;
    AnimationEngine engine([&] { return now; });
    DropRig rig(&engine);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile("/tmp/a.txt")});
    const QPoint inside = (rig.zones->zoneRect(Zone::tray).topLeft() + QPointF(30, 14)).toPoint();
    // Green minus red is near zero for the white fill and grows toward the accent, so one number
    // tells how far the fade has come.
    const auto tint = [&] {
        const QColor c = render(*rig.zones).pixelColor(inside);
        return c.green() - c.red();
    };
    const int idle = tint();
    ASSERT_TRUE(rig.drag(data, centreOf(rig, Zone::tray), centreOf(rig, Zone::tray), false));
    // The drag has set the new colours as a target, but no tick has run.
    EXPECT_EQ(tint(), idle) << "nothing has moved yet";
    now = 0.1;
    engine.tick();
    const int midway = tint();
    now = 3;
    engine.tick();
    const int lit = tint();
    // Strictly between the two ends: a colour that jumped at the start or at the end would fail
    // one of these.
    EXPECT_GT(midway, idle);
    EXPECT_LT(midway, lit);
}

TEST(TrayUI, CompactWingsBadgeGrowsWithItsCount)
{
    Activity a;
    a.kind = ActivityKind::fileTray;
    // From no count at all to one wider than the smallest badge can hold.
    for (const char* count : {"", "3", "12", "1234"}) {
        a.subtitle = QString::fromLatin1(count);
        TrayUI::CompactWings wings(ActivityViewInput{a, notch});
        // The notch with a wing of 51 on either side: 185 + 102 = 287.
        wings.resize(int(notch.width()) + 2 * 51, 32);
        const QRectF badge = wings.badgeRect();
        EXPECT_EQ(badge.height(), 16);
        EXPECT_GE(badge.width(), 17);
        // 51 + 185 + 23 = 259 for every count, so a wider badge grows to the right and its left
        // edge stays put.
        EXPECT_DOUBLE_EQ(badge.left(), 51 + notch.width() + 23) << count;
        // For the shorter counts the check above asks for no more than the minimum; with four
        // characters the badge has to exceed it.
        if (QByteArray(count).size() >= 4) {
            EXPECT_GT(badge.width(), 17) << "wider than the minimum";
        }
    }
}

namespace {

// The tray reads the settings as it is built, so the scoped defaults come before it. The shelf
// refers to the tray and is declared last, so it goes first.
struct ShelfRig {
    ScopedDefaults defaults;
    QTemporaryDir dir;
    std::unique_ptr<FileTray> tray = std::make_unique<FileTray>(Defaults::standard());
    QStringList performed;
    std::unique_ptr<TrayUI::Shelf> shelf;

    QUrl file(const QString& name, qint64 bytes)
    {
        QFile f(dir.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(QByteArray(bytes, 'x'));
        return QUrl::fromLocalFile(f.fileName());
    }
    // Can be called again and then replaces the shelf; the tray and the recorded actions stay.
    void open(bool sendsFiles = true)
    {
        Activity a;
        a.id = QStringLiteral("fileTray");
        a.kind = ActivityKind::fileTray;
        ActivityViewActions actions;
        // The actions are recorded and not carried out, so a change in the tray can come from the
        // test alone.
        actions.perform = [this](const QString& action, const QString& id) { performed << action + " @" + id; };
        shelf = std::make_unique<TrayUI::Shelf>(ActivityViewInput{a, notch}, actions, *tray, TrayUI::Environment{},
                                                sendsFiles);
        shelf->resize(470, 266);
        shelf->show();
    }
};

} // namespace

TEST(TrayUI, ShelfTilesRemoveHoverDragAndButtons)
{
    ShelfRig rig;
    QDir(rig.dir.path()).mkpath("Folder/x");
    // Opening a temporary QFile for writing creates an empty file, and its destructor closes it at
    // the end of the statement.
    QFile(rig.dir.filePath("Folder/y.txt")).open(QIODevice::WriteOnly);
    const QUrl doc = rig.file("notes.txt", 1500);
    const QUrl folder = QUrl::fromLocalFile(rig.dir.filePath("Folder"));
    rig.tray->add({doc, folder});
    rig.open();
    ASSERT_EQ(rig.shelf->tiles().size(), 2);
    TrayUI::TrayTile* tile = rig.shelf->tiles()[0];
    EXPECT_EQ(tile->toolTip(), doc.toLocalFile());
    EXPECT_EQ(tile->dragSource()->url(), doc) << "the tile drags its file out";
    EXPECT_EQ(tile->dragSource()->geometry(), tile->rect());

    // The remove button shows only while the pointer is over the tile.
    EXPECT_EQ(tile->removeButton()->presence(), 0);
    // Hovering follows from an enter event sent by hand, so the test does not depend on where the
    // real pointer is.
    QEnterEvent enter(QPointF(50, 50), QPointF(50, 50), QPointF(50, 50));
    QApplication::sendEvent(tile, &enter);
    EXPECT_TRUE(tile->hovering());
    EXPECT_EQ(tile->removeButton()->presence(), 1);
    click(tile->removeButton(), QPoint(9, 9));
    // The action spells the identifier in upper case and without braces, while toString() gives
    // lower case.
    const QString uuid = rig.tray->items().value()[0].id.toString(QUuid::WithoutBraces).toUpper();
    EXPECT_EQ(rig.performed, QStringList{"remove:" + uuid + " @fileTray"});
    EXPECT_EQ(rig.tray->items().value().size(), 2) << "the shelf itself never changes the tray";
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(tile, &leave);
    EXPECT_EQ(tile->removeButton()->presence(), 0);

    // Drops the remove action, so the comparison below sees the two buttons alone.
    rig.performed.clear();
    click(rig.shelf->airDropAllButton(), rig.shelf->airDropAllButton()->rect().center());
    click(rig.shelf->clearButton(), rig.shelf->clearButton()->rect().center());
    EXPECT_EQ(rig.performed, (QStringList{"airdropAll @fileTray", "clear @fileTray"}));
    EXPECT_GT(rig.shelf->airDropAllButton()->x(), 22 + 200) << "the buttons sit at the trailing end";

    // The tray changes: a kept item keeps its tile; clearing empties the shelf.
    rig.tray->remove(rig.tray->items().value()[1].id);
    // The folder was the item removed, so the tile of the first file has to be the same widget as
    // before.
    ASSERT_EQ(rig.shelf->tiles().size(), 1);
    EXPECT_EQ(rig.shelf->tiles()[0], tile);
    rig.tray->clear();
    EXPECT_TRUE(rig.shelf->tiles().isEmpty());

    // Where files cannot be sent on, the shelf offers only "Clear".
    rig.open(false);
    // Without sending the button is not built at all, rather than hidden or disabled.
    EXPECT_FALSE(rig.shelf->airDropAllButton());
    // The tray was cleared above, so no tile can add buttons to this search.
    EXPECT_TRUE(rig.shelf->findChildren<GlassButton*>() == QList<GlassButton*>{rig.shelf->clearButton()});
}

TEST(TrayUI, FolderTileShowsItsSymbolAndEntryCount)
{
    ShelfRig rig;
    QDir(rig.dir.path()).mkpath("Folder/x");
    QFile(rig.dir.filePath("Folder/y.txt")).open(QIODevice::WriteOnly);
    // A hidden entry, which the count must leave out: the folder holds three and says "2 items".
    QFile(rig.dir.filePath("Folder/.hidden")).open(QIODevice::WriteOnly);
    rig.tray->add({QUrl::fromLocalFile(rig.dir.filePath("Folder"))});
    rig.open();
    ASSERT_EQ(rig.shelf->tiles().size(), 1);
    TrayUI::TrayTile* tile = rig.shelf->tiles()[0];
    // The tray was given no runner for its looks, so what the item is must be known as soon as it
    // has been added.
    EXPECT_TRUE(tile->item().isDirectory());
    EXPECT_EQ(tile->item().subtitle(), QStringLiteral("2 items"));
    // The white folder glyph fills the picture's centre.
    const QImage image = render(*tile);
    const QColor centre = image.pixelColor(55, 60);
    EXPECT_GT(centre.red(), 200);
    EXPECT_GT(centre.blue(), 200);
}

TEST(TrayUI, ViewSetRegistersTheKindsAndDropSurfaces)
{
    // Declared before the context and the views, which work on it through a pointer, so it
    // outlives them.
    DownloadList list;
    DownloadViews::Context context;
    context.list = &list;
    IslandViews views;
    views.merge(DownloadViews::viewSet(context));
    const auto& tray = views.kind(ActivityKind::fileTray);
    ASSERT_TRUE(tray.compactWings && tray.detailView);
    Activity a;
    a.kind = ActivityKind::fileTray;
    // The context has a list but no tray. The view is registered all the same and answers with
    // nothing when asked, so callers have to expect null.
    EXPECT_EQ(tray.detailView(ActivityViewInput{a, notch}, {}), nullptr) << "no tray: no shelf";
    const auto& download = views.kind(ActivityKind::download);
    ASSERT_TRUE(download.detailSurface && download.wingGlyph && download.detailView && download.pillContent);
    list.upsert(info("a", 1, 10), false);
    list.upsert(info("b", 1, 10), false);
    // The list was filled after the views were registered, so the size is worked out when asked
    // for: 54 + 2 × 54 = 162. It follows the list, not the activity passed in, which is of another
    // kind here.
    EXPECT_EQ(download.detailSurface(a, 0).height, 162);
    ASSERT_TRUE(views.surfaces().dropApproach && views.surfaces().dropZones);
    auto approach = views.surfaces().dropApproach(SurfaceViewInput{IslandSurface::dropApproach(), notch});
    // The registered function returns a general widget, so the cast is what proves that the right
    // view was made.
    auto* wings = dynamic_cast<TrayUI::ApproachWings*>(approach.get());
    ASSERT_TRUE(wings);
    // A square of 17 centred on the height of the notch: 7.5 + 8.5 = 16, half of 32.
    EXPECT_EQ(wings->symbolRect(), QRectF(11, 7.5, 17, 17));
}

} // namespace vesk::test::download_views_test
