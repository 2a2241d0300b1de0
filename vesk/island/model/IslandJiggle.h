#pragma once

#include <QObject>

namespace vesk {

// The "vesk.island.jiggle" notification: anything handed the island's services may post it (a
// finished timer does); the island answers with its absorb pulse.
class IslandJiggle final : public QObject {
    Q_OBJECT
public:
    void post() { emit jiggle(); }

signals:
    void jiggle();
};

} // namespace vesk
