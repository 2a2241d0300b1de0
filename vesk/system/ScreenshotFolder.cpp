#include "vesk/system/ScreenshotFolder.h"

#include "vesk/core/Defaults.h"
#include "vesk/core/FileLocations.h"

#include <QDir>
#include <QFile>
#include <QUrl>

#include <iterator>

namespace vesk {

ScreenshotTool screenshotToolFor(const QString& currentDesktop)
{
    const QStringList names = currentDesktop.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    for (const QString& raw : names) {
        const QString name = raw.trimmed();
        if (name.compare(QLatin1String("GNOME"), Qt::CaseInsensitive) == 0)
            return ScreenshotTool::gnomeShell;
        if (name.compare(QLatin1String("KDE"), Qt::CaseInsensitive) == 0)
            return ScreenshotTool::spectacle;
    }
    return ScreenshotTool::other;
}

QString spectacleSaveFolder(const QString& configText, const QString& pictures, const QString& home)
{
    // Newest first: Plasma 6, then the 22.04 settings, then the releases before them.
    struct Key {
        QLatin1String group;
        QLatin1String name;
    };
    static const Key keys[] = {{QLatin1String("ImageSave"), QLatin1String("imageSaveLocation")},
                               {QLatin1String("Save"), QLatin1String("defaultSaveLocation")},
                               {QLatin1String("General"), QLatin1String("default-save-location")}};
    QString values[std::size(keys)];
    // Plasma 6's default when no location is set: this folder's name, translated, in the pictures folder.
    QString translatedFolder;
    QString group;
    for (QString line : configText.split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            group = line.mid(1, line.size() - 2);
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        QString key = line.left(eq).trimmed();
        const bool expand = key.endsWith(QLatin1String("[$e]"));
        if (const qsizetype bracket = key.indexOf(QLatin1Char('[')); bracket > 0)
            key.truncate(bracket); // flags such as [$e]
        if (group == QLatin1String("ImageSave") && key == QLatin1String("translatedScreenshotsFolder"))
            translatedFolder = line.mid(eq + 1).trimmed();
        for (std::size_t i = 0; i < std::size(keys); ++i)
            if (group == keys[i].group && key == keys[i].name) {
                QString value = line.mid(eq + 1).trimmed();
                if (expand || value.startsWith(QLatin1String("$HOME")))
                    value.replace(QLatin1String("$HOME"), home);
                values[i] = value;
            }
    }
    for (const QString& value : values) {
        if (value.isEmpty())
            continue;
        QString path;
        if (value.startsWith(QLatin1String("file:"))) {
            const QUrl url(value);
            if (!url.isLocalFile())
                continue;
            path = url.toLocalFile();
        } else if (value.contains(QLatin1String("://"))) {
            continue; // a remote place: nothing to watch here
        } else {
            path = value;
        }
        if (path == QLatin1String("~") || path.startsWith(QLatin1String("~/")))
            path = home + path.mid(1);
        if (QDir::isAbsolutePath(path))
            return QDir::cleanPath(path);
    }
    // One folder's name only: anything else would point outside the pictures folder.
    if (!translatedFolder.isEmpty() && !translatedFolder.contains(QLatin1Char('/')) && translatedFolder != QLatin1String(".")
        && translatedFolder != QLatin1String(".."))
        return pictures + QLatin1Char('/') + translatedFolder;
    return pictures;
}

QString spectacleSettingsFile() { return FileLocations::configHome() + QStringLiteral("/spectaclerc"); }

QString screenshotFolder()
{
    QString location = Defaults::screenCapture().read(Pref::ScreenCapture::location);
    if (!location.isEmpty()) {
        if (location == QLatin1String("~") || location.startsWith(QLatin1String("~/")))
            location = FileLocations::homeDir() + location.mid(1);
        return QDir::cleanPath(location);
    }
    const QString pictures = FileLocations::picturesDir();
    const QString shots = pictures + QStringLiteral("/Screenshots");
    switch (screenshotToolFor(qEnvironmentVariable("XDG_CURRENT_DESKTOP"))) {
    case ScreenshotTool::gnomeShell:
        return shots;
    case ScreenshotTool::spectacle: {
        QFile config(spectacleSettingsFile());
        const QString text = config.open(QIODevice::ReadOnly | QIODevice::Text) ? QString::fromUtf8(config.read(1 << 20))
                                                                                 : QString();
        return spectacleSaveFolder(text, pictures, FileLocations::homeDir());
    }
    case ScreenshotTool::other:
        break;
    }
    return QDir(shots).exists() ? shots : FileLocations::desktopDir();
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
