#pragma once

#include "vesk/platform/Sharing.h"

#include <vector>

namespace vesk {

// Sharing with a settable outcome; records every message it was asked to compose.
class SimSharing final : public Sharing {
public:
    struct Email {
        QString subject;
        QString attachmentPath;
        bool operator==(const Email&) const = default;
    };

    QString unavailableReason;   // empty: e-mail can be composed
    bool composeSucceeds = true;
    std::vector<Email> composed;

    QString emailUnavailableReason() const override { return unavailableReason; }
    bool composeEmail(const QString& subject, const QString& attachmentPath) override
    {
        composed.push_back({subject, attachmentPath});
        return unavailableReason.isEmpty() && composeSucceeds;
    }
};

} // namespace vesk
