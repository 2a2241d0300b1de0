#include "vesk/home/views/ClipCard.h"

#include "vesk/home/views/PreviewButton.h"
#include "vesk/island/drawing/FileIcon.h"
#include "vesk/island/drawing/GlassTile.h"
#include "vesk/island/drawing/NotchShape.h"
#include "vesk/island/drawing/RowButtonStyle.h"
#include "vesk/island/drawing/Symbols.h"
#include "vesk/island/views/ClearableRow.h"
#include "vesk/island/views/PointerGlow.h"

#include <QCache>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QHash>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace vesk::HomeUI {

namespace {

constexpr double cardPadding = 11;
constexpr double cardTopPadding = 11;
constexpr double cardBottomPadding = 9;
constexpr double cardSpacing = 7;
constexpr int cardMaxCachedCounts = 2000;
constexpr double fileIconSide = 28;
constexpr double hoverButtonSpacing = 4;

QHash<QUuid, int>& lineCache()
{
    static QHash<QUuid, int> cache;
    return cache;
}

QFont sized(double points, QFont::Weight weight)
{
    QFont font;
    font.setPointSizeF(points);
    font.setWeight(weight);
    return font;
}

QString filesText(const QList<QUrl>& urls)
{
    const QString first = QFileInfo(urls.first().path()).fileName();
    if (urls.size() == 1)
        return first;
    return first + QStringLiteral(" and ") + QString::number(urls.size() - 1) + QStringLiteral(" more");
}

} // namespace

QColor ClipCard::accent() { return QColor(191, 90, 242); }
QColor ClipCard::copiedGreen() { return QColor(48, 209, 88); }
QFont ClipCard::textFont() { return sized(12.5, QFont::Normal); }

QString ClipCard::previewText(const QString& text)
{
    const QString head = text.trimmed().left(400);
    return head.split(QLatin1Char('\n'), Qt::SkipEmptyParts).join(QLatin1Char(' '));
}

double ClipCard::lineHeight()
{
    static const double height = std::ceil(QFontMetricsF(textFont()).lineSpacing());
    return height;
}

int ClipCard::lineCount(const ClipboardStore::Item& item)
{
    const auto* text = std::get_if<ClipboardStore::Item::Text>(&item.content);
    if (!text)
        return 1;
    auto& cache = lineCache();
    if (const auto found = cache.constFind(item.id); found != cache.constEnd())
        return *found;
    const QRectF measured = QFontMetricsF(textFont())
                                .boundingRect(QRectF(0, 0, measureWidth, 1e6), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop,
                                              previewText(text->text));
    const int count = std::clamp(int(std::ceil(measured.height() / lineHeight())), 1, 3);
    if (cache.size() > cardMaxCachedCounts)
        cache.clear();
    cache.insert(item.id, count);
    return count;
}

double ClipCard::contentHeight(const ClipboardStore::Item& item)
{
    if (std::holds_alternative<ClipboardStore::Item::Image>(item.content))
        return 64;
    if (std::holds_alternative<ClipboardStore::Item::Files>(item.content))
        return 28;
    return lineCount(item) * lineHeight();
}

QString ClipCard::kindSymbol(const ClipboardStore::Item& item)
{
    if (std::holds_alternative<ClipboardStore::Item::Image>(item.content))
        return QStringLiteral("photo");
    if (std::holds_alternative<ClipboardStore::Item::Files>(item.content))
        return QStringLiteral("doc");
    const QUrl url(std::get<ClipboardStore::Item::Text>(item.content).text.trimmed(), QUrl::StrictMode);
    if (url.isValid() && url.scheme().startsWith(QStringLiteral("http")))
        return QStringLiteral("link");
    return QStringLiteral("text.alignleft");
}

QPixmap ClipCard::fileIcon(const QUrl& url, double dpr)
{
    // Evicted by count; main thread only.
    static QCache<QPair<QString, double>, QPixmap> cache(256);
    const QPair<QString, double> key(url.path(), dpr);
    if (const QPixmap* cached = cache.object(key))
        return *cached;
    const QPixmap icon = fileIconAt(url.toLocalFile(), int(fileIconSide), dpr);
    cache.insert(key, new QPixmap(icon));
    return icon;
}

ClipCard::ClipCard(ClipboardStore::Item item, bool copied, bool canPin, std::function<void()> copy, std::function<void()> pin,
                   Clock now, AnimationEngine* engine, QWidget* parent)
    : QWidget(parent),
      m_item(std::move(item)),
      m_copied(copied),
      m_canPin(canPin),
      m_copy(std::move(copy)),
      m_now(std::move(now)),
      m_engine(engine)
{
    setAttribute(Qt::WA_Hover);
    setMouseTracking(true);
    setAccessibleDescription(QStringLiteral("Copies it again"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    if (const auto* image = std::get_if<ClipboardStore::Item::Image>(&m_item.content))
        m_thumbnail = QImage::fromData(image->thumbnail, "PNG");
    if (m_canPin) {
        m_pin = new RowButton(engine, this);
        m_pin->setShape(CircleShape{});
        m_pin->setSymbol(m_item.pinned ? QStringLiteral("pin.slash") : QStringLiteral("pin"));
        m_pin->setAccessibleName(m_item.pinned ? QStringLiteral("Unpin") : QStringLiteral("Pin"));
        m_pin->hide();
        connect(m_pin, &QAbstractButton::clicked, this, [pin = std::move(pin)] {
            if (pin)
                pin();
        });
    }
    m_preview = new PreviewButton(m_item, engine, this);
    m_preview->hide();
}

void ClipCard::setCopied(bool copied)
{
    if (m_copied == copied)
        return;
    m_copied = copied;
    placeButtons();
    update();
}

void ClipCard::setPointerGlow(const QColor& color)
{
    if (m_glow) {
        m_glow->setColor(color);
        return;
    }
    m_glow = new PointerGlow(
        color, [](const QRectF& bounds) { return RoundedRectShape{radius}.path(bounds); }, m_engine, this);
    m_glow->setGeometry(rect());
    m_glow->lower(); // over the glass, under the footer's buttons
    m_glow->show();
}

QSize ClipCard::sizeHint() const { return QSize(400, heightForWidth(400)); }

int ClipCard::heightForWidth(int) const
{
    return int(std::ceil(cardTopPadding + contentHeight(m_item) + cardSpacing + footerHeight + cardBottomPadding));
}

void ClipCard::resizeEvent(QResizeEvent*)
{
    if (m_glow)
        m_glow->setGeometry(rect());
    placeButtons();
}

void ClipCard::placeButtons()
{
    // Right-aligned in the footer: the pin (when the card offers it), then the preview.
    const bool shown = m_hovering && !m_copied;
    const double footerMid = height() - cardBottomPadding - footerHeight / 2;
    double right = width() - cardPadding;
    for (QWidget* button : {static_cast<QWidget*>(m_preview), static_cast<QWidget*>(m_pin)}) {
        if (!button)
            continue;
        const QSize size = button->sizeHint();
        button->setGeometry(int(right - size.width()), int(std::lround(footerMid - size.height() / 2.0)), size.width(), size.height());
        button->setVisible(shown);
        right -= size.width() + hoverButtonSpacing;
    }
}

void ClipCard::setHovering(bool hovering)
{
    if (m_hovering == hovering)
        return;
    m_hovering = hovering;
    placeButtons();
    update();
}

void ClipCard::enterEvent(QEnterEvent*) { setHovering(true); }

void ClipCard::leaveEvent(QEvent*)
{
    setHovering(false);
    if (m_glow)
        m_glow->pointerLeft();
}

void ClipCard::mouseMoveEvent(QMouseEvent* event)
{
    if (m_glow)
        m_glow->pointerMoved(event->position());
    QWidget::mouseMoveEvent(event);
}

void ClipCard::mousePressEvent(QMouseEvent* event)
{
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void ClipCard::mouseReleaseEvent(QMouseEvent* event)
{
    const bool click = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    event->accept();
    if (click && m_copy)
        m_copy();
}

void ClipCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), radius, radius);
    const GlassTile tile{shape};
    tile.paintBackground(painter);
    const QRectF content(cardPadding, cardTopPadding, width() - 2 * cardPadding, contentHeight(m_item));
    paintPreview(painter, content);
    paintFooter(painter, QRectF(cardPadding, height() - cardBottomPadding - footerHeight, width() - 2 * cardPadding, footerHeight));
    tile.paintBorder(painter);
}

void ClipCard::paintPreview(QPainter& painter, const QRectF& box) const
{
    QColor text(Qt::white);
    text.setAlphaF(0.92);
    if (const auto* copiedText = std::get_if<ClipboardStore::Item::Text>(&m_item.content)) {
        painter.setFont(textFont());
        painter.setPen(text);
        const QString shown = QFontMetricsF(textFont()).elidedText(previewText(copiedText->text), Qt::ElideRight,
                                                                   box.width() * 3 - 8);
        painter.drawText(box, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, shown);
    } else if (std::holds_alternative<ClipboardStore::Item::Image>(m_item.content)) {
        if (m_thumbnail.isNull()) {
            QColor faint(Qt::white);
            faint.setAlphaF(0.6);
            Symbols::paint(painter, QStringLiteral("photo"), QRectF(box.left(), box.top() + 21, 22, 22), faint);
            return;
        }
        const double w = m_thumbnail.height() > 0 ? double(m_thumbnail.width()) / m_thumbnail.height() * 64 : 64;
        const QRectF frame(box.left(), box.top(), std::min(w, 240.0), 64);
        QPainterPath clip;
        clip.addRoundedRect(frame, 7, 7);
        painter.save();
        painter.setClipPath(clip);
        painter.drawImage(frame, m_thumbnail);
        painter.restore();
        QColor rim(Qt::white);
        rim.setAlphaF(0.12);
        painter.setPen(QPen(rim, 0.6));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(frame.adjusted(0.3, 0.3, -0.3, -0.3), 7, 7);
    } else {
        const auto& files = std::get<ClipboardStore::Item::Files>(m_item.content);
        painter.drawPixmap(QRectF(box.left(), box.top(), fileIconSide, fileIconSide),
                           fileIcon(files.urls.first(), painter.device()->devicePixelRatioF()), QRectF());
        painter.setFont(sized(12.5, QFont::Medium));
        painter.setPen(text);
        const QRectF line(box.left() + fileIconSide + 9, box.top(), box.width() - fileIconSide - 9, fileIconSide);
        painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter,
                         painter.fontMetrics().elidedText(filesText(files.urls), Qt::ElideRight, int(line.width())));
    }
}

void ClipCard::paintFooter(QPainter& painter, const QRectF& box) const
{
    QColor dim(Qt::white);
    dim.setAlphaF(0.42);
    double x = box.left();
    const double mid = box.center().y();
    Symbols::paint(painter, kindSymbol(m_item), QRectF(x, mid - 4.75, 9.5, 9.5), dim, Symbols::Weight::semibold);
    x += 9.5 + 5;
    const QFont font = sized(10, QFont::Normal);
    painter.setFont(font);
    painter.setPen(dim);
    const QString age = relativeTimeText(m_item.date, m_now());
    const double ageWidth = QFontMetricsF(font).horizontalAdvance(age);
    painter.drawText(QRectF(x, box.top(), ageWidth + 1, box.height()), Qt::AlignLeft | Qt::AlignVCenter, age);
    x += ageWidth + 5;
    if (m_item.pinned)
        Symbols::paint(painter, QStringLiteral("pin.fill"), QRectF(x, mid - 4.5, 9, 9), accent(), Symbols::Weight::semibold);
    if (m_copied) {
        const QFont bold = sized(10, QFont::DemiBold);
        const QString title = QStringLiteral("Copied");
        const double textWidth = QFontMetricsF(bold).horizontalAdvance(title);
        const double right = box.right();
        painter.setFont(bold);
        painter.setPen(copiedGreen());
        painter.drawText(QRectF(right - textWidth - 1, box.top(), textWidth + 1, box.height()), Qt::AlignRight | Qt::AlignVCenter,
                         title);
        Symbols::paint(painter, QStringLiteral("checkmark"), QRectF(right - textWidth - 15, mid - 5, 10, 10), copiedGreen(),
                       Symbols::Weight::semibold);
    }
}

} // namespace vesk::HomeUI
