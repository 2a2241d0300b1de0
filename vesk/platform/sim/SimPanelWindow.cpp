#include "vesk/platform/sim/SimPanelWindow.h"

namespace vesk {

void SimPanelWindow::setStaysOnTop(bool onTop)
{
    calls << QStringLiteral("setStaysOnTop");
    m_staysOnTop = onTop;
}

void SimPanelWindow::setFrame(const QRectF& screenFrame)
{
    calls << QStringLiteral("setFrame");
    m_frame = screenFrame;
}

void SimPanelWindow::setClickThrough(bool ignores)
{
    calls << QStringLiteral("setClickThrough");
    m_clickThrough = ignores;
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

void SimPanelWindow::setAcceptsKeyboard(bool allows)
{
    calls << QStringLiteral("setAcceptsKeyboard");
    m_acceptsKeyboard = allows;
    if (!allows && m_key) {
        m_key = false;
        emit keyboardChanged(false);
    }
}

bool SimPanelWindow::requestKeyboard()
{
    calls << QStringLiteral("requestKeyboard");
    if (m_acceptsKeyboard && !m_keyRefused && !m_key) {
        m_key = true;
        emit keyboardChanged(true);
    }
    return m_key;
}

void SimPanelWindow::releaseKeyboard()
{
    calls << QStringLiteral("releaseKeyboard");
    if (m_key) {
        m_key = false;
        emit keyboardChanged(false);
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

void SimPanelWindow::raise()
{
    calls << QStringLiteral("raise");
    m_shown = true;
}

void SimPanelWindow::orderOut()
{
    calls << QStringLiteral("orderOut");
    m_shown = false;
}

} // namespace vesk
