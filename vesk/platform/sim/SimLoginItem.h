#pragma once

#include "vesk/platform/LoginItem.h"

namespace vesk {

// In memory; `failure` makes every change fail with that text and leaves the state alone.
class SimLoginItem final : public LoginItem {
public:
    bool enabled = false;
    std::optional<QString> failure;
    int changes = 0;

    bool isEnabled() const override { return enabled; }
    std::optional<QString> enable() override { return change(true); }
    std::optional<QString> disable() override { return change(false); }

private:
    std::optional<QString> change(bool on)
    {
        ++changes;
        if (failure)
            return failure;
        enabled = on;
        return std::nullopt;
    }
};

} // namespace vesk
