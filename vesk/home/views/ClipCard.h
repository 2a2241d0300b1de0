#pragma once

#include "vesk/core/Clock.h"
#include "vesk/home/ClipboardStore.h"
#include "vesk/island/motion/AnimationEngine.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <functional>

namespace vesk {
class PointerGlow;
class RowButton;
}

namespace vesk::HomeUI {

// One clipboard history entry as a glass card: what was copied (text lines, a thumbnail or the
// files), and a footer with the kind, the age, the pin mark and either "Copied" or, under the
// pointer, the pin and preview buttons. A click anywhere else on the card puts the entry back.
class PreviewButton;

class ClipCard final : public QWidget {
    Q_OBJECT
public:
    static constexpr double radius = 14; // max(panel radius − 18, 10)
    static constexpr double footerHeight = 14;
    static constexpr double measureWidth = 370;
    static QColor accent();       // 191, 90, 242
    static QColor copiedGreen();  // 48, 209, 88
    static QFont textFont();      // the system font at 12.5 pt

    // Trimmed, the first 400 characters, the lines joined by single blanks.
    static QString previewText(const QString& text);
    // The font's line height rounded up to a whole point.
    static double lineHeight();
    // Lines (1 to 3) the preview text takes; measured once per entry.
    static int lineCount(const ClipboardStore::Item& item);
    static double contentHeight(const ClipboardStore::Item& item);
    static QString kindSymbol(const ClipboardStore::Item& item);
    // The icon of a copied file at 28 points, by the type of its content; fetched once per path.
    static QPixmap fileIcon(const QUrl& url, double devicePixelRatio = 1);

    ClipCard(ClipboardStore::Item item, bool copied, bool canPin, std::function<void()> copy, std::function<void()> pin,
             Clock now, AnimationEngine* engine, QWidget* parent = nullptr);

    const ClipboardStore::Item& item() const { return m_item; }
    bool copied() const { return m_copied; }
    // The copy mark moves from card to card without building them again.
    void setCopied(bool copied);
    bool hovering() const { return m_hovering; }
    RowButton* pinButton() const { return m_pin; }
    PreviewButton* previewButton() const { return m_preview; }
    // A card that cannot be swiped carries the pointer's glow itself.
    void setPointerGlow(const QColor& color);
    PointerGlow* pointerGlow() const { return m_glow; }

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void setHovering(bool hovering);
    void placeButtons();
    void paintPreview(QPainter& painter, const QRectF& box) const;
    void paintFooter(QPainter& painter, const QRectF& box) const;

    ClipboardStore::Item m_item;
    bool m_copied;
    bool m_canPin;
    std::function<void()> m_copy;
    Clock m_now;
    bool m_hovering = false;
    bool m_pressed = false;
    QImage m_thumbnail;
    AnimationEngine* m_engine;
    RowButton* m_pin = nullptr;
    PreviewButton* m_preview = nullptr;
    PointerGlow* m_glow = nullptr;
};

} // namespace vesk::HomeUI
