/*
 * Fills a PillView with an alert pill's content and wires its callbacks to the island's actions.
 * make() creates the view and hands it to update(), which can also be called again on an existing
 * view to replace content and callbacks together. The trailing button looks up the current pill
 * when pressed, so its action goes to the activity shown then and not to the one shown when the
 * view was built.
 */
#include "vesk/island/surfaces/AlertPillView.h"

#include "vesk/island/views/FileDragSource.h" // PillView.h returns its drag source by pointer
#include "vesk/island/views/PillView.h"

namespace vesk {

namespace PillActions {

void pillTapped(const PillContent& content, const QString& activityID, const IslandActions& actions)
{
    if (content.dragURL && actions.openActivity)
        actions.openActivity(activityID);
}

void alertTrailingTapped(const PillContent& content, const std::optional<IslandPill>& currentPill,
                         const IslandActions& actions)
{
    // Every missing piece ends the tap quietly: no pill, no action on the content, or no perform
    // handler.
    if (!currentPill || !content.trailingActionID || !actions.perform)
        return;
    if (const Activity* a = currentPill->activity())
        actions.perform(*content.trailingActionID, a->id);
}

} // namespace PillActions

void AlertPillView::update(PillView* view, const AlertPill& pill, std::function<std::optional<IslandPill>()> currentPill,
                           const IslandActions& actions)
{
    view->setContent(pill.content);
    // Blur, opacity and sinking are put at their resting values, as the alert pill has no beats of
    // its own here.
    view->setContentBlur(0);
    view->setContentOpacity(1);
    view->setSinking(false);
    view->setBare(true);
    view->onTap = pill.onTap;
    view->onHover = pill.onHover;
    const PillContent content = pill.content;
    // Content and actions are captured by value because the callback outlives this call's
    // references.
    view->onTrailing = [content, currentPill, actions] {
        PillActions::alertTrailingTapped(content, currentPill ? currentPill() : std::nullopt, actions);
    };
    // Dragging needs no reaction here, so the handlers are empty but still callable.
    view->onDragBegan = [] {};
    view->onDragEnded = [](bool) {};
}

PillView* AlertPillView::make(const AlertPill& pill, AnimationEngine* engine, const PillServices* services,
                              std::function<std::optional<IslandPill>()> currentPill, const IslandActions& actions)
{
    auto* view = new PillView(engine, services);
    update(view, pill, std::move(currentPill), actions);
    return view;
}

QSizeF AlertPillView::capsuleSize(const AlertPill& pill, bool hasAttachment)
{
    // The width follows the content and the attachment, while the height is fixed at 44.
    return QSizeF(PillView::layout(pill.content, hasAttachment).width, 44);
}

} // namespace vesk
