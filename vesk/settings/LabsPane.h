#pragma once

#include <QString>
#include <QWidget>

#include <memory>

namespace vesk {

class CapabilityProvider;
class CapabilityRegistry;

// "Labs": the Dynamic Island trial switch and one switch per provider that serves only when the
// user opts in for this run.
class LabsPane final : public QWidget {
    Q_OBJECT
public:
    explicit LabsPane(CapabilityRegistry& registry, QWidget* parent = nullptr);

    // The titles of the provider's capabilities, sorted and joined by ", ".
    static QString featureLabel(const CapabilityProvider& provider);
};

} // namespace vesk
