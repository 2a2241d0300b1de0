#pragma once

#include "vesk/home/ClipboardStore.h"
#include "vesk/home/views/ClipPreview.h"
#include "vesk/island/motion/AnimationEngine.h"

#include <QPointer>
#include <QWidget>

namespace vesk {
class RowButton;
}

namespace vesk::HomeUI {

// The round "eye" of a clip card's footer: opens the entry's preview above it, and closes it when
// pressed again.
class PreviewButton final : public QWidget {
    Q_OBJECT
public:
    PreviewButton(ClipboardStore::Item item, AnimationEngine* engine, QWidget* parent = nullptr);
    ~PreviewButton() override;

    void toggle();
    bool shown() const { return m_preview != nullptr; }
    ClipPreview* preview() const { return m_preview; }
    RowButton* button() const { return m_button; }

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    ClipboardStore::Item m_item;
    RowButton* m_button;
    QPointer<ClipPreview> m_preview;
};

} // namespace vesk::HomeUI
