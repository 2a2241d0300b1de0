/*
 * Maps the tour's state to what the welcome card says and offers: a step gives its texts and demo,
 * and a FooterInput gives the two buttons and the progress line. The functions keep no state and
 * change nothing, so the same input gives the same answer and the caller has to ask again after a
 * change. permissionKind and needsTouchpad sort the steps into kinds; the button functions branch
 * on those kinds, on the granted status and on whether a permission is being guided.
 */
#include "vesk/onboarding/views/WelcomeUI.h"

namespace vesk::WelcomeUI {

using Step = Onboarding::Step;

QColor blue() { return QColor(10, 132, 255); }
QColor green() { return QColor(48, 209, 88); }

// The switch has no default, so a compiler that warns about unhandled enumerators can point out a
// new step that was given no card.
Card card(Step step)
{
    switch (step) {
    case Step::hello:
        return {QStringLiteral("tease"), QStringLiteral("Hi, I’m vesk"),
                QStringLiteral("I live at the top of your screen. When something happens, I pop out to show you — then "
                               "I tuck back in.")};
    case Step::click:
        return {QStringLiteral("click"), QStringLiteral("Click me to open"),
                QStringLiteral("Click anywhere on me now — that’s how you open me, anytime.")};
    case Step::swipe:
        return {QStringLiteral("swipeSideways"), QStringLiteral("Swipe to skip a song"),
                QStringLiteral("Put two fingers on me and slide them sideways. Try it now.")};
    case Step::swipeUp:
        return {QStringLiteral("swipeUp"), QStringLiteral("Swipe up to close"),
                QStringLiteral("Slide two fingers up on me, and I tuck back in. Try it now.")};
    case Step::quiet:
        return {QStringLiteral("swipeDown"), QStringLiteral("Quiet when you need it"),
                QStringLiteral("When I’m tucked in, swipe up and I stay quiet — nothing pops out. Swipe down to bring "
                               "me back. Try swiping down now.")};
    case Step::accessibility:
        return {std::nullopt, QStringLiteral("Let me show your notifications"),
                QStringLiteral("So messages and calls can pop up here. If this computer asks to let me in, I’ll show "
                               "you how.")};
    case Step::screenRecording:
        return {std::nullopt, QStringLiteral("Let me show photos"),
                QStringLiteral("So the pictures people send you show up here too.")};
    case Step::contacts:
        return {std::nullopt, QStringLiteral("Show who’s calling"),
                QStringLiteral("So you see your friend’s photo when they call.")};
    case Step::messages:
        return {std::nullopt, QStringLiteral("Reply right from here"),
                QStringLiteral("Answer a message from its notification. If this computer asks whether that’s OK, say "
                               "OK, and you’re set.")};
    case Step::takeOver:
        return {std::nullopt, QStringLiteral("Let me take over"),
                QStringLiteral("I’ll show these myself, so nothing else shows them too.")};
    case Step::done:
        return {QStringLiteral("allSet"), QStringLiteral("You’re all set!"),
                QStringLiteral("Click me anytime. You can see this again from the vesk menu.")};
    }
    // Reached only by a value without a case above; the card then has no demo and empty texts.
    return {};
}

PillContent pillContent(const Activity& activity)
{
    PillContent c;
    c.id = activity.id;
    c.lead = PillContent::Lead::symbol(QStringLiteral("sparkles"), Tint::neutral);
    c.title = activity.title;
    c.subtitle = activity.subtitle;
    c.ambient = blue();
    return c;
}

// A step that falls to the default counts as asking for nothing: secondaryTitle offers no "Not
// now" for it and primary never says "Allow".
std::optional<PermissionKind> permissionKind(Step step)
{
    switch (step) {
    case Step::accessibility: return PermissionKind::accessibility;
    case Step::screenRecording: return PermissionKind::screenRecording;
    case Step::contacts: return PermissionKind::contacts;
    case Step::messages: return PermissionKind::messages;
    default: return std::nullopt;
    }
}

// The click step is practised too but is left out, since a mouse can click; tryHint therefore
// gives it "Try it now".
bool needsTouchpad(Step step) { return step == Step::swipe || step == Step::swipeUp || step == Step::quiet; }

QString tryHint(Step step)
{
    return needsTouchpad(step) ? QStringLiteral("Try it on a touchpad") : QStringLiteral("Try it now");
}

// The cases are the same three steps that needsTouchpad accepts, so a swipe step added to one has
// to be added to the other or its hint comes out empty.
QString mouseHint(Step step)
{
    switch (step) {
    // Each names only what moves the tour on from here: Esc and a click outside count as the close
    // this step practises; elsewhere "Next" does.
    case Step::swipe: return QStringLiteral("A mouse can’t swipe. Click Next to go on.");
    case Step::swipeUp: return QStringLiteral("A mouse can’t swipe. To close me, press Esc or click outside me.");
    case Step::quiet: return QStringLiteral("A mouse can’t swipe: quiet mode needs a touchpad. Click Next to go on.");
    default: return {};
    }
}

// A kind missing from the status map counts as not granted, just like one that was denied.
bool isGranted(const FooterInput& in, PermissionKind kind)
{
    const auto it = in.status.find(kind);
    return it != in.status.end() && it->second == PermissionStatus::granted;
}

// Guiding is tested first, so "Back" wins on whatever step it happens. The messages step gets no
// second button even while not granted, because its primary "Got it" already moves on.
QString secondaryTitle(const FooterInput& in)
{
    if (in.guiding)
        return QStringLiteral("Back");
    if (in.step == Step::hello)
        return QStringLiteral("Skip");
    const auto kind = permissionKind(in.step);
    if (!kind || isGranted(in, *kind) || in.step == Step::messages)
        return {};
    return QStringLiteral("Not now");
}

// The first matching rule wins, so the order of the tests decides. For example, contacts with
// status denied and nothing guided passes the first test and returns "Open Settings"; once granted
// it falls through to a green "Next".
Primary primary(const FooterInput& in)
{
    const auto kind = permissionKind(in.step);
    // Two empty optionals compare equal, so without the test of `kind` a step that asks for
    // nothing would look guided whenever nothing is, and `*kind` would then read an empty
    // optional.
    if (kind && in.guiding == kind)
        return {QStringLiteral("Open System Settings"), Primary::Look::blue, *kind == PermissionKind::screenRecording};
    const bool granted = kind && isGranted(in, *kind);
    if (kind && *kind != PermissionKind::messages && !granted) {
        const auto it = in.status.find(*kind);
        // Only an explicit denial leads to the settings; any other status, or none recorded, still
        // offers "Allow".
        const bool denied = it != in.status.end() && it->second == PermissionStatus::denied;
        return {denied ? QStringLiteral("Open Settings") : QStringLiteral("Allow"), Primary::Look::blue, false};
    }
    // Moving past a practice step is "Next", never the "Skip" that ends the tour at its start; it
    // turns blue once the mouse showed that this step's swipe can't be made here.
    if (Onboarding::gestureOf(in.step) && !in.practiced)
        return {QStringLiteral("Next"), in.mouseTried && needsTouchpad(in.step) ? Primary::Look::blue : Primary::Look::plain,
                false};
    const auto look = in.step == Step::done || granted ? Primary::Look::green : Primary::Look::blue;
    if (in.step == Step::done)
        return {QStringLiteral("Start using vesk"), look, false};
    // A run that began at this step has nothing before it to continue from, so the button reads as
    // an ending instead of "Next".
    if (in.step == Step::takeOver && in.firstStep == Step::takeOver)
        return {QStringLiteral("Done"), look, false};
    // Tested before the messages step, so messages that are already granted show "Next" and not
    // "Got it".
    if (granted)
        return {QStringLiteral("Next"), look, false};
    if (in.step == Step::messages)
        return {QStringLiteral("Got it"), look, false};
    return {QStringLiteral("Next"), look, false};
}

QString progressText(const FooterInput& in)
{
    if (in.firstStep != Step::hello)
        return {};
    // Relies on the step values counting up from 0 in tour order: value 2 with a stepCount of 11
    // gives "3 of 11".
    return QStringLiteral("%1 of %2").arg(int(in.step) + 1).arg(Onboarding::stepCount);
}

} // namespace vesk::WelcomeUI
