#pragma once

#include "vesk/core/ActivityController.h"
#include "vesk/core/ActivityManager.h"
#include "vesk/core/Published.h"
#include "vesk/core/SystemEvent.h"
#include "vesk/platform/FileOpener.h"
#include "vesk/platform/Pasteboard.h"

#include <QUrl>

namespace vesk {

// Turns each new screenshot into the "screenshot" activity and carries out its actions: copy the
// picture to the clipboard, open it for markup, save a copy to the Desktop, move it to the Trash.
class ScreenshotActivityController final : public ActivityController {
public:
    ScreenshotActivityController(ActivityManager& manager, Pasteboard& pasteboard, FileOpener& opener);
    ~ScreenshotActivityController() override;

    void handle(const SystemEvent& event);
    void perform(const QString& actionID, const Activity& activity) override;

    // Grows by one each time a picture reached the clipboard, so a view confirms only real copies.
    Published<quint64>& copies() { return m_copies; }

    static Activity screenshotActivity(const QUrl& url, const QDateTime& date);
    static ActivityLifecycle lifecycle();
    // The activity's file lies directly in the Desktop folder.
    static bool isOnDesktop(const Activity& activity);

private:
    void copy(const QString& path);
    void save(const QString& path, const Activity& activity);

    ActivityManager& m_manager;
    Pasteboard& m_pasteboard;
    FileOpener& m_opener;
    Published<quint64> m_copies{0};
    Subscription m_registration; // this kind's slot in the manager, given back when we go
};

} // namespace vesk
