#pragma once

#include <QWidget>

#include "vesk/core/Published.h"
#include "vesk/settings/Checks.h"
#include "vesk/settings/SettingsServices.h"

#include <QWidget>

#include <QStringList>

#include <memory>

class QVBoxLayout;

namespace vesk {

// "Status": every feature, grouped, with whether it works here and why not; refreshed each time
// the pane is shown and whenever the application becomes active.
class CapabilitiesPane final : public QWidget {
    Q_OBJECT
public:
    CapabilitiesPane(const SettingsServices& services, QWidget* parent = nullptr);
    ~CapabilitiesPane() override;

    const Checks& checks() const { return m_checks; }
    StatusRules::Inputs inputs() const;
    void refresh();

private:
    void render();

    const SettingsServices& m_services;
    Checks m_checks;
    std::unique_ptr<ChecksRefresher> m_refresher;
    QVBoxLayout* m_content = nullptr;
    Subscription m_states;
    std::vector<Subscription> m_switches;
    QStringList m_traced; // the summary and the features not ready, when last traced
};

} // namespace vesk
