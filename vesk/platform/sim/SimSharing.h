#pragma once

#include "vesk/platform/Sharing.h"

#include <optional>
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

    // AirDrop: unavailable while the reason is set; else each send answers `airDropError`
    // (nothing: sent) at once, or when `holdAirDrop` is set, at finishAirDrop().
    QString airDropReason;
    std::optional<int> airDropError;
    bool holdAirDrop = false;
    std::vector<QStringList> airDropped;
    std::vector<AirDropDone> heldAirDrops;

    QString airDropUnavailableReason() const override { return airDropReason; }
    void sendByAirDrop(const QStringList& paths, AirDropDone done) override
    {
        airDropped.push_back(paths);
        heldAirDrops.push_back(std::move(done));
        if (!holdAirDrop)
            finishAirDrop();
    }
    void finishAirDrop()
    {
        for (auto& done : std::exchange(heldAirDrops, {}))
            done(airDropError);
    }

    QString emailUnavailableReason() const override { return unavailableReason; }
    bool composeEmail(const QString& subject, const QString& attachmentPath) override
    {
        composed.push_back({subject, attachmentPath});
        return unavailableReason.isEmpty() && composeSucceeds;
    }
};

} // namespace vesk
