#pragma once

#include "vesk/platform/PanelWindow.h"

#include <QStringList>

namespace vesk {

// A panel that only remembers: every call is recorded in order ("setFrame", "raise", ...)
// and the state it leaves is readable. Becomes key when it allows it, unless told otherwise.
class SimPanelWindow final : public PanelWindow {
    Q_OBJECT
public:
    using PanelWindow::PanelWindow;

    void setStaysOnTop(bool onTop) override;
    bool staysOnTop() const override { return m_staysOnTop; }
    void setFrame(const QRectF& screenFrame) override;
    QRectF frame() const override { return m_frame; }
    void setClickThrough(bool ignores) override;
    bool isClickThrough() const override { return m_clickThrough; }
    void setInputRegion(const QRegion& region) override;
    QRegion inputRegion() const override { return m_input; }
    void setVisibleRegion(const QRegion& region) override;
    QRegion visibleRegion() const override { return m_visible; }
    void setAcceptsKeyboard(bool allows) override;
    bool acceptsKeyboard() const override { return m_acceptsKeyboard; }
    bool requestKeyboard() override;
    void releaseKeyboard() override;
    bool hasKeyboard() const override { return m_key; }
    void setAlpha(double alpha) override;
    double alpha() const override { return m_alpha; }
    void setContent(QWidget* content) override;
    QWidget* content() const override { return m_content; }
    void raise() override;
    void orderOut() override;
    bool isShown() const override { return m_shown; }
    quint64 nativeId() const override { return m_number; }

    QStringList calls;
    void setWindowNumber(quint64 number) { m_number = number; }
    // Whether requestKeyboard() succeeds when the panel allows it.
    void setKeyRefused(bool refused) { m_keyRefused = refused; }

private:
    bool m_staysOnTop = false;
    QRectF m_frame;
    bool m_clickThrough = false;
    QRegion m_input;
    QRegion m_visible;
    bool m_acceptsKeyboard = false;
    bool m_key = false;
    bool m_keyRefused = false;
    double m_alpha = 1;
    QWidget* m_content = nullptr;
    bool m_shown = false;
    quint64 m_number = 0;
};

} // namespace vesk
