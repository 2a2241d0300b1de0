/*
 * Drives the tour as a small state machine over the published step. scheduleAtLaunch picks the
 * entry step and arms begin, which presents the "welcome" activity and opens its card a moment
 * later. From then on advance moves one enumerator at a time, called from outside or by didPerform
 * once a gesture has been practised, until finish stores the outcome and dismisses the activity.
 * The takeOver set is filled in begin, trimmed whenever a choice turns out to be unavailable, and
 * written to the settings when the take-over step is left. The manager has to be set before begin,
 * or nothing starts.
 */
#include "vesk/onboarding/Onboarding.h"

#include "vesk/core/ActivityManager.h"
#include "vesk/core/Defaults.h"
#include "vesk/core/PreferenceKeys.h"
#include "vesk/onboarding/OnboardingTrace.h"
#include "vesk/onboarding/PermissionCenter.h"
#include "vesk/system/MediaKeyTap.h"

namespace vesk {

namespace {

const QString welcomeId = QStringLiteral("welcome");
const QString showThumbnail = QStringLiteral("show-thumbnail");

bool onlyInVesk() { return Defaults::standard().read(Pref::notificationsOnlyInVesk); }

} // namespace

Onboarding::Onboarding(std::shared_ptr<Scheduler> scheduler)
    : m_scheduler(std::move(scheduler))
{
}

void Onboarding::setPermissions(PermissionCenter* center) { m_permissions = center; }

void Onboarding::scheduleAtLaunch()
{
    const auto& defaults = Defaults::standard();
    const bool done = defaults.read(Pref::onboardingDone);
    // The two flags give three cases: neither a finished tour nor this return means a full run
    // from hello; finished but never asked about take-overs means a run of that step alone; both
    // set means nothing is scheduled.
    if (done && defaults.read(Pref::onboardingTakeOverAsked))
        return;
    const Step at = done ? Step::takeOver : Step::hello;
    m_launch = m_scheduler->schedule(launchDelay, [this, at] { begin(at); });
}

void Onboarding::begin(Step at)
{
    // Without a manager the run is dropped before step, the selection or the trace changes.
    if (!m_manager)
        return;
    step.set(at);
    // Kept for advance, which ends the run right after the take-over step if it also began there.
    m_firstStep = at;
    // The key check comes before loadTakeOver, because that reads the refusal when it decides
    // whether volume may be preselected.
    checkVolumeKeys();
    loadTakeOver();
    Trace::onboardingStart(toString(at));

    const bool first = at == Step::hello;
    const QDateTime now = m_manager->now();
    Activity welcome;
    welcome.id = welcomeId;
    welcome.kind = ActivityKind::welcome;
    welcome.category = ActivityCategory::transient;
    welcome.title = first ? QStringLiteral("Hi, I’m vesk") : QStringLiteral("Something new in vesk");
    welcome.subtitle = first ? QStringLiteral("Click to get started") : QStringLiteral("Click to see");
    welcome.icon = QStringLiteral("sparkles");
    welcome.state = ActivityState::idle;
    welcome.createdAt = now;
    welcome.updatedAt = now;
    welcome.expiration = ActivityExpiration::untilDismissed;
    welcome.interaction = ActivityInteraction::none;
    welcome.showsInNotch = true;
    ActivityLifecycle lifecycle;
    lifecycle.signal = 0;
    lifecycle.emerge = 0.2;
    lifecycle.hold = 3.0;
    lifecycle.returnDuration = 0.38;
    m_manager->present(welcome, lifecycle);

    // The manager outlives the tour (both belong to the composition root).
    ActivityManager* manager = m_manager;
    // The card opens 1.6 seconds after being presented, so about 2.8 seconds after
    // scheduleAtLaunch. The callback captures the manager pointer itself and does not touch this
    // object.
    m_open = m_scheduler->schedule(openDelay, [manager] { manager->openDetail(welcomeId, 0); });
}

// Counts a gesture only while the welcome card is interactive and only if it is the one the
// current step practises. Steps without a gesture yield nullopt, which differs from every gesture,
// so they ignore all input here.
void Onboarding::didPerform(Gesture gesture)
{
    if (!m_manager)
        return;
    const auto welcome = m_manager->activity(welcomeId);
    if (!welcome || welcome->state != ActivityState::interactive)
        return;
    const Step at = step.value();
    // The practiced check keeps a repeated gesture from tracing again and from restarting the
    // delayed advance.
    if (gestureOf(at) != gesture || practiced.value())
        return;
    Trace::onboardingPractised(toString(gesture));
    practiced.set(true);
    // The step is captured because the user may move on during the 1.1 seconds. If swipe was
    // practised but step is already swipeUp when the timer fires, the callback does nothing, so no
    // step gets skipped.
    m_practiceAdvance = m_scheduler->schedule(practiceAdvanceDelay, [this, at] {
        if (step.value() == at)
            advance();
    });
}

bool Onboarding::isWelcomeOpen() const
{
    if (!m_manager)
        return false;
    const auto welcome = m_manager->activity(welcomeId);
    return welcome && welcome->state == ActivityState::interactive;
}

bool Onboarding::takesClose() const { return isWelcomeOpen() && step.value() == Step::swipeUp; }

// Leaves the current step: any permission guidance ends and practiced is cleared first, so that
// the next step's gesture counts afresh. The move relies on the order of the Step enumerators, so
// inserting or reordering them changes the tour.
void Onboarding::advance()
{
    stopGuiding();
    practiced.set(false);
    const Step at = step.value();
    // The choices are applied on leaving the take-over step, not as they are toggled. A run that
    // started here finishes at once; a full run still goes on to done.
    if (at == Step::takeOver) {
        applyTakeOver();
        if (m_firstStep == Step::takeOver) {
            finish();
            return;
        }
    }
    // takeOver has the value 9 and done has 10, so this holds only at done, where there is no next
    // enumerator to move to.
    if (int(at) > int(Step::takeOver)) {
        finish();
        return;
    }
    // At messages (8) the next value is 9, so the keys are looked at again before step becomes
    // takeOver and a volume choice that is now refused is already gone.
    if (Step(int(at) + 1) == Step::takeOver)
        checkVolumeKeys();
    step.set(Step(int(at) + 1));
    Trace::onboardingStep(toString(step.value()));
}

// Can end the run at whatever step it has reached. It does not call applyTakeOver, so ending
// before the take-over step is left stores no choices, yet both flags are set and the next launch
// schedules nothing.
void Onboarding::finish()
{
    auto& defaults = Defaults::standard();
    defaults.write(Pref::onboardingDone, true);
    defaults.write(Pref::onboardingTakeOverAsked, true);
    stopGuiding();
    Trace::onboardingDone(toString(step.value()));
    if (m_manager)
        m_manager->end(welcomeId, ActivityState::dismissed);
}

void Onboarding::setNoScreenshotPreview(const QString& reason)
{
    m_noScreenshotPreview = reason;
    // A reason that arrives after the selection was made removes the choice from it. Clearing the
    // reason later does not put the choice back.
    if (!reason.isEmpty() && takeOver.value().count(TakeOver::screenshots)) {
        TakeOverSet chosen = takeOver.value();
        chosen.erase(TakeOver::screenshots);
        takeOver.set(chosen);
    }
}

void Onboarding::setNoOtherBanners(const QString& reason)
{
    m_noOtherBanners = reason;
    if (!reason.isEmpty() && takeOver.value().count(TakeOver::notifications)) {
        TakeOverSet chosen = takeOver.value();
        chosen.erase(TakeOver::notifications);
        takeOver.set(chosen);
    }
}

QString Onboarding::takeOverUnavailableReason(TakeOver choice) const
{
    switch (choice) {
    case TakeOver::notifications: return m_noOtherBanners;
    case TakeOver::screenshots: return m_noScreenshotPreview;
    // A null key tap gives an empty reason, so callers that go on to use the tap test the pointer
    // themselves.
    case TakeOver::volume: return m_mediaKeys ? m_mediaKeys->refusal().value() : QString();
    }
    return {};
}

void Onboarding::checkVolumeKeys()
{
    if (!m_mediaKeys)
        return;
    // checkKeys has to run before the refusal is read below. This method only ever removes volume
    // from the selection; it does not add it when the keys become free.
    m_mediaKeys->checkKeys();
    if (!takeOverUnavailableReason(TakeOver::volume).isEmpty() && takeOver.value().count(TakeOver::volume)) {
        TakeOverSet chosen = takeOver.value();
        chosen.erase(TakeOver::volume);
        takeOver.set(chosen);
    }
}

Onboarding::TakeOverSet Onboarding::offeredTakeOvers() const
{
    TakeOverSet offered;
    for (const TakeOver choice : allTakeOvers())
        if (takeOverUnavailableReason(choice).isEmpty())
            offered.insert(choice);
    return offered;
}

// Until the question has been answered once, everything on offer starts selected. After that the
// selection mirrors the settings as they are now, so a repeated run shows the present state and
// leaving the step unchanged keeps it.
void Onboarding::loadTakeOver()
{
    if (!Defaults::standard().read(Pref::onboardingTakeOverAsked)) {
        takeOver.set(offeredTakeOvers());
        return;
    }
    TakeOverSet chosen;
    if (m_noOtherBanners.isEmpty() && onlyInVesk())
        chosen.insert(TakeOver::notifications);
    if (m_mediaKeys && m_mediaKeys->enabled().value() && takeOverUnavailableReason(TakeOver::volume).isEmpty())
        chosen.insert(TakeOver::volume);
    // boolValue returns an optional, and an empty optional does not equal false. Only an explicit
    // false selects this choice; an unset key counts as the preview being shown.
    if (m_noScreenshotPreview.isEmpty() && Defaults::screenCapture().boolValue(showThumbnail) == false)
        chosen.insert(TakeOver::screenshots);
    takeOver.set(chosen);
}

void Onboarding::applyTakeOver()
{
    const TakeOverSet chosen = takeOver.value();
    QStringList names;
    // The set iterates in enumerator order, so the traced list is stable whatever order the user
    // clicked in.
    for (const TakeOver choice : chosen)
        names << QStringLiteral("vesk.Onboarding.TakeOver.") + toString(choice);
    Trace::onboardingTakeOver(QLatin1Char('[') + names.join(QStringLiteral(", ")) + QLatin1Char(']'));

    auto& defaults = Defaults::standard();
    // Stored here as well as in finish, so an answer survives if the application quits between
    // this step and done.
    defaults.write(Pref::onboardingTakeOverAsked, true);
    // Written both ways: leaving the choice out stores false, which undoes an earlier yes.
    if (m_noOtherBanners.isEmpty())
        defaults.write(Pref::notificationsOnlyInVesk, chosen.count(TakeOver::notifications) > 0);

    // Keys another program holds: the choice was not offered and the setting stays as it was.
    const bool volume = chosen.count(TakeOver::volume) > 0;
    if (m_mediaKeys && m_mediaKeys->enabled().value() != volume && takeOverUnavailableReason(TakeOver::volume).isEmpty())
        m_mediaKeys->setEnabled(volume);

    // Has to stay behind the other two choices, since it returns from the whole method.
    if (!m_noScreenshotPreview.isEmpty())
        return;
    const bool hide = chosen.count(TakeOver::screenshots) > 0;
    auto& capture = Defaults::screenCapture();
    const std::optional<bool> current = capture.boolValue(showThumbnail);
    bool wrote = false;
    // The key says "show", the opposite of hide, so equal values mean the setting disagrees with
    // the choice. True with hide becomes false; false without hide removes the key instead of
    // writing true. An unset key is written only to hide, and a setting that already agrees is
    // left alone and not traced.
    if (current && *current == hide) {
        wrote = hide ? capture.set(showThumbnail, false) : capture.remove(showThumbnail);
    } else if (!current && hide) {
        wrote = capture.set(showThumbnail, false);
    }
    // Each write saves the domain at once, so the write itself is the synchronise.
    if (wrote)
        Trace::screenshotPreview(hide);
}

void Onboarding::stopGuiding()
{
    // m_permissions is a QPointer, so it reads as null once the center has been destroyed.
    if (m_permissions)
        m_permissions->stopGuiding();
}

QString Onboarding::toString(Step step)
{
    switch (step) {
    case Step::hello: return QStringLiteral("hello");
    case Step::click: return QStringLiteral("click");
    case Step::swipe: return QStringLiteral("swipe");
    case Step::swipeUp: return QStringLiteral("swipeUp");
    case Step::quiet: return QStringLiteral("quiet");
    case Step::accessibility: return QStringLiteral("accessibility");
    case Step::screenRecording: return QStringLiteral("screenRecording");
    case Step::contacts: return QStringLiteral("contacts");
    case Step::messages: return QStringLiteral("messages");
    case Step::takeOver: return QStringLiteral("takeOver");
    case Step::done: return QStringLiteral("done");
    }
    return {};
}

QString Onboarding::toString(Gesture gesture)
{
    switch (gesture) {
    case Gesture::click: return QStringLiteral("click");
    case Gesture::swipeSideways: return QStringLiteral("swipeSideways");
    case Gesture::swipeUp: return QStringLiteral("swipeUp");
    case Gesture::swipeDown: return QStringLiteral("swipeDown");
    }
    return {};
}

QString Onboarding::toString(TakeOver choice)
{
    switch (choice) {
    case TakeOver::notifications: return QStringLiteral("notifications");
    case TakeOver::volume: return QStringLiteral("volume");
    case TakeOver::screenshots: return QStringLiteral("screenshots");
    }
    return {};
}

std::optional<Onboarding::Gesture> Onboarding::gestureOf(Step step)
{
    switch (step) {
    case Step::click: return Gesture::click;
    case Step::swipe: return Gesture::swipeSideways;
    case Step::swipeUp: return Gesture::swipeUp;
    case Step::quiet: return Gesture::swipeDown;
    default: return std::nullopt;
    }
}

std::optional<Onboarding::Gesture> Onboarding::gestureNamed(const QString& name)
{
    // Click is left out on purpose of the lookup: the name "click" gives nullopt, like an unknown
    // name. Matching goes through toString, so changing those strings also changes which names are
    // accepted.
    for (const Gesture g : {Gesture::swipeSideways, Gesture::swipeUp, Gesture::swipeDown})
        if (toString(g) == name)
            return g;
    return std::nullopt;
}

} // namespace vesk
