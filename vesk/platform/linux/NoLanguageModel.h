#pragma once

#include "vesk/platform/LanguageModel.h"

namespace vesk {

// Linux offers no on-device model to the desktop: never available, so replies are quick replies only.
class NoLanguageModel final : public LanguageModel {
public:
    bool isAvailable() const override { return false; }
    void respond(const Request&, std::function<void(Answer)> done) override
    {
        done(Error{QStringLiteral("no on-device language model")});
    }
    void prewarm(const QString&) override {}
};

} // namespace vesk
