#pragma once

#include "vesk/platform/DragSensing.h"

namespace vesk {

// Drags scripted by a test: each drag bumps the change count and sets what it carries.
class SimDragSensing final : public DragSensing {
    Q_OBJECT
public:
    using DragSensing::DragSensing;

    bool isAvailable() const override { return true; }
    int changeCount() const override { return m_changeCount; }
    QList<QUrl> draggedFiles() const override { return m_files; }

    // Another application starts dragging local files (empty: something that is not files).
    void startDrag(QList<QUrl> files)
    {
        ++m_changeCount;
        m_files = std::move(files);
        emit changed();
    }

private:
    int m_changeCount = 0;
    QList<QUrl> m_files;
};

} // namespace vesk
