#pragma once

#include "vesk/island/model/IslandModel.h"
#include "vesk/island/model/NotchGeometry.h"
#include "vesk/island/model/SwipeTarget.h"

#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>

// Named trace events of the island shell and the island views.
namespace vesk::Trace {

// Shell.
void quietHoursOn();
void quietHoursOff();
void fullScreen(bool hidden);
void shortcutRegistered(const QString& label, qint32 status);
void geometry(const NotchGeometry& geometry, double panelX, double panelY, double panelWidth, double panelHeight);
void visibility(bool visible);
void islandTakesKeyboard();
// "notch: takes the pointer" or "notch: lets the pointer through", as pointer tracking finds it.
void pointerTaken(bool taken);
void islandTransition(VeskState from, VeskState to, IslandModel::Reason reason);
// "island: expanded at rest (<surface identity>)": the expanded outline and its content have
// come to rest at full size, after the entrance and after each later movement.
void expandedAtRest(const QString& surface);
// "island: at rest (<surface identity>)": likewise for a surface that is not open (resting, the
// wings, a compact one), once its outline has reached the size that surface asks for.
void islandAtRest(const QString& surface);
void restingIslandClicked(quint32 displayID);
// `islandOnScreen`: the island rectangle in screen coordinates, none when it is not laid out.
void clickOutside(double x, double y, const std::optional<QRectF>& islandOnScreen, bool ignoresMouseEvents);
// The window is described by its class name and size when the application has it, else by number.
struct WindowDescription {
    QString className;
    QSizeF size;
};
void clickInOwnWindow(qint64 windowNumber, const std::optional<WindowDescription>& window);
void quietOn();
void swipeDownQuietPill();
void swipePillTuckedIn();
void swipeUpPill();
void swipeDownPill();
void swipeSidewaysPill(bool rightward);
void swipeNotch(double swipeDistance);
void swipeSidewaysNotch(bool leftward, SwipeTarget target);

// Views.
void cardSwipedAway();
void fileDragStarted();
// `dropped`: the drag operation was not empty.
void fileDragEnded(bool dropped);

// The texts of the events above, for tests and for callers that compose a larger line.
QString geometryText(const NotchGeometry& geometry, double panelX, double panelY, double panelWidth, double panelHeight);
QString clickOutsideText(double x, double y, const std::optional<QRectF>& islandOnScreen, bool ignoresMouseEvents);
QString clickInOwnWindowText(qint64 windowNumber, const std::optional<WindowDescription>& window);

// "{{x, y}, {w, h}}", each number the shortest text that reads back as the same value.
QString rectText(const QRectF& rect);
// The shortest text that reads back as the same value, whole values keeping ".0" (756.0).
QString doubleInFull(double value);

} // namespace vesk::Trace
