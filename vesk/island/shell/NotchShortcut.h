#pragma once

#include "vesk/platform/GlobalHotKey.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace vesk {

// The one system-wide shortcut that toggles the island, chosen by "notch.shortcut" from four
// fixed combinations (anything else is off). Follows the setting on every defaults change; only
// a changed value touches the registration. Main thread only.
class NotchShortcut final : public QObject {
    Q_OBJECT
public:
    struct Row {
        QString value;
        QString label; // as traced
        HotKeyCombination combination;
        QString shown; // as the keyboard names the keys ("Ctrl+Alt+Space")
    };
    // The row of a setting value (compared exactly); none for "off" and anything unknown.
    static std::optional<Row> row(const QString& value);

    NotchShortcut(GlobalHotKey& hotKey, std::function<void()> action, QObject* parent = nullptr);
    ~NotchShortcut() override;

    void reload();
    QString current() const { return m_current; }
    // Why the chosen shortcut does nothing ("Another program already uses Ctrl+Alt+Space."); empty
    // when it works or is off.
    QString refusal() const;

private:
    GlobalHotKey& m_hotKey;
    std::function<void()> m_action;
    QString m_current;
    int m_status = GlobalHotKey::ok;
    QMetaObject::Connection m_observer;
};

} // namespace vesk
