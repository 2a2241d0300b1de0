#pragma once

#include "vesk/platform/Sharing.h"

namespace vesk {

// E-mail through xdg-email, which opens the user's preferred mail program with a new message.
class XdgEmailSharing final : public Sharing {
public:
    QString emailUnavailableReason() const override;
    bool composeEmail(const QString& subject, const QString& attachmentPath) override;
};

} // namespace vesk
