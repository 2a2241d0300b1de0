/*
 * Holds the volume keys while the setting is on and turns presses into commands. Starting first
 * needs permission, which is asked about again every 2 seconds through the scheduler, and then
 * tries the grab, whose outcome lands in m_refusal. A press reads the default sink's current
 * level, works out the target and sends it through m_perform. Stopping cancels the wait and
 * releases the keys.
 */
#include "vesk/system/MediaKeyTap.h"

#include "vesk/core/Defaults.h"
#include "vesk/system/SystemTrace.h"

#include <QObject>

#include <algorithm>
#include <cmath>

namespace vesk {

MediaKeyTap::MediaKeyTap(VolumeKeys& keys, OutputAudio& audio, CommandRoute perform, std::shared_ptr<Scheduler> scheduler)
    : m_keys(keys),
      m_audio(audio),
      m_perform(std::move(perform)),
      m_scheduler(std::move(scheduler)),
      m_enabled(Defaults::standard().read(Pref::volumeKeysReplaceOverlay)),
      m_trusted(keys.allowed(false))
{
    // Connected for the whole lifetime, whether or not the keys are held. The context object is
    // m_keys, so the destructor has to disconnect by hand.
    m_pressed = QObject::connect(&m_keys, &VolumeKeys::pressed, &m_keys,
                                 [this](VolumeKeys::Key key, bool fine) { step(key, fine); });
    if (m_enabled())
        start();
}

MediaKeyTap::~MediaKeyTap()
{
    QObject::disconnect(m_pressed);
    stop();
}

void MediaKeyTap::setEnabled(bool on)
{
    m_enabled.set(on);
    Defaults::standard().write(Pref::volumeKeysReplaceOverlay, on);
    if (on)
        start();
    else
        stop();
}

void MediaKeyTap::start()
{
    m_trusted.set(m_keys.allowed(true));
    if (!m_trusted()) {
        m_waitTimer = m_scheduler->schedule(2, [this] { recheckTrust(); });
        return;
    }
    m_waitTimer.cancel();
    // Makes a repeated start harmless: keys already held are not grabbed again.
    if (m_keys.isGrabbed())
        return;
    if (m_keys.grab()) {
        m_refusal.setIfChanged(QString());
        Trace::mediaKeyTapOn();
    } else {
        m_refusal.setIfChanged(refusalText());
        Trace::mediaKeyTapFailed();
    }
}

void MediaKeyTap::stop()
{
    m_waitTimer.cancel();
    m_keys.release();
    m_refusal.setIfChanged(QString());
}

void MediaKeyTap::checkKeys()
{
    if (m_enabled()) {
        start();
        return;
    }
    // Keys that are held or not permitted are left alone, and the refusal text stays as it was.
    if (m_keys.isGrabbed() || !m_keys.allowed(false))
        return;
    if (m_keys.grab()) {
        m_keys.release();
        m_refusal.setIfChanged(QString());
    } else {
        m_refusal.setIfChanged(refusalText());
    }
}

QString MediaKeyTap::refusalText() const
{
    // X gives a grab to one client only: GNOME's and KDE's own key handlers hold these.
    return m_keys.hasKeys() ? QStringLiteral("Another program holds the volume keys.")
                            : QStringLiteral("This keyboard has no volume keys.");
}

void MediaKeyTap::recheckTrust()
{
    if (m_enabled() && m_keys.allowed(false)) {
        start();
        return;
    }
    m_waitTimer = m_scheduler->schedule(2, [this] { recheckTrust(); });
}

float MediaKeyTap::targetLevel(float level, bool up, bool fine)
{
    const double size = fine ? fineStep : coarseStep;
    const double moved = up ? double(level) + size : double(level) - size;
    // Rounding puts an off-grid level back on the grid: 0.53 up by 1/16 is 0.5925, or 9.48 steps,
    // which rounds to 9 and gives 0.5625. From 0.98 the result would be 17 steps, 1.0625, so it is
    // clamped to 1.
    return float(std::clamp(std::round(moved / size) * size, 0.0, 1.0));
}

void MediaKeyTap::step(VolumeKeys::Key key, bool fine)
{
    float level = 0;
    bool muted = false;
    if (const auto index = m_audio.defaultSink())
        if (const auto sink = m_audio.sink(*index)) {
            level = sink->hasVolume ? sink->volume : 0.f;
            muted = sink->hasMute && sink->muted;
        }
    auto ignore = [](CommandResult) {};
    if (key == VolumeKeys::Key::mute) {
        m_perform(SystemCommand::toggleMute(), ignore);
        return;
    }
    const auto target = SystemCommand::setVolume(targetLevel(level, key == VolumeKeys::Key::raiseVolume, fine));
    // On a muted sink a volume key unmutes first, and the new level is sent from that command's
    // completion to keep the two in order.
    if (!muted) {
        m_perform(target, ignore);
        return;
    }
    // The second command needs nothing of the tap: the route itself stays valid.
    m_perform(SystemCommand::toggleMute(), [perform = m_perform, target, ignore](CommandResult) { perform(target, ignore); });
}

} // namespace vesk
