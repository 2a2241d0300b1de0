#pragma once

#include "vesk/platform/GlobalHotKey.h"

#include <optional>
#include <set>
#include <vector>

namespace vesk {

// Hot keys for a test: combinations other applications hold, the calls made, and presses.
class SimGlobalHotKey final : public GlobalHotKey {
    Q_OBJECT
public:
    using GlobalHotKey::GlobalHotKey;

    int registerHotKey(const HotKeyCombination& combination) override;
    void unregisterHotKey() override;
    bool isRegistered() const override { return m_registered.has_value(); }

    std::optional<HotKeyCombination> registered() const { return m_registered; }
    // Another application holds the combination: registering it answers `taken`.
    void holdElsewhere(const HotKeyCombination& combination) { m_heldElsewhere.push_back(combination); }
    // The user presses a combination; only the registered one is announced.
    void press(const HotKeyCombination& combination);

    int registerCalls() const { return m_registerCalls; }
    int unregisterCalls() const { return m_unregisterCalls; }

private:
    std::optional<HotKeyCombination> m_registered;
    std::vector<HotKeyCombination> m_heldElsewhere;
    int m_registerCalls = 0;
    int m_unregisterCalls = 0;
};

} // namespace vesk
