/*
 * Builds one text line per island event and passes it to write(). Numbers go through shortest(),
 * booleans through flag() and enums through their toString(), so one value is spelled the same way
 * in each line built from them. Events with a longer line have a separate ...Text function that
 * only builds the string, and the event function of the same name writes that string unchanged.
 * Nothing here keeps state, so the events can come in any order.
 */
#include "vesk/island/model/IslandTrace.h"

#include "vesk/core/Trace.h"

#include <charconv>
#include <cmath>

namespace vesk::Trace {

namespace {

// std::to_chars without a precision gives the fewest digits that read back as the same double, and
// it ignores the locale, so the decimal mark stays a point. 0.1 gives "0.1" and 756.0 gives "756".
QString shortest(double value)
{
    // NaN and the infinities are spelled out by hand, so a NaN has one text whatever its sign bit.
    if (std::isnan(value))
        return QStringLiteral("nan");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-inf") : QStringLiteral("inf");
    // The longest shortest form of a double has 24 characters, such as -2.2250738585072014e-308,
    // so 64 leave ample room and the error code needs no check.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    // to_chars writes no terminating zero; the length has to come from the returned end pointer.
    return QString::fromLatin1(buffer, int(result.ptr - buffer));
}

QString flag(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

} // namespace

// QRectF(627.5, 868, 185, 32) gives "{{627.5, 868}, {185, 32}}": whole numbers carry no ".0" here,
// unlike in doubleInFull().
QString rectText(const QRectF& r)
{
    return QStringLiteral("{{%1, %2}, {%3, %4}}")
        .arg(shortest(r.x()), shortest(r.y()), shortest(r.width()), shortest(r.height()));
}

QString doubleInFull(double value)
{
    QString text = shortest(value);
    // 720 becomes "720.0" while 627.5 stays as it is. Text with an exponent, such as "1e+20",
    // already reads as a floating-point number, and "nan" or "inf" must not get a suffix.
    if (std::isfinite(value) && !text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}

void quietHoursOn() { write(QStringLiteral("quiet hours: on")); }
void quietHoursOff() { write(QStringLiteral("quiet hours: off")); }

void fullScreen(bool hidden)
{
    write(QStringLiteral("full screen: ") + (hidden ? QStringLiteral("hidden") : QStringLiteral("back")));
}

// Only status 0 is written as "on". Any other value, negative ones included, takes the second
// wording with the number in brackets, so 5 ends in "(5)".
void shortcutRegistered(const QString& label, qint32 status)
{
    write(QStringLiteral("shortcut: ") + label + QLatin1Char(' ')
          + (status == 0 ? QStringLiteral("on")
                         : QStringLiteral("taken by another app (") + QString::number(status) + QLatin1Char(')')));
}

// The centre is derived from the notch rectangle: x 627.5 and width 185 give centerX=720.0. It
// goes through doubleInFull() and keeps its ".0", while the rectangles beside it use the bare
// form.
QString geometryText(const NotchGeometry& g, double panelX, double panelY, double panelWidth, double panelHeight)
{
    return QStringLiteral("geometry display=") + QString::number(g.displayID) + QStringLiteral(" builtIn=")
           + flag(g.isBuiltIn) + QStringLiteral(" source=") + toString(g.source) + QStringLiteral(" notch=")
           + rectText(g.notchRect) + QStringLiteral(" centerX=") + doubleInFull(g.notchRect.center().x())
           + QStringLiteral(" panel=") + rectText(QRectF(panelX, panelY, panelWidth, panelHeight));
}

void geometry(const NotchGeometry& g, double panelX, double panelY, double panelWidth, double panelHeight)
{
    write(geometryText(g, panelX, panelY, panelWidth, panelHeight));
}

void visibility(bool visible)
{
    write(QStringLiteral("vesk ")
          + (visible ? QStringLiteral("visible again: resuming") : QStringLiteral("not visible: pausing animations and checks")));
}

void islandTakesKeyboard() { write(QStringLiteral("island takes the keyboard")); }

void pointerTaken(bool taken)
{
    write(taken ? QStringLiteral("notch: takes the pointer") : QStringLiteral("notch: lets the pointer through"));
}

void islandTransition(VeskState from, VeskState to, IslandModel::Reason reason)
{
    write(QStringLiteral("island ") + toString(from) + QStringLiteral(" → ") + toString(to) + QStringLiteral(" (")
          + toString(reason) + QLatin1Char(')'));
}

void expandedAtRest(const QString& surface) { write(QStringLiteral("island: expanded at rest (") + surface + QLatin1Char(')')); }
void islandAtRest(const QString& surface) { write(QStringLiteral("island: at rest (") + surface + QLatin1Char(')')); }

void restingIslandClicked(quint32 displayID)
{
    write(QStringLiteral("island: resting island clicked on display ") + QString::number(displayID));
}

// An empty optional prints "none", which keeps a missing island distinct from a rectangle of zero
// size.
QString clickOutsideText(double x, double y, const std::optional<QRectF>& islandOnScreen, bool ignoresMouseEvents)
{
    return QStringLiteral("click outside at ") + wholeNumberText(x) + QLatin1Char(',') + wholeNumberText(y)
           + QStringLiteral(" · island ") + (islandOnScreen ? rectText(*islandOnScreen) : QStringLiteral("none"))
           + QStringLiteral(" · ignores ") + flag(ignoresMouseEvents);
}

void clickOutside(double x, double y, const std::optional<QRectF>& islandOnScreen, bool ignoresMouseEvents)
{
    write(clickOutsideText(x, y, islandOnScreen, ignoresMouseEvents));
}

QString clickInOwnWindowText(qint64 windowNumber, const std::optional<WindowDescription>& window)
{
    // A known window reads like "Panel 300×200", an unknown one like "window 42"; the number is
    // not printed when the description is there.
    const QString what = window ? window->className + QLatin1Char(' ') + wholeNumberText(window->size.width())
                                      + QStringLiteral("×") + wholeNumberText(window->size.height())
                                : QStringLiteral("window ") + QString::number(windowNumber);
    return QStringLiteral("click in vesk's ") + what + QStringLiteral(" closes the island");
}

void clickInOwnWindow(qint64 windowNumber, const std::optional<WindowDescription>& window)
{
    write(clickInOwnWindowText(windowNumber, window));
}

void quietOn() { write(QStringLiteral("quiet: on")); }
void swipeDownQuietPill() { write(QStringLiteral("swipe down on the quiet pill")); }
void swipePillTuckedIn() { write(QStringLiteral("swipe on the pill: tucked in")); }
void swipeUpPill() { write(QStringLiteral("swipe up on the pill")); }
void swipeDownPill() { write(QStringLiteral("swipe down on the pill")); }

// The flag means the opposite of the one in swipeSidewaysNotch(): true is left-to-right here and
// right-to-left there. A caller that serves both has to negate it for one of them.
void swipeSidewaysPill(bool rightward)
{
    write(QStringLiteral("swipe ") + (rightward ? QStringLiteral("left-to-right") : QStringLiteral("right-to-left"))
          + QStringLiteral(" on the pill"));
}

// Only the sign of the distance counts. Zero is not above 0, so it is written as "up".
void swipeNotch(double swipeDistance)
{
    write(QStringLiteral("swipe ") + (swipeDistance > 0 ? QStringLiteral("down") : QStringLiteral("up"))
          + QStringLiteral(" on the notch"));
}

void swipeSidewaysNotch(bool leftward, SwipeTarget target)
{
    write(QStringLiteral("swipe ") + (leftward ? QStringLiteral("right-to-left") : QStringLiteral("left-to-right"))
          + QStringLiteral(" on the notch (") + toString(target) + QLatin1Char(')'));
}

void cardSwipedAway() { write(QStringLiteral("card swiped away")); }
void fileDragStarted() { write(QStringLiteral("file drag started")); }

void fileDragEnded(bool dropped)
{
    write(QStringLiteral("file drag ended (") + (dropped ? QStringLiteral("dropped") : QStringLiteral("cancelled"))
          + QLatin1Char(')'));
}

} // namespace vesk::Trace
