#pragma once

#include <QWidget>

#include "vesk/core/Published.h"
#include "vesk/onboarding/PermissionCenter.h"

#include <QStringList>
#include <QWidget>

#include <map>
#include <memory>
#include <optional>

class QVBoxLayout;

namespace vesk {

class AnimatedValue;
class AnimationEngine;

// "Permissions": the four permissions, why each is needed and whether it is on, with "Allow" where
// it is not. A thin view over the center, rebuilt whenever it publishes. A permission this desktop
// doesn't gate reads "On" and says so. A row whose guidance or status changes moves to its new
// height on the shared spring, its new state fading in.
class PermissionsPane final : public QWidget {
    Q_OBJECT
public:
    // `engine` drives the rows' motion; without one the pane runs its own.
    explicit PermissionsPane(PermissionCenter& center, AnimationEngine* engine = nullptr, QWidget* parent = nullptr);
    ~PermissionsPane() override;

private:
    struct RowState {
        bool guided = false;
        std::optional<PermissionStatus> status;
        bool operator==(const RowState&) const = default;
    };
    void scheduleRebuild();
    void rebuild();
    void animateRow(PermissionKind kind, QWidget* row, int fromHeight, bool fadeState);

    PermissionCenter& m_center;
    AnimationEngine* m_engine;
    bool m_rebuildQueued = false;
    std::map<PermissionKind, RowState> m_shown;
    std::map<PermissionKind, int> m_heights;
    std::map<PermissionKind, std::unique_ptr<AnimatedValue>> m_motion;
    QWidget* m_rows;
    QVBoxLayout* m_rowLayout;
    Subscription m_status;
    Subscription m_guiding;
    QStringList m_traced; // what the rows said when last traced
};

} // namespace vesk
