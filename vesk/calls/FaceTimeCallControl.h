#pragma once

#include "vesk/core/Scheduler.h"
#include "vesk/platform/Accessibility.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace vesk {

// FaceTime's call window worked through the accessibility interface: whether it holds a call, and
// ending that call by showing its controls (a press on the participant grid) and pressing the
// control that ends or leaves it; without one, FaceTime is asked to quit. Main thread.
class FaceTimeCallControl final {
public:
    static constexpr auto bundleID = "com.apple.FaceTime";

    FaceTimeCallControl(Accessibility& ax, std::shared_ptr<Scheduler> scheduler);

    // Asks the FaceTime process to quit (its answer is not awaited); unset: nothing is asked.
    std::function<void(qint64 pid)> requestQuit;

    // The scene window holding a participant grid or the own-camera view, or nothing.
    std::optional<AXElement> findFaceTimeCallWindow() const;
    // Answers "controls" (an end control was pressed), "quit" (FaceTime was asked to quit) or
    // nothing (FaceTime does not run or shows no call window). Looks for the controls 8 times,
    // 100 ms apart; a new call replaces one still looking.
    void endFaceTimeCall(std::function<void(std::optional<QString> way)> done);

    static bool isFaceTimeEndButton(const Accessibility& ax, const AXElement& element);
    // The first element from `element` (at `depth`) down to depth 6 that passes, depth first.
    static std::optional<AXElement> axFind(const Accessibility& ax, const AXElement& element, int depth,
                                           const std::function<bool(const AXElement&)>& test);
    // The labels of the buttons below `element` down to depth 8, as read, in tree order.
    static void collectCallButtonLabels(const Accessibility& ax, const AXElement& element, int depth, QStringList& into);

private:
    std::optional<qint64> faceTimePID() const;
    // The window itself when it passes, else the first hit below one of its children.
    std::optional<AXElement> findInWindow(const AXElement& window, const std::function<bool(const AXElement&)>& test) const;
    void lookForEndControl(const AXElement& window, qint64 pid, int looksLeft, std::function<void(std::optional<QString>)> done);
    void quit(qint64 pid);

    Accessibility& m_ax;
    std::shared_ptr<Scheduler> m_scheduler;
    ScheduledWork m_look;
};

} // namespace vesk
