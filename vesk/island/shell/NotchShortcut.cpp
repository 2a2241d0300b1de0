/*
 * Keeps one global hot key in step with the shortcut setting. A settings change leads to reload(),
 * which releases the old combination and registers the new one; a press is posted to the main
 * thread and then runs the action. The value and the registration status are kept so that
 * refusal() can explain a failure later.
 */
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
        {QStringLiteral("optcmdN"), QStringLiteral("⌥⌘N"), {0x6e, Qt::AltModifier | Qt::MetaModifier},
         QStringLiteral("Alt+Super+N")},
        {QStringLiteral("ctrlOptSpace"), QStringLiteral("⌃⌥Space"), {0x20, Qt::ControlModifier | Qt::AltModifier},
         QStringLiteral("Ctrl+Alt+Space")},
        {QStringLiteral("optCmdP"), QStringLiteral("⌥⌘P"), {0x70, Qt::AltModifier | Qt::MetaModifier},
         QStringLiteral("Alt+Super+P")},
        {QStringLiteral("ctrlOptCmdN"), QStringLiteral("⌃⌥⌘N"),
         {0x6e, Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier}, QStringLiteral("Ctrl+Alt+Super+N")},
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
        // The guarded pointer covers a shortcut destroyed between the key press and the posted
        // turn.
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
    // The hot key is only referenced and may outlive this object, so its registration is given up
    // here.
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
    // Reset first, so that a refusal of the previous combination does not stick to a value that
    // registers nothing.
    m_status = GlobalHotKey::ok;
    // The old combination is released before the new value is looked up, so choosing "off" also
    // frees it.
    if (m_hotKey.isRegistered())
        m_hotKey.unregisterHotKey();
    const auto r = row(value);
    if (!r)
        return;
    m_status = m_hotKey.registerHotKey(r->combination);
    Trace::shortcutRegistered(r->label, m_status);
}

QString NotchShortcut::refusal() const
{
    const auto r = row(m_current);
    if (!r || m_status == GlobalHotKey::ok)
        return {};
    // Any other failure status is reported as a key the keyboard cannot type.
    if (m_status == GlobalHotKey::taken)
        return QStringLiteral("Another program already uses ") + r->shown + QStringLiteral(" — choose another.");
    return QStringLiteral("This keyboard can’t type ") + r->shown + QStringLiteral(" — choose another.");
}

} // namespace vesk
