#pragma once

#include "vesk/platform/TextRecognizer.h"

#include <mutex>

namespace vesk {

// Answers every picture with the scripted lines and records the levels it was asked for.
class SimTextRecognizer final : public TextRecognizer {
public:
    void script(QList<Line> lines)
    {
        std::lock_guard lock(m_mutex);
        m_lines = std::move(lines);
    }
    QList<Level> levels() const
    {
        std::lock_guard lock(m_mutex);
        return m_levels;
    }
    QList<Line> recognize(const QImage&, Level level) override
    {
        std::lock_guard lock(m_mutex);
        m_levels << level;
        return m_lines;
    }

private:
    mutable std::mutex m_mutex;
    QList<Line> m_lines;
    QList<Level> m_levels;
};

} // namespace vesk
