#pragma once

#include "vesk/core/ActivityPayload.h"

#include <QWidget>

#include <functional>

namespace vesk {

class AnimationEngine;

// The row of capsule chips under a notification's message: "Open link" for the body's first web or
// mail link, then one chip per action of the posting application. Each sends its action text.
class NotificationActionChips final : public QWidget {
    Q_OBJECT
public:
    static constexpr double rowHeight = 28;

    NotificationActionChips(const NotificationInfo& info, std::function<void(const QString& action)> perform,
                            AnimationEngine* engine, QWidget* parent = nullptr);

    // The chips' titles, in order.
    QStringList titles() const;
};

} // namespace vesk
