// A clip card's preview popup, the icons of copied files and the glow of the earlier list's cards.
#include "tests/home/ClipboardTestSupport.h"
#include "vesk/home/views/ClipCard.h"
#include "vesk/home/views/ClipPreview.h"
#include "vesk/home/views/ClipboardTab.h"
#include "vesk/home/views/PreviewButton.h"
#include "vesk/island/drawing/RowButtonStyle.h"
#include "vesk/island/views/PointerGlow.h"

#include <QApplication>
#include <QIcon>
#include <QPlainTextEdit>
#include <QLabel>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace vesk::test::clip_preview_test {

using HomeUI::ClipCard;
using HomeUI::ClipPreview;
using Item = ClipboardStore::Item;

namespace {

void settle()
{
    for (int i = 0; i < 4; ++i)
        QCoreApplication::processEvents();
}

Item text(const QString& copied) { return Item{QUuid::createUuid(), Item::Text(copied), ClipboardRig::noon(), std::nullopt, false}; }
Item image(const QByteArray& thumbnail) { return Item{QUuid::createUuid(), Item::Image{thumbnail}, ClipboardRig::noon(), std::nullopt, false}; }
Item files(const QList<QUrl>& urls) { return Item{QUuid::createUuid(), Item::Files{urls}, ClipboardRig::noon(), std::nullopt, false}; }

std::unique_ptr<ClipCard> card(const Item& item, bool canPin = true)
{
    auto made = std::make_unique<ClipCard>(item, false, canPin, [] {}, [] {}, [] { return ClipboardRig::noon(); }, nullptr);
    made->resize(392, made->heightForWidth(392));
    made->show();
    settle();
    return made;
}

void hover(QWidget* widget)
{
    QEnterEvent enter(QPointF(20, 10), widget->mapToGlobal(QPointF(20, 10)), widget->mapToGlobal(QPointF(20, 10)));
    QCoreApplication::sendEvent(widget, &enter);
    settle();
}

QColor centreOf(const QPixmap& pixmap) { return pixmap.toImage().pixelColor(pixmap.width() / 2, pixmap.height() / 2); }

QImage renderWidget(QWidget& widget)
{
    QImage out(widget.size(), QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::black);
    widget.render(&out, QPoint(), QRegion(), QWidget::DrawChildren);
    return out;
}

} // namespace

TEST(ClipPreview, TheEyeOpensTheWholeTextAndAClickOutsideOrEscapeClosesIt)
{
    ClipboardRig rig;
    auto earlierCard = card(text("short"), false);
    hover(earlierCard.get());
    ASSERT_TRUE(earlierCard->previewButton());
    EXPECT_FALSE(earlierCard->previewButton()->isHidden()) << "the eye shows under the pointer";
    EXPECT_EQ(earlierCard->pinButton(), nullptr) << "an earlier card offers no pin";

    const QString longText = QString("line of copied text\n").repeated(400);
    auto longCard = card(text(longText));
    longCard->move(40, 400); // room above it for the popup
    settle();
    hover(longCard.get());
    ASSERT_FALSE(longCard->pinButton()->isHidden());
    EXPECT_LT(longCard->pinButton()->geometry().right(), longCard->previewButton()->geometry().left())
        << "the pin comes before the eye";

    HomeUI::PreviewButton* eye = longCard->previewButton();
    QTest::mouseClick(eye->button(), Qt::LeftButton, {}, eye->button()->rect().center());
    settle();
    ASSERT_TRUE(eye->shown());
    QPointer<ClipPreview> popup = eye->preview();
    EXPECT_TRUE(popup->windowFlags().testFlag(Qt::Popup));
    ASSERT_TRUE(popup->textView());
    EXPECT_EQ(popup->textView()->toPlainText(), longText) << "the whole text as stored, not the card's preview";
    EXPECT_EQ(popup->textView()->width(), ClipPreview::textWidth);
    EXPECT_EQ(popup->textView()->height(), ClipPreview::maxTextHeight);
    EXPECT_LT(popup->geometry().bottom(), eye->mapToGlobal(QPoint(0, 0)).y()) << "above its button";

    // Escape in the text closes it.
    QTest::keyClick(popup->textView(), Qt::Key_Escape);
    settle();
    EXPECT_FALSE(eye->shown());
    EXPECT_TRUE(popup.isNull() || !popup->isVisible());

    // Reopened, a click outside it closes it.
    eye->toggle();
    settle();
    ASSERT_TRUE(eye->shown());
    popup = eye->preview();
    QTest::mouseClick(popup, Qt::LeftButton, {}, QPoint(-20, popup->height() + 30));
    settle();
    EXPECT_FALSE(eye->shown());

    // A short text gives a short popup.
    EXPECT_LT(ClipPreview::textHeight("short"), 40);
}

TEST(ClipPreview, AnImageShowsItsFileFittedElseTheThumbnail)
{
    ClipboardRig rig;
    QDir().mkpath(rig.history());
    const QByteArray thumbnail = pngBytes(240, 60, Qt::blue);
    const QSize box = ClipPreview::maxImage;
    struct Case {
        const char* name;
        std::function<void(const QString& path)> file; // writes the entry's image file
        QColor colour;
    };
    const QList<Case> cases{
        {"the full-size file", [](const QString& path) {
             QFile f(path);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write(pngBytes(1000, 250, Qt::red));
         }, Qt::red},
        {"no file", [](const QString&) {}, Qt::blue},
        {"a file that is no picture", [](const QString& path) {
             QFile f(path);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write("not an image");
         }, Qt::blue},
        {"a link to a picture elsewhere", [&rig](const QString& path) {
             const QString elsewhere = rig.history("../elsewhere.png");
             QFile f(elsewhere);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write(pngBytes(1000, 250, Qt::red));
             f.close();
             ASSERT_TRUE(QFile::link(elsewhere, path));
         }, Qt::blue},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Item entry = image(thumbnail);
        c.file(rig.history(ClipboardStore::imageFileName(entry.id)));
        const QImage shown = ClipPreview::fullImage(entry, rig.history(), box);
        ASSERT_FALSE(shown.isNull());
        EXPECT_LE(shown.width(), box.width()) << "decoded no larger than shown";
        EXPECT_EQ(shown.pixelColor(shown.width() / 2, shown.height() / 2), c.colour);
        ClipPreview popup(entry, rig.history());
        ASSERT_TRUE(popup.picture());
        EXPECT_EQ(popup.picture()->size(), QSize(320, 80)) << "fitted within 320 × 240";
    }
    EXPECT_EQ(ClipPreview::fitted(QSize(100, 400), box), QSize(60, 240));
    EXPECT_EQ(ClipPreview::fitted(QSize(24, 6), box), QSize(320, 80)) << "a small picture is shown at the popup's size";

    // Neither a file nor a thumbnail that decodes: only the padding.
    ClipPreview nothing(image("junk"), rig.history());
    EXPECT_FALSE(nothing.picture());
}

TEST(ClipPreview, FilesShowTheirThemeIconsOrTheDocGlyph)
{
    QTemporaryDir themes;
    const QString theme = themes.filePath("vesk-test");
    QDir().mkpath(theme + "/32x32/mimetypes");
    QDir().mkpath(theme + "/32x32/places");
    QFile index(theme + "/index.theme");
    ASSERT_TRUE(index.open(QIODevice::WriteOnly));
    index.write("[Icon Theme]\nName=vesk-test\nDirectories=32x32/mimetypes,32x32/places\n\n"
                "[32x32/mimetypes]\nSize=32\nContext=MimeTypes\nType=Fixed\n\n"
                "[32x32/places]\nSize=32\nContext=Places\nType=Fixed\n");
    index.close();
    const auto icon = [](const QString& path, QColor colour) {
        QImage img(32, 32, QImage::Format_ARGB32);
        img.fill(colour);
        ASSERT_TRUE(img.save(path, "PNG"));
    };
    icon(theme + "/32x32/mimetypes/text-plain.png", Qt::red);
    icon(theme + "/32x32/places/inode-directory.png", Qt::green);
    const QStringList oldPaths = QIcon::themeSearchPaths();
    const QString oldTheme = QIcon::themeName();
    QIcon::setThemeSearchPaths({themes.path()});
    QIcon::setThemeName("vesk-test");

    QTemporaryDir dir;
    QFile notes(dir.filePath("notes.txt"));
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("plain words\n");
    notes.close();
    QDir().mkpath(dir.filePath("folder"));
    QFile blob(dir.filePath("blob.vesk-unknown"));
    ASSERT_TRUE(blob.open(QIODevice::WriteOnly));
    blob.write(QByteArray("\x01\x02\x03\x00\x05", 5));
    blob.close();
    struct Case {
        const char* name;
        QString path;
        QColor colour;
    };
    const QList<Case> cases{
        {"text file", dir.filePath("notes.txt"), Qt::red},
        {"folder", dir.filePath("folder"), Qt::green},
        {"unknown content: the doc glyph", dir.filePath("blob.vesk-unknown"), QColor(0, 0, 0, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QPixmap pixmap = ClipCard::fileIcon(QUrl::fromLocalFile(c.path));
        ASSERT_FALSE(pixmap.isNull());
        EXPECT_EQ(pixmap.size(), QSize(28, 28));
        if (c.colour.alpha()) {
            EXPECT_EQ(centreOf(pixmap), c.colour);
        } else {
            // The glyph's outline is white; its middle stays clear.
            const QImage drawn = pixmap.toImage();
            int white = 0;
            for (int y = 0; y < drawn.height(); ++y)
                for (int x = 0; x < drawn.width(); ++x)
                    white += drawn.pixelColor(x, y).alpha() > 100 && drawn.pixelColor(x, y).red() > 200 ? 1 : 0;
            EXPECT_GT(white, 20);
        }
    }

    // The card draws the first file's icon; the popup lists every file with its own.
    const Item entry = files({QUrl::fromLocalFile(dir.filePath("notes.txt")), QUrl::fromLocalFile(dir.filePath("folder"))});
    auto filesCard = card(entry);
    const QImage drawn = renderWidget(*filesCard);
    EXPECT_EQ(drawn.pixelColor(11 + 14, 11 + 14), QColor(Qt::red));
    ClipPreview popup(entry, std::nullopt);
    ASSERT_EQ(popup.fileRows().size(), 2);
    EXPECT_EQ(popup.fileRows()[0]->text(), "notes.txt");
    EXPECT_EQ(popup.fileRows()[1]->text(), "folder");

    QIcon::setThemeSearchPaths(oldPaths);
    QIcon::setThemeName(oldTheme);
}

TEST(ClipPreview, EarlierCardsCarryThePointerGlowCurrentOnesTheirRows)
{
    ClipboardRig rig;
    rig.record("one");
    rig.record("two");
    rig.store->moveToEarlier(rig.items().first());
    HomeUI::ClipboardTab current(*rig.store, false, [] {}, [] { return ClipboardRig::noon(); }, rig.scheduler, nullptr);
    current.resize(392, 300);
    current.show();
    settle();
    ASSERT_EQ(current.cards().size(), 1);
    EXPECT_EQ(current.cards().first()->pointerGlow(), nullptr) << "a current card's row glows";

    HomeUI::ClipboardTab earlier(*rig.store, true, [] {}, [] { return ClipboardRig::noon(); }, rig.scheduler, nullptr);
    earlier.resize(392, 300);
    earlier.show();
    settle();
    ASSERT_EQ(earlier.cards().size(), 1);
    ClipCard* earlierCard = earlier.cards().first();
    PointerGlow* glow = earlierCard->pointerGlow();
    ASSERT_TRUE(glow);
    EXPECT_EQ(glow->color(), ClipCard::accent());
    EXPECT_EQ(glow->geometry(), earlierCard->rect());
    QMouseEvent move(QEvent::MouseMove, QPointF(60, 20), earlierCard->mapToGlobal(QPointF(60, 20)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(earlierCard, &move);
    settle();
    ASSERT_TRUE(glow->pointer());
    EXPECT_EQ(*glow->pointer(), QPointF(60, 20));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(earlierCard, &leave);
    settle();
    EXPECT_FALSE(glow->pointer());
}

} // namespace vesk::test::clip_preview_test
