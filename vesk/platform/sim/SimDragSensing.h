#pragma once

#include "vesk/platform/DragSensing.h"
#include "vesk/platform/GlobalInput.h"

#include <utility>

namespace vesk {

// Drags scripted by a test: each drag bumps the change count and sets what it carries. The left
// button's presses come from the input it follows, in the order the test makes them; a drag can
// also be read ahead of the press that started it, as a busy machine reads them.
class SimDragSensing final : public DragSensing {
    Q_OBJECT
public:
    // Follows `input`'s presses; connect it before anything else listens to `input`.
    explicit SimDragSensing(GlobalInput* input, QObject* parent = nullptr)
        : DragSensing(parent)
    {
        connect(input, &GlobalInput::buttonsChanged, this, [this](Qt::MouseButtons buttons) {
            const bool pressed = (buttons & Qt::LeftButton) && !m_held;
            m_held = buttons & Qt::LeftButton;
            if (pressed)
                m_changeCountAtPress = m_changeCount - std::exchange(m_readEarly, 0);
        });
    }

    bool isAvailable() const override { return true; }
    int changeCount() const override { return m_changeCount; }
    int changeCountAtPress() override { return m_changeCountAtPress; }
    QList<QUrl> draggedFiles() const override { return m_files; }

    // Another application starts dragging local files (empty: something that is not files).
    void startDrag(QList<QUrl> files)
    {
        ++m_changeCount;
        m_files = std::move(files);
        emit changed();
    }
    // A drag started by the next press, read before that press is.
    void startDragReadBeforeItsPress(QList<QUrl> files)
    {
        ++m_readEarly;
        startDrag(std::move(files));
    }

private:
    int m_changeCount = 0;
    int m_changeCountAtPress = 0;
    int m_readEarly = 0;
    bool m_held = false;
    QList<QUrl> m_files;
};

} // namespace vesk
