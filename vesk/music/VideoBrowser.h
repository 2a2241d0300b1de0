#pragma once

#include <QList>
#include <QString>

namespace vesk {

// A web browser whose tabs can be scripted: media sources and the web messenger run their page
// scripts through it.
struct VideoBrowser {
    enum class ScriptForm { safari, chromium };

    QString name;
    QString bundleID;
    QString javaScriptSetting; // where the user allows page scripting from Apple events
    ScriptForm form = ScriptForm::chromium;

    // The AppleScript expression that evaluates `javaScript` in the tab held by the variable `t`.
    // The source goes in unchanged: callers pass text that is already safe in an AppleScript string.
    QString run(const QString& javaScript) const;

    // The supported browsers, in the order of their media sources.
    static const QList<VideoBrowser>& all();

    bool operator==(const VideoBrowser&) const = default;
};

// The display name of a web host: "YouTube", "SoundCloud", or the host's first label capitalised.
QString siteName(const QString& host);

} // namespace vesk
