// The call views: pill, wings, the live call card in each state, the composer and the missed call.
#include "island/IslandTestSupport.h"
#include "support/TestSupport.h"

#include "vesk/calls/ContactPhotos.h"
#include "vesk/calls/views/CallViews.h"
#include "vesk/core/Scheduler.h"
#include "vesk/island/drawing/GlassButton.h"
#include "vesk/music/views/SpectrumView.h"
#include "vesk/platform/sim/SimContacts.h"
#include "vesk/platform/sim/SimSystemInfo.h"

#include <QBuffer>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

namespace vesk::test::call_ui_test {

using namespace vesk;
using namespace vesk::test;

namespace {

// Activities from callActivity() are created at this moment and the rig's clock starts 30 seconds
// later, so ages and call lengths come out the same on each run.
const QDateTime t0 = QDateTime(QDate(2026, 3, 1), QTime(10, 0), Qt::UTC);
// The wings tests add 52 on either side of this width, which gives the 289 by 32 widget their
// pixel positions are reckoned from.
const QSizeF notch(185, 32);

// Paints onto opaque black without the window background, so a pixel nothing draws on stays black
// and a half-faded red shows as a darker red. The fade checks rest on that. The widget need not
// have been shown: the avatar test renders one before show().
QImage render(QWidget& w)
{
    QImage image(w.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    w.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// The bounds leave room for blended pixels, yet white fails both: its red of 255 is too high for
// green and its green of 255 too high for red. A sample that lands on a white glyph therefore
// fails the check instead of passing by luck.
bool isGreen(QColor c) { return c.green() > 150 && c.red() < 120; }
bool isRed(QColor c) { return c.red() > 200 && c.green() < 120; }

// Title and subtitle are copied out before info is moved into the payload, so the move has to stay
// last. The id matters as much as the payload: with "call-missed-1" the same data gives the missed
// card.
Activity callActivity(CallInfo info, QString id = QStringLiteral("call"))
{
    Activity a;
    a.id = std::move(id);
    a.kind = ActivityKind::call;
    a.title = info.name;
    a.subtitle = info.detail;
    a.createdAt = t0;
    a.payload = std::move(info);
    return a;
}

// Leaves the phase and canEnd at their defaults, which the views take for a ringing call. With
// both flags false it stands for the provisional call that offers nothing to press yet.
CallInfo ringing(bool answer, bool decline, QString name = QStringLiteral("Anna Lopez"), QStringList options = {})
{
    CallInfo info;
    info.name = std::move(name);
    info.detail = QStringLiteral("Mobile");
    info.canAnswer = answer;
    info.canDecline = decline;
    info.options = std::move(options);
    return info;
}

// Holds the clock, the scheduler and a record of what a view asks for. The lambdas capture this,
// so a rig must stay where it was built and outlive its cards; the tests declare it before them.
// scheduler comes before env because env takes its raw pointer during initialisation.
struct ViewRig {
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
    QDateTime now = t0.addSecs(30);
    // The time is read through the lambda at each call, so a test can move the clock by assigning
    // now.
    CallUI::Environment env{scheduler.get(), [this] { return now; }, nullptr, nullptr};
    QList<QPair<QString, QString>> performed; // action, id
    QList<int> levels;
    int backs = 0;
    ActivityViewActions actions{
        nullptr, [this](const QString&, int level) { levels << level; },
        [this](const QString& action, const QString& id) { performed.append({action, id}); },
        [this](const QString&) { ++backs; }, nullptr};

    // The card gets the height detailSurface() reports for this activity and level, at the fixed
    // width of 430, and is then shown. Both steps matter: button positions are compared with that
    // width, and isVisible() on a child is false until its window is shown.
    std::unique_ptr<CallUI::Detail> detail(const Activity& a, int level = 0)
    {
        auto d = std::make_unique<CallUI::Detail>(ActivityViewInput{a, notch, level}, actions, env);
        d->resize(430, int(CallUI::detailSurface(a, level).height));
        d->show();
        return d;
    }
    QStringList actionTexts() const
    {
        QStringList texts;
        for (const auto& p : performed)
            texts << p.first;
        return texts;
    }
};

// Gives the child's centre in the parent's coordinates, which are also the pixel coordinates of
// render(parent). mapTo() requires that parent is an ancestor of child.
QPoint centreIn(QWidget& parent, QWidget* child) { return child->mapTo(&parent, child->rect().center()); }

// A completion outranks the call's own data: the first row is still titled "Anna Lopez" but the
// pill says "Call Ended". The second row is completed without a completion, so it falls back to
// the green phone and the name. The third turns red through its id alone.
TEST(CallUI, PillLeadFollowsCompletionThenIdentifier)
{
    Activity ended = callActivity(ringing(false, false));
    ended.state = ActivityState::completed;
    ended.completion = ActivityCompletion{QStringLiteral("Call Ended"), QStringLiteral("1:15"), std::nullopt, std::nullopt};
    Activity noCompletion = callActivity(ringing(true, true));
    noCompletion.state = ActivityState::completed;
    const Activity missed = callActivity(ringing(false, false, QStringLiteral("Ben")), QStringLiteral("call-missed-1"));
    struct Row {
        Activity activity;
        const char* symbol;
        Tint tint;
        const char* title;
    };
    for (const Row& r : {Row{ended, "phone.down.fill", Tint::red, "Call Ended"}, Row{noCompletion, "phone.fill", Tint::green, "Anna Lopez"},
                         Row{missed, "phone.arrow.down.left", Tint::red, "Ben"}}) {
        const PillContent c = CallUI::pillContent(r.activity);
        ASSERT_TRUE(c.lead.as<PillContent::Lead::Symbol>());
        EXPECT_EQ(c.lead.as<PillContent::Lead::Symbol>()->name, r.symbol);
        EXPECT_EQ(c.lead.as<PillContent::Lead::Symbol>()->tint, r.tint);
        EXPECT_EQ(c.title, r.title);
        EXPECT_EQ(c.id, r.activity.id);
    }
}

TEST(CallUI, SurfaceHeightsTextsAndTheSetRegisteredForTheKind)
{
    CallInfo active = ringing(true, true);
    active.phase = CallInfo::Phase::active(t0);
    struct Row {
        Activity activity;
        int level;
        double height;
    };
    // Level 1 gives the composer's 200 only to a ringing call with something to press; the
    // provisional call and the active one stay at 118 there. The last row has an active payload
    // under a missed id and gets 162, so the id is judged before the phase.
    for (const Row& r : {Row{callActivity(ringing(true, false)), 0, 160}, Row{callActivity(ringing(false, true)), 1, 200},
                         Row{callActivity(ringing(false, false)), 1, 118}, Row{callActivity(active), 1, 118},
                         Row{callActivity(active, QStringLiteral("call-missed-2")), 0, 162}}) {
        const SurfaceBase s = CallUI::detailSurface(r.activity, r.level);
        EXPECT_EQ(s.height, r.height);
        EXPECT_EQ(s.width, 430);
        EXPECT_EQ(s.bottomRadius, 36);
    }
    // Initials come from the first two words, not the first and last, and keep their case: "Anna
    // Maria Lopez" gives "AM" and "  anna " gives "a". An empty name gives an empty text.
    EXPECT_EQ(CallUI::initials(QStringLiteral("Anna Maria Lopez")), "AM");
    EXPECT_EQ(CallUI::initials(QStringLiteral("  anna ")), "a");
    EXPECT_EQ(CallUI::initials(QString()), "");
    // The prefix is cut whatever its case and the rest starts with a capital, so "Remind me
    // tomorrow" becomes "Tomorrow". With nothing after the prefix the whole text stays, since an
    // empty title would leave a blank menu entry.
    EXPECT_EQ(CallUI::remindTitle(QStringLiteral("Remind Me in 1 hour")), "In 1 hour");
    EXPECT_EQ(CallUI::remindTitle(QStringLiteral("Remind me tomorrow")), "Tomorrow");
    EXPECT_EQ(CallUI::remindTitle(QStringLiteral("Remind Me")), "Remind Me");

    ViewRig rig;
    const IslandViewSet set = CallViews::viewSet(rig.env);
    const ActivityKindViews& views = set.kinds.at(ActivityKind::call);
    EXPECT_TRUE(views.compactWings && views.wingGlyph && views.detailView && views.pillContent && views.detailSurface);
}

TEST(CallUI, RingingCardShowsTheAlertsControlsAndSendsTheirActions)
{
    ViewRig rig;
    auto both = rig.detail(callActivity(ringing(true, true, QStringLiteral("Anna Lopez"),
                                                {QStringLiteral("Remind Me in 1 hour"), QStringLiteral("remind me later")})));
    EXPECT_EQ(both->nameLine(), "Anna Lopez");
    EXPECT_EQ(both->detailLine(), "Mobile");
    ASSERT_TRUE(both->acceptButton() && both->declineButton());
    const QImage image = render(*both);
    // Samples 14 pixels right of the centre, so that whatever is drawn in the middle of the button
    // does not decide the colour.
    EXPECT_TRUE(isGreen(image.pixelColor(centreIn(*both, both->acceptButton()) + QPoint(14, 0))));
    EXPECT_TRUE(isRed(image.pixelColor(centreIn(*both, both->declineButton()) + QPoint(14, 0))));
    EXPECT_LT(both->declineButton()->x(), both->acceptButton()->x());
    // The card reports a press and stays as it is until the next update(), which is why Accept can
    // still be clicked after Decline here.
    both->declineButton()->click();
    both->acceptButton()->click();
    EXPECT_EQ(rig.actionTexts(), (QStringList{QStringLiteral("decline"), QStringLiteral("accept")}));
    EXPECT_EQ(rig.performed[0].second, "call");

    // Only "Remind…" options, case-sensitive, are in the menu, titled without the prefix.
    ASSERT_TRUE(both->remindButton());
    const QList<QAction*> entries = both->remindButton()->menu()->actions();
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0]->text(), "In 1 hour");
    entries[0]->trigger();
    // The action carries the option's full original text, not the shortened menu title, so the
    // receiver can match it against the options the call came with.
    EXPECT_EQ(rig.actionTexts().last(), "option:Remind Me in 1 hour");
    ASSERT_TRUE(both->messageButton());
    both->messageButton()->click();
    // Message performs no action; it asks for level 1. The rig merely records the request, so this
    // card remains at level 0 until someone updates it with the new level.
    EXPECT_EQ(rig.levels, QList<int>{1});

    // Decline only: the note stands where Accept would be; without remind options Message is first.
    auto declineOnly = rig.detail(callActivity(ringing(false, true)));
    EXPECT_FALSE(declineOnly->acceptButton());
    EXPECT_TRUE(declineOnly->declineButton());
    EXPECT_EQ(declineOnly->note(), "Answer in the call alert");
    EXPECT_FALSE(declineOnly->remindButton());
    // 22 is the card's side margin, the same distance the missed card's buttons keep from the
    // right edge.
    EXPECT_EQ(declineOnly->messageButton()->x(), 22);

    // The provisional call waits: ripple, pulsing name, "Ringing…", nothing to press.
    auto waiting = rig.detail(callActivity(ringing(false, false, QStringLiteral("Incoming call"))));
    // Waiting follows from the two false flags on a ringing call, not from the name. The detail
    // text is replaced too: info.detail is still "Mobile" here, yet the line reads "Ringing…".
    EXPECT_TRUE(waiting->waiting());
    EXPECT_TRUE(waiting->ripple());
    EXPECT_FALSE(waiting->avatar());
    EXPECT_EQ(waiting->detailLine(), "Ringing\u2026");
    EXPECT_FALSE(waiting->declineButton() || waiting->acceptButton() || waiting->messageButton());
    EXPECT_EQ(waiting->note(), "");
    // The alert is read: the ripple gives way to the caller.
    waiting->update(ActivityViewInput{callActivity(ringing(true, true)), notch, 0});
    EXPECT_FALSE(waiting->ripple());
    EXPECT_TRUE(waiting->avatar());
}

TEST(CallUI, ActiveAndEndedCards)
{
    ViewRig rig;
    CallInfo active = ringing(true, true);
    // 74.3 seconds before the rig's clock: the running time drops the fraction and shows 1:14. The
    // same length reported for an ended call is rounded up to 1:15 further down.
    active.phase = CallInfo::Phase::active(rig.now.addMSecs(-74300));
    active.canEnd = true;
    auto card = rig.detail(callActivity(active));
    // canAnswer and canDecline are still true in this payload; the active phase alone removes the
    // ringing controls.
    EXPECT_FALSE(card->acceptButton() || card->declineButton() || card->messageButton());
    ASSERT_TRUE(card->spectrum() && card->endButton() && card->elapsed());
    EXPECT_EQ(card->spectrum()->state()->color, CallUI::callGreen());
    EXPECT_EQ(card->elapsed()->shownText(), "1:14");
    card->endButton()->click();
    EXPECT_EQ(rig.actionTexts(), QStringList{QStringLiteral("end")});

    // canEnd governs the End button only: the spectrum stays, as the call is still active.
    active.canEnd = false;
    card->update(ActivityViewInput{callActivity(active), notch, 0});
    EXPECT_TRUE(card->spectrum());
    EXPECT_FALSE(card->endButton());

    CallInfo ended = active;
    ended.phase = CallInfo::Phase::ended(3725);
    card->update(ActivityViewInput{callActivity(ended), notch, 0});
    EXPECT_FALSE(card->spectrum());
    EXPECT_EQ(card->note(), "Call Ended");
    // 3725 seconds are 3600 + 2 × 60 + 5, so the hour appears and the minutes are padded to two
    // digits.
    EXPECT_EQ(card->elapsed()->shownText(), "1:02:05");
    ended.phase = CallInfo::Phase::ended(74.3);
    card->update(ActivityViewInput{callActivity(ended), notch, 0});
    EXPECT_EQ(card->elapsed()->shownText(), "1:15");
}

TEST(CallUI, ComposerSendsOneTrimmedReplyAfterAPauseAndCancelWithdrawsIt)
{
    ViewRig rig;
    auto card = rig.detail(callActivity(ringing(true, true)), 1);
    CallUI::Compose* compose = card->compose();
    ASSERT_TRUE(compose);
    EXPECT_FALSE(card->messageButton());
    EXPECT_EQ(compose->replyButtons().size(), 3);
    EXPECT_EQ(compose->replyButtons()[0]->text(), "Can\u2019t talk now.");

    compose->field()->setText(QStringLiteral("   "));
    EXPECT_FALSE(compose->sendButton()->isEnabled());
    // Emitting the signal goes round the disabled Send button, so the Return path needs its own
    // check for text that is blank after trimming.
    emit compose->field()->returnPressed();
    EXPECT_FALSE(compose->chosen());

    compose->field()->setText(QStringLiteral("  On my way. "));
    EXPECT_TRUE(compose->sendButton()->isEnabled());
    compose->sendButton()->click();
    EXPECT_EQ(compose->chosen(), QStringLiteral("On my way."));
    // The third ready reply turns green although the text was typed and sent with Send, so the
    // mark does not depend on that button having been pressed.
    EXPECT_EQ(compose->replyButtons()[2]->tint(), CallUI::callGreen());
    for (GlassButton* b : compose->replyButtons())
        EXPECT_FALSE(b->isEnabled());
    // Two attempts to replace the choice. The click meets a disabled button, while send() is
    // called directly and has to refuse by itself because a reply is already chosen. The single
    // message at the end shows that neither got through.
    compose->replyButtons()[0]->click();
    compose->send(QStringLiteral("another"));
    // The pause ends after more than 0.4 and at most 0.5 seconds: nothing has gone out here, and
    // the next 0.1 releases the reply.
    rig.scheduler->advance(0.4);
    EXPECT_TRUE(rig.performed.isEmpty());
    rig.scheduler->advance(0.1);
    EXPECT_EQ(rig.actionTexts(), QStringList{QStringLiteral("message:On my way.")});

    // Cancel inside the pause: nothing is sent, and the card goes back to level 0.
    ViewRig cancelled;
    auto again = cancelled.detail(callActivity(ringing(true, true)), 1);
    again->compose()->replyButtons()[1]->click();
    cancelled.scheduler->advance(0.2);
    // Only 0.2 seconds have passed, so the reply is still pending. The full second afterwards runs
    // well beyond the pause and would expose a send that Cancel had failed to withdraw.
    again->compose()->cancelButton()->click();
    cancelled.scheduler->advance(1);
    EXPECT_TRUE(cancelled.performed.isEmpty());
    EXPECT_EQ(cancelled.levels, QList<int>{0});

    // The composer closing for another reason (the card moved on) still sends the chosen reply.
    ViewRig closed;
    auto third = closed.detail(callActivity(ringing(true, true)), 1);
    third->compose()->send(QStringLiteral("I\u2019ll call you back."));
    // Level 0 removes the composer while its reply is pending, so the send must not depend on that
    // widget living through the pause. The check comes after the full 0.5 seconds and leaves open
    // whether the reply leaves at the close or at the end of the pause.
    third->update(ActivityViewInput{callActivity(ringing(true, true)), notch, 0});
    EXPECT_FALSE(third->compose());
    closed.scheduler->advance(0.5);
    EXPECT_EQ(closed.actionTexts(), QStringList{QStringLiteral("message:I\u2019ll call you back.")});
}

TEST(CallUI, MissedCardNamesTheCallerAndWhen)
{
    ViewRig rig;
    Activity withInfo = callActivity(ringing(false, false, QStringLiteral("Ben Ode")), QStringLiteral("call-missed-1"));
    // The two texts have separate uses: a click sends the id "facetime", while the title is what
    // the button shows.
    withInfo.actions = {ActivityActionItem{QStringLiteral("facetime"), QStringLiteral("Linphone"), std::nullopt,
                                           ActivityActionItem::Role::primary},
                        ActivityActionItem{QStringLiteral("clear"), QStringLiteral("Clear"), std::nullopt,
                                           ActivityActionItem::Role::dismiss}};
    auto card = rig.detail(withInfo);
    ASSERT_TRUE(card->missed());
    // The call-back button is titled with the application that calls back, at the right end after Clear.
    EXPECT_EQ(card->missed()->faceTimeButton()->text(), "Linphone");
    EXPECT_TRUE(card->missed()->faceTimeButton()->isVisible());
    // QRect::right() is the last pixel inside the rectangle, left + width - 1, hence the extra 1:
    // the button ends at 407 on a card 430 wide.
    EXPECT_EQ(card->missed()->faceTimeButton()->geometry().right(), 430 - 22 - 1);
    EXPECT_LT(card->missed()->clearButton()->geometry().right(), card->missed()->faceTimeButton()->geometry().left());
    EXPECT_EQ(card->missed()->nameLine(), "Ben Ode");
    EXPECT_EQ(card->missed()->detailLine(), "Missed call \u00B7 Mobile \u00B7 Just now");
    card->missed()->faceTimeButton()->click();
    card->missed()->clearButton()->click();
    // Back goes through its own callback, so it raises backs and leaves no entry among the
    // performed actions.
    card->missed()->backButton()->click();
    EXPECT_EQ(rig.actionTexts(), (QStringList{QStringLiteral("facetime"), QStringLiteral("clear")}));
    EXPECT_EQ(rig.backs, 1);

    // An archived call has no CallInfo and no title. Its subtitle then holds the caller's name,
    // whereas in a live call the subtitle is the detail such as "Mobile".
    Activity fromArchive;
    fromArchive.id = QStringLiteral("call-missed-2");
    fromArchive.kind = ActivityKind::call;
    fromArchive.subtitle = QStringLiteral("Cleo");
    fromArchive.createdAt = t0;
    rig.now = t0.addSecs(10);
    auto cleo = rig.detail(fromArchive);
    EXPECT_EQ(cleo->missed()->nameLine(), "Cleo");
    // Nothing can call back: no such button, and Clear keeps its place at the right.
    EXPECT_FALSE(cleo->missed()->faceTimeButton()->isVisible());
    EXPECT_EQ(cleo->missed()->clearButton()->geometry().right(), 430 - 22 - 1);
    fromArchive.subtitle.reset();
    auto unknown = rig.detail(fromArchive);
    EXPECT_EQ(unknown->missed()->nameLine(), "Unknown caller");
    EXPECT_EQ(unknown->missed()->detailLine(), "Missed call \u00B7 Just now");
}

TEST(CallUI, WingsShowTheRingWhileRingingAndHangUpOnlyWhenItCanEnd)
{
    ViewRig rig;
    CallUI::CompactWings wings(ActivityViewInput{callActivity(ringing(true, true)), notch}, rig.env);
    wings.resize(185 + 2 * 52, 32);
    wings.show();
    EXPECT_TRUE(wings.ringPulseShown());
    EXPECT_EQ(wings.trailing(), CallUI::CompactWings::Trailing::ringing);
    EXPECT_EQ(wings.avatar()->name(), "Anna Lopez");

    CallInfo active = ringing(true, true);
    active.phase = CallInfo::Phase::active(rig.now);
    // The last field is notchHovering. The hang-up button needs an active call, canEnd and
    // hovering together: here canEnd is still false, so hovering alone keeps the elapsed time.
    ActivityViewInput hovered{callActivity(active), notch, 0, 0, true};
    wings.update(hovered);
    EXPECT_FALSE(wings.ringPulseShown());
    EXPECT_EQ(wings.trailing(), CallUI::CompactWings::Trailing::elapsed);
    active.canEnd = true;
    hovered.activity = callActivity(active);
    wings.update(hovered);
    EXPECT_EQ(wings.trailing(), CallUI::CompactWings::Trailing::hangUp);
    // The capsule ends 12 pixels from the right edge, so x = 289 - 12 - 4 = 273 lies 4 pixels
    // inside it, at half the height. Without the engine the motion test sets, it is drawn in full
    // right after the update.
    EXPECT_TRUE(isRed(render(wings).pixelColor(wings.width() - 12 - 4, 16)));
    hovered.notchHovering = false;
    wings.update(hovered);
    EXPECT_EQ(wings.trailing(), CallUI::CompactWings::Trailing::elapsed);

    CallInfo ended = active;
    ended.phase = CallInfo::Phase::ended(0);
    wings.update(ActivityViewInput{callActivity(ended), notch});
    EXPECT_EQ(wings.elapsed()->shownText(), "0:00");
    // Ringing never shows the hang-up, even hovered.
    ActivityViewInput ringHover{callActivity(ringing(true, true)), notch, 0, 0, true};
    wings.update(ringHover);
    EXPECT_EQ(wings.trailing(), CallUI::CompactWings::Trailing::ringing);
}

TEST(CallUI, NoMessageButtonWithoutARouteToSendIt)
{
    ViewRig rig;
    // Has to be set before detail(), which hands env to the card as it is built.
    rig.env.canSendMessages = false;
    const Activity a = callActivity(ringing(true, true, QStringLiteral("Anna Lopez"), {QStringLiteral("Remind Me in 1 hour")}));
    auto card = rig.detail(a);
    EXPECT_FALSE(card->messageButton());
    ASSERT_TRUE(card->remindButton()); // the alert's own options stay
    // Even asked for the composer's level, the card offers none.
    auto atLevel1 = rig.detail(a, 1);
    EXPECT_FALSE(atLevel1->compose());
    EXPECT_FALSE(atLevel1->messageButton());
}

TEST(CallUI, TheRingingPhoneWigglesAndTheHangUpCapsuleGrowsIn)
{
    ViewRig rig;
    // rig.env keeps a raw pointer to this engine. The wings are declared after it and so are
    // destroyed before it, an order to keep when adding views here.
    ManualEngine m;
    rig.env.engine = &m.engine;
    bool reduced = false;
    rig.env.reduceMotion = [&] { return reduced; };
    CallUI::CompactWings wings(ActivityViewInput{callActivity(ringing(true, true)), notch}, rig.env);
    wings.resize(185 + 2 * 52, 32);
    wings.show();
    ASSERT_TRUE(wings.isWiggling());
    // A 0.6 s wiggle after each half-second rest.
    m.at(0.3);
    EXPECT_DOUBLE_EQ(wings.phoneAngle(), 0);
    m.at(0.6);
    EXPECT_NE(wings.phoneAngle(), 0);
    m.at(1.15);
    m.at(1.2);
    EXPECT_TRUE(wings.isWiggling());

    // The hang-up capsule: hovered, it fades in while growing from 0.6 about its centre.
    CallInfo active = ringing(true, true);
    active.phase = CallInfo::Phase::active(rig.now);
    active.canEnd = true;
    ActivityViewInput hovered{callActivity(active), notch, 0, 0, true};
    wings.update(hovered);
    EXPECT_FALSE(wings.isWiggling());
    EXPECT_DOUBLE_EQ(wings.hangUpPresence(), 0);
    m.at(m.now + 0.05);
    const double early = wings.hangUpPresence();
    EXPECT_GT(early, 0);
    EXPECT_LT(early, 0.9);
    {
        // The capsule is 36 wide at its centre: at 0.6 + 0.4 × presence its edges are still inside.
        const QImage img = render(wings);
        // The centre is 289 - 12 - 18 = 259. At a presence of 0.5, say, half is 18 × 0.8 = 14.4:
        // the sample at 269 is inside the capsule, and 275 is black though the full-grown capsule
        // would reach 277.
        const double capsuleCentre = wings.width() - 12 - 18;
        const double half = 18 * (0.6 + 0.4 * early);
        const QColor centre = img.pixelColor(int(capsuleCentre + 0.75 * half), 16);
        EXPECT_GT(centre.red(), 20);
        EXPECT_LT(centre.red(), 250); // faded: red over black, not yet full
        EXPECT_EQ(img.pixelColor(int(capsuleCentre + half) + 2, 16), QColor(Qt::black));
    }
    m.run();
    EXPECT_DOUBLE_EQ(wings.hangUpPresence(), 1);
    EXPECT_TRUE(isRed(render(wings).pixelColor(wings.width() - 12 - 4, 16)));
    // Leaving, it fades and shrinks away rather than vanishing.
    hovered.notchHovering = false;
    wings.update(hovered);
    m.at(m.now + 0.05);
    EXPECT_GT(wings.hangUpPresence(), 0);
    EXPECT_LT(wings.hangUpPresence(), 1);
    m.run();
    EXPECT_DOUBLE_EQ(wings.hangUpPresence(), 0);

    // With less motion: no wiggle, and the capsule keeps its full size as it fades.
    reduced = true;
    CallUI::CompactWings still(ActivityViewInput{callActivity(ringing(true, true)), notch}, rig.env);
    still.resize(185 + 2 * 52, 32);
    still.show();
    EXPECT_FALSE(still.isWiggling());
    still.update(ActivityViewInput{callActivity(active), notch, 0, 0, true});
    m.at(m.now + 0.05);
    const double fading = still.hangUpPresence();
    ASSERT_GT(fading, 0);
    const QImage img = render(still);
    // x = 243 is 2 pixels inside the left edge of the full 36-pixel capsule. If it grew as above,
    // its left edge at a presence of 0.5 would be 259 - 14.4 = 244.6 and this pixel would be
    // black.
    EXPECT_GT(img.pixelColor(still.width() - 12 - 36 + 2, 16).red(), 0); // the full width, faded
}

TEST(CallUI, TheRipplesPhoneWiggles)
{
    ViewRig rig;
    ManualEngine m;
    rig.env.engine = &m.engine;
    bool reduced = false;
    rig.env.reduceMotion = [&] { return reduced; };
    const Activity waiting = callActivity(ringing(false, false, QStringLiteral("Incoming call")));
    auto card = rig.detail(waiting);
    ASSERT_TRUE(card->ripple());
    EXPECT_TRUE(card->ripple()->isWiggling());
    m.at(0.6);
    EXPECT_NE(card->ripple()->phoneAngle(), 0);
    // The phone's white glyph turns with it: inside the green disc (clear of the rings) the
    // picture differs from the still one.
    const QRect disc(26 - 13, 26 - 13, 26, 26);
    // This picture has to be taken before reduced changes, because the lambda reads the variable
    // itself.
    const QImage turning = render(*card->ripple()).copy(disc);
    reduced = true;
    auto still = rig.detail(waiting);
    EXPECT_FALSE(still->ripple()->isWiggling());
    EXPECT_DOUBLE_EQ(still->ripple()->phoneAngle(), 0);
    const QImage upright = render(*still->ripple()).copy(disc);
    // The crop's corner is green, so it still lies on the disc. The moving rings therefore do not
    // account for the difference found next.
    EXPECT_TRUE(isGreen(upright.pixelColor(1, 1)));
    EXPECT_NE(turning, upright);
}

TEST(CallUI, AvatarTakesAPhotoFoundAfterItAppeared)
{
    QImage red(8, 8, QImage::Format_RGB32);
    red.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    red.save(&buffer, "PNG");
    auto contacts = std::make_shared<SimContacts>();
    // The card takes the PNG bytes as they are now, so the image must be saved into the buffer
    // first.
    contacts->byName.insert("Anna Lopez", {ContactCard{QStringLiteral("Anna Lopez"), QString(), png}});
    SimSystemInfo system;
    system.contacts = ContactsAuthorization::authorized;
    ContactPhotos photos(contacts, system);
    CallUI::Avatar avatar(QStringLiteral("Anna Lopez"), 52, &photos);
    EXPECT_FALSE(isRed(render(avatar).pixelColor(26, 26)));
    avatar.show();
    // The photo arrives through the event loop, which qWaitFor() keeps running; it returns as soon
    // as the photo shows, and 30 seconds is merely the limit.
    ASSERT_TRUE(QTest::qWaitFor([&] { return avatar.showsPhoto(); }, 30000));
    EXPECT_TRUE(isRed(render(avatar).pixelColor(26, 26)));

    // Initials of a number are the person symbol; of a name, its letters.
    CallUI::Avatar number(QStringLiteral("+1 555 0100"), 52, nullptr);
    EXPECT_FALSE(number.showsPhoto());
}

} // namespace
} // namespace vesk::test::call_ui_test
