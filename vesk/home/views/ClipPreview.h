#pragma once

#include "vesk/home/ClipboardStore.h"

#include <QImage>
#include <QWidget>

#include <optional>

class QLabel;
class QPlainTextEdit;

namespace vesk::HomeUI {

// The whole of one clipboard entry in a popup window above the card: the full text (scrolling,
// selectable), the full-size picture read from the entry's image file, or the list of files with
// their icons. A click outside it or Escape closes it.
class ClipPreview final : public QWidget {
    Q_OBJECT
public:
    static constexpr int padding = 12;
    static constexpr int textWidth = 320;
    static constexpr int maxTextHeight = 240;
    static constexpr QSize maxImage{320, 240};
    static constexpr int filesWidth = 260;
    static constexpr int fileIconSide = 18;

    // `historyFolder`: where the entry's image file is; none: the thumbnail alone.
    ClipPreview(const ClipboardStore::Item& item, std::optional<QString> historyFolder, QWidget* parent = nullptr);

    // The picture shown for an image entry, decoded at most `within` large: the image file when it
    // reads and decodes, else the thumbnail the entry carries; null when neither is a picture.
    static QImage fullImage(const ClipboardStore::Item& item, const std::optional<QString>& historyFolder,
                            const QSize& within);
    // `image` scaled to fit `box`, its aspect ratio kept.
    static QSize fitted(const QSize& image, const QSize& box);
    // The text view's height for `text`: its wrapped lines, at most 240.
    static int textHeight(const QString& text);

    // Shows the popup with its bottom edge just above `anchor` (global coordinates), centred on
    // it and kept on the anchor's screen.
    void popUpAbove(const QRect& anchor);

    // For tests: the parts shown.
    QPlainTextEdit* textView() const { return m_text; }
    QLabel* picture() const { return m_picture; }
    QList<QLabel*> fileRows() const { return m_fileRows; }

signals:
    void closed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QPlainTextEdit* m_text = nullptr;
    QLabel* m_picture = nullptr;
    QList<QLabel*> m_fileRows;
};

} // namespace vesk::HomeUI
