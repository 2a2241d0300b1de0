#pragma once

#include "vesk/platform/PanelWindow.h"

#include <QStringList>

namespace vesk {

// A panel that only remembers: every call is recorded in order ("setFrame", "orderFront", ...)
// and the state it leaves is readable. Becomes key when it allows it, unless told otherwise.
class SimPanelWindow final : public PanelWindow {
    Q_OBJECT
public:
    using PanelWindow::PanelWindow;

    void setLevel(int level) override;
    int level() const override { return m_level; }
    void setFrame(const QRectF& screenFrame) override;
    QRectF frame() const override { return m_frame; }
    void setIgnoresMouseEvents(bool ignores) override;
    bool ignoresMouseEvents() const override { return m_ignores; }
    void setInputRegion(const QRegion& region) override;
    QRegion inputRegion() const override { return m_input; }
    void setVisibleRegion(const QRegion& region) override;
    QRegion visibleRegion() const override { return m_visible; }
    void setAllowsKey(bool allows) override;
    bool allowsKey() const override { return m_allowsKey; }
    bool makeKey() override;
    void resignKey() override;
    bool isKey() const override { return m_key; }
    void setAlpha(double alpha) override;
    double alpha() const override { return m_alpha; }
    void setContent(QWidget* content) override;
    QWidget* content() const override { return m_content; }
    void orderFront() override;
    bool isShown() const override { return m_shown; }
    quint64 windowNumber() const override { return m_number; }

    QStringList calls;
    void setWindowNumber(quint64 number) { m_number = number; }
    // Whether makeKey() succeeds when the panel allows it.
    void setKeyRefused(bool refused) { m_keyRefused = refused; }

private:
    int m_level = 0;
    QRectF m_frame;
    bool m_ignores = false;
    QRegion m_input;
    QRegion m_visible;
    bool m_allowsKey = false;
    bool m_key = false;
    bool m_keyRefused = false;
    double m_alpha = 1;
    QWidget* m_content = nullptr;
    bool m_shown = false;
    quint64 m_number = 0;
};

} // namespace vesk
