#pragma once

#include "vesk/core/Pill.h"

#include <QByteArray>
#include <QColor>
#include <QString>
#include <QUrl>

#include <optional>
#include <variant>

namespace vesk {

// Festive occasions a notification can celebrate; a pill shows the matching particle overlay.
namespace Celebration {
enum class Kind { birthday, diwali, eid, christmas, newYear, holi, love, petals, autumn, hanukkah, lunarNewYear, confetti };
QString toString(Kind kind);
} // namespace Celebration

// The colour of a tint: white for neutral, otherwise the palette colour of the same name.
QColor color(Tint tint);

// Everything a compact pill shows, as one value compared field by field.
struct PillContent {
    // The picture at the pill's leading end.
    class Lead {
    public:
        enum class Case { thumbnail, symbol, art, appIcon, battery, logo };

        struct Thumbnail {
            QUrl url;
            bool operator==(const Thumbnail&) const = default;
        };
        struct Symbol {
            QString name;
            Tint tint = Tint::neutral;
            bool operator==(const Symbol&) const = default;
        };
        struct Art {
            std::optional<QByteArray> data;
            bool operator==(const Art&) const = default;
        };
        struct AppIcon {
            std::optional<QString> bundleID;
            bool operator==(const AppIcon&) const = default;
        };
        struct Battery {
            double level = 0; // 0 to 1
            bool charging = false;
            Tint tint = Tint::neutral;
            bool operator==(const Battery&) const = default;
        };
        struct Logo {
            bool operator==(const Logo&) const = default;
        };

        using Value = std::variant<Thumbnail, Symbol, Art, AppIcon, Battery, Logo>;

        Lead() : m_value(Logo{}) {}
        static Lead thumbnail(const QUrl& url) { return Lead(Thumbnail{url}); }
        static Lead symbol(const QString& name, Tint tint) { return Lead(Symbol{name, tint}); }
        static Lead art(std::optional<QByteArray> data) { return Lead(Art{std::move(data)}); }
        static Lead appIcon(std::optional<QString> bundleID) { return Lead(AppIcon{std::move(bundleID)}); }
        static Lead battery(double level, bool charging, Tint tint) { return Lead(Battery{level, charging, tint}); }
        static Lead logo() { return Lead(Logo{}); }

        Case kind() const { return Case(m_value.index()); }
        const Value& value() const { return m_value; }
        template <class T>
        const T* as() const { return std::get_if<T>(&m_value); }

        bool operator==(const Lead&) const = default;

    private:
        explicit Lead(Value v) : m_value(std::move(v)) {}
        Value m_value;
    };

    QString id;                          // activity identifier or engine pill UUID; attachment key
    Lead lead;
    QString title;
    std::optional<QString> subtitle;
    std::optional<QColor> ambient;       // tints the glass and the lead glow; none = neutral
    std::optional<PillTrailingButton> trailing;
    std::optional<QString> trailingActionID; // sent by the trailing button of an activity pill
    bool leadWiggle = false;
    bool leadGlow = false;
    std::optional<Celebration::Kind> celebrate;
    std::optional<QUrl> dragURL;         // the pill can be dragged out as this file
    // The attached picture of `id`, where there is one, shows at the trailing end; off where the
    // lead already shows that picture.
    bool showsAttachment = true;

    bool operator==(const PillContent&) const = default;
};

QString toString(PillContent::Lead::Case c);

} // namespace vesk
