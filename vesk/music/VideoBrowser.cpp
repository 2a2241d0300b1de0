/*
 * Holds the table of scriptable browsers, wraps page scripts in the AppleScript form each one
 * takes, and turns web hosts into display names.
 */
#include "vesk/music/VideoBrowser.h"

namespace vesk {

// The script lands between double quotes, so an unescaped quote in it would end the AppleScript
// string early.
QString VideoBrowser::run(const QString& javaScript) const
{
    if (form == ScriptForm::safari)
        return QStringLiteral("do JavaScript \"") + javaScript + QStringLiteral("\" in t");
    return QStringLiteral("execute t javascript \"") + javaScript + QLatin1Char('"');
}

const QList<VideoBrowser>& VideoBrowser::all()
{
    // Built on the first call and shared afterwards, so the returned reference stays valid.
    static const QList<VideoBrowser> browsers = [] {
        const QString chromiumSetting = QStringLiteral(" › View › Developer › Allow JavaScript from Apple Events");
        // The Chromium browsers differ only in name and identifier; the setting's path starts with
        // the name, as in "Chrome › View › Developer".
        auto chromium = [&](const char* name, const char* bundleID) {
            const QString n = QString::fromLatin1(name);
            return VideoBrowser{n, QString::fromLatin1(bundleID), n + chromiumSetting, ScriptForm::chromium};
        };
        return QList<VideoBrowser>{
            {QStringLiteral("Safari"), QStringLiteral("com.apple.Safari"),
             QStringLiteral("Safari › Settings › Advanced › Show features for web developers, then Develop › Allow "
                            "JavaScript from Apple Events"),
             ScriptForm::safari},
            chromium("Chrome", "com.google.Chrome"),
            chromium("Brave", "com.brave.Browser"),
            chromium("Edge", "com.microsoft.edgemac"),
            chromium("Arc", "company.thebrowser.Browser"),
            chromium("Vivaldi", "com.vivaldi.Vivaldi"),
        };
    }();
    return browsers;
}

QString siteName(const QString& host)
{
    QString h = host;
    if (h.startsWith(QLatin1String("www.")))
        h.remove(0, 4);
    if (h.startsWith(QLatin1String("m.")))
        h.remove(0, 2);
    if (h.contains(QLatin1String("youtube")))
        return h.startsWith(QLatin1String("music.")) ? QStringLiteral("YouTube Music") : QStringLiteral("YouTube");
    if (h.contains(QLatin1String("soundcloud")))
        return QStringLiteral("SoundCloud");
    if (h.contains(QLatin1String("spotify")))
        return QStringLiteral("Spotify");
    // Skipping empty parts ensures the first label has a character to read; a host of dots alone,
    // or an empty one, is returned as it is.
    const QStringList pieces = h.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return h;
    const QString& first = pieces.first();
    // Upper-case the first character, which may be a surrogate pair.
    const qsizetype length = first.at(0).isHighSurrogate() && first.size() > 1 ? 2 : 1;
    return first.left(length).toUpper() + first.mid(length);
}

} // namespace vesk
