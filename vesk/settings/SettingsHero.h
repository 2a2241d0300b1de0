#pragma once

#include <QColor>
#include <QWidget>

namespace vesk {

// The header every pane starts with: a 44-point tile, the title over the subtitle, and an optional
// view at the trailing end.
class SettingsHero final : public QWidget {
    Q_OBJECT
public:
    SettingsHero(const QString& title, const QString& subtitle, const QString& symbol, const QColor& tint,
                 QWidget* trailing = nullptr, QWidget* parent = nullptr);
};

} // namespace vesk
