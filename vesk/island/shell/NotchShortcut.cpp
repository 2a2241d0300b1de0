#include "vesk/island/shell/NotchShortcut.h"

#include "vesk/core/Defaults.h"
#include "vesk/core/MainThread.h"
#include "vesk/core/PreferenceKeys.h"
#include "vesk/island/model/IslandTrace.h"

#include <QPointer>

namespace vesk {

std::optional<NotchShortcut::Row> NotchShortcut::row(const QString& value)
{
    // Command is the Super key, option Alt.
    static const Row rows[] = {
        {QStringLiteral("optcmdN"), QStringLiteral("⌥⌘N"), {0x6e, Qt::AltModifier | Qt::MetaModifier}},
        {QStringLiteral("ctrlOptSpace"), QStringLiteral("⌃⌥Space"), {0x20, Qt::ControlModifier | Qt::AltModifier}},
        {QStringLiteral("optCmdP"), QStringLiteral("⌥⌘P"), {0x70, Qt::AltModifier | Qt::MetaModifier}},
        {QStringLiteral("ctrlOptCmdN"), QStringLiteral("⌃⌥⌘N"),
         {0x6e, Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier}},
    };
    for (const Row& r : rows)
        if (r.value == value)
            return r;
    return std::nullopt;
}

NotchShortcut::NotchShortcut(GlobalHotKey& hotKey, std::function<void()> action, QObject* parent)
    : QObject(parent), m_hotKey(hotKey), m_action(std::move(action))
{
    // The action runs on a later turn, never inside the key handler.
    connect(&m_hotKey, &GlobalHotKey::pressed, this, [this] {
        postToMain(this, [self = QPointer<NotchShortcut>(this)] {
            if (self && self->m_action)
                self->m_action();
        });
    });
    m_observer = connect(&Defaults::standard(), &Defaults::changed, this, [this] { reload(); });
    reload();
}

NotchShortcut::~NotchShortcut()
{
    disconnect(m_observer);
    if (m_hotKey.isRegistered())
        m_hotKey.unregisterHotKey();
}

void NotchShortcut::reload()
{
    const QString value = Defaults::standard().read(Pref::notchShortcut);
    if (value == m_current)
        return;
    m_current = value;
    if (m_hotKey.isRegistered())
        m_hotKey.unregisterHotKey();
    const auto r = row(value);
    if (!r)
        return;
    const int status = m_hotKey.registerHotKey(r->combination);
    Trace::shortcutRegistered(r->label, status);
}

} // namespace vesk
