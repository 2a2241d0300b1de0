#pragma once

#include "vesk/core/Published.h"
#include "vesk/core/Scheduler.h"

#include <QPointer>
#include <QString>

#include <memory>
#include <optional>
#include <set>

namespace vesk {

class ActivityManager;
class MediaKeyTap;
class PermissionCenter;

// The first-run tour, played inside the island as the "welcome" activity: decides at launch
// whether to run, counts the gestures the island reports, moves from step to step and at the
// take-over step writes the user's choice into the preferences, the volume-key tap and the
// screenshot preview setting. Main thread only; the composition root makes one for the run.
class Onboarding final {
public:
    enum class Step { hello, click, swipe, swipeUp, quiet, accessibility, screenRecording, contacts, messages, takeOver, done };
    enum class Gesture { click, swipeSideways, swipeUp, swipeDown };
    enum class TakeOver { notifications, volume, screenshots };
    using TakeOverSet = std::set<TakeOver>;

    static constexpr double launchDelay = 1.2;
    static constexpr double openDelay = 1.6;
    static constexpr double practiceAdvanceDelay = 1.1;
    static constexpr int stepCount = 11;

    explicit Onboarding(std::shared_ptr<Scheduler> scheduler);
    Onboarding(const Onboarding&) = delete;
    Onboarding& operator=(const Onboarding&) = delete;

    Published<Step> step{Step::hello};
    Published<bool> practiced{false};
    Published<TakeOverSet> takeOver{allTakeOvers()};
    Step firstStep() const { return m_firstStep; }

    // Both are looked at only while set; the owners set them before every start.
    void setManager(ActivityManager* manager) { m_manager = manager; }
    void setMediaKeys(MediaKeyTap* keys) { m_mediaKeys = keys; }
    void setPermissions(PermissionCenter* center);
    // Where no system screenshot preview exists, the take-over step does not offer to hide it: the
    // row shows this reason and the choice never touches the "show-thumbnail" setting.
    void setNoScreenshotPreview(const QString& reason);
    const QString& noScreenshotPreview() const { return m_noScreenshotPreview; }
    // Where vesk is the only one drawing banners, the take-over step does not offer to hide the
    // others: the row shows this reason, on, and the choice never touches "notifications.onlyInVesk".
    void setNoOtherBanners(const QString& reason);
    const QString& noOtherBanners() const { return m_noOtherBanners; }
    // Why this desktop cannot make that take-over; empty where it can. The volume keys are
    // looked at as a run begins and again as it reaches the take-over step: another program may
    // hold them.
    QString takeOverUnavailableReason(TakeOver choice) const;

    void scheduleAtLaunch();
    void begin(Step at);
    void didPerform(Gesture gesture);
    bool isWelcomeOpen() const;
    // The open card practises closing the island: Escape and a click outside, a mouse's way to
    // close, count as that practice instead of closing the card and ending the run.
    bool takesClose() const;
    void advance();
    void finish();

    // Every take-over this desktop can make.
    TakeOverSet offeredTakeOvers() const;
    static TakeOverSet allTakeOvers() { return {TakeOver::notifications, TakeOver::volume, TakeOver::screenshots}; }
    static QString toString(Step step);
    static QString toString(Gesture gesture);
    static QString toString(TakeOver choice);
    // The gesture that step practises; none at steps without one.
    static std::optional<Gesture> gestureOf(Step step);
    // The island's names of the swipes ("swipeSideways", "swipeUp", "swipeDown").
    static std::optional<Gesture> gestureNamed(const QString& name);

private:
    void loadTakeOver();
    void applyTakeOver();
    void checkVolumeKeys();
    void stopGuiding();

    std::shared_ptr<Scheduler> m_scheduler;
    ActivityManager* m_manager = nullptr;
    MediaKeyTap* m_mediaKeys = nullptr;
    QPointer<PermissionCenter> m_permissions;
    QString m_noScreenshotPreview;
    QString m_noOtherBanners;
    Step m_firstStep = Step::hello;
    ScheduledWork m_launch;
    ScheduledWork m_open;
    ScheduledWork m_practiceAdvance;
};

} // namespace vesk
