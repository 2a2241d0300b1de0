#pragma once

#include "vesk/core/Published.h"

#include <QHash>
#include <QString>

#include <variant>

namespace vesk {

// The outcome of the last reply of each notification activity and the text it tried to send. The
// card's reply field and the retry pill read it; the notification actions write it. One instance,
// owned by the composition root. Main thread only.
class ReplyStatus final {
public:
    struct Sent {
        bool operator==(const Sent&) const = default;
    };
    struct Failed {
        QString text; // shown to the user
        bool operator==(const Failed&) const = default;
    };
    using State = std::variant<Sent, Failed>;

    // Activity id → outcome; views redraw when it changes.
    Published<QHash<QString, State>> states;
    // Activity id → the last reply text (not published).
    QHash<QString, QString> texts;

    void setState(const QString& id, State state)
    {
        auto next = states.value();
        next.insert(id, std::move(state));
        states.set(std::move(next));
    }
    void clearState(const QString& id)
    {
        if (!states.value().contains(id))
            return;
        auto next = states.value();
        next.remove(id);
        states.set(std::move(next));
    }
};

} // namespace vesk
