#pragma once

#include "vesk/platform/PointerClicks.h"

#include <QList>

namespace vesk {

// Records every click; answers `delivered`.
class SimPointerClicks final : public PointerClicks {
public:
    bool click(QPointF point) override
    {
        clicks.append(point);
        return delivered;
    }

    QList<QPointF> clicks;
    bool delivered = true;
};

} // namespace vesk
