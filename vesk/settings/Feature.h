/*
 * Holds the Status pane's content as plain values: groups contain features, and a feature contains
 * one status. Build a status through its static functions, which pair a case with the fields it
 * uses, so a permission comes only with needs. Equality is memberwise down to the nested status,
 * so two whole lists can be compared to see whether anything changed.
 */
#pragma once

#include "vesk/core/CapabilityState.h"

#include <QColor>
#include <QList>
#include <QString>

#include <optional>

namespace vesk {

// One row of the Status pane: a feature and whether it works here.
struct Feature {
    struct Status {
        enum class Case { needs, off, later, unavailable, ready };
        Case kind = Case::ready;
        std::optional<Permission> permission; // needs only
        QString text;                         // all but ready

        static Status needs(Permission p, QString text) { return {Case::needs, std::move(p), std::move(text)}; }
        static Status off(QString text) { return {Case::off, std::nullopt, std::move(text)}; }
        static Status later(QString text) { return {Case::later, std::nullopt, std::move(text)}; }
        static Status unavailable(QString text) { return {Case::unavailable, std::nullopt, std::move(text)}; }
        // The member defaults already mean ready, with no permission and empty text.
        static Status ready() { return {}; }
        bool operator==(const Status&) const = default;
    };

    QString name;
    QString how;
    QString symbol;
    QColor tint;
    Status status;
    std::optional<QString> appBundleID;

    bool operator==(const Feature&) const = default;
};

struct FeatureGroup {
    QString title;
    QString symbol;
    QColor tint;
    QList<Feature> features;

    bool operator==(const FeatureGroup&) const = default;
};

QString toString(Feature::Status::Case c);

} // namespace vesk
