/*
 * Lays out a pane's header as one row: tile, texts, then the trailing view if there is one. The
 * texts take all the spare width, so the tile and the trailing view stay at the edges, and the
 * subtitle wraps when space is short.
 */
#include "vesk/settings/SettingsHero.h"

#include "vesk/settings/IconTile.h"
#include "vesk/settings/SettingsStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace vesk {

SettingsHero::SettingsHero(const QString& title, const QString& subtitle, const QString& symbol, const QColor& tint,
                           QWidget* trailing, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("hero"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 8, 0, 8);
    row->setSpacing(14);
    auto* tile = new IconTile(symbol, tint, 44, this);
    tile->setObjectName(QStringLiteral("heroTile"));
    row->addWidget(tile, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* titleLabel = new QLabel(title, this);
    titleLabel->setObjectName(QStringLiteral("heroTitle"));
    SettingsStyle::styleLabel(*titleLabel, 15, QFont::DemiBold);
    auto* subtitleLabel = new QLabel(subtitle, this);
    subtitleLabel->setObjectName(QStringLiteral("heroSubtitle"));
    subtitleLabel->setWordWrap(true);
    SettingsStyle::styleLabel(*subtitleLabel, 12, QFont::Normal, SettingsStyle::secondary(*this));
    texts->addWidget(titleLabel);
    texts->addWidget(subtitleLabel);
    row->addLayout(texts, 1);
    row->addSpacing(12);
    if (trailing) {
        // The hero takes the view as its child, so it is deleted with the hero; a null view leaves
        // only the 12-pixel gap.
        trailing->setParent(this);
        row->addWidget(trailing, 0, Qt::AlignVCenter);
    }
}

} // namespace vesk
