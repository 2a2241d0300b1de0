#include "vesk/home/views/ClipPreview.h"

#include "vesk/core/StoredFile.h"
#include "vesk/island/drawing/FileIcon.h"
#include "vesk/island/drawing/VeskStyle.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace vesk::HomeUI {

namespace {

constexpr int previewDecodeLimitMB = 256;
// Enough of a text to fill the view many times over: measuring more changes nothing.
constexpr qsizetype measuredCharacters = 6000;

QFont previewFont()
{
    QFont font;
    font.setPointSizeF(12);
    return font;
}

// The entry's picture file: a regular file (never through a link) of at most the image cap.
std::optional<QByteArray> readImageFile(const QString& path)
{
    StoredFile::Read read = StoredFile::read(path, ClipboardStore::maxImageBytes);
    if (auto* bytes = std::get_if<QByteArray>(&read))
        return std::move(*bytes);
    return std::nullopt;
}

// The picture in `bytes` shrunk to fit `within`; the header's size is checked before anything is
// decoded, so a picture that would not fit the decode limit is no picture.
QImage decodeWithin(const QByteArray& bytes, const QSize& within)
{
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    QImageReader::setAllocationLimit(previewDecodeLimitMB);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty() || qint64(size.width()) * size.height() * 4 > qint64(previewDecodeLimitMB) * 1024 * 1024)
        return {};
    if (size.width() > within.width() || size.height() > within.height())
        reader.setScaledSize(size.scaled(within, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    return reader.read();
}

QColor previewWhite(double opacity)
{
    QColor c(Qt::white);
    c.setAlphaF(opacity);
    return c;
}

} // namespace

QSize ClipPreview::fitted(const QSize& image, const QSize& box)
{
    if (image.isEmpty())
        return {};
    return image.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

int ClipPreview::textHeight(const QString& text)
{
    const QFontMetricsF metrics(previewFont());
    const QRectF measured = metrics.boundingRect(QRectF(0, 0, textWidth - 8, 1e6), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop,
                                                 text.left(measuredCharacters));
    // The text view's own document margin above and below.
    const double height = std::max(measured.height(), metrics.lineSpacing()) + 8;
    return std::min(int(std::ceil(height)), maxTextHeight);
}

QImage ClipPreview::fullImage(const ClipboardStore::Item& item, const std::optional<QString>& historyFolder, const QSize& within)
{
    const auto* image = std::get_if<ClipboardStore::Item::Image>(&item.content);
    if (!image)
        return {};
    if (historyFolder)
        if (const auto bytes = readImageFile(QDir(*historyFolder).filePath(ClipboardStore::imageFileName(item.id)))) {
            QImage full = decodeWithin(*bytes, within);
            if (!full.isNull())
                return full;
        }
    return decodeWithin(image->thumbnail, within);
}

ClipPreview::ClipPreview(const ClipboardStore::Item& item, std::optional<QString> historyFolder, QWidget* parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint)
{
    // The click that closes the popup over its own button must not reopen it.
    setAttribute(Qt::WA_NoMouseReplay);
    setAttribute(Qt::WA_DeleteOnClose);
    setAccessibleName(QStringLiteral("Preview"));
    setPalette(VeskStyle::materialPalette()); // the text's scroll bar too
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSizeConstraint(QLayout::SetFixedSize);
    QPalette palette;
    palette.setColor(QPalette::Text, Qt::white);
    palette.setColor(QPalette::WindowText, Qt::white);
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Window, Qt::transparent);

    if (const auto* text = std::get_if<ClipboardStore::Item::Text>(&item.content)) {
        m_text = new QPlainTextEdit(this);
        m_text->setPlainText(text->text);
        m_text->setReadOnly(true);
        m_text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        m_text->setFont(previewFont());
        m_text->setPalette(palette);
        m_text->setFrameShape(QFrame::NoFrame);
        m_text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_text->setFixedSize(textWidth, textHeight(text->text));
        column->addWidget(m_text);
    } else if (std::holds_alternative<ClipboardStore::Item::Image>(item.content)) {
        const double dpr = devicePixelRatioF();
        const QImage picture = fullImage(item, historyFolder, maxImage * dpr);
        if (!picture.isNull()) {
            const QSize shown = fitted(picture.size(), maxImage);
            QPixmap pixmap = QPixmap::fromImage(picture.scaled(shown * dpr, Qt::KeepAspectRatio, Qt::SmoothTransformation));
            pixmap.setDevicePixelRatio(dpr);
            m_picture = new QLabel(this);
            m_picture->setPixmap(pixmap);
            m_picture->setFixedSize(shown);
            column->addWidget(m_picture);
        }
    } else {
        const auto& files = std::get<ClipboardStore::Item::Files>(item.content);
        auto* list = new QWidget(this);
        list->setFixedWidth(filesWidth);
        auto* rows = new QVBoxLayout(list);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(6);
        for (const QUrl& url : files.urls) {
            auto* row = new QHBoxLayout;
            row->setSpacing(6);
            auto* icon = new QLabel(list);
            icon->setFixedSize(fileIconSide, fileIconSide);
            icon->setPixmap(fileIconAt(url.toLocalFile(), fileIconSide, devicePixelRatioF()));
            icon->setScaledContents(true);
            auto* name = new QLabel(QFileInfo(url.path()).fileName(), list);
            name->setFont(previewFont());
            name->setPalette(palette);
            name->setTextFormat(Qt::PlainText);
            row->addWidget(icon);
            row->addWidget(name, 1);
            rows->addLayout(row);
            m_fileRows.append(name);
        }
        column->addWidget(list);
    }
}

void ClipPreview::popUpAbove(const QRect& anchor)
{
    adjustSize();
    QPoint at(anchor.center().x() - width() / 2, anchor.top() - 6 - height());
    if (QScreen* screen = QGuiApplication::screenAt(anchor.center())) {
        const QRect area = screen->availableGeometry();
        at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() + 1 - width())));
        // No room above: below the anchor instead.
        if (at.y() < area.top())
            at.setY(anchor.bottom() + 6);
    }
    move(at);
    show();
}

void ClipPreview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), QColor(30, 30, 32));
    painter.setPen(QPen(previewWhite(0.14), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

void ClipPreview::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ClipPreview::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    emit closed();
}

} // namespace vesk::HomeUI
