#include "vesk/platform/sim/SimPanelWindow.h"

namespace vesk {

void SimPanelWindow::setLevel(int level)
{
    calls << QStringLiteral("setLevel");
    m_level = level;
}

void SimPanelWindow::setFrame(const QRectF& screenFrame)
{
    calls << QStringLiteral("setFrame");
    m_frame = screenFrame;
}

void SimPanelWindow::setIgnoresMouseEvents(bool ignores)
{
    calls << QStringLiteral("setIgnoresMouseEvents");
    m_ignores = ignores;
}

void SimPanelWindow::setInputRegion(const QRegion& region)
{
    calls << QStringLiteral("setInputRegion");
    m_input = region;
}

void SimPanelWindow::setVisibleRegion(const QRegion& region)
{
    calls << QStringLiteral("setVisibleRegion");
    m_visible = region;
}

void SimPanelWindow::setAllowsKey(bool allows)
{
    calls << QStringLiteral("setAllowsKey");
    m_allowsKey = allows;
    if (!allows && m_key) {
        m_key = false;
        emit keyChanged(false);
    }
}

bool SimPanelWindow::makeKey()
{
    calls << QStringLiteral("makeKey");
    if (m_allowsKey && !m_keyRefused && !m_key) {
        m_key = true;
        emit keyChanged(true);
    }
    return m_key;
}

void SimPanelWindow::resignKey()
{
    calls << QStringLiteral("resignKey");
    if (m_key) {
        m_key = false;
        emit keyChanged(false);
    }
}

void SimPanelWindow::setAlpha(double alpha)
{
    calls << QStringLiteral("setAlpha");
    m_alpha = alpha;
}

void SimPanelWindow::setContent(QWidget* content)
{
    calls << QStringLiteral("setContent");
    m_content = content;
}

void SimPanelWindow::orderFront()
{
    calls << QStringLiteral("orderFront");
    m_shown = true;
}

} // namespace vesk
