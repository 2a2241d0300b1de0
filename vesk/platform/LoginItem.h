#pragma once

#include <QString>

#include <optional>

namespace vesk {

// Whether this application starts when the user logs in.
class LoginItem {
public:
    virtual ~LoginItem() = default;
    virtual bool isEnabled() const = 0;
    // Each answers none on success, else a sentence for the user saying why it failed.
    virtual std::optional<QString> enable() = 0;
    virtual std::optional<QString> disable() = 0;
};

} // namespace vesk
