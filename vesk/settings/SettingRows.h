#pragma once

#include "vesk/core/PreferenceKeys.h"

#include <QList>
#include <QPair>
#include <QString>

#include <functional>

class QComboBox;
class QWidget;

namespace vesk {

class SettingSwitch;

// The rows the panes are made of. Controls bound to a key show the stored value (the key's default
// when absent or of another type), store every change at once and follow changes by other writers.
namespace SettingRows {

// Two lines: the title at 13 pt medium over the caption at 11.5 pt, wrapping, never truncated.
QWidget* label(const QString& title, const QString& caption);
// A label and a trailing control in one row.
QWidget* row(QWidget* label, QWidget* control);

SettingSwitch* boundSwitch(QWidget* owner, const Pref::BoolKey& key);
// A switch whose value and change go through the caller (a controller's switch).
SettingSwitch* plainSwitch(QWidget* owner, bool on, std::function<void(bool)> changed);

struct Choice {
    QString label;
    QString value; // empty: a separator
};
inline Choice separator() { return {}; }
// A pop-up bound to `key`; `absentShows` is what it shows while the key is absent (the key's
// default when empty). `shownAs` turns a stored value into the choice that means the same here
// (unset: itself). A stored value that is no choice selects nothing.
QComboBox* boundPicker(QWidget* owner, const Pref::TextKey& key, const QList<Choice>& choices,
                       const QString& absentShows = {}, std::function<QString(const QString&)> shownAs = {});
// The choice index a value selects, -1 for none.
int indexOf(const QList<Choice>& choices, const QString& value);

} // namespace SettingRows
} // namespace vesk
