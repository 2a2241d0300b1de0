// The notification views, rendered offscreen and driven with events: the card at its sizes, the
// reply field's suggestion row, send timing, sent and failed rows, and the celebration overlay.
#include "NotificationTestSupport.h"

#include "vesk/core/PreferenceKeys.h"
#include "vesk/island/drawing/GlassButton.h"
#include "vesk/island/views/PillView.h"
#include "vesk/notifications/AttachmentStore.h"
#include "vesk/notifications/NotificationUI.h"
#include "vesk/notifications/ReplyStatus.h"
#include "vesk/notifications/ReplySuggestions.h"
#include "vesk/notifications/views/CelebrationOverlay.h"
#include "vesk/notifications/views/NotificationAppIcon.h"
#include "vesk/notifications/views/NotificationActionChips.h"
#include "vesk/notifications/views/NotificationBadge.h"
#include "vesk/notifications/views/NotificationDetail.h"
#include "vesk/notifications/views/NotificationReplyField.h"
#include "vesk/notifications/views/NotificationViews.h"
#include "vesk/notifications/views/NotificationWaiting.h"
#include "vesk/platform/sim/SimLanguageModel.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHelpEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

namespace vesk::test::notification_views_test {

using namespace vesk;

namespace {

// The date lies 30 seconds before the rig's clock (1800000000 against 1800000030), which is what
// makes the card say "Just now".
NotificationInfo chatInfo(const QString& body, bool canReply = true)
{
    NotificationInfo info;
    info.appName = QStringLiteral("Chat");
    info.bundleID = QStringLiteral("org.chat");
    info.title = QStringLiteral("Ann");
    info.body = body;
    info.canReply = canReply;
    info.date = QDateTime::fromSecsSinceEpoch(1800000000, Qt::UTC);
    return info;
}

// The id is "n1" for each activity built here, so statuses, pictures and recorded actions in the
// tests use that key. A test that needs a second notification changes the id afterwards.
Activity activityOf(const NotificationInfo& info)
{
    Activity a;
    a.id = QStringLiteral("n1");
    a.kind = ActivityKind::notification;
    a.title = info.title;
    a.subtitle = info.body;
    a.payload = info;
    return a;
}

// Three times run here independently: `now` drives the animation engine, `scheduler` drives
// delayed work, and `clock` gives dates. Advancing one leaves the others still, so a test has to
// move the one its subject waits on. The callbacks capture `this`, so a rig must stay where it was
// built.
struct Rig {
    ScopedDefaults defaults;
    ManualScheduler scheduler;
    double now = 100;
    AnimationEngine engine{[this] { return now; }};
    ReplyStatus status;
    SimLanguageModel model;
    ReplySuggestions suggestions{&model};
    AttachmentStore attachments;
    NotificationUI ui{status, suggestions, attachments};
    ManualClock clock{QDateTime::fromSecsSinceEpoch(1800000030, Qt::UTC)};
    bool reduced = false;
    // Each entry is the action and then the activity id, for example {"reply:No", "n1"}.
    QList<std::pair<QString, QString>> performed;
    QList<int> levels;
    QStringList backs;
    ActivityViewActions actions;
    QList<bool> hovered;

    // The actions are recorded and not carried out. Nothing sends a reply or changes a level in
    // response, so a test sets the following status or builds the card at the new level itself.
    Rig()
    {
        actions.perform = [this](const QString& action, const QString& id) { performed.append({action, id}); };
        actions.setDetailLevel = [this](const QString&, int level) { levels << level; };
        actions.back = [this](const QString& id) { backs << id; };
    }
    // The environment holds pointers into the rig, so a view built from it must be destroyed
    // before the rig. `reduceMotion` reads the flag at the time of the call, so a later change to
    // `reduced` is seen.
    NotificationViewEnvironment env()
    {
        NotificationViewEnvironment e;
        e.ui = &ui;
        e.scheduler = &scheduler;
        e.engine = &engine;
        e.clock = clock.clock();
        e.reduceMotion = [this] { return reduced; };
        e.chipsHovered = [this](bool h) { hovered << h; };
        return e;
    }
    // The card is shown and its events are handled before it is returned, because the tests read
    // laid-out geometry and `isVisible()`, and a child of a hidden window does not count as
    // visible.
    std::unique_ptr<NotificationDetail> card(const Activity& a, int level = 0)
    {
        ActivityViewInput in;
        in.activity = a;
        in.level = level;
        auto view = std::make_unique<NotificationDetail>(in, actions, env());
        view->show();
        QApplication::processEvents();
        return view;
    }
    // Run after a status change or a click, this handles the events still waiting, so that the
    // view has caught up before it is checked.
    void settle() { QApplication::processEvents(); }
};

// The widget's window background is left out, so a pixel that nobody paints keeps the black filled
// in here. The check for a grey value of 0 near the card's corner relies on that.
QImage render(QWidget& w)
{
    QImage image(w.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    w.render(&image, {}, {}, QWidget::DrawChildren);
    return image;
}

// A null button fails the test but returns from this helper alone; the caller goes on with its
// next line. Callers that use the pointer afterwards need an assertion of their own.
void click(QAbstractButton* button)
{
    ASSERT_TRUE(button);
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
}

} // namespace

TEST(NotificationViews, CardSizesAndItsRows)
{
    Rig r;
    // Answerable: the reply field at the bottom, 368 × 238.
    NotificationInfo info = chatInfo(QStringLiteral("Did you reach home?"));
    auto card = r.card(activityOf(info));
    EXPECT_EQ(card->size(), QSize(368, 238));
    ASSERT_TRUE(card->replyField());
    EXPECT_FALSE(card->clearButton());
    EXPECT_EQ(card->metaText(), "Chat · Just now");
    const QImage answerable = render(*card);
    // The field's capsule is lighter than the card's black around it.
    const QRect field = card->replyField()->geometry();
    // The sample lies 40 pixels in from the field's left edge and 16 above its bottom, inside the
    // capsule and not on the suggestion row.
    EXPECT_GT(qGray(answerable.pixel(field.left() + 40, field.bottom() - 16)), 10);
    EXPECT_EQ(qGray(answerable.pixel(5, 5)), 0);

    // Not answerable, with a link and an action: chips, then Clear and "Open Chat", 368 × 238 (200 + 38).
    NotificationInfo plain = chatInfo(QStringLiteral("see https://example.org"), false);
    plain.appActions = {QStringLiteral("Archive")};
    card = r.card(activityOf(plain));
    EXPECT_EQ(card->size(), QSize(368, 238));
    EXPECT_FALSE(card->replyField());
    ASSERT_TRUE(card->chips() && card->clearButton() && card->openButton());
    EXPECT_EQ(card->chips()->titles(), (QStringList{"Open link", "Archive"}));
    EXPECT_EQ(card->openButton()->text(), "Open Chat");
    render(*card);
    click(card->clearButton());
    const auto chips = card->chips()->findChildren<QAbstractButton*>();
    // `value` gives a null pointer when a chip is missing, so `click` reports a failure and does
    // not read past the end of the list.
    click(chips.value(0));
    click(chips.value(1));
    // Back has a callback of its own, so it appears in `backs` and adds nothing to `performed`.
    click(card->backButton());
    EXPECT_EQ(r.performed, (QList<std::pair<QString, QString>>{{"clear", "n1"}, {"link", "n1"}, {"action:Archive", "n1"}}));
    EXPECT_EQ(r.backs, QStringList{"n1"});

    // Where nothing can come forward, Clear stands alone at the right edge, here and in the reply
    // field's failure row.
    r.ui.canOpen = [](const Activity&) { return false; };
    card = r.card(activityOf(plain));
    ASSERT_TRUE(card->clearButton());
    EXPECT_FALSE(card->openButton());
    // A QRect's right edge is left + width - 1, hence the extra 1: with a margin of 18 on a 368
    // wide card the edge is at 349.
    EXPECT_EQ(card->clearButton()->geometry().right(), card->width() - 18 - 1);
    card = r.card(activityOf(info));
    // The failure is set while the card is open, so this also checks that the field follows a
    // status change without being built again.
    r.status.setState("n1", ReplyStatus::Failed{"Couldn’t send it through the notification"});
    r.settle();
    ASSERT_TRUE(card->replyField()->retryButton()->isVisible());
    EXPECT_FALSE(card->replyField()->openButton()->isVisible());
    EXPECT_EQ(card->replyField()->retryButton()->geometry().right(), card->replyField()->width() - 1);
    // The rig is shared by the cards that follow, so both the failure and the predicate are taken
    // back before the next section.
    r.status.clearState("n1");
    r.ui.canOpen = nullptr;

    // Once its sender no longer listens, its own actions are not offered; the link still is.
    r.ui.senderListens = [](const Activity&) { return false; };
    card = r.card(activityOf(plain));
    ASSERT_TRUE(card->chips());
    EXPECT_EQ(card->chips()->titles(), QStringList{"Open link"});
    // With no link and no usable action the chip row disappears altogether, and the card is 200
    // high where the one with a row was 238.
    NotificationInfo actionsOnly = chatInfo(QStringLiteral("Standup"), false);
    actionsOnly.appActions = {QStringLiteral("Snooze")};
    card = r.card(activityOf(actionsOnly));
    EXPECT_FALSE(card->chips());
    EXPECT_EQ(card->size(), QSize(368, 200));
    r.ui.senderListens = nullptr;

    // A picture: thumbnail at level 0, the picture at 560 × 420 at level 1; level 1 without one
    // falls back to the message.
    QImage picture(40, 30, QImage::Format_ARGB32);
    picture.fill(QColor(255, 0, 0));
    // The picture is stored under the activity's id, which is how the card finds it.
    r.attachments.store(picture, QStringLiteral("n1"));
    card = r.card(activityOf(info));
    ASSERT_TRUE(card->thumbnail());
    EXPECT_EQ(card->thumbnail()->size(), QSize(56, 56));
    // The click asks for level 1 and the card stays as it is; the large card is built separately
    // below.
    click(card->thumbnail());
    EXPECT_EQ(r.levels, QList<int>{1});
    card = r.card(activityOf(info), 1);
    EXPECT_EQ(card->size(), QSize(560, 420));
    EXPECT_TRUE(card->showsPicture());
    const QImage large = render(*card);
    EXPECT_EQ(large.pixelColor(280, 230), QColor(255, 0, 0));
    // At level 1 both the picture and the back button ask for level 0, so the list grows from {1}
    // to {1, 0, 0}.
    click(card->pictureButton());
    click(card->backButton());
    EXPECT_EQ(r.levels, (QList<int>{1, 0, 0}));
    // Emptying the store takes the picture away while level 1 is still asked for, as when it goes
    // while the card is open.
    r.attachments.images.set({});
    card = r.card(activityOf(info), 1);
    EXPECT_FALSE(card->showsPicture());
    EXPECT_TRUE(card->replyField());
}

// The card and the pill show the icon a notification brought once it is at hand, and the bell
// (a white glyph on a light blue tile) while there is none under its key, never its application's
// icon; one that brought none shows its application's.
TEST(NotificationViews, AnIconWithNoImageShowsTheBellNotItsApplications)
{
    Rig r;
    const QColor red(220, 30, 30), green(30, 180, 60), bellTile(143, 180, 255);
    QHash<QString, QImage> icons;
    for (const auto& [key, colour] : {std::pair{QStringLiteral("org.chat"), red}, std::pair{QStringLiteral("icon:green-sign"), green}}) {
        QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
        image.fill(colour);
        icons.insert(key, image);
    }
    // The card and the pill's choice of lead use this lookup, and the pill's drawing uses the one
    // in `services`. Both read the same hash; if they differed, the pill could choose an icon that
    // it cannot draw.
    r.ui.appIcon = [&](const QString& key) { return icons.contains(key) ? std::optional(icons.value(key)) : std::nullopt; };
    PillServices services;
    services.appIcon = [&](const QString& key) { return icons.value(key); };
    // The application's icon is in the hash in all three cases, so the last one would come out red
    // if a missing image fell back to it.
    const struct {
        const char* what;
        std::optional<QString> own;
        QColor shows;
    } cases[] = {
        {"none brought: its application's", std::nullopt, red},
        {"brought, at hand", QStringLiteral("icon:green-sign"), green},
        {"brought, nothing under its key", QStringLiteral("icon:no-such-sign"), bellTile},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        NotificationInfo info = chatInfo(QStringLiteral("Hi"), false);
        info.ownIcon = c.own;
        const Activity activity = activityOf(info);
        // The icon's left edge, half way down: the tile's colour where the bell shows.
        const auto card = r.card(activity);
        auto* icon = card->findChild<NotificationAppIcon*>();
        ASSERT_TRUE(icon);
        const QImage drawn = render(*icon);
        EXPECT_EQ(drawn.pixelColor(4, drawn.height() / 2), c.shows) << "card";

        PillView pill(&r.engine, &services);
        pill.setContent(r.ui.pillContent(activity));
        pill.resize(pill.sizeHint());
        const QImage pillDrawn = render(pill);
        // The layout's rectangle is relative to the capsule, so it is moved by the capsule's
        // corner to give the pill's own coordinates before a pixel is read.
        const QRectF lead = pill.currentLayout().lead.translated(pill.capsuleRect().topLeft());
        EXPECT_EQ(pillDrawn.pixelColor(QPointF(lead.left() + 5, lead.center().y()).toPoint()), c.shows) << "pill";
    }
}

// A message longer than three lines ends its third in "…" and offers itself whole as the tooltip
// over it (the title's over the title); one that fits, or its own line breaks, cut nothing.
TEST(NotificationViews, ACutMessageEndsInAnEllipsisAndItsTooltipHoldsItWhole)
{
    Rig r;
    const QString whole = QStringLiteral("The weekly sync moves from Tuesday to Thursday at ten. Please bring the quarterly numbers and "
                                         "your project updates. The room changes to the large one on the second floor. If nobody "
                                         "confirms by noon, the meeting is cancelled.");
    NotificationInfo info = chatInfo(whole, false);
    info.title = QStringLiteral("A title long enough to be cut short at the end of the card's width, surely");
    auto card = r.card(activityOf(info));
    const QStringList lines = card->messageLines();
    // The count is asserted because the lines are read by index below.
    ASSERT_EQ(lines.size(), 3) << lines.join(u'|').toStdString();
    EXPECT_TRUE(lines[2].endsWith(QChar(0x2026))) << lines[2].toStdString();
    // The word stands at the very end of the message, so finding it would mean that nothing was
    // cut.
    EXPECT_FALSE(lines.join(u' ').contains(QStringLiteral("cancelled")));
    // Wrapping drops the space at a line's end, so one is put back before comparing with the start
    // of the text.
    EXPECT_TRUE(whole.startsWith(lines[0] + u' ' + lines[1])) << "the first lines are the text's own";

    // The message's tooltip over the message, the title's over the title, none elsewhere.
    const QPoint inMessage(60, 32 + 10 + 40 + 10 + 8);
    EXPECT_EQ(card->toolTipAt(inMessage), whole);
    EXPECT_EQ(card->toolTipAt(QPointF(120, 32 + 10 + 8)), info.title);
    EXPECT_EQ(card->toolTipAt(QPointF(200, 12)), QString());
    // The event is sent straight to the card, so the test does not wait for a pointer to rest
    // there.
    QHelpEvent help(QEvent::ToolTip, inMessage, card->mapToGlobal(inMessage));
    QApplication::sendEvent(card.get(), &help);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_TRUE(QToolTip::text().contains(QStringLiteral("the meeting is cancelled."))) << QToolTip::text().toStdString();
    // The tooltip is shared by the whole application, so it is hidden before the next cards are
    // shown.
    QToolTip::hideText();

    const struct {
        const char* message;
        QStringList lines;
    } fits[] = {
        {"See you soon", {"See you soon"}},
        {"one\ntwo\nthree\nfour", {"one", "two", "three four"}},
    };
    for (const auto& c : fits) {
        SCOPED_TRACE(c.message);
        card = r.card(activityOf(chatInfo(QString::fromUtf8(c.message), false)));
        EXPECT_EQ(card->messageLines(), c.lines);
        EXPECT_EQ(card->toolTipAt(inMessage), QString());
    }
}

TEST(NotificationViews, ChoosingASuggestionSendsItAfterThePlaneFlies)
{
    Rig r;
    auto card = r.card(activityOf(chatInfo(QStringLiteral("Did you reach home?"))));
    NotificationReplyField* field = card->replyField();
    ASSERT_TRUE(field);
    // Building the card is enough to start the suggestions for its notification; nothing has been
    // clicked yet.
    EXPECT_TRUE(r.suggestions.wasStarted("n1"));
    QStringList texts;
    for (GlassButton* chip : field->chips())
        texts << chip->text();
    EXPECT_EQ(texts, (QStringList{"Yes 👍", "No", "Let me check"}));
    // The second chip is "No". It turns green and stays in the row while another chip is disabled,
    // so a second choice cannot follow the first.
    click(field->chips()[1]);
    r.settle();
    EXPECT_EQ(field->chosen(), "No");
    ASSERT_EQ(field->chips().size(), 3);
    EXPECT_EQ(field->chips()[1]->tint(), QColor(48, 209, 88));
    EXPECT_FALSE(field->chips()[0]->isEnabled());
    EXPECT_TRUE(field->planeShown() && field->flown());
    EXPECT_TRUE(field->suggestionRowShown());
    // These two steps bracket the delay: nothing has been sent at 0.37 s, and the reply is out by
    // 0.38 s.
    r.scheduler.advance(0.37);
    EXPECT_TRUE(r.performed.isEmpty());
    r.scheduler.advance(0.01);
    EXPECT_EQ(r.performed, (QList<std::pair<QString, QString>>{{"reply:No", "n1"}}));

    {
        // A reply whose card closes before the plane has flown is sent all the same.
        Activity lunch = activityOf(chatInfo(QStringLiteral("Lunch?")));
        // A second id keeps this reply apart from the one already recorded for "n1".
        lunch.id = QStringLiteral("n2");
        auto closing = r.card(lunch);
        closing->replyField()->setText(QStringLiteral("Sure"));
        QTest::keyClick(closing->replyField()->findChild<QLineEdit*>(), Qt::Key_Return);
        // The card and its field are gone before the delay ends, so the pending send cannot depend
        // on them. It has to live in the scheduler with its own copy of the text and id.
        closing.reset();
        r.scheduler.advance(0.5);
        EXPECT_EQ(r.performed.last(), (std::pair<QString, QString>{"reply:Sure", "n2"}));
    }

    // The outcome: sent shows "Sent"; a failure shows its text with Retry and "Open Chat".
    r.status.setState("n1", ReplyStatus::Sent{});
    r.settle();
    EXPECT_EQ(field->rowState(), "sent");
    EXPECT_FALSE(field->suggestionRowShown());
    // The text is put in by hand because the rig records the reply without sending it. Retry takes
    // the text to restore from here.
    r.status.texts.insert("n1", "No");
    r.status.setState("n1", ReplyStatus::Failed{"Couldn’t send it through the notification"});
    r.settle();
    EXPECT_EQ(field->rowState(), "failed");
    ASSERT_TRUE(field->retryButton()->isVisible());
    EXPECT_EQ(field->openButton()->text(), "Open Chat");
    render(*card);
    click(field->openButton());
    EXPECT_EQ(r.performed.last().first, "open");
    // Retry after the failed suggestion: its text fills the empty field.
    EXPECT_TRUE(field->text().isEmpty());
    click(field->retryButton());
    r.settle();
    EXPECT_EQ(field->rowState(), "input");
    EXPECT_EQ(field->text(), "No");
    // The earlier choice is dropped as well; otherwise the chips would stay locked and another
    // suggestion could not be picked.
    EXPECT_FALSE(field->chosen());
    r.status.setState("n1", ReplyStatus::Failed{"Couldn’t send it through the notification"});
    r.settle();

    // Retry clears the failure and the field holds the failed text (put back when the row appeared,
    // here when the card is opened again on the failure).
    card = r.card(activityOf(chatInfo(QStringLiteral("Did you reach home?"))));
    // The old card was destroyed by the assignment above and its field with it, so the pointer has
    // to be fetched again.
    field = card->replyField();
    EXPECT_EQ(field->rowState(), "failed");
    EXPECT_EQ(field->text(), "No");
    click(field->retryButton());
    r.settle();
    EXPECT_EQ(field->rowState(), "input");
    EXPECT_EQ(field->text(), "No");
    // Retry removes the status entry itself, so the pill made from it stops showing the failure
    // too.
    EXPECT_FALSE(r.status.states.value().contains("n1"));
}

TEST(NotificationViews, TypedRepliesSendOnceAndReduceMotionSendsSooner)
{
    Rig r;
    r.reduced = true;
    // The status is set before the card is built, since it is the opening that should forget it.
    r.status.setState("n1", ReplyStatus::Sent{});
    auto card = r.card(activityOf(chatInfo(QStringLiteral("Happy birthday!"))));
    NotificationReplyField* field = card->replyField();
    ASSERT_TRUE(field);
    EXPECT_FALSE(r.status.states.value().contains("n1")) << "a sent reply is forgotten when the card opens again";
    EXPECT_EQ(field->rowState(), "input");
    EXPECT_FALSE(field->sendButton()->isEnabled()) << "nothing to send";
    r.scheduler.advance(0.25);
    // The spaces around the text are dropped on sending: "  Thanks!  " goes out as
    // "reply:Thanks!".
    field->setText(QStringLiteral("  Thanks!  "));
    EXPECT_TRUE(field->sendButton()->isEnabled());
    QTest::keyClick(field->field(), Qt::Key_Return);
    // The second Return comes while the first reply still waits for its delay and must not queue
    // another. The count after a further second confirms it.
    QTest::keyClick(field->field(), Qt::Key_Return);
    EXPECT_TRUE(field->isSending());
    EXPECT_FALSE(field->suggestionRowShown()) << "typed sends hide the suggestions";
    EXPECT_FALSE(field->flown()) << "the plane does not fly with Reduce Motion";
    // With Reduce Motion the reply is out within 0.15 s, where the flying plane holds it for more
    // than 0.37 s.
    r.scheduler.advance(0.15);
    EXPECT_EQ(r.performed, (QList<std::pair<QString, QString>>{{"reply:Thanks!", "n1"}}));
    r.scheduler.advance(1);
    EXPECT_EQ(r.performed.size(), 1);
    // The festive card draws no celebration with Reduce Motion.
    ASSERT_TRUE(card->celebration());
    QImage canvas(368, 238, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    card->celebration()->paintFrame(painter, 1.0, canvas.size());
    painter.end();
    // Every fourth pixel is read in both directions, 92 across and 60 down.
    for (int y = 0; y < canvas.height(); y += 4)
        for (int x = 0; x < canvas.width(); x += 4)
            ASSERT_EQ(qAlpha(canvas.pixel(x, y)), 0);
}

TEST(NotificationViews, SuggestionMergeAndHoverFlag)
{
    const QStringList quick{"Yes 👍", "No", "Let me check"};
    // The first list leads and the quick replies follow. "No" is in both lists, so it appears
    // once, at the front. Four entries of the first list leave no room for a quick one.
    EXPECT_EQ(NotificationReplyField::suggestions({}, quick), quick);
    EXPECT_EQ(NotificationReplyField::suggestions({"No"}, quick), (QStringList{"No", "Yes 👍", "Let me check"}));
    EXPECT_EQ(NotificationReplyField::suggestions({"a", "b", "c", "d"}, quick), (QStringList{"a", "b", "c", "d"}));

    Rig r;
    auto card = r.card(activityOf(chatInfo(QStringLiteral("Hi"))));
    auto* row = card->replyField()->findChild<QScrollArea*>();
    ASSERT_TRUE(row);
    QEvent enter(QEvent::Enter);
    // The event is delivered directly to the row, so the result does not depend on where the real
    // pointer is.
    QApplication::sendEvent(row, &enter);
    // The card goes without a leave event. Unless the row reported false while being destroyed,
    // whoever listens would go on believing that the pointer is over the chips.
    card.reset();
    EXPECT_EQ(r.hovered, (QList<bool>{true, false})) << "the flag clears when the row goes";
}

TEST(NotificationViews, OverlayFramesEndAndUnreadViewsSlideAway)
{
    Rig r;
    CelebrationOverlay once(Celebration::Kind::confetti, false, 1.0, &r.engine, [] { return false; });
    once.resize(368, 238);
    EXPECT_TRUE(r.engine.isTicking());
    // Changing `now` does nothing until the engine is ticked. The step takes the time from 100 to
    // 104.21, just past the overlay's end.
    r.now += 4.21;
    r.engine.tick();
    EXPECT_TRUE(once.isDone());
    EXPECT_FALSE(r.engine.isTicking()) << "no frame is asked for after 4.2 s";
    QImage canvas(368, 238, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    // The frame's time is passed in, so the overlay can still be drawn at 1.5 s although its own
    // run is over.
    once.paintFrame(painter, 1.5, canvas.size());
    painter.end();
    bool drew = false;
    // Both loops stop at the first pixel that is not transparent, since one is enough to show that
    // something was drawn.
    for (int y = 0; y < canvas.height() && !drew; ++y)
        for (int x = 0; x < canvas.width() && !drew; ++x)
            drew = qAlpha(canvas.pixel(x, y)) > 0;
    EXPECT_TRUE(drew);

    ActivityViewInput in;
    in.activity = activityOf(chatInfo(QStringLiteral("Hi")));
    in.notch = QSizeF(180, 32);
    NotificationWaiting waiting(in, r.env());
    // The view reaches 68 beyond the notch's 180, which makes it 248 wide.
    EXPECT_EQ(waiting.width(), 180 + 68);
    EXPECT_EQ(waiting.accessibleName(), "Unread notification from Chat");
    // This wait is on the scheduler, so `now` and the engine need not move for the view to go.
    r.scheduler.advance(1.5);
    EXPECT_TRUE(waiting.isGone());
    EXPECT_EQ(NotificationBadge::accessibilityLabel(1), "1 new notification");
    EXPECT_EQ(NotificationBadge::accessibilityLabel(2), "2 new notifications");
    // Zero takes the plural; 1 is the one count here with the singular.
    EXPECT_EQ(NotificationBadge::accessibilityLabel(0), "0 new notifications");

    // The kind's registration: its surface follows the card's rows.
    const IslandViewSet set = NotificationViews::viewSet(r.env());
    const ActivityKindViews& kind = set.kinds.at(ActivityKind::notification);
    // The message can be answered, so the surface is 200 + 38 = 238 high, as the card itself is.
    // If the two differed, the card would not fit the surface it is shown on.
    EXPECT_EQ(kind.detailSurface(in.activity, 0).height, 238);
    // The width follows the level asked for, although no picture is stored for this notification.
    EXPECT_EQ(kind.detailSurface(in.activity, 1).width, 560);
    EXPECT_EQ(kind.pillContent(in.activity).title, "Ann");
}

} // namespace vesk::test::notification_views_test
