#pragma once

#include "vesk/core/ActivityKind.h"
#include "vesk/core/ActivityPayload.h"
#include "vesk/core/ActivityState.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

namespace vesk {

// An action an activity offers. An action whose role is `dismiss` is handled by the manager itself
// and never reaches the kind's controller.
struct ActivityActionItem {
    enum class Role { primary, secondary, destructive, dismiss };

    QString id; // sent back when the action is chosen
    std::optional<QString> title;
    std::optional<QString> symbol;
    Role role = Role::primary;

    bool operator==(const ActivityActionItem&) const = default;
};

QString toString(ActivityActionItem::Role role);
inline size_t qHash(ActivityActionItem::Role role, size_t seed = 0) noexcept { return ::qHash(int(role), seed); }

// The completion line shown while an activity is completed.
struct ActivityCompletion {
    QString title;
    std::optional<QString> subtitle;
    std::optional<QString> trailingActionID;
    std::optional<QString> trailingSymbol;

    bool operator==(const ActivityCompletion&) const = default;
};

// The picture of an activity: a picture file, or a symbol name.
class ActivityArtwork {
public:
    enum class Case { file, symbol };

    static ActivityArtwork file(const QUrl& url) { return ActivityArtwork(Case::file, url, {}); }
    static ActivityArtwork symbol(const QString& name) { return ActivityArtwork(Case::symbol, {}, name); }

    Case kind() const { return m_case; }
    std::optional<QUrl> fileURL() const { return m_case == Case::file ? std::optional(m_url) : std::nullopt; }
    std::optional<QString> symbolName() const { return m_case == Case::symbol ? std::optional(m_symbol) : std::nullopt; }

    bool operator==(const ActivityArtwork&) const = default;

private:
    ActivityArtwork(Case c, QUrl url, QString symbol) : m_case(c), m_url(std::move(url)), m_symbol(std::move(symbol)) {}

    Case m_case;
    QUrl m_url;
    QString m_symbol;
};

// One live or past activity: a plain value that its kind's controller builds and hands to the
// ActivityManager. The manager writes only state, updatedAt, interaction, seen, completion,
// completedAt and reannouncing; every other field belongs to the producer. Equal field by field.
struct Activity {
    QString id; // fixed identifiers ("call", "music", "downloads") for kinds with one live activity
    ActivityKind kind = ActivityKind::notification;
    ActivityCategory category = ActivityCategory::notification;
    QString title;
    std::optional<QString> subtitle;
    QString icon; // symbol name shown when there is no artwork
    std::optional<ActivityArtwork> artwork;
    std::optional<double> progress;
    ActivityState state;
    QDateTime createdAt;
    QDateTime updatedAt;
    QList<ActivityActionItem> actions; // in display order
    ActivityExpiration expiration;
    ActivityInteraction interaction;
    bool seen = false; // the user has had the chance to see it
    std::optional<ActivityPayload> payload;
    std::optional<ActivityCompletion> completion;
    std::optional<QDateTime> completedAt;
    bool reannouncing = false; // running its beats again after resting as active
    bool showsInNotch = false; // may show on the notch's own surfaces

    bool operator==(const Activity&) const = default;
};

} // namespace vesk
