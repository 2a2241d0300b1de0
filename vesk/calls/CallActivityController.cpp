#include "vesk/calls/CallActivityController.h"

#include "vesk/calls/CallAudio.h"
#include "vesk/calls/CallAudioMonitor.h"
#include "vesk/calls/CallTrace.h"
#include "vesk/core/ActivityManager.h"
#include "vesk/core/TimerText.h"
#include "vesk/island/model/IslandVisibility.h"
#include "vesk/notifications/NotificationText.h"

#include <QPointer>
#include <QUuid>

namespace vesk {

namespace {

const QDateTime distantPast(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
const QString callID = QStringLiteral("call");

bool hasButton(const CallBanner& b) { return b.answer.has_value() || b.decline.has_value(); }

QStringList optionLabels(const CallBanner& b)
{
    QStringList labels;
    for (const CallBanner::Option& o : b.options)
        labels << o.label;
    return labels;
}

ActivityActionItem item(const char* id, const char* title, std::optional<QString> symbol, ActivityActionItem::Role role)
{
    return ActivityActionItem{QString::fromLatin1(id), QString::fromLatin1(title), std::move(symbol), role};
}

} // namespace

CallActivityController::CallActivityController(ActivityManager& manager, std::shared_ptr<Scheduler> scheduler,
                                               const CallAudio& audio, IslandVisibility& visibility, QObject* parent)
    : QObject(parent), m_manager(manager), m_scheduler(std::move(scheduler)), m_audio(audio), m_visibility(visibility),
      m_lastAudioAt(distantPast), m_lastRingtone(distantPast), m_quietUntil(distantPast)
{
    callAudioOn = [&audio] { return audio.callAudioOn(); };
    ringtoneOn = [&audio] { return audio.ringtoneOn(); };
    m_registration = m_manager.registerController(ActivityKind::call, this);
}

CallActivityController::~CallActivityController() = default;

double CallActivityController::secondsSince(const QDateTime& then) const
{
    return double(then.msecsTo(m_manager.now())) / 1000.0;
}

bool CallActivityController::rings() const
{
    return m_info && m_info->phase.is(CallInfo::Phase::Case::ringing);
}

std::optional<Activity> CallActivityController::listedCall() const
{
    for (const Activity& a : m_manager.activities().value())
        if (a.id == callID)
            return a.state == ActivityState::completed ? std::nullopt : std::optional(a);
    return std::nullopt;
}

Activity CallActivityController::callActivity(const CallInfo& info) const
{
    Activity a;
    a.id = callID;
    a.kind = ActivityKind::call;
    a.category = ActivityCategory::critical;
    a.title = info.name;
    a.subtitle = info.detail;
    a.icon = QStringLiteral("phone.fill");
    a.state = ActivityState::idle;
    a.createdAt = m_manager.now();
    a.updatedAt = a.createdAt;
    a.actions = {item("decline", "Decline", QStringLiteral("phone.down.fill"), ActivityActionItem::Role::destructive),
                 item("accept", "Accept", QStringLiteral("phone.fill"), ActivityActionItem::Role::primary)};
    a.expiration = ActivityExpiration::untilDismissed;
    a.interaction = ActivityInteraction::none;
    a.payload = info;
    a.showsInNotch = true;
    return a;
}

void CallActivityController::refreshCallActivity()
{
    if (!m_info || !listedCall())
        return;
    QList<Activity> list = m_manager.activities().value();
    for (Activity& a : list)
        if (a.id == callID) {
            a.payload = *m_info;
            a.title = m_info->name;
            a.subtitle = m_info->detail;
            a.updatedAt = m_manager.now();
            m_manager.activities().set(std::move(list));
            return;
        }
}

// MARK: readings of the alert

void CallActivityController::callBannerChanged(const std::optional<CallBanner>& reading)
{
    if (!reading) {
        if (rings()) {
            m_banner.reset();
            m_goneCheck = m_scheduler->schedule(answerGrace, [this] { goneCheck(); });
            return;
        }
        m_banner.reset();
        m_endPoint.reset();
        if (m_info && m_info->canEnd) {
            m_info->canEnd = false;
            refreshCallActivity();
        }
        return;
    }

    m_goneCheck.cancel();
    const CallBanner& b = *reading;
    const bool button = hasButton(b);
    bool recognised = false;

    if (b.unreadable) {
        if (rings() && !m_answeredHere && !callAudioOn()) {
            m_banner = b;
            if (m_provisional)
                Trace::callCallerArrived(m_ringStartedAt, m_manager.now());
            m_provisional = false;
            m_provisionalTimer.cancel();
            if (m_info && (m_info->name != b.name || m_info->detail != b.detail)) {
                m_info->name = b.name;
                m_info->detail = b.detail;
                m_info->options.clear();
                refreshCallActivity();
            }
            if (m_info && (m_info->canAnswer != b.acceptPoint.has_value() || m_info->canDecline != b.declinePoint.has_value())) {
                m_info->canAnswer = b.acceptPoint.has_value();
                m_info->canDecline = b.declinePoint.has_value();
                refreshCallActivity();
            }
            return;
        }
        recognised = true;
    }

    if (rings()) {
        if (button) {
            m_banner = b;
            if (m_provisional)
                Trace::callAlertArrived(m_ringStartedAt, m_manager.now());
            m_provisional = false;
            m_provisionalTimer.cancel();
            if (m_info) {
                m_info->name = b.name;
                m_info->detail = b.detail;
                m_info->canAnswer = b.answer.has_value();
                m_info->canDecline = b.decline.has_value();
                m_info->options = optionLabels(b);
            }
            refreshCallActivity();
            return;
        }
        if (m_answeredHere) {
            startInCallWatch();
            return;
        }
        if (m_handledHere || m_ongoing || m_answerCheck.isPending() || !callAudioOn())
            return;
        m_answerCheck = m_scheduler->schedule(1.0, [this] { answerCheck(); });
        return;
    }

    if (!m_ongoing) {
        if (button || (recognised && !callAudioOn()))
            newRingingCall(b);
        return;
    }
    if (button) {
        newRingingCall(b);
        return;
    }
    updateInCallBanner(b);
}

void CallActivityController::newRingingCall(const CallBanner& b)
{
    m_banner = b;
    m_answeredHere = false;
    m_handledHere = false;
    m_bannerSaysMissed = false;
    m_noticeApp.reset();
    m_ringStartedAt = m_manager.now();
    m_answerCheck.cancel();

    CallInfo info;
    info.name = b.name;
    info.detail = b.detail;
    info.phase = CallInfo::Phase::ringing();
    if (b.unreadable) {
        info.canAnswer = b.acceptPoint.has_value();
        info.canDecline = b.declinePoint.has_value();
    } else {
        info.canAnswer = b.answer.has_value();
        info.canDecline = b.decline.has_value();
        info.options = optionLabels(b);
    }
    m_info = info;
    Trace::callRinging(m_audio);

    if (listedCall()) {
        refreshCallActivity();
        m_manager.openDetail(callID, 0);
        return;
    }
    Activity a = callActivity(info);
    a.updatedAt = m_manager.now();
    m_manager.upsert(a);
    m_manager.activate(callID, false);
    m_manager.openDetail(callID, 0);
}

void CallActivityController::updateInCallBanner(const CallBanner& b)
{
    m_banner = b;
    bool canEnd = b.end.has_value();
    if (!canEnd) {
        if (b.unreadable && b.alert && !m_endPoint && !m_lookingForEnd && endSearch) {
            m_lookingForEnd = true;
            QPointer<CallActivityController> self(this);
            endSearch(*b.alert, [self](std::optional<QPointF> point) {
                if (!self)
                    return;
                self->m_lookingForEnd = false;
                Trace::callEndInBannerPicture(point);
                if (!point || !self->m_ongoing || !self->m_banner)
                    return;
                self->m_endPoint = point;
                if (!self->m_info || !self->m_info->canEnd) {
                    if (self->m_info)
                        self->m_info->canEnd = true;
                    self->refreshCallActivity();
                }
            });
        }
        canEnd = b.alert.has_value() && m_endPoint.has_value();
    }
    if (m_info && m_info->canEnd == canEnd)
        return;
    if (m_info)
        m_info->canEnd = canEnd;
    refreshCallActivity();
}

void CallActivityController::answerCheck()
{
    if (rings() && callAudioOn())
        startInCallWatch();
}

void CallActivityController::goneCheck()
{
    if (m_banner || !rings())
        return;
    bannerGone();
}

void CallActivityController::bannerGone()
{
    if (!m_info)
        return;
    const CallInfo shown = *m_info;
    if (m_answeredHere) {
        startInCallWatch();
        return;
    }
    if (!m_ongoing && !m_handledHere && callAudioOn()) {
        startInCallWatch();
        return;
    }
    const double rang = m_ringStartedAt ? secondsSince(*m_ringStartedAt) : 0.0;
    m_quietUntil = m_manager.now().addMSecs(6000);
    if (!m_ongoing) {
        m_info.reset();
        m_manager.end(callID, ActivityState::dismissed);
    } else {
        m_info = m_ongoing;
        refreshCallActivity();
        m_manager.closeDetail(callID);
    }
    if (m_handledHere) {
        Trace::callDeclined();
        m_lastDeclined = NamedAt{shown.name, m_manager.now()};
    } else if (m_bannerSaysMissed) {
        recordMissedCall(shown.name, shown.detail, m_noticeApp);
    } else {
        m_pendingMiss = PendingMiss{shown.name, shown.detail, rang};
        m_pendingMissCheck = m_scheduler->schedule(missedBannerWait, [this] { pendingMissCheck(); });
    }
}

// MARK: the call in progress

void CallActivityController::startInCallWatch()
{
    Trace::callActive(m_audio);
    m_answerCheck.cancel();
    if (m_info)
        m_info->phase = CallInfo::Phase::active(m_manager.now());
    m_ongoing = m_info;
    m_heardAudio = callAudioOn();
    m_lastAudioAt = m_manager.now();
    refreshCallActivity();
    m_detailClose = m_scheduler->schedule(0.5, [this] {
        const auto listed = m_manager.activity(callID);
        if (m_info && m_info->phase.is(CallInfo::Phase::Case::active) && listed
            && listed->state == ActivityState::interactive)
            m_manager.closeDetail(callID);
    });
    armInCallTick();
}

void CallActivityController::armInCallTick()
{
    m_audioTimer = m_scheduler->schedule(0.25, [this] {
        inCallTick();
    });
}

void CallActivityController::inCallTick()
{
    if (!m_ongoing || !m_ongoing->phase.is(CallInfo::Phase::Case::active)) {
        m_audioTimer.cancel();
        return;
    }
    // The next poll is armed first, so that any step below that ends the call also stops it.
    armInCallTick();
    const QDateTime since = *m_ongoing->phase.since();
    // A position found in the banner's picture keeps the End button until the call ends; only
    // without one does FaceTime's call window decide.
    if ((!m_banner || !m_banner->end) && !m_endPoint) {
        const bool window = callWindowFound && callWindowFound();
        if (m_info && m_info->canEnd != window) {
            m_info->canEnd = window;
            refreshCallActivity();
        }
    }
    if (callAudioOn()) {
        if (!m_heardAudio)
            Trace::callAudioOn();
        m_heardAudio = true;
        m_lastAudioAt = m_manager.now();
        return;
    }
    if (m_heardAudio && secondsSince(m_lastAudioAt) > endGrace) {
        Trace::callAudioOff();
        endCall();
    } else if (!m_heardAudio && secondsSince(since) > 25.0) {
        Trace::callNoAudio();
        endCall();
    }
}

void CallActivityController::endCall()
{
    m_endPoint.reset();
    m_audioTimer.cancel();
    if (!m_ongoing || !m_ongoing->phase.is(CallInfo::Phase::Case::active))
        return;
    const double duration = secondsSince(*m_ongoing->phase.since());
    Trace::callEnded();
    m_quietUntil = m_manager.now().addMSecs(6000);
    m_ongoing.reset();
    m_heardAudio = false;
    if (rings())
        return;
    if (m_info) {
        m_info->phase = CallInfo::Phase::ended(duration);
        m_info->canEnd = false;
    }
    refreshCallActivity();
    m_manager.complete(callID, ActivityCompletion{QStringLiteral("Call Ended"), formatTimerClock(duration), std::nullopt, std::nullopt},
                       2.4);
    m_info.reset();
}

void CallActivityController::declinedHere()
{
    m_handledHere = true;
    if (!rings() || m_ongoing)
        return;
    Trace::callDeclined();
    m_lastDeclined = NamedAt{m_info ? m_info->name : QString(), m_manager.now()};
    m_quietUntil = m_manager.now().addMSecs(6000);
    m_provisional = false;
    m_provisionalTimer.cancel();
    m_goneCheck.cancel();
    m_info.reset();
    m_manager.end(callID, ActivityState::dismissed);
}

// MARK: the ringtone and the provisional call

void CallActivityController::watchCallAudio(CallAudioMonitor& monitor)
{
    QPointer<CallActivityController> self(this);
    monitor.start([self] {
        if (self)
            self->audioChanged();
    });
}

void CallActivityController::audioChanged()
{
    std::erase_if(m_rechecks, [](const ScheduledWork& w) { return !w.isPending(); });
    ringtoneChanged();
    m_rechecks.push_back(m_scheduler->schedule(0.45, [this] { ringtoneChanged(); }));
    m_rechecks.push_back(m_scheduler->schedule(2.1, [this] { ringtoneChanged(); }));
}

void CallActivityController::ringtoneChanged()
{
    if (!m_visibility.visible.value())
        return;
    const bool tone = ringtoneOn();
    const auto report = [&] {
        // Told after the state settled, so a provisional call that just ended stops the call watch.
        if (onRinging)
            onRinging(tone || m_provisional);
    };
    if (m_provisional) {
        if (tone)
            m_lastRingtone = m_manager.now();
        const double silence = secondsSince(m_lastRingtone);
        const double ringing = m_ringStartedAt ? secondsSince(*m_ringStartedAt) : 0.0;
        if (silence > 2.0) {
            Trace::callRingtoneWithoutAlert(false, !tone);
            endProvisional();
        } else if (ringing > provisionalLimit) {
            Trace::callRingtoneWithoutAlert(true, !tone);
            m_ignoreToneUntilSilent = true;
            endProvisional();
        }
        report();
        return;
    }
    if (m_ignoreToneUntilSilent) {
        if (!tone)
            m_ignoreToneUntilSilent = false;
        m_ringtoneSince.reset();
        report();
        return;
    }
    if (m_info || m_ongoing || !tone || m_manager.now() <= m_quietUntil) {
        m_ringtoneSince.reset();
        report();
        return;
    }
    if (!m_ringtoneSince)
        m_ringtoneSince = m_manager.now();
    else if (secondsSince(*m_ringtoneSince) >= 0.4)
        startProvisional();
    report();
}

void CallActivityController::endProvisional()
{
    m_provisional = false;
    m_provisionalTimer.cancel();
    m_info.reset();
    m_quietUntil = m_manager.now().addMSecs(5000);
    m_manager.end(callID, ActivityState::dismissed);
}

void CallActivityController::startProvisional()
{
    Trace::callRingingEarly(m_audio);
    m_ringtoneSince.reset();
    m_provisional = true;
    m_lastRingtone = m_manager.now();
    m_answeredHere = false;
    m_handledHere = false;
    m_bannerSaysMissed = false;
    m_noticeApp.reset();
    m_answerCheck.cancel();
    m_ringStartedAt = m_manager.now();
    armProvisionalTick();

    CallInfo info;
    info.name = QStringLiteral("Incoming call");
    info.phase = CallInfo::Phase::ringing();
    m_info = info;
    Activity a = callActivity(info);
    a.updatedAt = m_manager.now();
    m_manager.upsert(a);
    m_manager.activate(callID, false);
    m_manager.openDetail(callID, 0);
}

void CallActivityController::armProvisionalTick()
{
    m_provisionalTimer = m_scheduler->schedule(1.0, [this] {
        if (!m_provisional)
            return;
        armProvisionalTick();
        ringtoneChanged();
    });
}

void CallActivityController::callSpotted()
{
    if (m_provisional) {
        m_lastRingtone = m_manager.now();
        return;
    }
    if (m_info || m_ongoing)
        return;
    if (m_manager.now() > m_quietUntil) {
        Trace::callAlertSpotted(m_audio);
        startProvisional();
    }
}

// MARK: missed calls

bool CallActivityController::missedCallNoticed(const QString& name, const std::optional<QString>& app)
{
    const QString key = matchKey(name);
    if (m_lastDeclined && secondsSince(m_lastDeclined->at) < 60.0 && matchKey(m_lastDeclined->name) == key)
        return true;
    // Only a notice naming the ringing caller is that call's verdict. Any other notice (another
    // caller, or a provisional call whose caller nobody knows yet) is a missed call of its own: held
    // back for the ringing call, it would be lost whenever that call is answered or never read.
    if (rings() && !m_provisional && matchKey(m_info->name) == key) {
        m_bannerSaysMissed = true;
        m_noticeApp = app;
        return true;
    }
    // A notice pairs with the call waiting for its verdict only when it names that caller; a
    // notice for somebody else is a missed call of its own, and the waiting call keeps waiting.
    if (m_pendingMiss && (m_pendingMiss->name.isEmpty() || matchKey(m_pendingMiss->name) == key)) {
        const PendingMiss pending = *std::exchange(m_pendingMiss, std::nullopt);
        m_pendingMissCheck.cancel();
        recordMissedCall(pending.name.isEmpty() ? name : pending.name, pending.detail, app);
        return true;
    }
    recordMissedCall(name, std::nullopt, app);
    return true;
}

void CallActivityController::pendingMissCheck()
{
    if (!m_pendingMiss)
        return;
    const PendingMiss pending = *std::exchange(m_pendingMiss, std::nullopt);
    if (pending.rang >= ringOut)
        recordMissedCall(pending.name, pending.detail, std::nullopt);
    else
        Trace::callTakenElsewhere();
}

void CallActivityController::recordMissedCall(const QString& name, const std::optional<QString>& detail,
                                              const std::optional<QString>& app)
{
    if (m_lastMissed && secondsSince(m_lastMissed->at) < 90.0 && matchKey(m_lastMissed->name) == matchKey(name))
        return;
    Trace::callMissed();
    m_lastMissed = NamedAt{name, m_manager.now()};

    Activity a;
    a.id = QStringLiteral("call-missed-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    a.kind = ActivityKind::call;
    a.category = ActivityCategory::notification;
    a.title = QStringLiteral("Missed call");
    a.subtitle = name;
    a.icon = QStringLiteral("phone.arrow.down.left");
    a.state = ActivityState::idle;
    a.createdAt = m_manager.now();
    a.updatedAt = a.createdAt;
    // The call-back button names the application that calls back; where none can, there is none.
    if (const auto callBackName = callBackApp ? callBackApp(app) : std::nullopt)
        a.actions.append(ActivityActionItem{QStringLiteral("facetime"), *callBackName, std::nullopt, ActivityActionItem::Role::primary});
    a.actions.append(item("clear", "Clear", std::nullopt, ActivityActionItem::Role::dismiss));
    a.expiration = ActivityExpiration::untilDismissed;
    a.interaction = ActivityInteraction::none;
    CallInfo info;
    info.name = name;
    info.detail = detail;
    info.phase = CallInfo::Phase::ended(0);
    a.payload = info;
    a.showsInNotch = true;

    ActivityLifecycle lifecycle;
    lifecycle.signal = 0;
    lifecycle.emerge = 0.2;
    lifecycle.hold = 2.6;
    lifecycle.returnDuration = 0.38;
    lifecycle.persists = true;
    lifecycle.endsMissed = true;
    m_manager.present(a, lifecycle);
}

} // namespace vesk
