/*
 * Builds the rows of the settings panes and ties their controls to stored preferences. Bound
 * controls read the store first and connect afterwards; then user changes are written to it, and
 * its changed signal brings other writers' changes back into the control. Each connection has the
 * control as its context, so it ends when the control is deleted. label and row return widgets
 * without a parent, which the caller must place.
 */
#include "vesk/settings/SettingRows.h"

#include "vesk/core/Defaults.h"
#include "vesk/settings/SettingSwitch.h"
#include "vesk/settings/SettingsStyle.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace vesk::SettingRows {

QWidget* label(const QString& title, const QString& caption)
{
    auto* box = new QWidget;
    auto* stack = new QVBoxLayout(box);
    stack->setContentsMargins(0, 4, 0, 4);
    stack->setSpacing(3);
    auto* titleLabel = new QLabel(title, box);
    titleLabel->setObjectName(QStringLiteral("rowTitle"));
    SettingsStyle::styleLabel(*titleLabel, 13, QFont::Medium);
    stack->addWidget(titleLabel);
    if (!caption.isEmpty()) {
        auto* captionLabel = new QLabel(caption, box);
        captionLabel->setObjectName(QStringLiteral("rowCaption"));
        captionLabel->setWordWrap(true);
        SettingsStyle::styleLabel(*captionLabel, 11.5, QFont::Normal, SettingsStyle::secondary(*box));
        stack->addWidget(captionLabel);
    }
    return box;
}

// Takes over both widgets as children. The label gets all the stretch, which pushes the control to
// the trailing edge; without a control the label fills the row.
QWidget* row(QWidget* labelWidget, QWidget* control)
{
    auto* r = new QWidget;
    auto* layout = new QHBoxLayout(r);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    labelWidget->setParent(r);
    layout->addWidget(labelWidget, 1);
    if (control) {
        control->setParent(r);
        layout->addWidget(control, 0, Qt::AlignVCenter);
    }
    return r;
}

SettingSwitch* boundSwitch(QWidget* owner, const Pref::BoolKey& key)
{
    auto* sw = new SettingSwitch(owner);
    const QString name = Pref::keyName(key.name);
    sw->setObjectName(name);
    sw->setChecked(Defaults::standard().read(key));
    QObject::connect(sw, &QAbstractButton::toggled, sw, [key](bool on) {
        // Stops an echo: when another writer sets the key, the switch follows and emits toggled,
        // but the stored value already matches and nothing is written. A key still absent is
        // stored even if the value equals its default.
        if (Defaults::standard().read(key) != on || !Defaults::standard().contains(Pref::keyName(key.name)))
            Defaults::standard().write(key, on);
    });
    QObject::connect(&Defaults::standard(), &Defaults::changed, sw, [sw, key, name](const QString& changed) {
        if (changed == name)
            sw->setChecked(Defaults::standard().read(key));
    });
    return sw;
}

SettingSwitch* plainSwitch(QWidget* owner, bool on, std::function<void(bool)> changed)
{
    auto* sw = new SettingSwitch(owner);
    // Set before connecting, so the starting value isn't reported to the caller as a change.
    sw->setChecked(on);
    QObject::connect(sw, &QAbstractButton::toggled, sw, [changed = std::move(changed)](bool value) {
        if (changed)
            changed(value);
    });
    return sw;
}

// Separators count towards the index but never match: in A, separator, B the value of B gives 2,
// the same position as in the combo box. An empty value gives -1.
int indexOf(const QList<Choice>& choices, const QString& value)
{
    for (int i = 0; i < choices.size(); ++i)
        if (!choices[i].value.isEmpty() && choices[i].value == value)
            return i;
    return -1;
}

QComboBox* boundPicker(QWidget* owner, const Pref::TextKey& key, const QList<Choice>& choices, const QString& absentShows,
                       std::function<QString(const QString&)> shownAs)
{
    auto* combo = new QComboBox(owner);
    const QString name = Pref::keyName(key.name);
    combo->setObjectName(name);
    for (const Choice& c : choices) {
        if (c.value.isEmpty())
            combo->insertSeparator(combo->count());
        else
            combo->addItem(c.label, c.value);
    }
    auto select = [combo, key, name, absentShows, shownAs = std::move(shownAs)] {
        const QString value = !Defaults::standard().contains(name) && !absentShows.isEmpty()
                                  ? absentShows
                                  : Defaults::standard().read(key);
        const QSignalBlocker block(combo);
        combo->setCurrentIndex(combo->findData(shownAs ? shownAs(value) : value));
    };
    select();
    // activated comes only from the user, so select never writes back. It also comes when the
    // shown item is picked again, which stores that choice even if the key was absent until then.
    QObject::connect(combo, &QComboBox::activated, combo, [combo, key](int index) {
        const QString value = combo->itemData(index).toString();
        if (!value.isEmpty())
            Defaults::standard().write(key, value);
    });
    QObject::connect(&Defaults::standard(), &Defaults::changed, combo, [select, name](const QString& changed) {
        if (changed == name)
            select();
    });
    return combo;
}

} // namespace vesk::SettingRows
