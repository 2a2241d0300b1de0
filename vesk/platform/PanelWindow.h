#pragma once

#include <QObject>
#include <QRectF>
#include <QRegion>

#include <functional>
#include <memory>

class QWidget;

namespace vesk {

// A borderless, transparent, never-activating window that floats above every other window on all
// desktops and stays out of the task bar: the surface the island is drawn in. Frames are in global
// screen coordinates (origin bottom-left, y up); regions are in the panel's own coordinates (origin
// top-left, y down, the space the hosted content lays itself out in).
class PanelWindow : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~PanelWindow() override = default;

    // Whether the panel stays above every normal window (and the desktop's top bar).
    virtual void setStaysOnTop(bool onTop) = 0;
    virtual bool staysOnTop() const = 0;

    virtual void setFrame(const QRectF& screenFrame) = 0;
    virtual QRectF frame() const = 0;

    // A click-through panel lets every click through; otherwise only `inputRegion` takes clicks and
    // the pointer, the rest of the panel passes them to the windows below.
    virtual void setClickThrough(bool ignores) = 0;
    virtual bool isClickThrough() const = 0;
    virtual void setInputRegion(const QRegion& region) = 0;
    virtual QRegion inputRegion() const = 0;

    // Where the content actually draws. Without a compositor the window is clipped to it, so the
    // transparent rest never shows as a black rectangle; with one it is ignored.
    virtual void setVisibleRegion(const QRegion& region) = 0;
    virtual QRegion visibleRegion() const = 0;

    // Keyboard focus: the panel takes the keyboard only while it accepts it.
    virtual void setAcceptsKeyboard(bool allows) = 0;
    virtual bool acceptsKeyboard() const = 0;
    // Asks for the keyboard focus; false when the panel refuses (it does not accept the keyboard or
    // is not shown). The window system may answer later: keyboardChanged confirms.
    virtual bool requestKeyboard() = 0;
    virtual void releaseKeyboard() = 0;
    virtual bool hasKeyboard() const = 0;

    virtual void setAlpha(double alpha) = 0;
    virtual double alpha() const = 0;

    // The widget drawn in the panel; it always fills the panel. The panel does not own it.
    virtual void setContent(QWidget* content) = 0;
    virtual QWidget* content() const = 0;

    // Shows the panel (when hidden) and raises it above other windows, without activating it.
    virtual void raise() = 0;
    // Takes the panel off the screen; raise() shows it again.
    virtual void orderOut() = 0;
    virtual bool isShown() const = 0;

    // The window system's id of the window (the X11 window); 0 until it is created.
    virtual quint64 nativeId() const = 0;

signals:
    // The panel gained or lost the keyboard focus.
    void keyboardChanged(bool hasKeyboard);
};

using PanelWindowFactory = std::function<std::unique_ptr<PanelWindow>()>;

} // namespace vesk
