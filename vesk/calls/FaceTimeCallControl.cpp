/*
 * Finds FaceTime's call window in the accessibility tree and ends the call it shows.
 * endFaceTimeCall() presses the participant grid to bring up the controls, then
 * lookForEndControl() searches for an end button from scheduled work, one look at a time. The
 * pending look is kept in m_look, so a new request can cancel it. Without a grid, or after the
 * last look, the process is asked to quit instead.
 */
#include "vesk/calls/FaceTimeCallControl.h"

#include "vesk/calls/CallTrace.h"
#include "vesk/notifications/AccessibilityHelpers.h"

#include <array>

namespace vesk {

namespace {

const QString kIdentifier = QStringLiteral("AXIdentifier");
const QString kRole = QStringLiteral("AXRole");
const QString kPress = QStringLiteral("AXPress");
// Inclusive: an element at this depth is still tested, but its children are not.
constexpr int maxFindDepth = 6;
constexpr int maxLabelDepth = 8;
// The first look comes 0.1 s after the press and the eighth after about 0.8 s; only then is
// quitting the way out.
constexpr int endLooks = 8;
constexpr double lookInterval = 0.1;

// Compared with a lower-cased label, so entries must be in lower case.
const std::array<QLatin1StringView, 6> faceTimeEndLabels = {
    QLatin1StringView("end"),   QLatin1StringView("end call"), QLatin1StringView("leave"),
    QLatin1StringView("leave call"), QLatin1StringView("hang up"), QLatin1StringView("end facetime"),
};

QString buttonLabel(const Accessibility& ax, const AXElement& element)
{
    // The description goes first; the title is read only when there is none.
    if (auto d = axText(ax, element, QStringLiteral("AXDescription")))
        return *d;
    return axText(ax, element, QStringLiteral("AXTitle")).value_or(QString());
}

bool isCallWindowMarker(const Accessibility& ax, const AXElement& e)
{
    const auto id = axText(ax, e, kIdentifier);
    // An element without an identifier equals neither name and so is no marker.
    return id == QLatin1String("ParticipantGridView") || id == QLatin1String("LocalParticipantView");
}

bool isParticipantGrid(const Accessibility& ax, const AXElement& e)
{
    return axText(ax, e, kIdentifier) == QLatin1String("ParticipantGridView");
}

} // namespace

FaceTimeCallControl::FaceTimeCallControl(Accessibility& ax, std::shared_ptr<Scheduler> scheduler)
    : m_ax(ax), m_scheduler(std::move(scheduler))
{
}

std::optional<AXElement> FaceTimeCallControl::axFind(const Accessibility& ax, const AXElement& element, int depth,
                                                     const std::function<bool(const AXElement&)>& test)
{
    if (depth > maxFindDepth)
        return std::nullopt;
    if (test(element))
        return element;
    // The first hit ends the walk, so later siblings are not read.
    for (const AXElement& child : axChildren(ax, element))
        if (auto hit = axFind(ax, child, depth + 1, test))
            return hit;
    return std::nullopt;
}

bool FaceTimeCallControl::isFaceTimeEndButton(const Accessibility& ax, const AXElement& element)
{
    if (axText(ax, element, kRole) != QLatin1String("AXButton"))
        return false;
    const QString label = buttonLabel(ax, element).toLower();
    for (QLatin1StringView known : faceTimeEndLabels)
        if (label == known)
            return true;
    // The space after the word matters: "end call for all" passes, "endless" does not.
    return label.startsWith(QLatin1String("end ")) || label.startsWith(QLatin1String("leave "));
}

void FaceTimeCallControl::collectCallButtonLabels(const Accessibility& ax, const AXElement& element, int depth,
                                                  QStringList& into)
{
    if (depth > maxLabelDepth)
        return;
    if (axText(ax, element, kRole) == QLatin1String("AXButton"))
        into << buttonLabel(ax, element);
    // Children of a button are walked too, so a button nested in another is also listed.
    for (const AXElement& child : axChildren(ax, element))
        collectCallButtonLabels(ax, child, depth + 1, into);
}

std::optional<qint64> FaceTimeCallControl::faceTimePID() const
{
    const QList<qint64> pids = m_ax.applicationPIDs(QString::fromLatin1(bundleID));
    if (pids.isEmpty())
        return std::nullopt;
    return pids.first();
}

std::optional<AXElement> FaceTimeCallControl::findInWindow(const AXElement& window,
                                                           const std::function<bool(const AXElement&)>& test) const
{
    if (test(window))
        return window;
    // Children start at depth 1, which gives the same reach as axFind() from the window at depth
    // 0.
    for (const AXElement& child : axChildren(m_ax, window))
        if (auto hit = axFind(m_ax, child, 1, test))
            return hit;
    return std::nullopt;
}

std::optional<AXElement> FaceTimeCallControl::findFaceTimeCallWindow() const
{
    const auto pid = faceTimePID();
    if (!pid)
        return std::nullopt;
    const AXElement app = m_ax.applicationElement(*pid);
    const auto marker = [this](const AXElement& e) { return isCallWindowMarker(m_ax, e); };
    for (const AXElement& window : axElementArray(m_ax, app, QStringLiteral("AXWindows"))) {
        // Checked before the search below, which may have to read many elements of the window.
        if (axText(m_ax, window, kIdentifier) != QLatin1String("SceneWindow"))
            continue;
        if (findInWindow(window, marker))
            return window;
    }
    return std::nullopt;
}

void FaceTimeCallControl::quit(qint64 pid)
{
    if (requestQuit)
        requestQuit(pid);
}

void FaceTimeCallControl::endFaceTimeCall(std::function<void(std::optional<QString>)> done)
{
    // Comes first, so an earlier request stops looking even when this one finds no window.
    m_look.cancel();
    const auto pid = faceTimePID();
    const auto window = pid ? findFaceTimeCallWindow() : std::nullopt;
    if (!window) {
        done(std::nullopt);
        return;
    }
    // A window can count as a call window through the own-camera view alone. It then has no grid
    // to press, and the controls cannot be called up.
    const auto grid = axFind(m_ax, *window, 0, [this](const AXElement& e) { return isParticipantGrid(m_ax, e); });
    if (!grid) {
        quit(*pid);
        done(QStringLiteral("quit"));
        return;
    }
    m_ax.performAction(*grid, kPress); // shows the call controls
    lookForEndControl(*window, *pid, endLooks, std::move(done));
}

void FaceTimeCallControl::lookForEndControl(const AXElement& window, qint64 pid, int looksLeft,
                                            std::function<void(std::optional<QString>)> done)
{
    // The window, the process number and the callback are held by the work itself, because the
    // caller's arguments are gone when it runs.
    m_look = m_scheduler->schedule(lookInterval, [this, window, pid, looksLeft, done = std::move(done)]() mutable {
        // Searched afresh on each look, as the controls may appear only some time after the press.
        if (const auto end = findInWindow(window, [this](const AXElement& e) { return isFaceTimeEndButton(m_ax, e); })) {
            m_ax.performAction(*end, kPress);
            done(QStringLiteral("controls"));
            return;
        }
        // The count goes from 8 down to 1; the look made at 1 is the last and falls through to
        // quitting.
        if (looksLeft > 1) {
            lookForEndControl(window, pid, looksLeft - 1, std::move(done));
            return;
        }
        // The labels are gathered before the quit request, while the window can still be read.
        QStringList labels;
        collectCallButtonLabels(m_ax, window, 0, labels);
        Trace::callNoEndButton(labels);
        quit(pid);
        done(QStringLiteral("quit"));
    });
}

} // namespace vesk
