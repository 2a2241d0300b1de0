/*
 * Keeps the title, glyph, colour and subtitle of each pane in one switch, info, that the lookup
 * functions read. settingsPaneNamed goes the other way, from title to pane, by trying the panes in
 * allSettingsPanes. A new pane therefore needs an entry in both, and a title of its own, or the
 * lookup would find the earlier pane.
 */
#include "vesk/settings/SettingsPane.h"

#include "vesk/island/drawing/Symbols.h"

namespace vesk {

namespace {

struct PaneInfo {
    const char* title;
    const char* symbol;
    int r, g, b;
    const char* subtitle;
};

PaneInfo info(SettingsPane pane)
{
    switch (pane) {
    case SettingsPane::guide: return {"Gestures", "hand.tap", 10, 155, 255, "How to use the island"};
    case SettingsPane::abilities: return {"Abilities", "sparkles", 209, 88, 255, "What vesk can do"};
    case SettingsPane::permissions: return {"Permissions", "lock.shield", 46, 224, 106, "What vesk may use"};
    case SettingsPane::general: return {"General", "gearshape", 31, 211, 245, "Your preferences"};
    case SettingsPane::capabilities: return {"Status", "square.grid.2x2", 255, 159, 10, "What works here"};
    case SettingsPane::labs: return {"Labs", "flask", 122, 107, 255, "Experiments to try"};
    }
    // A value outside the enum is shown as General.
    return {"General", "gearshape", 31, 211, 245, "Your preferences"};
}

} // namespace

QString title(SettingsPane pane) { return QString::fromUtf8(info(pane).title); }
QString subtitle(SettingsPane pane) { return QString::fromUtf8(info(pane).subtitle); }
QString baseSymbol(SettingsPane pane) { return QString::fromUtf8(info(pane).symbol); }
QString filledSymbol(SettingsPane pane)
{
    // Not every glyph has a filled form ("sparkles"): the plain one stands in.
    const QString filled = baseSymbol(pane) + QStringLiteral(".fill");
    return Symbols::has(filled) ? filled : baseSymbol(pane);
}
QColor tint(SettingsPane pane)
{
    const PaneInfo i = info(pane);
    return QColor(i.r, i.g, i.b);
}

// The match is exact, on the title and not the enumerator: "Status" gives capabilities, while
// "status" and "Capabilities" give none.
std::optional<SettingsPane> settingsPaneNamed(const QString& text)
{
    for (SettingsPane pane : allSettingsPanes)
        if (title(pane) == text)
            return pane;
    return std::nullopt;
}

} // namespace vesk
