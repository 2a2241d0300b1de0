// The up-next list: loading, its three bodies, rows that report their item, reloading on a new
// track, and the card that opens it and sends the chosen item.
#include "music/MusicTestSupport.h"
#include "vesk/island/views/ActivityViewRouting.h"
#include "vesk/music/MusicActivityController.h"
#include "vesk/music/QueueArtwork.h"
#include "vesk/music/views/MusicUI.h"
#include "vesk/music/views/MusicViews.h"
#include "vesk/music/views/QueueButton.h"
#include "vesk/music/views/QueuePanel.h"

#include <QAbstractButton>
#include <QTest>

#include <any>

namespace vesk::test::queue_panel_test {

struct PendingLoads {
    QList<std::function<void(MusicQueue)>> answers;
    QueuePanel::Load load()
    {
        return [this](std::function<void(MusicQueue)> answer) { answers << std::move(answer); };
    }
};

MusicQueue listed(QString source, QList<MusicQueueItem> items)
{
    return MusicQueue{std::move(source), std::move(items), std::nullopt};
}

MusicQueueItem item(QString id, QString title, std::optional<double> duration = std::nullopt,
                    std::optional<QByteArray> artwork = std::nullopt)
{
    return MusicQueueItem{std::move(id), std::move(title), QStringLiteral("Vesk Band"), duration, std::move(artwork), std::nullopt};
}

QImage render(QWidget& widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    widget.render(&image);
    return image;
}

TEST(QueuePanel, LoadsOnShowShowsRowsOrTheReasonAndReportsThePressedRow)
{
    PendingLoads loads;
    QStringList selected;
    int closed = 0;
    QueuePanel panel({loads.load(), [&](const QString& id) { selected << id; }, [&] { ++closed; },
                      std::make_shared<MusicUI::ArtCache>(), nullptr});
    panel.resize(332, 138);
    panel.setTrackID(QString("t1"));
    EXPECT_TRUE(loads.answers.isEmpty()) << "nothing loads before the panel shows";
    EXPECT_FALSE(QueuePanel::isOpen());

    panel.show();
    EXPECT_TRUE(QueuePanel::isOpen());
    ASSERT_EQ(loads.answers.size(), 1);
    EXPECT_TRUE(panel.isLoading());
    EXPECT_TRUE(panel.rows().isEmpty());

    loads.answers[0](listed("Music", {item("a", "Night Drive", 245, pngBytes(QColor(0, 200, 0))), item("b", "Morning Run", 0)}));
    EXPECT_FALSE(panel.isLoading());
    EXPECT_EQ(panel.headerSource(), "Music");
    const QList<QAbstractButton*> rows = panel.rows();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0]->geometry(), QRect(0, 0, 332, 34));
    EXPECT_EQ(rows[1]->geometry(), QRect(0, 44, 332, 34));
    const QImage image = render(panel);
    EXPECT_EQ(QColor(image.pixel(4 + 17, 38 + 17)), QColor(0, 200, 0)) << "the first row's own artwork";
    const QColor placeholder(image.pixel(4 + 17, 38 + 44 + 17));
    EXPECT_GT(placeholder.red(), 150) << "the placeholder gradient without artwork";

    QTest::mouseClick(rows[1], Qt::LeftButton);
    EXPECT_EQ(selected, QStringList{"b"});
    QTest::mouseClick(panel.closeButton(), Qt::LeftButton);
    EXPECT_EQ(closed, 1);

    // A source that cannot list its queue: the reason, and no source in the header.
    panel.setTrackID(QString("t2"));
    ASSERT_EQ(loads.answers.size(), 2);
    EXPECT_EQ(panel.rows().size(), 2) << "the old list stays until the new one arrives";
    loads.answers[1](MusicQueue{QString("Music"), {}, QString("Nothing is playing")});
    EXPECT_EQ(panel.headerSource(), "");
    EXPECT_TRUE(panel.rows().isEmpty());

    panel.hide();
    EXPECT_FALSE(QueuePanel::isOpen());
}

TEST(QueuePanel, RowsShowThePicturesTheSourceDeliversLaterOverTheirOwn)
{
    PendingLoads loads;
    QueueArtwork artwork;
    artwork.store("b", pngBytes(QColor(0, 0, 220))); // delivered before the list
    QueuePanel::Setup setup{loads.load(), {}, {}, std::make_shared<MusicUI::ArtCache>(), nullptr};
    setup.queueArtwork = &artwork;
    QueuePanel panel(std::move(setup));
    panel.resize(332, 190);
    panel.setTrackID(QString("t1"));
    panel.show();
    ASSERT_EQ(loads.answers.size(), 1);
    loads.answers[0](listed("Music", {item("a", "Night Drive", 245, pngBytes(QColor(0, 200, 0))), item("b", "Morning Run"),
                                      item("c", "Evening Walk")}));
    const QPoint art0(4 + 17, 38 + 17), art1(4 + 17, 38 + 44 + 17), art2(4 + 17, 38 + 88 + 17);
    QImage image = render(panel);
    EXPECT_EQ(QColor(image.pixel(art0)), QColor(0, 200, 0)) << "the item's own bytes without a delivered picture";
    EXPECT_EQ(QColor(image.pixel(art1)), QColor(0, 0, 220));
    EXPECT_GT(QColor(image.pixel(art2)).red(), 150) << "the placeholder before its picture arrives";

    // Pictures arriving after the rows show: the delivered one wins over the item's own.
    artwork.store("a", pngBytes(QColor(220, 0, 0)));
    artwork.store("c", pngBytes(QColor(0, 220, 220)));
    image = render(panel);
    EXPECT_EQ(QColor(image.pixel(art0)), QColor(220, 0, 0));
    EXPECT_EQ(QColor(image.pixel(art2)), QColor(0, 220, 220));
}

TEST(QueuePanel, ALoadOvertakenByANewerTrackIsDropped)
{
    PendingLoads loads;
    auto panel = std::make_unique<QueuePanel>(QueuePanel::Setup{loads.load(), {}, {}, nullptr, nullptr});
    panel->setTrackID(QString("t1"));
    panel->show();
    panel->setTrackID(QString("t2"));
    ASSERT_EQ(loads.answers.size(), 2);
    loads.answers[1](listed("Music", {item("new", "Morning Run")}));
    loads.answers[0](listed("Music", {item("old", "Night Drive")}));
    ASSERT_TRUE(panel->queue());
    EXPECT_EQ(panel->queue()->items.first().id, "new");

    // An answer after the panel is gone finds nothing to write to, and the flag goes with it.
    panel->setTrackID(QString("t3"));
    panel.reset();
    EXPECT_FALSE(QueuePanel::isOpen());
    loads.answers[2](listed("Music", {}));
}

TEST(QueuePanel, TheCardOpensTheListAndPlaysTheChosenItem)
{
    ManualScheduler scheduler;
    MusicUI::Environment env;
    env.scheduler = &scheduler;
    env.clock = scheduler.clockFrom(QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC));
    env.art = std::make_shared<MusicUI::ArtCache>();
    IslandViews views;
    views.merge(MusicViews::viewSet(env));
    QStringList sent;
    int loads = 0;
    ActivityViewActions actions;
    actions.perform = [&](const QString& action, const QString& id) { sent << action + " @" + id; };
    actions.queue = [&](std::function<void(std::any)> answer) {
        ++loads;
        answer(std::any(listed("Music", {item("q1", "Morning Run", 245)})));
    };
    NowPlayingInfo info;
    info.trackID = "1";
    info.title = "Night Drive";
    info.artist = "Vesk Band";
    info.elapsedAt = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
    const Activity activity = MusicActivityController::activity(info, info.elapsedAt);
    auto view = ActivityUI::detailView(views, {activity, QSizeF(200, 32)}, actions);
    auto* detail = dynamic_cast<MusicUI::Detail*>(view.get());
    ASSERT_TRUE(detail);
    detail->show();
    EXPECT_EQ(detail->queueButton()->geometry(), QRect(18, 135, 40, 40));
    EXPECT_EQ(detail->queueButton()->accessibleName(), "Up Next");

    QTest::mouseClick(detail->queueButton(), Qt::LeftButton);
    QueuePanel* panel = detail->queuePanel();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->geometry(), QRect(18, 42, 332, 138));
    EXPECT_FALSE(detail->player()->isVisible());
    EXPECT_EQ(loads, 1);
    ASSERT_EQ(panel->rows().size(), 1);
    EXPECT_TRUE(QueuePanel::isOpen());

    QTest::mouseClick(panel->rows().first(), Qt::LeftButton);
    EXPECT_EQ(sent, QStringList{"playQueue:q1 @music"});
    QCoreApplication::processEvents();
    EXPECT_FALSE(detail->queuePanel()) << "choosing a row returns to the player";
    EXPECT_TRUE(detail->player()->isVisible());
    EXPECT_FALSE(QueuePanel::isOpen());

    // Opened again it loads afresh; its own button closes it.
    QTest::mouseClick(detail->queueButton(), Qt::LeftButton);
    ASSERT_TRUE(detail->queuePanel());
    EXPECT_EQ(loads, 2);
    QTest::mouseClick(detail->queuePanel()->closeButton(), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_FALSE(detail->queuePanel());
}

} // namespace vesk::test::queue_panel_test
