#pragma once

#include "vesk/core/ActivityController.h"
#include "vesk/core/Published.h"
#include "vesk/system/filetray/AirDropSender.h"

namespace vesk {

class ActivityManager;
class FileTray;
class Sharing;

// Mirrors the tray's item count into the one live activity "fileTray" and performs its actions:
// "airdropAll", "clear" and "remove:" + an item identifier.
class FileTrayController final : public ActivityController {
public:
    FileTrayController(FileTray& tray, ActivityManager& manager, Sharing& sharing, AirDropSender::Result onAirDrop);
    ~FileTrayController() override;

    void perform(const QString& actionID, const Activity& activity) override;
    AirDropSender& airDrop() { return m_airDrop; }

private:
    void sync(qsizetype count);

    FileTray& m_tray;
    ActivityManager& m_manager;
    AirDropSender m_airDrop;
    Subscription m_items;
};

} // namespace vesk
