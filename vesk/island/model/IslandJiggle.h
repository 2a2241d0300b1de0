#pragma once

#include <QObject>

namespace vesk {

// The process-wide "vesk.island.jiggle" notification: anything may post it (a finished timer does);
// the island answers with its absorb pulse.
class IslandJiggle final : public QObject {
    Q_OBJECT
public:
    static IslandJiggle& center();
    void post() { emit jiggle(); }

signals:
    void jiggle();
};

} // namespace vesk
