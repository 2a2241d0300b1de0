/*
 * Checks how an activity is turned into island sizes, pill content and views. The size tests call
 * functions that map an activity's kind, state and payload to numbers, so they need no widgets.
 * The routing tests start from an empty view registry, see what is made without a registration,
 * then merge factories in and ask again, so their steps depend on order. The last test lays out
 * and paints the shared wings to check glyph frames, glyph identity across updates and one pixel's
 * colour.
 */
#include "vesk/island/views/ActivityViewRouting.h"
#include "vesk/island/views/IslandViews.h"
#include "vesk/island/views/PlaceholderActivityView.h"
#include "vesk/island/views/SharedWings.h"

#include "island/IslandTestSupport.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace vesk::test::activity_view_routing_test {

using namespace vesk;

namespace {

// Unlike a caller that needs a fixed start time, these tests pass none, because no expectation
// here depends on time.
Activity make(const QString& id, ActivityKind kind, ActivityState state = ActivityState::active)
{
    return test::islandActivity(id, kind, state);
}

ActivityViewInput input(const Activity& a) { return ActivityViewInput{a, QSizeF(185, 32), 0, 0, false}; }

// The base of the width sums below: a compact width is 185 plus what both sides add, and the
// height stays 32.
const QSizeF notch(185, 32);

// Googletest builds a new fixture for each test, so every TEST_F starts with an empty registry and
// merges made in one test cannot reach another.
class Registrations : public ::testing::Test {
protected:
    IslandViews views;
};

} // namespace

TEST(ActivityViewRouting, WingSideWidths)
{
    // A side without activities takes no room at all, while wings that are empty as a whole still
    // get 44 a side, as checked below.
    EXPECT_EQ(ActivityUI::wingSideWidth({}), 0);
    // The music glyph is 44 wide, so 66 leaves 11 on either side of it.
    EXPECT_EQ(ActivityUI::wingSideWidth({make("m", ActivityKind::music)}), 66);
    EXPECT_EQ(ActivityUI::wingSideWidth({make("t", ActivityKind::timer), make("d", ActivityKind::download)}), 66);
    EXPECT_EQ(ActivityUI::wingSideWidth({make("n", ActivityKind::notification, ActivityState::missed)}), 62);

    WingsContent none;
    EXPECT_EQ(ActivityUI::SharedWings::sideWidth(none), 44);
    WingsContent w;
    w.left = {make("m", ActivityKind::music)};
    w.right = {make("s", ActivityKind::screenshot)};
    // One width serves both sides, and the wider side sets it: music needs 66, so the 24 wide
    // screenshot glyph gets 66 too and the outline becomes 185 + 132.
    EXPECT_EQ(ActivityUI::SharedWings::sideWidth(w), 66);
    // The glyphs sit 11 pt in from each outer edge.
    const auto frames = ActivityUI::SharedWings::glyphFrames(w, notch, QSizeF(185 + 132, 32));
    EXPECT_EQ(frames.value("m"), QRectF(11, 0, 44, 32));
    // Right-hand glyphs are measured from the far edge: 317 - 11 - 24 = 282, so this one spans 282
    // to 306.
    EXPECT_EQ(frames.value("s"), QRectF(185 + 132 - 11 - 24, 0, 24, 32));
}

// The number added to 185 covers both sides together, so a call is 289 wide. Emerging and
// returning activities add nothing and keep the resting style. State matters within a kind too: an
// idle screenshot is 2 wider than an active one.
TEST(ActivityViewRouting, CompactSurfaces)
{
    using Case = std::tuple<const char*, Activity, double, SurfaceBase::Style>;
    Activity reannouncing = make("m", ActivityKind::music, ActivityState::visible);
    reannouncing.reannouncing = true;
    const Case cases[] = {
        {"missed call", make("c", ActivityKind::call, ActivityState::missed), 185 + 88, SurfaceBase::Style::compact},
        {"missed notification", make("n", ActivityKind::notification, ActivityState::missed), 185 + 68,
         SurfaceBase::Style::compact},
        {"screenshot idle", make("s", ActivityKind::screenshot, ActivityState::idle), 185 + 90, SurfaceBase::Style::compact},
        {"screenshot active", make("s", ActivityKind::screenshot), 185 + 88, SurfaceBase::Style::compact},
        {"timer emerging", make("t", ActivityKind::timer, ActivityState::emerging(EmergeBeat::neck)), 185,
         SurfaceBase::Style::resting},
        {"timer active", make("t", ActivityKind::timer), 185 + 88, SurfaceBase::Style::compact},
        {"recording", make("r", ActivityKind::recording), 185 + 98, SurfaceBase::Style::compact},
        {"call", make("c", ActivityKind::call), 185 + 104, SurfaceBase::Style::compact},
        {"file tray", make("f", ActivityKind::fileTray), 185 + 102, SurfaceBase::Style::compact},
        {"music returning", make("m", ActivityKind::music, ActivityState::returning), 185, SurfaceBase::Style::resting},
        {"music re-announcing", reannouncing, 185 + 88, SurfaceBase::Style::compact},
        {"battery", make("b", ActivityKind::battery), 185 + 88, SurfaceBase::Style::compact},
    };
    for (const auto& [name, activity, width, style] : cases) {
        // The same three checks run for every row, so the row's name is needed to tell which one
        // failed.
        SCOPED_TRACE(name);
        const SurfaceBase b = ActivityUI::compactSurface(activity, notch);
        EXPECT_EQ(b.width, width);
        EXPECT_EQ(b.height, 32);
        EXPECT_EQ(b.style, style);
    }
}

TEST(ActivityViewRouting, DetailSurfaces)
{
    // Drops the radius and style, so the checks below compare only width and height.
    auto size = [](const SurfaceBase& b) { return QSizeF(b.width, b.height); };
    EXPECT_EQ(size(ActivityUI::detailSurface(IslandViews::defaults(), make("s", ActivityKind::screenshot), 0)),
              QSizeF(420, 300));
    EXPECT_EQ(size(ActivityUI::detailSurface(IslandViews::defaults(), make("m", ActivityKind::music), 0)),
              QSizeF(368, 198));
    EXPECT_EQ(ActivityUI::detailSurface(IslandViews::defaults(), make("m", ActivityKind::music), 0).bottomRadius, 32);
    EXPECT_EQ(size(ActivityUI::downloadDetailSurface(3)), QSizeF(380, 62 + 138 + 16));
    // The list part stops growing: three downloads take 138, or 46 each, while nine take 184,
    // which is room for four. The last term also rises from 16 to 24, giving 270 in all against
    // 216.
    EXPECT_EQ(size(ActivityUI::downloadDetailSurface(9)), QSizeF(380, 62 + 184 + 24));
    EXPECT_EQ(size(ActivityUI::detailSurface(IslandViews::defaults(), make("f", ActivityKind::fileTray), 0)),
              QSizeF(470, 266));
    EXPECT_EQ(size(ActivityUI::detailSurface(IslandViews::defaults(), make("w", ActivityKind::welcome), 0)),
              QSizeF(480, 372));
    EXPECT_EQ(size(ActivityUI::detailSurface(IslandViews::defaults(), make("a", ActivityKind::ai), 0)),
              QSizeF(380, 200));

    // A call that can be answered is 160 tall at level 0 and 200 at level 1. The later call
    // without a payload gets 162.
    Activity call = make("call", ActivityKind::call);
    CallInfo ringing;
    ringing.canAnswer = true;
    call.payload = ringing;
    EXPECT_EQ(size(ActivityUI::detailSurface(IslandViews::defaults(), call, 0)), QSizeF(430, 160));
    EXPECT_EQ(size(ActivityUI::detailSurface(IslandViews::defaults(), call, 1)), QSizeF(430, 200));
    EXPECT_EQ(size(ActivityUI::detailSurface(IslandViews::defaults(), make("call-2", ActivityKind::call), 0)),
              QSizeF(430, 162));

    Activity n = make("n", ActivityKind::notification);
    EXPECT_EQ(size(ActivityUI::detailSurface(IslandViews::defaults(), n, 0)), QSizeF(368, 200)); // no record: no chips
    EXPECT_EQ(size(ActivityUI::detailSurface(IslandViews::defaults(), n, 1)), QSizeF(560, 420));
    NotificationInfo info;
    info.canReply = true;
    info.body = QStringLiteral("see https://example.org/x");
    n.payload = info;
    // The reply option and the link in the body together make the card 276 tall, 76 more than
    // without a payload.
    EXPECT_EQ(size(ActivityUI::detailSurface(IslandViews::defaults(), n, 0)), QSizeF(368, 238 + 38));
    EXPECT_FALSE(ActivityUI::notificationHasActions(NotificationInfo{}));
}

TEST(ActivityViewRouting, PillClicksAndEnginePillContent)
{
    Activity timerCall = make("call", ActivityKind::timer);
    EXPECT_TRUE(ActivityUI::opensOnPillClick(timerCall)); // the identifier rule ignores the kind
    EXPECT_FALSE(ActivityUI::opensOnPillClick(make("d", ActivityKind::download)));
    EXPECT_TRUE(ActivityUI::opensOnPillClick(make("s", ActivityKind::screenshot)));

    PillPresentation p;
    p.sourceKey = QStringLiteral("battery");
    p.symbol = QStringLiteral("bolt.fill");
    p.title = QStringLiteral("Charging");
    p.tint = Tint::green;
    p.level = 0.4;
    PillContent c = ActivityUI::pillContent(p);
    EXPECT_EQ(c.id, p.id.toString(QUuid::WithoutBraces).toUpper());
    // The level and tint come straight from the presentation, so 0.4 and green must arrive
    // unchanged.
    EXPECT_EQ(c.lead, PillContent::Lead::battery(0.4, true, Tint::green));
    p.action = PillAction::openFile(QUrl::fromLocalFile(QStringLiteral("/tmp/a.png")));
    // The source key is still battery here, so this fixes the precedence: an action that opens a
    // file is looked at before the source.
    EXPECT_EQ(ActivityUI::pillContent(p).lead.kind(), PillContent::Lead::Case::thumbnail); // the action wins

    // Both quiet pills share a source key, and the symbol alone decides: the sun gives the logo
    // with an ambient colour, the moon a plain symbol with none.
    PillPresentation quiet;
    quiet.sourceKey = QStringLiteral("quiet");
    quiet.symbol = QStringLiteral("sun.max.fill");
    c = ActivityUI::pillContent(quiet);
    EXPECT_EQ(c.lead.kind(), PillContent::Lead::Case::logo);
    EXPECT_EQ(c.ambient, QColor(110, 124, 255));
    quiet.symbol = QStringLiteral("moon.fill");
    c = ActivityUI::pillContent(quiet);
    EXPECT_EQ(c.lead, PillContent::Lead::symbol(QStringLiteral("moon.fill"), Tint::neutral));
    EXPECT_FALSE(c.ambient);

    const PillContent generic = ActivityUI::pillContent(IslandViews::defaults(), make("b", ActivityKind::battery));
    EXPECT_EQ(generic.lead, PillContent::Lead::symbol(QStringLiteral("timer"), Tint::neutral));
    EXPECT_EQ(generic.title, QStringLiteral("b"));
}

TEST_F(Registrations, KindsWithoutViewsRouteToPlaceholdersUntilTheyRegister)
{
    // The kinds that have nothing in a place draw nothing there.
    for (const auto kind : {ActivityKind::battery, ActivityKind::notification, ActivityKind::ai, ActivityKind::welcome})
        EXPECT_EQ(ActivityUI::compactView(views, input(make("x", kind))), nullptr);
    // Null rather than a placeholder: a recording has a compact form but no detail card, so
    // callers must handle an empty result.
    EXPECT_EQ(ActivityUI::detailView(views, input(make("r", ActivityKind::recording)), {}), nullptr);
    EXPECT_EQ(ActivityUI::compactView(views, input(make("m", ActivityKind::music, ActivityState::visible))), nullptr);

    auto placeholder = ActivityUI::compactView(views, input(make("t", ActivityKind::timer)));
    ASSERT_TRUE(dynamic_cast<PlaceholderActivityView*>(placeholder.get()));
    auto detail = ActivityUI::detailView(views, input(make("t", ActivityKind::timer)), {});
    // Has to be an ASSERT, since the static_cast below is valid only once the type is confirmed.
    ASSERT_TRUE(dynamic_cast<PlaceholderActivityView*>(detail.get()));
    EXPECT_EQ(static_cast<PlaceholderActivityView*>(detail.get())->role(), PlaceholderActivityView::Role::detail);

    // A missed call shows the missed dot, not a placeholder; a missed notification's waiting view
    // is the notification kind's.
    auto missed = ActivityUI::compactView(views, input(make("c", ActivityKind::call, ActivityState::missed)));
    // Checked first because a dynamic_cast of null also yields null, which would let the next
    // expectation pass with no view at all.
    ASSERT_TRUE(missed);
    EXPECT_FALSE(dynamic_cast<PlaceholderActivityView*>(missed.get()));

    class Own final : public ActivityView {
    public:
        // Overriding one update hides the base class's other overloads, and the using declaration
        // brings them back.
        void update(const ActivityViewInput& in) override { updated = in.activity.title; }
        using ActivityView::update;
        QString updated;
    };
    // The factory below holds a reference to this counter, so it may be called only while the test
    // body runs.
    int made = 0;
    ActivityKindViews own;
    own.compactWings = [&](const ActivityViewInput&) {
        ++made;
        return std::make_unique<Own>();
    };
    own.pillContent = [](const Activity& a) {
        PillContent c;
        c.id = a.id;
        c.title = QStringLiteral("own");
        return c;
    };
    views.merge({.kinds = {{ActivityKind::timer, own}}});
    auto made1 = ActivityUI::compactView(views, input(make("t", ActivityKind::timer)));
    EXPECT_TRUE(dynamic_cast<Own*>(made1.get()));
    EXPECT_EQ(made, 1);
    EXPECT_EQ(ActivityUI::pillContent(views, make("t", ActivityKind::timer)).title, QStringLiteral("own"));
    // Registering another member leaves the first in place.
    views.merge({.kinds = {{ActivityKind::timer, ActivityKindViews{}}}});
    // The entry just merged has no factories set, and unset members do not clear those registered
    // earlier.
    EXPECT_TRUE(dynamic_cast<Own*>(ActivityUI::compactView(views, input(make("t", ActivityKind::timer))).get()));
    // Battery's pill content stays generic whatever is registered for it.
    views.merge({.kinds = {{ActivityKind::battery, own}}});
    // The registered function would have returned the title "own", so "b" shows that it was not
    // used.
    EXPECT_EQ(ActivityUI::pillContent(views, make("b", ActivityKind::battery)).title, QStringLiteral("b"));
}

TEST_F(Registrations, SharedWingsKeepGlyphsByIdentityAndDrawTheMissedDot)
{
    WingsContent w;
    w.left = {make("m", ActivityKind::music), make("c", ActivityKind::call, ActivityState::missed)};
    w.right = {make("t", ActivityKind::timer)};
    ActivityUI::SharedWings wings(views);
    wings.resize(185 + 2 * 100, 32);
    wings.update(w, notch, false);
    ActivityView* music = wings.glyph("m");
    ASSERT_TRUE(music);
    ASSERT_TRUE(wings.glyph("c"));
    // The second glyph follows the first after a gap of 8: 11 + 44 + 8 = 63, and the dot's frame
    // is 8 wide.
    EXPECT_EQ(wings.glyph("c")->geometry(), QRect(11 + 44 + 8, 0, 8, 32));

    w.right.clear();
    wings.update(w, notch, false);
    // Compares pointers, not contents: a glyph whose activity stays must keep its view, while the
    // timer's is gone once its activity leaves.
    EXPECT_EQ(wings.glyph("m"), music); // the same view, updated in place
    EXPECT_EQ(wings.glyph("t"), nullptr);

    // The missed dot is drawn in the missed tint.
    QImage image(wings.size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so it is cleared to make sure the sampled colour comes
    // from the wings.
    image.fill(Qt::transparent);
    wings.render(&image);
    // The middle of the dot, 4 into its 8 wide frame and halfway down the height of 32, keeps
    // clear of blended edge pixels.
    const QColor dot = image.pixelColor(11 + 44 + 8 + 4, 16);
    EXPECT_EQ(dot.rgb(), ActivityUI::missedTint().rgb());
}

} // namespace vesk::test::activity_view_routing_test
