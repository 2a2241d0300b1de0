#include "support/TestSupport.h"
#include "vesk/core/Capability.h"
#include "vesk/core/PreferenceKeys.h"
#include "vesk/island/drawing/Symbols.h"

#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

namespace vesk::test::symbol_test {

using namespace vesk;

TEST(Symbols, EveryNameTheIslandUsesHasAGlyphInsideItsGrid)
{
    // Pill leads and buttons, the quiet-mode pills, the clear button, the battery bolt and the logo.
    const QStringList used{"record.circle", "alarm.fill", "arrow.down.circle.fill", "phone.down.fill", "phone.fill",
                           "phone.arrow.down.left", "bolt.fill", "xmark", "moon.fill", "sun.max.fill", "bell.fill",
                           "tray.full.fill", "checkmark.circle.fill", "timer", "music.note", "camera.viewfinder",
                           "eye", "MenuBarIcon"};
    for (const QString& name : used) {
        ASSERT_TRUE(Symbols::has(name)) << name.toStdString();
        for (auto w : {Symbols::Weight::regular, Symbols::Weight::bold}) {
            const QPainterPath p = Symbols::outline(name, w);
            EXPECT_FALSE(p.isEmpty()) << name.toStdString();
            const QRectF grid(QPointF(0, 0), Symbols::designSize(name));
            EXPECT_TRUE(grid.adjusted(-0.5, -0.5, 0.5, 0.5).contains(p.boundingRect())) << name.toStdString();
        }
    }
    EXPECT_TRUE(Symbols::names().contains("xmark"));
}

TEST(Symbols, PaintsInTheGivenColourAndRefusesUnknownNames)
{
    QImage img(48, 48, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    EXPECT_FALSE(Symbols::paint(p, "no.such.symbol", QRectF(0, 0, 48, 48), Qt::red));
    EXPECT_TRUE(Symbols::paint(p, "checkmark.circle.fill", QRectF(0, 0, 48, 48), QColor(255, 0, 0)));
    p.end();
    // The disc is filled; its check mark is cut out.
    const QColor rim = img.pixelColor(6, 24);
    EXPECT_EQ(rim, QColor(255, 0, 0));
    EXPECT_EQ(qAlpha(img.pixel(1, 1)), 0);
    EXPECT_LT(qAlpha(img.pixel(21, 31)), 60); // the check's corner is a hole in the disc
    // A bolder weight covers more of the grid.
    auto area = [](const QPainterPath& path) {
        QImage m(96, 96, QImage::Format_ARGB32_Premultiplied);
        m.fill(Qt::transparent);
        QPainter mp(&m);
        mp.scale(4, 4);
        mp.fillPath(path, Qt::white);
        mp.end();
        int n = 0;
        for (int y = 0; y < 96; ++y)
            for (int x = 0; x < 96; ++x)
                n += qAlpha(m.pixel(x, y)) > 127;
        return n;
    };
    EXPECT_GT(area(Symbols::outline("xmark", Symbols::Weight::bold)), area(Symbols::outline("xmark")));
}

TEST(Symbols, FitsIntoItsBoxKeepingItsAspect)
{
    const QRectF box(10, 10, 52, 15);
    const QRectF logo = Symbols::path("MenuBarIcon", box).boundingRect();
    EXPECT_NEAR(logo.center().x(), box.center().x(), 0.5);
    EXPECT_LE(logo.height(), 15.01);
    EXPECT_LE(logo.width(), 26.1); // 26 × 15 scaled by 1
    EXPECT_EQ(Symbols::sizeForPointSize("bolt.fill", 8), QSizeF(8, 8));
    EXPECT_TRUE(Symbols::path("xmark", QRectF(0, 0, 0, 10)).isEmpty());
}

namespace {

// Where each symbol name the sources of vesk/ hand to the glyph painter is written ("file:line").
// A symbol name is read from string literals: every dotted lower-case name ("bell.badge.fill",
// "square.grid.2x2") that is not a settings key, an application id, a file or one of the few other
// dotted names below, and a single word ("flask") where the line speaks of a symbol, a glyph or an
// icon, builds a section, feature or round button, whose calls take one, or is a settings pane's row.
QMap<QString, QString> symbolNamesInSources()
{
    static const QRegularExpression literal(QStringLiteral(R"re("((?:[^"\\]|\\.)*)")re"));
    static const QRegularExpression dotted(QStringLiteral(R"(^[a-z][a-z0-9]*(\.[a-z0-9]+)+$)"));
    static const QRegularExpression word(QStringLiteral(R"(^[a-z]+$)"));
    static const QRegularExpression takesSymbol(
        QStringLiteral(R"(ymbol|lyph|\bicon\s*=|\bsection\(|\bfeature\(|\bRound\(|capsuleButton\(|SettingsPane::\w+: return)"));
    static const QSet<QString> idPrefixes{"com", "org", "app", "io", "net", "company", "www", "web", "i", "vesk"};
    static const QSet<QString> fileTypes{"json", "log", "desktop", "pdf", "part", "lock", "png", "img", "txt", "zip"};
    static const QSet<QString> notSymbols{
        "call.incoming", "call.ended", "call.unanswered", // notification categories
        "coreaudio.volume",                               // a provider's id
        "file", "quiet", "symbol",                        // a layer's name, a pill's source, a lead's kind
    };
    QSet<QString> keys;
    for (const Pref::KeyInfo& key : Pref::allKeys())
        keys.insert(QString::fromUtf8(key.name.data(), qsizetype(key.name.size())));

    QMap<QString, QString> found;
    const QString root = QDir(fixtureFile(QStringLiteral("../../vesk"))).absolutePath();
    QDirIterator files(root, {"*.cpp", "*.h"}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        if (path.endsWith(QLatin1String("/island/drawing/Symbols.cpp")))
            continue;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        int number = 0;
        for (const QByteArray& bytes : file.readAll().split('\n')) {
            ++number;
            QString line = QString::fromUtf8(bytes);
            if (const qsizetype comment = line.indexOf(QLatin1String("//")); comment >= 0 && line.left(comment).count(u'"') % 2 == 0)
                line.truncate(comment);
            if (line.trimmed().startsWith(u'*'))
                continue;
            const bool symbolLine = takesSymbol.match(line).hasMatch();
            for (auto it = literal.globalMatch(line); it.hasNext();) {
                const QString text = it.next().captured(1);
                const QStringList parts = text.split(u'.');
                const bool candidate = dotted.match(text).hasMatch()
                                           ? !keys.contains(text) && !idPrefixes.contains(parts.first())
                                                 && !fileTypes.contains(parts.last()) && !parts.contains(QStringLiteral("so"))
                                           : symbolLine && word.match(text).hasMatch();
                if (candidate && !notSymbols.contains(text) && !found.contains(text))
                    found.insert(text, QDir(root).relativeFilePath(path) + u':' + QString::number(number));
            }
        }
    }
    return found;
}

// How many pixels of a 48 × 48 picture the glyph covers at least half.
int coveredPixels(const QString& name)
{
    QImage image(48, 48, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    Symbols::paint(painter, name, QRectF(2, 2, 44, 44), Qt::white);
    painter.end();
    int covered = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            covered += qAlpha(image.pixel(x, y)) >= 128;
    return covered;
}

} // namespace

TEST(Symbols, EverySymbolNameTheSourcesUseDrawsItsGlyph)
{
    QMap<QString, QString> names = symbolNamesInSources();
    // The scan reads the real tree: names from a glyph call, a settings table, a status feature,
    // the tour and a capability row are among them.
    for (const char* known : {"xmark", "flask", "bell.badge.fill", "lock.shield", "waveform", "doc.on.clipboard"})
        EXPECT_TRUE(names.contains(QString::fromLatin1(known))) << known << " was not found: the scan misses names";
    for (const Capability c : allCapabilities())
        names.insert(symbol(c), QStringLiteral("capability ") + title(c));
    for (auto it = names.cbegin(); it != names.cend(); ++it) {
        const std::string where = it.key().toStdString() + " (" + it.value().toStdString() + ")";
        EXPECT_TRUE(Symbols::has(it.key())) << where << " has no glyph";
        const int covered = coveredPixels(it.key());
        EXPECT_GT(covered, 40) << where << " draws nothing to see";
        EXPECT_LT(covered, 44 * 44 * 95 / 100) << where << " is a filled square";
    }
}

} // namespace vesk::test::symbol_test
