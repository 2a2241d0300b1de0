#include "vesk/platform/linux/CanberraSounds.h"

#include <algorithm>
#include <cmath>

#include <canberra.h>

#include <QHash>

namespace vesk {

std::optional<QString> CanberraSounds::themeEvent(const QString& name)
{
    static const QHash<QString, QString> events{
        {QStringLiteral("Glass"), QStringLiteral("alarm-clock-elapsed")},
        {QStringLiteral("Tink"), QStringLiteral("audio-volume-change")},
        {QStringLiteral("Ping"), QStringLiteral("message")},
        {QStringLiteral("Pop"), QStringLiteral("message-new-instant")},
        {QStringLiteral("Basso"), QStringLiteral("dialog-warning")},
        {QStringLiteral("Funk"), QStringLiteral("bell")},
        {QStringLiteral("Hero"), QStringLiteral("complete")},
        {QStringLiteral("Purr"), QStringLiteral("device-added")},
        {QStringLiteral("Submarine"), QStringLiteral("phone-incoming-call")},
    };
    const auto it = events.find(name);
    return it == events.end() ? std::nullopt : std::optional(*it);
}

CanberraSounds::CanberraSounds()
{
    if (ca_context_create(&m_context) != CA_SUCCESS) {
        m_context = nullptr;
        return;
    }
    // The sound server only: libcanberra's fallback drivers (GStreamer, ALSA) run threads of their
    // own that can outlive the context's destruction and crash the process.
    ca_context_set_driver(m_context, "pulse");
    ca_context_change_props(m_context, CA_PROP_APPLICATION_NAME, "vesk", CA_PROP_CANBERRA_XDG_THEME_NAME, "freedesktop",
                                nullptr);
}

CanberraSounds::~CanberraSounds()
{
    if (m_context)
        ca_context_destroy(m_context);
}

Sounds::SoundID CanberraSounds::play(const QString& name) { return play(name, 1.0); }

Sounds::SoundID CanberraSounds::play(const QString& name, double volume)
{
    const auto event = themeEvent(name);
    if (!event || !m_context || !(volume > 0))
        return 0;
    const QByteArray id = event->toUtf8();
    // libcanberra takes the loudness in decibels.
    const QByteArray decibels = QByteArray::number(20.0 * std::log10(std::min(volume, 1.0)), 'f', 2);
    // Each play gets its own id, so a second play of the same name starts another copy and a stop
    // ends this one alone.
    const SoundID sound = ++m_lastID == 0 ? ++m_lastID : m_lastID;
    m_lastResult = ca_context_play(m_context, sound, CA_PROP_EVENT_ID, id.constData(), CA_PROP_CANBERRA_CACHE_CONTROL,
                                   "volatile", CA_PROP_CANBERRA_VOLUME, decibels.constData(), nullptr);
    return *m_lastResult == CA_SUCCESS ? sound : 0;
}

void CanberraSounds::stop(SoundID id)
{
    if (m_context && id != 0)
        ca_context_cancel(m_context, id);
}

} // namespace vesk
