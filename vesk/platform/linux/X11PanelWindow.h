#pragma once

#include "vesk/platform/PanelWindow.h"

#include <QPointer>

#include <memory>

#include <QWidget>

namespace vesk {

// The island panel on X11: a frameless, translucent top-level that bypasses the window manager
// (override-redirect), so it is on every desktop, outside the task bar and never focused by the
// window manager. Clicks pass through everywhere except the input region, set as the window's X
// Shape input region (a widget mask is not click-through-safe). Without a compositor the window's
// bounding shape is cut to the visible region, so the transparent rest never shows black; with one
// the bounding shape is left whole. Off X11 (another Qt platform) the shapes are only remembered.
//
// Under XWayland the Wayland compositor decides which window a click goes to, and Weston reads no
// X input shape: there (`Extent::regions`) the window itself covers only the bounding box of the
// input and visible regions, and the content is shifted inside it, so the panel's frame and
// coordinates stay what the caller set.
class X11PanelWindow final : public PanelWindow {
    Q_OBJECT
public:
    // How much of the frame the X window covers: all of it, or the regions' bounding box.
    enum class Extent { frame, regions };

    explicit X11PanelWindow(Extent extent = Extent::frame, QObject* parent = nullptr);
    ~X11PanelWindow() override;

    void setStaysOnTop(bool onTop) override;
    bool staysOnTop() const override { return m_staysOnTop; }
    void setFrame(const QRectF& screenFrame) override;
    QRectF frame() const override;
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
    bool hasKeyboard() const override;
    void setAlpha(double alpha) override;
    double alpha() const override { return m_alpha; }
    void setContent(QWidget* content) override;
    QWidget* content() const override { return m_content; }
    void raise() override;
    void orderOut() override;
    bool isShown() const override;
    quint64 nativeId() const override;

    // The widget that is the window (for tests and for the composition root's diagnostics).
    QWidget* widget() const { return m_widget.get(); }
    // Whether a compositing manager owns the screen's _NET_WM_CM_S<n> selection right now.
    bool compositorRunning() const;

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The part of the frame (panel coordinates) the X window covers.
    QRect windowArea() const;
    // Puts the X window over windowArea() and the content where the frame is.
    void place();
    // The content's place in the X window: the whole frame, shifted by what the window leaves out.
    QRect contentGeometry() const;
    // After the input (or else the visible) region changed: the window follows, then its shapes.
    void followRegions(bool inputChanged);
    void applyInputShape();
    void applyBoundingShape();

    const Extent m_extent;
    std::unique_ptr<QWidget> m_widget;
    QPointer<QWidget> m_content;
    QRect m_frame; // global, origin top-left
    QRect m_area;  // what the X window covers, in panel coordinates
    bool m_staysOnTop = false;
    bool m_clickThrough = false;
    QRegion m_input;
    QRegion m_visible;
    bool m_acceptsKeyboard = false;
    double m_alpha = 1;
};

} // namespace vesk
