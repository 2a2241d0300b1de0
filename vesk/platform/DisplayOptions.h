#pragma once

#include <QObject>

namespace vesk {

// The desktop's accessibility display options: whether the user asked for less motion (animations
// switched off) and less transparency (high contrast). Reads answer at once from what the backend
// last heard; `changed` arrives on the main thread after either value changed.
class DisplayOptions : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~DisplayOptions() override = default;

    virtual bool reduceMotion() const = 0;
    virtual bool reduceTransparency() const = 0;

signals:
    void changed();
};

} // namespace vesk
