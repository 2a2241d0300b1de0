#pragma once

#include "vesk/platform/Accessibility.h"

#include <QList>
#include <QPointF>
#include <QString>

#include <optional>

namespace vesk {

// One reading of a call alert: who calls and which controls answer, decline or end the call.
struct CallBanner {
    struct Option {
        QString label;  // the text after "Name:" on the first line of the action name
        QString action; // the full action name to perform
    };

    QString name = QStringLiteral("Incoming call");
    std::optional<QString> detail;
    std::optional<AXElement> answer;
    std::optional<AXElement> decline;
    std::optional<AXElement> menu;
    QList<Option> options;
    std::optional<AXElement> end;
    QString answerAction = QStringLiteral("AXPress");
    // The caller came from the alert's own description or from its picture, not its inner elements;
    // `alert` and the points are then the handles for acting on it.
    bool unreadable = false;
    std::optional<QPointF> acceptPoint; // from the alert's top-left corner, in points
    std::optional<QPointF> declinePoint;
    std::optional<AXElement> alert;
};

// What text recognition of a call alert's picture made of it.
struct CallAlertReading {
    QString name;
    std::optional<QString> detail;
    std::optional<QPointF> acceptPoint;
    std::optional<QPointF> declinePoint;
};

} // namespace vesk
