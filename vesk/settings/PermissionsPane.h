#pragma once

#include <QWidget>

#include "vesk/core/Published.h"

#include <QWidget>

class QVBoxLayout;

namespace vesk {

class PermissionCenter;

// "Permissions": the four permissions, why each is needed and whether it is on, with "Allow" where
// it is not. A thin view over the center, rebuilt whenever it publishes. A permission this desktop
// doesn't gate reads "On" and says so.
class PermissionsPane final : public QWidget {
    Q_OBJECT
public:
    explicit PermissionsPane(PermissionCenter& center, QWidget* parent = nullptr);

private:
    void rebuild();

    PermissionCenter& m_center;
    QWidget* m_rows;
    QVBoxLayout* m_rowLayout;
    Subscription m_status;
    Subscription m_guiding;
};

} // namespace vesk
