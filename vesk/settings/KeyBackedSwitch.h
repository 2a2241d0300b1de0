#pragma once

#include <QObject>

#include "vesk/core/PreferenceKeys.h"
#include "vesk/settings/FeatureSwitch.h"

#include <QObject>

namespace vesk {

// Stands in for a subsystem's switch until that subsystem runs here: the value is the key, stored
// at once and followed when another writer changes it; trust is what `trusted` answers.
class KeyBackedSwitch final : public QObject, public FeatureSwitch {
    Q_OBJECT
public:
    KeyBackedSwitch(Pref::BoolKey key, std::function<bool()> trusted, QObject* parent = nullptr);

    const Published<bool>& enabled() const override { return m_enabled; }
    const Published<bool>& trusted() const override { return m_trusted; }
    void setEnabled(bool on) override;
    void askTrust() override;

private:
    Pref::BoolKey m_key;
    std::function<bool()> m_isTrusted;
    Published<bool> m_enabled;
    Published<bool> m_trusted;
};

} // namespace vesk
