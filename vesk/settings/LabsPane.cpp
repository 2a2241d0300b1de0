/*
 * Builds the Labs pane: a hero, a switch bound to the floating island key, and one row for each
 * registered provider that requires Labs. Everything is made in the constructor from the
 * registry's state at that moment. The feature switches write straight back to the registry, which
 * is held by reference and so must outlive the pane.
 */
#include "vesk/settings/LabsPane.h"

#include "vesk/core/CapabilityRegistry.h"
#include "vesk/settings/FormSection.h"
#include "vesk/settings/IconTile.h"
#include "vesk/settings/PaneForm.h"
#include "vesk/settings/SettingRows.h"
#include "vesk/settings/SettingSwitch.h"
#include "vesk/settings/SettingsHero.h"
#include "vesk/settings/SettingsStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace vesk {

QString LabsPane::featureLabel(const CapabilityProvider& provider)
{
    QStringList titles;
    for (Capability c : provider.capabilities())
        titles << title(c);
    // Sorting keeps the label the same whatever order the provider lists its capabilities in:
    // titles B and A give "A, B".
    std::sort(titles.begin(), titles.end());
    return titles.join(QStringLiteral(", "));
}

LabsPane::LabsPane(CapabilityRegistry& registry, QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* form = new PaneForm(QStringLiteral("Labs"), this);
    layout->addWidget(form);
    form->addHero(new SettingsHero(
        QStringLiteral("Labs"),
        QStringLiteral("Experiments that may change with a desktop update — each turns itself off if it stops working."),
        QStringLiteral("flask.fill"), QColor(122, 107, 255)));

    FormSection* trials = form->addSection();
    trials->setPlainHeader(QStringLiteral("Trials"));
    trials->addRow(SettingRows::row(
        SettingRows::label(QStringLiteral("Floating island"),
                           QStringLiteral("vesk floats as an island at the top of the screen. Off: a slim bar along "
                                          "the top edge.")),
        SettingRows::boundSwitch(this, Pref::trialDynamicIsland)));

    FormSection* features = form->addSection();
    features->setPlainHeader(QStringLiteral("Features"));
    // Counts only providers that need Labs, so the placeholder also appears when the registry
    // holds nothing but ordinary ones.
    bool any = false;
    for (const auto& provider : registry.providers()) {
        if (!provider->requiresLabs())
            continue;
        any = true;
        const QString id = provider->id();
        auto* label = new QWidget;
        auto* row = new QHBoxLayout(label);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(12);
        row->addWidget(new IconTile(QStringLiteral("flask.fill"), SettingsStyle::indigo, 26, label));
        auto* text = new QLabel(featureLabel(*provider), label);
        SettingsStyle::styleLabel(*text, 13, QFont::Medium);
        row->addWidget(text, 1);
        // The position is read once and not observed, so a change made elsewhere shows only when
        // the pane is built again. The handler keeps its own copy of the id, because it runs long
        // after the loop has ended.
        auto* sw = SettingRows::plainSwitch(this, registry.labsEnabled().value().count(id) > 0,
                                            [&registry, id](bool on) { registry.setLabEnabled(id, on); });
        sw->setObjectName(id);
        features->addRow(SettingRows::row(label, sw));
    }
    if (!any) {
        auto* none = new QLabel(QStringLiteral("No Labs features right now."));
        none->setObjectName(QStringLiteral("noFeatures"));
        SettingsStyle::styleLabel(*none, 13, QFont::Normal, SettingsStyle::secondary(*this));
        features->addRow(none);
    }
}

} // namespace vesk
