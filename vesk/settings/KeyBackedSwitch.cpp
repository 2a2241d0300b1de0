/*
 * Publishes a stored boolean key as a feature switch, following changes to the key, while trust is
 * looked up only on construction and in askTrust.
 */
#include "vesk/settings/KeyBackedSwitch.h"

#include "vesk/core/Defaults.h"

namespace vesk {

KeyBackedSwitch::KeyBackedSwitch(Pref::BoolKey key, std::function<bool()> trusted, QObject* parent)
    : QObject(parent), m_key(key), m_isTrusted(std::move(trusted)), m_enabled(Defaults::standard().read(key)),
      m_trusted(m_isTrusted ? m_isTrusted() : true)
{
    connect(&Defaults::standard(), &Defaults::changed, this, [this](const QString& changed) {
        if (changed == Pref::keyName(m_key.name))
            m_enabled.setIfChanged(Defaults::standard().read(m_key));
    });
}

void KeyBackedSwitch::setEnabled(bool on)
{
    // Published before the write, so the change handler then finds an equal value and doesn't
    // publish it twice.
    m_enabled.setIfChanged(on);
    Defaults::standard().write(m_key, on);
}

void KeyBackedSwitch::askTrust() { m_trusted.setIfChanged(m_isTrusted ? m_isTrusted() : true); }

} // namespace vesk
