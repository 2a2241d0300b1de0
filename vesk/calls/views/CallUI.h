#pragma once

#include "vesk/core/Clock.h"
#ifndef Q_MOC_RUN // moc cannot parse <concepts>
#include "vesk/core/Published.h"
#endif
#include "vesk/core/Scheduler.h"
#include "vesk/island/drawing/PillContent.h"
#include "vesk/island/model/VeskSurfaceMetrics.h"
#include "vesk/island/views/ActivityView.h"
#include "vesk/island/views/VeskPressStyle.h"

#include <QAbstractButton>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class QLineEdit;

namespace vesk {

class AnimationEngine;
class ClockText;
class ContactPhotos;
class GlassButton;
class LoopingValue;
class SpectrumView;

// The call activity's views: its pill, its wings beside the notch, its glyph among shared wings,
// and its cards: the live call (ringing, in progress, ended), the decline-with-message composer and
// the missed call.
namespace CallUI {

// What the views run on: the scheduler and clock of the call time and the composer's steps, the
// engine of the animations (none: nothing moves) and the callers' photos (none: initials only).
struct Environment {
    Scheduler* scheduler = nullptr;
    Clock clock = systemClock();
    AnimationEngine* engine = nullptr;
    ContactPhotos* photos = nullptr;
    // A route can deliver the text of a decline with a message; without one the composer is not
    // offered, since the call would be declined and the text lost.
    bool canSendMessages = true;
    // The user's wish for less motion; unset: the shared display setting.
    std::function<bool()> reduceMotion;

    bool motionReduced() const;
};

// The call information of an activity with a call payload.
const CallInfo* callInfoOf(const Activity& activity);

QColor callGreen(); // 48, 209, 88
QColor callRed();   // 255, 69, 58

PillContent pillContent(const Activity& activity);
// The expanded island around the card: 430 wide; 200, 160 or 118 tall for the live call, 162 for
// a missed call.
SurfaceBase detailSurface(const Activity& activity, int level);
// The first letters of the first two words.
QString initials(const QString& name);
// The phone glyph's rotation, in degrees, `progress` (0…1) into one wiggle: two swings settling
// back to rest.
double wiggleAngle(double progress);
// The phone glyph's wiggle, repeated with half a second's rest between runs.
Animation wiggleRun();

// The remind entry's title: without "Remind Me " and "Remind me ", the first letter raised.
QString remindTitle(const QString& option);
// The ready replies of the composer.
QStringList readyReplies();

// The caller's round photo, else the initials (or the person symbol) on a grey disc. Asks for the
// photo when shown and whenever the name changes; a photo found later redraws it.
class Avatar final : public QWidget {
    Q_OBJECT
public:
    Avatar(const QString& name, double size, ContactPhotos* photos, QWidget* parent = nullptr);
    void setName(const QString& name);
    QString name() const { return m_name; }
    bool showsPhoto() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QString m_name;
    double m_size;
    QPointer<ContactPhotos> m_photos;
    Subscription m_photoWatch;
};

// The green ring that keeps growing from the avatar and fading while the call rings.
class RingPulse final : public QWidget {
    Q_OBJECT
public:
    RingPulse(double size, AnimationEngine* engine, QWidget* parent = nullptr);
    ~RingPulse() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    double m_size;
    std::unique_ptr<LoopingValue> m_spread;
};

// The running call time, or an ended call's duration; nothing while ringing.
class Elapsed final : public QWidget {
    Q_OBJECT
public:
    Elapsed(double size, Qt::Alignment alignment, Environment env, QWidget* parent = nullptr);
    void setInfo(const std::optional<CallInfo>& info);
    QString shownText() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    double m_size;
    Qt::Alignment m_alignment;
    ClockText* m_clock = nullptr;
};

// The round call button: a symbol on a filled circle, which is also its hit area.
class Round final : public QAbstractButton {
    Q_OBJECT
public:
    Round(const QString& symbol, const QColor& fill, const QString& label, std::function<void()> action,
          AnimationEngine* engine, QWidget* parent = nullptr);
    // 48 across with a 20 pt semibold white symbol unless told otherwise.
    void setMetrics(double diameter, double symbolSize, int weight, const QColor& foreground);
    void setFill(const QColor& fill);
    QString symbol() const { return m_symbol; }
    QColor fill() const { return m_fill; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    QString m_symbol;
    QColor m_fill;
    double m_diameter = 48;
    double m_symbolSize = 20;
    int m_weight = 2;
    QColor m_foreground = Qt::white;
    VeskPressStyle m_press;
};

// The waiting call's picture: two green rings spreading behind a green disc with the phone.
class Ripple final : public QWidget {
    Q_OBJECT
public:
    Ripple(double size, Environment env, QWidget* parent = nullptr);
    ~Ripple() override;
    // The phone's rotation now, in degrees.
    double phoneAngle() const;
    bool isWiggling() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    double m_size;
    Environment m_env;
    std::unique_ptr<LoopingValue> m_rings[2];
    std::unique_ptr<LoopingValue> m_wiggle;
    ScheduledWork m_secondRing;
};

// Beside the notch: the caller's picture (with the ring while ringing) on the left; on the right
// the hang-up glyph while hovering an active call that can be ended, else the call time, or the
// phone while ringing.
class CompactWings final : public ActivityView {
    Q_OBJECT
public:
    enum class Trailing { none, hangUp, elapsed, ringing };

    CompactWings(const ActivityViewInput& input, Environment env, QWidget* parent = nullptr);
    ~CompactWings() override;
    void update(const ActivityViewInput& input) override;
    using ActivityView::update;
    Trailing trailing() const { return m_trailing; }
    // The hang-up capsule's entrance, 0 (gone) to 1 (in place): it fades in while growing from 0.6.
    double hangUpPresence() const;
    // The ringing phone's rotation now, in degrees.
    double phoneAngle() const;
    bool isWiggling() const;
    Avatar* avatar() const { return m_avatar; }
    bool ringPulseShown() const { return m_pulse && m_pulse->isVisibleTo(this); }
    Elapsed* elapsed() const { return m_elapsed; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void place();
    void updateMotion();
    ActivityViewInput m_input;
    Environment m_env;
    Avatar* m_avatar;
    RingPulse* m_pulse;
    Elapsed* m_elapsed;
    Trailing m_trailing = Trailing::none;
    std::unique_ptr<AnimatedValue> m_hangUp;
    std::unique_ptr<LoopingValue> m_wiggle;
};

// The call's glyph among shared wings: the green phone.
class WingGlyph final : public ActivityView {
    Q_OBJECT
public:
    using ActivityView::ActivityView;
    void update(const ActivityViewInput&) override {}
    using ActivityView::update;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// Decline with a message: three ready replies, a text field, send and cancel. The first choice
// locks it and is sent 0.45 s later; Cancel withdraws a send still waiting and goes back to the
// card's action row.
class Compose final : public QWidget {
    Q_OBJECT
public:
    Compose(const Activity& activity, ActivityViewActions actions, Environment env, QWidget* parent = nullptr);
    ~Compose() override;

    // The send step with a reply or the typed text.
    void send(const QString& text);
    void cancel();
    const std::optional<QString>& chosen() const { return m_chosen; }
    QList<GlassButton*> replyButtons() const { return m_replies; }
    QLineEdit* field() const { return m_field; }
    Round* sendButton() const { return m_send; }
    Round* cancelButton() const { return m_cancel; }
    bool sendPending() const { return m_pending.isPending(); }

    static constexpr double height = 28 + 10 + 32;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    Activity m_activity;
    ActivityViewActions m_actions;
    Environment m_env;
    QList<GlassButton*> m_replies;
    QLineEdit* m_field;
    Round* m_send;
    Round* m_cancel;
    std::optional<QString> m_chosen;
    ScheduledWork m_pending;
    ScheduledWork m_focus;
};

// A missed call's card: back, the caller with "Missed call" and when, Clear and the call-back
// button where an application can call back.
class Missed final : public QWidget {
    Q_OBJECT
public:
    Missed(const Activity& activity, ActivityViewActions actions, Environment env, QWidget* parent = nullptr);
    void setActivity(const Activity& activity);
    QString nameLine() const;
    QString detailLine() const;
    Round* backButton() const { return m_back; }
    GlassButton* clearButton() const { return m_clear; }
    GlassButton* faceTimeButton() const { return m_faceTime; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    Activity m_activity;
    ActivityViewActions m_actions;
    Environment m_env;
    Round* m_back;
    Avatar* m_avatar;
    GlassButton* m_clear;
    GlassButton* m_faceTime;
};

// The expanded card of a call activity: the live call's card for "call", else the missed call's.
class Detail final : public ActivityView {
    Q_OBJECT
public:
    Detail(const ActivityViewInput& input, ActivityViewActions actions, Environment env, QWidget* parent = nullptr);
    ~Detail() override;
    void update(const ActivityViewInput& input) override;
    using ActivityView::update;

    QString nameLine() const;
    QString detailLine() const; // empty while the call time shows
    QString note() const;       // "Answer in the call alert", "Call Ended" or empty
    bool waiting() const;
    Round* declineButton() const { return m_decline; }
    Round* acceptButton() const { return m_accept; }
    Round* endButton() const { return m_end; }
    GlassButton* remindButton() const { return m_remind; }
    GlassButton* messageButton() const { return m_message; }
    Compose* compose() const { return m_compose; }
    Missed* missed() const { return m_missed; }
    Avatar* avatar() const { return m_avatar; }
    Ripple* ripple() const { return m_ripple; }
    SpectrumView* spectrum() const { return m_spectrum; }
    Elapsed* elapsed() const { return m_elapsed; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    void place();
    void perform(const QString& action);
    const CallInfo* info() const;
    bool ringing() const;

    ActivityViewInput m_input;
    ActivityViewActions m_actions;
    Environment m_env;
    Missed* m_missed = nullptr;
    Avatar* m_avatar = nullptr;
    Ripple* m_ripple = nullptr;
    Elapsed* m_elapsed = nullptr;
    SpectrumView* m_spectrum = nullptr;
    Round* m_decline = nullptr;
    Round* m_accept = nullptr;
    Round* m_end = nullptr;
    GlassButton* m_remind = nullptr;
    GlassButton* m_message = nullptr;
    Compose* m_compose = nullptr;
    // The waiting name's opacity, between 0.5 and 1.
    std::unique_ptr<LoopingValue> m_waitingPulse;
};

} // namespace CallUI

} // namespace vesk
