/*
 * Shows the island's content in an undecorated Qt widget and cuts that widget's X window with the
 * Shape extension. The setters keep the frame and the regions in panel coordinates; place()
 * derives from them the area the X window covers and positions window and content, and the two
 * apply functions then send the shapes relative to that area. So m_area has to be up to date
 * before a shape is sent. The event filter sends both shapes again when the window is shown or its
 * native window is replaced, and reports activation as a keyboard change.
 */
#include "vesk/platform/linux/X11PanelWindow.h"

#include "vesk/platform/linux/QtScreens.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#include <algorithm>
#include <cmath>
#include <vector>

// X11 last: its macros (None, Bool, Status, ...) clash with Qt names.
#include <X11/Xlib.h>
#include <X11/extensions/shape.h>

namespace vesk {

namespace {

// Null without an application object or when Qt isn't running on X11; the callers then leave out
// their X calls.
Display* x11Display()
{
    if (auto* app = qGuiApp)
        if (auto* x11 = app->nativeInterface<QNativeInterface::QX11Application>())
            return x11->display();
    return nullptr;
}

double sane(double v)
{
    // NaN counts as 0, and nothing reaches an integer conversion out of range.
    return std::isfinite(v) ? std::clamp(v, -1e6, 1e6) : 0.0;
}

// Scales logical rectangles to device pixels and rounds outwards, so a fractional scale doesn't
// shave off an edge. At dpr 1.5, x 1 and width 3 span 1.5 to 6, which gives x 1 and width 5.
std::vector<XRectangle> nativeRects(const QRegion& region, double dpr)
{
    std::vector<XRectangle> out;
    for (const QRect& r : region) {
        const double x = std::floor(r.x() * dpr);
        const double y = std::floor(r.y() * dpr);
        const double right = std::ceil((double(r.x()) + r.width()) * dpr);
        const double bottom = std::ceil((double(r.y()) + r.height()) * dpr);
        XRectangle xr;
        // XRectangle has 16-bit fields: clamping comes before the cast, since converting a double
        // that doesn't fit is undefined.
        xr.x = short(std::clamp(x, -32768.0, 32767.0));
        xr.y = short(std::clamp(y, -32768.0, 32767.0));
        xr.width = static_cast<unsigned short>(std::clamp(right - x, 0.0, 65535.0));
        xr.height = static_cast<unsigned short>(std::clamp(bottom - y, 0.0, 65535.0));
        out.push_back(xr);
    }
    return out;
}

} // namespace

X11PanelWindow::X11PanelWindow(Extent extent, QObject* parent)
    : PanelWindow(parent)
    , m_extent(extent)
    , m_widget(std::make_unique<QWidget>(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                                                      | Qt::X11BypassWindowManagerHint | Qt::NoDropShadowWindowHint))
{
    m_widget->setObjectName(QStringLiteral("veskIslandPanel"));
    m_widget->setAttribute(Qt::WA_TranslucentBackground);
    m_widget->setAttribute(Qt::WA_ShowWithoutActivating);
    // A hidden or closed panel must not count as the application's last window and end it.
    m_widget->setAttribute(Qt::WA_QuitOnClose, false);
    m_widget->setWindowTitle(QStringLiteral("vesk island"));
    m_widget->installEventFilter(this);
}

X11PanelWindow::~X11PanelWindow()
{
    // The content belongs to its owner, not to the panel.
    if (m_content && m_content->parentWidget() == m_widget.get())
        m_content->setParent(nullptr);
    // The widget is destroyed after this body; events sent during its destruction would otherwise
    // reach a filter whose object is already half gone.
    m_widget->removeEventFilter(this);
}

void X11PanelWindow::setStaysOnTop(bool onTop)
{
    const bool was = m_staysOnTop;
    m_staysOnTop = onTop;
    // Before the native window exists the flag is set even if the stored value is equal: the
    // constructor gives the widget the on-top hint while m_staysOnTop starts as false.
    if (was == onTop && m_widget->testAttribute(Qt::WA_WState_Created))
        return;
    const bool shown = m_widget->isVisible();
    m_widget->setWindowFlag(Qt::WindowStaysOnTopHint, onTop); // hides a shown window
    if (shown)
        raise();
}

void X11PanelWindow::setFrame(const QRectF& screenFrame)
{
    // The caller's frame has its origin at the bottom left; Qt's geometry needs the top left.
    const QRectF r = QtScreens::fromBottomLeft(
        QRectF(sane(screenFrame.x()), sane(screenFrame.y()), sane(screenFrame.width()), sane(screenFrame.height())));
    m_frame = QRect(int(std::lround(r.x())), int(std::lround(r.y())), int(std::lround(std::max(0.0, r.width()))),
                    int(std::lround(std::max(0.0, r.height()))));
    place();
    // Both shapes are relative to m_area, which place() may just have changed. With Extent::frame
    // the area starts at (0, 0) whatever the frame, so the shapes already sent stay right.
    if (m_extent == Extent::regions) {
        applyInputShape();
        applyBoundingShape();
    }
}

QRectF X11PanelWindow::frame() const
{
    // With Extent::regions the widget covers only part of the frame, so the stored frame is the
    // answer, not the widget's geometry.
    return QtScreens::toBottomLeft(QRectF(m_extent == Extent::frame ? m_widget->geometry() : m_frame));
}

void X11PanelWindow::setClickThrough(bool ignores)
{
    // m_input is kept, so turning click-through off again restores the earlier region.
    m_clickThrough = ignores;
    followRegions(true);
}

void X11PanelWindow::setInputRegion(const QRegion& region)
{
    m_input = region;
    followRegions(true);
}

void X11PanelWindow::setVisibleRegion(const QRegion& region)
{
    m_visible = region;
    followRegions(false);
}

// With Extent::frame the window doesn't follow the regions, and just the shape whose region
// changed is sent. When the covered area changes, the offset of both shapes changes with it, so
// both are sent whichever region caused it.
void X11PanelWindow::followRegions(bool inputChanged)
{
    const bool moved = m_extent == Extent::regions && windowArea() != m_area;
    if (moved)
        place();
    if (moved || inputChanged)
        applyInputShape();
    if (moved || !inputChanged)
        applyBoundingShape();
}

QRect X11PanelWindow::windowArea() const
{
    const QRect whole(QPoint(), m_frame.size());
    if (m_extent == Extent::frame)
        return whole;
    // In a 400x100 frame, input (150, 0, 100x30) and visible (140, 0, 120x40) give (140, 0,
    // 120x40). While clicks pass through, the input region adds nothing to the box.
    const QRect needed = ((m_clickThrough ? QRegion() : m_input) + m_visible).boundingRect() & whole;
    // An X window can't be empty; one pixel that takes no click stands for none.
    return needed.isEmpty() ? QRect(0, 0, 1, 1) : needed;
}

void X11PanelWindow::place()
{
    // Stored before the geometry is set: the resize event that follows reads it through
    // contentGeometry().
    m_area = windowArea();
    m_widget->setGeometry(m_area.translated(m_frame.topLeft()));
    // Needed besides the resize handler: an area that moves without changing size causes no
    // resize, yet the content's offset changes.
    if (m_content)
        m_content->setGeometry(contentGeometry());
}

QRect X11PanelWindow::contentGeometry() const
{
    // The shift cancels the window's own offset: with the area at (140, 0) the content sits at
    // (-140, 0), so its pixel (140, 0) lands on the window's first pixel.
    return m_extent == Extent::frame ? m_widget->rect() : QRect(-m_area.topLeft(), m_frame.size());
}

void X11PanelWindow::setAcceptsKeyboard(bool allows)
{
    m_acceptsKeyboard = allows;
    if (!allows)
        releaseKeyboard();
}

// True means that the focus was asked for, not that it has arrived; keyboardChanged(true) follows
// once Qt sees the window activated.
bool X11PanelWindow::requestKeyboard()
{
    if (!m_acceptsKeyboard || !m_widget->isVisible())
        return false;
    // The window manager never focuses an override-redirect window; Qt sets the input focus itself.
    m_widget->activateWindow();
    return true;
}

void X11PanelWindow::releaseKeyboard()
{
    if (!m_widget->isActiveWindow())
        return;
    if (Display* d = x11Display()) {
        // Only while the server still gives the keys to this window: Qt hears of a focus change on
        // its own connection, later than the window list does, and by then the window manager may
        // have handed the keys to the window the person switched to.
        Window focus = 0;
        int revertTo = 0;
        XGetInputFocus(d, &focus, &revertTo);
        if (focus != Window(m_widget->winId()))
            return;
        // PointerRoot names no window of its own: keys go to whatever is under the pointer until
        // some client sets the focus again.
        XSetInputFocus(d, PointerRoot, RevertToPointerRoot, CurrentTime);
        XFlush(d);
    }
}

bool X11PanelWindow::hasKeyboard() const
{
    return m_widget->isActiveWindow();
}

void X11PanelWindow::setAlpha(double alpha)
{
    // A value that isn't finite means opaque rather than invisible; others are clamped, so 1.7
    // becomes 1.
    m_alpha = std::clamp(std::isfinite(alpha) ? alpha : 1.0, 0.0, 1.0);
    m_widget->setWindowOpacity(m_alpha);
}

void X11PanelWindow::setContent(QWidget* content)
{
    if (m_content == content)
        return;
    // Content that someone has already moved to another parent is left where it is.
    if (m_content && m_content->parentWidget() == m_widget.get())
        m_content->setParent(nullptr);
    m_content = content;
    if (!content)
        return;
    content->setParent(m_widget.get());
    content->setGeometry(contentGeometry());
    // setParent() hides a widget, so it has to be shown again.
    content->show();
}

void X11PanelWindow::raise()
{
    // Showing comes first: without a native window the apply functions below send nothing.
    if (!m_widget->isVisible())
        m_widget->show();
    m_widget->raise();
    applyInputShape();
    // Also takes account of a compositor that started or stopped since the shape was last sent.
    applyBoundingShape();
}

void X11PanelWindow::orderOut()
{
    m_widget->hide();
}

bool X11PanelWindow::isShown() const
{
    return m_widget->isVisible();
}

quint64 X11PanelWindow::nativeId() const
{
    // Unlike winId(), this doesn't create a native window; it is 0 until there is one.
    return m_widget->internalWinId();
}

bool X11PanelWindow::compositorRunning() const
{
    Display* d = x11Display();
    if (!d)
        return true; // no X11: nothing to cut
    // Interned once per process; on screen 0 the name is _NET_WM_CM_S0.
    static const Atom selection = [d] {
        const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(DefaultScreen(d));
        return XInternAtom(d, name.constData(), False);
    }();
    return XGetSelectionOwner(d, selection) != 0;
}

bool X11PanelWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_widget.get()) {
        switch (event->type()) {
        case QEvent::Resize:
            if (m_content)
                m_content->setGeometry(contentGeometry());
            break;
        case QEvent::Show:
        case QEvent::WinIdChange:
            // A new native window starts unshaped.
            applyInputShape();
            applyBoundingShape();
            break;
        case QEvent::WindowActivate: emit keyboardChanged(true); break;
        case QEvent::WindowDeactivate: emit keyboardChanged(false); break;
        default: break;
        }
    }
    return PanelWindow::eventFilter(watched, event);
}

void X11PanelWindow::applyInputShape()
{
    Display* d = x11Display();
    const WId win = m_widget->internalWinId();
    if (!d || !win)
        return;
    auto rects = nativeRects((m_clickThrough ? QRegion() : m_input).translated(-m_area.topLeft()), m_widget->devicePixelRatioF());
    // An empty list is meaningful: it sets an empty input shape, and every click goes to what lies
    // below.
    XShapeCombineRectangles(d, Window(win), ShapeInput, 0, 0, rects.data(), int(rects.size()), ShapeSet, Unsorted);
    XFlush(d);
}

void X11PanelWindow::applyBoundingShape()
{
    Display* d = x11Display();
    const WId win = m_widget->internalWinId();
    if (!d || !win)
        return;
    if (compositorRunning()) {
        // A mask of 0 (None) removes an earlier cut, so the window is whole again after a
        // compositor has started.
        XShapeCombineMask(d, Window(win), ShapeBounding, 0, 0, 0, ShapeSet); // the whole window
    } else {
        auto rects = nativeRects(m_visible.translated(-m_area.topLeft()), m_widget->devicePixelRatioF());
        XShapeCombineRectangles(d, Window(win), ShapeBounding, 0, 0, rects.data(), int(rects.size()), ShapeSet, Unsorted);
    }
    XFlush(d);
}

} // namespace vesk
