#include "vesk/system/ScreenshotFolder.h"

#include "vesk/core/Defaults.h"
#include "vesk/core/FileLocations.h"

#include <QDir>

namespace vesk {

QString screenshotFolder()
{
    QString location = Defaults::screenCapture().read(Pref::ScreenCapture::location);
    if (!location.isEmpty()) {
        if (location == QLatin1String("~") || location.startsWith(QLatin1String("~/")))
            location = FileLocations::homeDir() + location.mid(1);
        return QDir::cleanPath(location);
    }
    const QString shots = FileLocations::picturesDir() + QStringLiteral("/Screenshots");
    if (QDir(shots).exists())
        return shots;
    return FileLocations::desktopDir();
}

QStringList screenshotNamePrefixes()
{
    QStringList prefixes{
        QStringLiteral("Screenshot"),
        QStringLiteral("Screen Shot"),
        QStringLiteral("Bildschirmfoto"),
        QStringLiteral("Capture d’écran"),
        QStringLiteral("Captura de pantalla"),
        QStringLiteral("Istantanea"),
        QStringLiteral("スクリーンショット"),
        QStringLiteral("截屏"),
        QStringLiteral("Schermafbeelding"),
        QStringLiteral("Skärmavbild"),
    };
    const QString custom = Defaults::screenCapture().read(Pref::ScreenCapture::name);
    if (!custom.isEmpty())
        prefixes.prepend(custom);
    return prefixes;
}

const QSet<QString>& screenshotExtensions()
{
    static const QSet<QString> extensions{QStringLiteral("png"),  QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                          QStringLiteral("heic"), QStringLiteral("tiff"), QStringLiteral("tif"),
                                          QStringLiteral("pdf")};
    return extensions;
}

} // namespace vesk
