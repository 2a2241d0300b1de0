/*
 * Drives the pill widget through its whole life: measuring, layout, clicks, hover, press, fades,
 * sinking, attached pictures and painting. The static functions (textWidth, estimatedWidth,
 * layout) are checked against hand-made sums. The live tests build a PillView on a hand-moved
 * engine, give it content, size it to its sizeHint and send it mouse events. Time moves only where
 * a test calls at(), so animation values can be checked at exact moments. Painting is judged by
 * rendering into an image and reading single pixels.
 */
#include "island/IslandTestSupport.h"
#include "support/TestSupport.h"
#include "vesk/island/drawing/VeskStyle.h"
#include "vesk/island/views/FileDragSource.h"
#include "vesk/island/views/PillView.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QImage>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace vesk::test::pill_view_test {

using namespace vesk;
using test::ManualEngine;

namespace {

// Without a subtitle the text width is the title's alone, which keeps the sums in the tests short.
// The fixed id matters to the attachment test, where pictures are looked up by "pill-1".
PillContent symbolPill(const QString& title, std::optional<QString> subtitle = std::nullopt)
{
    PillContent c;
    c.id = "pill-1";
    c.lead = PillContent::Lead::symbol("bell.fill", Tint::amber);
    c.title = title;
    c.subtitle = std::move(subtitle);
    return c;
}

// Delivers the event synchronously through sendEvent, so the line after a call can already check
// the result. The position is local to the given widget; callers add the capsule's offset
// themselves.
void send(QWidget& w, QEvent::Type type, QPointF pos)
{
    const bool move = type == QEvent::MouseMove;
    // Qt tells the button that caused an event from the buttons still held. A press has the left
    // button in both, a release only in the first, and a move in neither, so moves here count as
    // hovering and not as dragging.
    QMouseEvent e(type, pos, pos, w.mapToGlobal(pos), move ? Qt::NoButton : Qt::LeftButton,
                  type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &e);
}

// Press and release at one point with no move between them and no engine time passing, so a tap
// must not depend on an animation having finished.
void click(QWidget& w, QPointF pos)
{
    send(w, QEvent::MouseButtonPress, pos);
    send(w, QEvent::MouseButtonRelease, pos);
}

} // namespace

TEST(PillView, MeasuresTheTextAndEstimatesTheWidth)
{
    const PillContent plain = symbolPill("Copied");
    const double title = QFontMetricsF(VeskStyle::pillTitleFont()).horizontalAdvance("Copied");
    EXPECT_DOUBLE_EQ(PillView::textWidth(plain), title); // no subtitle: no extra 8
    const PillContent two = symbolPill("Copied", QString("3 items"));
    // Side by side, the two texts are 8 apart, and each is measured in its own font.
    EXPECT_DOUBLE_EQ(PillView::textWidth(two),
                     title + QFontMetricsF(VeskStyle::pillSubtitleFont()).horizontalAdvance("3 items") + 8);

    // Summed from left to right: 8 and 28 for the symbol lead, 10 before the text, the text
    // itself, then 16 to close the capsule.
    EXPECT_DOUBLE_EQ(PillView::estimatedWidth(plain, false), 8 + 28 + 10 + title + 16);

    struct Case {
        PillContent::Lead lead;
        bool trailing;
        bool attachment;
        double fixed; // everything but the text
    };
    // The first two terms follow the kind of lead: 8 + 28, 7 + 30 or 6 + 38. A trailing button
    // turns the closing 16 into 46, and an attachment adds 36. The app icon row has both: 7 + 30 +
    // 10 + 46 + 36 = 129 plus the title.
    const Case cases[] = {
        {PillContent::Lead::battery(0.5, false, Tint::green), false, false, 8 + 28 + 10 + 16},
        {PillContent::Lead::logo(), true, false, 8 + 28 + 10 + 46},
        {PillContent::Lead::thumbnail(QUrl::fromLocalFile("/tmp/x.png")), false, true, 7 + 30 + 10 + 16 + 36},
        {PillContent::Lead::appIcon(QString("org.example.App")), true, true, 7 + 30 + 10 + 46 + 36},
        {PillContent::Lead::art(std::nullopt), false, false, 6 + 38 + 10 + 16},
    };
    for (const auto& c : cases) {
        PillContent content = plain;
        content.lead = c.lead;
        if (c.trailing)
            content.trailing = PillTrailingButton{"xmark", "Stop"};
        // The estimate and the real layout are held to the same sum, so a change to one of them
        // alone fails here. The lead's kind is printed to tell which row broke.
        EXPECT_DOUBLE_EQ(PillView::estimatedWidth(content, c.attachment), c.fixed + title) << toString(c.lead.kind()).toStdString();
        EXPECT_DOUBLE_EQ(PillView::layout(content, c.attachment).width, c.fixed + title);
    }
    // A picture its lead already shows takes no place of its own.
    PillContent leadIsPicture = plain;
    leadIsPicture.lead = PillContent::Lead::appIcon(QString("icon:picture#0123456789abcdef"));
    // This flag wins over the true passed as the second argument: the sum below lacks the 36, and
    // the layout has no attachment rectangle.
    leadIsPicture.showsAttachment = false;
    EXPECT_DOUBLE_EQ(PillView::estimatedWidth(leadIsPicture, true), 7 + 30 + 10 + 16 + title);
    EXPECT_FALSE(PillView::layout(leadIsPicture, true).attachment);
}

TEST(PillView, LongTextStacksWithinTwoHundredFifty)
{
    const PillContent shortText = symbolPill("Short", QString("line"));
    EXPECT_FALSE(PillView::layout(shortText, false).stacked);
    QString title = "A rather long title that keeps going";
    // Grows the title by measured width and not by a fixed count of letters, so the text passes
    // 250 whatever font the machine has. It also relies on textWidth reporting the full width: if
    // that were capped at 250, the loop would never end.
    while (PillView::textWidth(symbolPill(title, QString("and a subtitle"))) <= 250)
        title += " on";
    const PillContent longText = symbolPill(title, QString("and a subtitle"));
    const PillLayout l = PillView::layout(longText, false);
    EXPECT_TRUE(l.stacked);
    EXPECT_LE(l.title.width(), 250);
    ASSERT_TRUE(l.subtitle);
    EXPECT_DOUBLE_EQ(l.subtitle->left(), l.title.left());
    EXPECT_GT(l.subtitle->top(), l.title.top());
    // Stacked text takes the full 250 however long it is, so the capsule ends at 8 + 28 + 10 + 250
    // + 16 = 312.
    EXPECT_DOUBLE_EQ(l.width, 8 + 28 + 10 + 250 + 16);
    EXPECT_DOUBLE_EQ(PillView::estimatedWidth(longText, false), l.width);
}

TEST(PillView, ARunawayTextIsMeasuredAndDrawnOnlyAsFarAsItCouldShow)
{
    // A player may report a title of megabytes; the pill measures what its width could ever show.
    const QString huge(200'000, QLatin1Char('w'));
    // The cut text is the yardstick: if the 200,000 letters measure and lay out exactly like their
    // first maxShownLength letters, the rest had no influence.
    const QString shown = huge.left(PillView::maxShownLength);
    EXPECT_DOUBLE_EQ(PillView::textWidth(symbolPill(huge, huge)), PillView::textWidth(symbolPill(shown, shown)));
    const PillLayout l = PillView::layout(symbolPill(huge, huge), false);
    EXPECT_EQ(l, PillView::layout(symbolPill(shown, shown), false));
    EXPECT_TRUE(l.stacked);

    test::ScopedDefaults defaults;
    ManualEngine m;
    // The pill gets a plain pointer to the engine, so the engine is declared first and is
    // destroyed after the pill.
    PillView pill(&m.engine);
    pill.setContent(symbolPill(huge, huge));
    pill.resize(pill.sizeHint());
    EXPECT_FALSE(renderOnBlack(pill).isNull());
    // The accessible name is cut as well: it has room for two shortened texts and two characters
    // more, far below the 400,000 letters that were set.
    EXPECT_LE(pill.accessibleName().size(), 2 * PillView::maxShownLength + 2);
}

TEST(PillView, TapAndTrailingButton)
{
    test::ScopedDefaults defaults;
    ManualEngine m;
    PillView pill(&m.engine);
    PillContent content = symbolPill("Timer done");
    content.trailing = PillTrailingButton{"stop.fill", "Stop"};
    pill.setContent(content);
    pill.resize(pill.sizeHint());
    pill.show();
    int taps = 0, trailing = 0;
    pill.onTap = [&] { ++taps; };
    pill.onTrailing = [&] { ++trailing; };

    const QRectF capsule = pill.capsuleRect();
    EXPECT_DOUBLE_EQ(capsule.height(), 44);
    EXPECT_DOUBLE_EQ(capsule.width(), PillView::estimatedWidth(content, false));
    // The layout's rectangles start at the capsule's corner, while mouse positions start at the
    // widget's. The shift by the capsule's top left turns one into the other.
    const QRectF button = pill.currentLayout().trailing->translated(capsule.topLeft());
    click(pill, button.center());
    EXPECT_EQ(trailing, 1);
    // A click on the button belongs to the button alone and must not count as a tap on the pill
    // too.
    EXPECT_EQ(taps, 0);
    // Forty left of the middle is still inside the capsule, since 92 plus the title makes it more
    // than 80 wide, and it is clear of the button at the right end.
    click(pill, capsule.center() - QPointF(40, 0));
    EXPECT_EQ(taps, 1);
    // Outside the capsule (the shadow margin) nothing happens.
    click(pill, QPointF(1, 1));
    EXPECT_EQ(taps, 1);
}

TEST(PillView, DraggablePillClicksThroughItsDragSource)
{
    test::ScopedDefaults defaults;
    ManualEngine m;
    PillView pill(&m.engine);
    PillContent content = symbolPill("Screenshot");
    content.dragURL = QUrl::fromLocalFile("/tmp/none.png");
    pill.setContent(content);
    pill.resize(pill.sizeHint());
    pill.show();
    int taps = 0;
    pill.onTap = [&] { ++taps; };
    // Content with a drag URL puts a separate widget over the capsule. That widget receives the
    // mouse events, so press state and taps have to find their way from it to the pill.
    ASSERT_NE(pill.dragSource(), nullptr);
    // A widget's geometry is in whole pixels while the capsule may have fractions, so the capsule
    // is rounded outwards before the comparison.
    EXPECT_EQ(QRectF(pill.dragSource()->geometry()), pill.capsuleRect().toAlignedRect());
    // In the drag source's own coordinates; 22 is half the capsule's height of 44.
    const QPointF inside(20, 22);
    send(*pill.dragSource(), QEvent::MouseButtonPress, inside);
    EXPECT_TRUE(pill.isPressed());
    send(*pill.dragSource(), QEvent::MouseButtonRelease, inside);
    EXPECT_EQ(taps, 1);
    EXPECT_FALSE(pill.isPressed());

    // Taking the URL away must also remove the covering widget, after which the pill handles its
    // mouse events itself again.
    content.dragURL.reset();
    pill.setContent(content);
    EXPECT_EQ(pill.dragSource(), nullptr);
}

TEST(PillView, HoverLiftsAndPressScales)
{
    test::ScopedDefaults defaults;
    ManualEngine m;
    PillView pill(&m.engine);
    pill.setContent(symbolPill("Hi"));
    pill.resize(pill.sizeHint());
    pill.show();
    std::vector<bool> hovers;
    pill.onHover = [&](bool h) { hovers.push_back(h); };
    send(pill, QEvent::MouseMove, pill.capsuleRect().center());
    EXPECT_TRUE(pill.isHovering());
    // The argument is a point on the engine's clock and not a step, so later calls need larger
    // numbers. Two seconds are plenty for the hover spring to settle.
    m.at(2);
    EXPECT_NEAR(pill.hoverProgress(), 1, 1e-3);
    EXPECT_NEAR(pill.capsuleTransform().map(QPointF(0, 10)).y(), 9, 1e-3); // up by 1 pt
    // This point is still inside the widget but outside the capsule, so hovering has to end by the
    // capsule's bounds. The callback reports changes only: one true, one false.
    send(pill, QEvent::MouseMove, QPointF(1, 1));
    EXPECT_EQ(hovers, (std::vector<bool>{true, false}));

    send(pill, QEvent::MouseButtonPress, pill.capsuleRect().center());
    m.at(4);
    const QRectF c = pill.capsuleRect();
    // The scale sits in the transform and is applied to the capsule's rectangle here. A spring
    // only comes close to its target, hence the tolerance.
    EXPECT_NEAR(pill.capsuleTransform().mapRect(c).width(), c.width() * 0.97, 1e-2);
    send(pill, QEvent::MouseButtonRelease, pill.capsuleRect().center());
    EXPECT_FALSE(pill.isPressed());
}

TEST(PillView, ReduceMotionUsesTheShortCurveAndTurnsTheGlowOff)
{
    test::ScopedDefaults defaults;
    // Written before the pill exists, so the pill is built and filled with reduced motion already
    // in force.
    defaults->write(Pref::displayReduceMotion, true);
    ManualEngine m;
    PillView pill(&m.engine);
    PillContent content = symbolPill("Hi");
    content.leadGlow = true;
    content.leadWiggle = true;
    pill.setContent(content);
    pill.resize(pill.sizeHint());
    pill.show();
    // The content asks for both glow and wiggle; the preference has to overrule them.
    EXPECT_FALSE(pill.leadGlow().isOn());
    EXPECT_FALSE(pill.leadPainter().isWiggling());
    send(pill, QEvent::MouseButtonPress, pill.capsuleRect().center());
    // Halfway through the 0.16 seconds the press is partly done, and at 0.16 it is exactly 1. This
    // curve has a fixed end, so the last check needs no tolerance, unlike the spring ones.
    m.at(0.08);
    EXPECT_GT(pill.pressProgress(), 0.2);
    EXPECT_LT(pill.pressProgress(), 0.8);
    m.at(0.16);
    EXPECT_DOUBLE_EQ(pill.pressProgress(), 1);
}

TEST(PillView, ContentFadesTogetherAndComesBackLeadFirst)
{
    test::ScopedDefaults defaults;
    ManualEngine m;
    PillView pill(&m.engine);
    pill.setContent(symbolPill("Hi"));
    pill.setContentOpacity(0);
    // Going out, lead and text have both begun to fade by 0.05.
    m.at(0.05);
    EXPECT_LT(pill.leadOpacity(), 1);
    EXPECT_LT(pill.textOpacity(), 1);
    m.at(3);
    EXPECT_DOUBLE_EQ(pill.leadOpacity(), 0);
    pill.setContentOpacity(1);
    // Coming back is staggered from 3.0 on: at 3.07 nothing shows yet, at 3.095 only the lead
    // does, and by 3.13 the text has followed.
    m.at(3.07);
    EXPECT_DOUBLE_EQ(pill.leadOpacity(), 0);
    EXPECT_DOUBLE_EQ(pill.textOpacity(), 0);
    m.at(3.095);
    EXPECT_GT(pill.leadOpacity(), 0);
    EXPECT_DOUBLE_EQ(pill.textOpacity(), 0);
    m.at(3.13);
    EXPECT_GT(pill.textOpacity(), 0);
}

TEST(PillView, SinkingTurnsBlackAndDropsTheCelebration)
{
    test::ScopedDefaults defaults;
    int made = 0;
    PillServices services;
    // The overlay is created with the given parent, so Qt's parent and child ownership covers it.
    // The counter shows that setting content, resizing and showing ask for one overlay, not three.
    services.celebration = [&](Celebration::Kind, QWidget* parent) {
        ++made;
        return new QWidget(parent);
    };
    ManualEngine m;
    PillView pill(&m.engine, &services);
    PillContent content = symbolPill("Happy birthday");
    content.celebrate = Celebration::Kind::birthday;
    pill.setContent(content);
    pill.resize(pill.sizeHint());
    pill.show();
    EXPECT_NE(pill.celebrationOverlay(), nullptr);
    EXPECT_EQ(made, 1);

    pill.setSinking(true);
    // The celebration goes at once, before any engine time passes, while the darkness still starts
    // from 0.
    EXPECT_EQ(pill.celebrationOverlay(), nullptr);
    EXPECT_DOUBLE_EQ(pill.sinkingDarkness(), 0);
    m.at(0.09);
    // 0.09 is half of the 0.18 seconds sinking takes; a linear fade would be at 0.5 here.
    EXPECT_NEAR(pill.sinkingDarkness(), 0.315, 0.005) << "ease-in: half the time is well under half dark";
    m.at(0.18);
    EXPECT_DOUBLE_EQ(pill.sinkingDarkness(), 1);

    QImage img(pill.size(), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    pill.render(&img);
    const QRectF c = pill.capsuleRect();
    EXPECT_EQ(img.pixelColor(int(c.right()) - 8, int(c.center().y())), QColor(0, 0, 0)); // trailing padding: no text
}

TEST(PillView, GainsAndLosesItsAttachedPicture)
{
    test::ScopedDefaults defaults;
    ManualEngine m;
    AttachmentImages images;
    PillView pill(&m.engine);
    pill.setAttachments(&images);
    const PillContent content = symbolPill("Photo from Ann");
    pill.setContent(content);
    const int before = pill.sizeHint().width();
    QImage photo(40, 40, QImage::Format_RGB32);
    photo.fill(Qt::red);
    // Pictures are matched to the pill by its content id, and each set() replaces the whole
    // collection. That is why setting only "other" below takes this pill's picture away again. The
    // pill follows both changes without a new setContent, and its width moves by the 36 an
    // attachment costs.
    images.set({{"pill-1", photo}});
    EXPECT_TRUE(pill.hasAttachment());
    EXPECT_EQ(pill.sizeHint().width(), before + 36);
    images.set({{"other", photo}});
    EXPECT_FALSE(pill.hasAttachment());
    EXPECT_EQ(pill.sizeHint().width(), before);
}

TEST(PillView, GlassCapsuleIsDrawnUnlessBare)
{
    test::ScopedDefaults defaults;
    ManualEngine m;
    PillView pill(&m.engine);
    pill.setContent(symbolPill("Hi"));
    pill.resize(pill.sizeHint());
    // Paints afresh onto a transparent image for every sample, so a reading always reflects the
    // current state and any alpha in it comes from the pill.
    auto pixel = [&](QPointF at) {
        QImage img(pill.size(), QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        pill.render(&img);
        return img.pixelColor(at.toPoint());
    };
    const QRectF c = pill.capsuleRect();
    // Eight in from the right edge lies in the closing 16, where no text or lead can cover the
    // glass.
    const QPointF onGlass(c.right() - 8, c.center().y());
    EXPECT_EQ(pixel(onGlass).alpha(), 255);
    EXPECT_LT(pixel(QPointF(c.left() + 1, c.top() + 1)).alpha(), 80); // rounded away
    pill.setBare(true);
    EXPECT_EQ(pixel(onGlass).alpha(), 0);
}

} // namespace vesk::test::pill_view_test
