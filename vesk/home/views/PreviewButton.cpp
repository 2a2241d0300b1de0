#include "vesk/home/views/PreviewButton.h"

#include "vesk/core/HistoryFolder.h"
#include "vesk/home/views/ClipPreview.h"
#include "vesk/island/drawing/RowButtonStyle.h"

namespace vesk::HomeUI {

PreviewButton::PreviewButton(ClipboardStore::Item item, AnimationEngine* engine, QWidget* parent)
    : QWidget(parent), m_item(std::move(item)), m_button(new RowButton(engine, this))
{
    m_button->setShape(CircleShape{});
    m_button->setSymbol(QStringLiteral("eye"));
    m_button->setAccessibleName(QStringLiteral("Preview"));
    connect(m_button, &QAbstractButton::clicked, this, &PreviewButton::toggle);
    resize(sizeHint());
}

PreviewButton::~PreviewButton()
{
    // The popup is a window of its own: it goes with the card.
    delete m_preview;
}

QSize PreviewButton::sizeHint() const { return m_button->sizeHint(); }

void PreviewButton::resizeEvent(QResizeEvent*) { m_button->setGeometry(rect()); }

void PreviewButton::toggle()
{
    if (m_preview) {
        m_preview->close();
        return;
    }
    // The full-size picture is read only now, when asked for.
    m_preview = new ClipPreview(m_item, HistoryFolder::historyFolderURL());
    // Closed by a click outside or Escape as well: the popup deletes itself later.
    connect(m_preview, &ClipPreview::closed, this, [this] { m_preview = nullptr; });
    m_preview->popUpAbove(QRect(mapToGlobal(QPoint(0, 0)), size()));
}

} // namespace vesk::HomeUI
