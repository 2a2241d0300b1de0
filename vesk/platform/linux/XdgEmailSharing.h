#pragma once

#include "vesk/platform/Sharing.h"

namespace vesk {

// E-mail through xdg-email, which opens the user's preferred mail program with a new message.
// Linux has no AirDrop: sending by AirDrop is unavailable.
class XdgEmailSharing final : public Sharing {
public:
    QString emailUnavailableReason() const override;
    bool composeEmail(const QString& subject, const QString& attachmentPath) override;
    QString airDropUnavailableReason() const override { return QStringLiteral("AirDrop is not available on Linux"); }
    void sendByAirDrop(const QStringList&, AirDropDone) override {}
};

} // namespace vesk
