#pragma once

#include "vesk/core/Published.h"

#include <QString>

namespace vesk {

// The phase of a file drag over the notch. The window controller's drag sensing writes it; the
// island presenter turns it into the drop surfaces.
class DropModel {
public:
    enum class Phase {
        none,     // no drag
        approach, // a drag approaches the notch
        zones,    // the drag is over the notch and the drop zones show
    };

    DropModel() = default;
    DropModel(const DropModel&) = delete;
    DropModel& operator=(const DropModel&) = delete;

    Published<Phase>& phase() { return m_phase; }
    const Published<Phase>& phase() const { return m_phase; }

private:
    Published<Phase> m_phase{Phase::none};
};

QString toString(DropModel::Phase phase);

} // namespace vesk
