/*
 * Holds a tree of interface elements in memory, grouped by process, and answers accessibility
 * calls from it. The owning side builds the tree with applications, elements, values and actions
 * and posts notifications; the client side reads attributes, writes the settable ones, performs
 * actions and observes. Nodes are kept by id and refer to parent and children by id, all guarded
 * by m_mutex; methods ending in Locked expect the caller to hold it. Client calls on an element
 * first ask interpose, which can refuse them. Actions, the write handler and observer callbacks
 * run after the lock is released, so they can use the tree themselves.
 */
#include "vesk/platform/AccessibilityTree.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <algorithm>

namespace vesk {

namespace {
const QString kChildren = QStringLiteral("AXChildren");
const QString kWindows = QStringLiteral("AXWindows");
const QString kPosition = QStringLiteral("AXPosition");
const QString kSize = QStringLiteral("AXSize");
const QString kChangeCount = QString::fromLatin1(changeCountAttribute);
} // namespace

// What a registered observer shares with the tree: its process, its callback and its
// registrations. The tree holds it weakly, so a dropped observer hears nothing more.
struct AccessibilityTree::ObserverState {
    qint64 pid = 0;
    ObserverCallback callback;
    // Guards the registrations. post takes it while holding the tree's mutex, so code that holds
    // this one must not go on to lock the tree. The pid and callback are set before the state is
    // shared and need no lock.
    std::mutex mutex;
    std::vector<std::pair<AXElement, QString>> registrations;
};

// Holds the tree by plain reference, so nothing may be registered through an observer once its
// tree is gone.
class AccessibilityTree::TreeObserver final : public AXObserver {
public:
    TreeObserver(AccessibilityTree& tree, std::shared_ptr<ObserverState> state) : m_tree(tree), m_state(std::move(state)) {}

    // An element must exist and belong to the observed process. Only the exact pair of element and
    // notification counts as a duplicate, so the same notification may be registered on a window
    // and on its application.
    std::int32_t addNotification(const AXElement& element, const QString& notification) override
    {
        if (const std::int32_t code = m_tree.interpose(element, notification))
            return code;
        {
            std::lock_guard treeLock(m_tree.m_mutex);
            const auto node = m_tree.m_nodes.find(element.id());
            if (node == m_tree.m_nodes.end() || node->second.pid != m_state->pid)
                return AXError::invalidUIElement;
        }
        // The tree's lock is already released here, so the element may have been removed in
        // between. That does no harm: ids are not handed out twice, so such a registration simply
        // never matches.
        std::lock_guard lock(m_state->mutex);
        const std::pair entry{element, notification};
        if (std::find(m_state->registrations.begin(), m_state->registrations.end(), entry) != m_state->registrations.end())
            return AXError::notificationAlreadyRegistered;
        m_state->registrations.push_back(entry);
        return AXError::success;
    }

private:
    AccessibilityTree& m_tree;
    std::shared_ptr<ObserverState> m_state;
};

// A linear search by name. The pointer leads into the stored entries, so use it only until the
// next insert or remove, and under the tree's lock.
const AXValue* AccessibilityTree::Values::find(const QString& attribute) const
{
    for (const auto& [name, value] : m_entries)
        if (name == attribute)
            return &value;
    return nullptr;
}

// Replaces in place when the name is known, which keeps each name in the list at most once; find
// relies on that to return the current value.
void AccessibilityTree::Values::insert(const QString& attribute, const AXValue& value)
{
    for (auto& [name, stored] : m_entries)
        if (name == attribute) {
            stored = value;
            return;
        }
    m_entries.emplace_back(attribute, value);
}

void AccessibilityTree::Values::remove(const QString& attribute)
{
    std::erase_if(m_entries, [&](const auto& entry) { return entry.first == attribute; });
}

AccessibilityTree::AccessibilityTree() = default;
AccessibilityTree::~AccessibilityTree() = default;

// Success is 0 and lets the call go on; any other code becomes the caller's result at once. It is
// called before m_mutex is taken, so code here could use the tree's locking methods.
std::int32_t AccessibilityTree::interpose(const AXElement&, const QString&) const
{
    return AXError::success;
}

void AccessibilityTree::setTrusted(bool trusted)
{
    std::lock_guard lock(m_mutex);
    m_trusted = trusted;
}

void AccessibilityTree::setUnavailableReason(std::optional<QString> reason)
{
    std::lock_guard lock(m_mutex);
    m_unavailableReason = std::move(reason);
}

void AccessibilityTree::setReadingDescription(const QString& text)
{
    std::lock_guard lock(m_mutex);
    m_readingDescription = text;
}

std::optional<QString> AccessibilityTree::unavailableReason() const
{
    std::lock_guard lock(m_mutex);
    return m_unavailableReason;
}

QString AccessibilityTree::readingDescription() const
{
    std::lock_guard lock(m_mutex);
    return m_readingDescription;
}

// Makes the node but does not list it under its parent; addElement does that, and applications
// have no parent. Ids only go up, so an old reference never comes to name a newer element.
AXElement AccessibilityTree::newNodeLocked(qint64 pid, const AXElement& parent)
{
    const AXElement element(m_nextID++);
    Node node;
    node.pid = pid;
    node.parent = parent;
    m_nodes.emplace(element.id(), std::move(node));
    return element;
}

// Stamps one new number on the element and on each of its ancestors, so a reader can skip a whole
// subtree whose number stayed the same. With the counter at 7, touching a button stamps 8 on the
// button, its window and its application, while a second window keeps its old number.
void AccessibilityTree::touchLocked(AXElement element)
{
    if (!m_countChanges)
        return;
    // One counter serves the whole tree, so a fresh number is larger than any stamped before and a
    // node's number can only grow.
    const std::uint64_t change = ++m_changes;
    while (!element.isNull()) {
        const auto it = m_nodes.find(element.id());
        if (it == m_nodes.end())
            return;
        it->second.changes = change;
        element = it->second.parent;
    }
}

void AccessibilityTree::touch(const AXElement& element)
{
    std::lock_guard lock(m_mutex);
    touchLocked(element);
}

// Cannot be turned off again. Until it is called, changes leave no stamps and copyAttribute does
// not offer the count, so readers have to read again.
void AccessibilityTree::countChanges()
{
    std::lock_guard lock(m_mutex);
    m_countChanges = true;
}

// A pid that is already known gives back its existing element, and the bundle id passed this time
// is ignored. New applications go to the end, which keeps the launch order that elementAtPosition
// searches in.
AXElement AccessibilityTree::addApplication(qint64 pid, const QString& bundleID)
{
    std::lock_guard lock(m_mutex);
    for (const auto& [knownPID, app] : m_applications)
        if (knownPID == pid)
            return app.element;
    const AXElement element = newNodeLocked(pid, {});
    m_applications.push_back({pid, Application{bundleID, element}});
    return element;
}

// Observers of the process are left in place, but their registrations name ids that do not come
// back. If the same pid is added again, they must be registered anew.
void AccessibilityTree::removeApplication(qint64 pid)
{
    std::lock_guard lock(m_mutex);
    const auto it = std::find_if(m_applications.begin(), m_applications.end(), [&](const auto& a) { return a.first == pid; });
    if (it == m_applications.end())
        return;
    removeLocked(it->second.element);
    m_applications.erase(it);
}

// The new element takes its process from the parent; an unknown parent gives a null element. An
// index that is negative or not below the number of children appends, so with three children index
// 1 inserts second, while 3 or 9 adds at the end.
AXElement AccessibilityTree::addElement(const AXElement& parent, std::optional<qsizetype> index)
{
    std::lock_guard lock(m_mutex);
    const auto it = m_nodes.find(parent.id());
    if (it == m_nodes.end())
        return {};
    const AXElement element = newNodeLocked(it->second.pid, parent);
    // The parent is looked up again instead of through `it`, since adding a node to the map could
    // invalidate an iterator if the map is a hash table.
    QList<AXElement>& siblings = m_nodes.at(parent.id()).children;
    if (index && *index >= 0 && *index < siblings.size())
        siblings.insert(*index, element);
    else
        siblings.append(element);
    touchLocked(element);
    return element;
}

void AccessibilityTree::removeLocked(const AXElement& element)
{
    const auto it = m_nodes.find(element.id());
    if (it == m_nodes.end())
        return;
    // Children and parent are taken out before the erase, because the node they are stored in ends
    // with it and both are still needed below.
    const QList<AXElement> children = std::move(it->second.children);
    const AXElement parent = it->second.parent;
    m_nodes.erase(it);
    // Listed once by its parent: the search ends there, soon for the oldest of many (they go first).
    if (const auto p = m_nodes.find(parent.id()); p != m_nodes.end())
        p->second.children.removeOne(element);
    // Gone first, so its children do not look for themselves in its list one by one.
    for (const AXElement& child : children)
        removeLocked(child);
}

void AccessibilityTree::removeElement(const AXElement& element)
{
    std::lock_guard lock(m_mutex);
    // The parent is stamped while the node still exists to name it; removeLocked leaves no stamps
    // of its own.
    if (const auto it = m_nodes.find(element.id()); it != m_nodes.end())
        touchLocked(it->second.parent);
    removeLocked(element);
}

bool AccessibilityTree::contains(const AXElement& element) const
{
    std::lock_guard lock(m_mutex);
    return m_nodes.count(element.id()) > 0;
}

QList<AXElement> AccessibilityTree::children(const AXElement& element) const
{
    std::lock_guard lock(m_mutex);
    const auto it = m_nodes.find(element.id());
    return it == m_nodes.end() ? QList<AXElement>{} : it->second.children;
}

// The owner's way to write: it needs no settable flag, does not compare types and does not call
// the client write handler. Each call also decides afresh whether clients may write the attribute,
// so leaving `settable` false withdraws an earlier permission.
void AccessibilityTree::setValue(const AXElement& element, const QString& attribute, const AXValue& value, bool settable)
{
    std::lock_guard lock(m_mutex);
    const auto it = m_nodes.find(element.id());
    if (it == m_nodes.end())
        return;
    it->second.values.insert(attribute, value);
    // A position set here is global, so an earlier offset from the parent no longer applies.
    if (attribute == kPosition)
        it->second.positionInParent = false;
    if (settable)
        it->second.settable.insert(attribute);
    else
        it->second.settable.remove(attribute);
    touchLocked(element);
}

void AccessibilityTree::removeValue(const AXElement& element, const QString& attribute)
{
    std::lock_guard lock(m_mutex);
    if (const auto it = m_nodes.find(element.id()); it != m_nodes.end()) {
        it->second.values.remove(attribute);
        it->second.settable.remove(attribute);
        touchLocked(element);
    }
}

void AccessibilityTree::setPositionInParent(const AXElement& element, QPointF offset)
{
    std::lock_guard lock(m_mutex);
    const auto it = m_nodes.find(element.id());
    if (it == m_nodes.end())
        return;
    it->second.values.insert(kPosition, offset);
    // Clients write positions in global coordinates while the stored point is now an offset, so
    // setAttribute has to refuse them.
    it->second.settable.remove(kPosition);
    it->second.positionInParent = true;
    touchLocked(element);
}

// Resolves a position kept as an offset by adding the parent's own resolved position, up the tree;
// other values come back as stored. With a window at (100, 50), a group offset by (10, 20) and a
// button in it offset by (5, 5), the group is at (110, 70) and the button at (115, 75). Moving the
// window therefore moves what both report without writing to them.
std::optional<AXValue> AccessibilityTree::valueLocked(const Node& node, const QString& attribute) const
{
    const AXValue* v = node.values.find(attribute);
    if (!v)
        return std::nullopt;
    if (!node.positionInParent || attribute != kPosition)
        return *v;
    const auto* offset = std::get_if<QPointF>(&*v);
    const auto parent = m_nodes.find(node.parent.id());
    if (!offset || parent == m_nodes.end())
        return *v;
    const auto origin = valueLocked(parent->second, kPosition);
    const auto* point = origin ? std::get_if<QPointF>(&*origin) : nullptr;
    // A parent without a usable position counts as lying at the origin, so the offset stands
    // alone.
    return point ? AXValue(*point + *offset) : AXValue(*offset);
}

std::optional<AXValue> AccessibilityTree::value(const AXElement& element, const QString& attribute) const
{
    std::lock_guard lock(m_mutex);
    const auto it = m_nodes.find(element.id());
    if (it == m_nodes.end())
        return std::nullopt;
    return valueLocked(it->second, attribute);
}

void AccessibilityTree::setActions(const AXElement& element, QList<Action> actions)
{
    std::lock_guard lock(m_mutex);
    if (const auto it = m_nodes.find(element.id()); it != m_nodes.end()) {
        it->second.actions = std::move(actions);
        touchLocked(element);
    }
}

// An element counts as within itself, which lets a registration on the very element posted match.
// A null ancestor matches nothing, as the walk stops at null.
bool AccessibilityTree::isWithinLocked(AXElement element, const AXElement& ancestor) const
{
    while (!element.isNull()) {
        if (element == ancestor)
            return true;
        const auto it = m_nodes.find(element.id());
        if (it == m_nodes.end())
            return false;
        element = it->second.parent;
    }
    return false;
}

// Picks the observers under the lock, then queues their callbacks on the application's event loop
// and returns without waiting for them.
void AccessibilityTree::post(const AXElement& element, const QString& notification)
{
    std::vector<std::weak_ptr<ObserverState>> targets;
    {
        std::lock_guard lock(m_mutex);
        const auto node = m_nodes.find(element.id());
        // An element already removed is not announced, so a notification about its going away must
        // be posted before removeElement.
        if (node == m_nodes.end())
            return;
        // Observers do not sign off when destroyed; their expired entries are cleared here.
        std::erase_if(m_observers, [](const auto& w) { return w.expired(); });
        for (const auto& weak : m_observers) {
            // Declared before the lock on its mutex, so the state outlives that lock even if the
            // observer is dropped meanwhile.
            const auto state = weak.lock();
            if (!state || state->pid != node->second.pid)
                continue;
            std::lock_guard stateLock(state->mutex);
            // One match is enough, so an observer registered on both a window and its application
            // is still called once per post.
            const bool registered = std::any_of(state->registrations.begin(), state->registrations.end(), [&](const auto& r) {
                return r.second == notification && isWithinLocked(element, r.first);
            });
            if (registered)
                targets.push_back(weak);
        }
    }
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    for (const auto& weak : targets)
        QMetaObject::invokeMethod(app, [weak, element, notification] {
            // Looked up again at delivery: an observer dropped after the post but before its turn
            // in the event loop hears nothing.
            if (const auto state = weak.lock())
                state->callback(element, notification);
        }, Qt::QueuedConnection);
}

bool AccessibilityTree::isTrusted() const
{
    std::lock_guard lock(m_mutex);
    return m_trusted;
}

// Nobody is prompted here; the answer is the flag last given to setTrusted.
bool AccessibilityTree::requestTrust(bool)
{
    return isTrusted();
}

// Application elements are nodes too and are included in the count.
qsizetype AccessibilityTree::elementCount() const
{
    std::lock_guard lock(m_mutex);
    return qsizetype(m_nodes.size());
}

QList<qint64> AccessibilityTree::applicationPIDs(const QString& bundleID) const
{
    std::lock_guard lock(m_mutex);
    QList<qint64> pids;
    for (const auto& [pid, app] : m_applications)
        if (app.bundleID == bundleID)
            pids.append(pid);
    return pids;
}

AXElement AccessibilityTree::applicationElement(qint64 pid) const
{
    std::lock_guard lock(m_mutex);
    for (const auto& [knownPID, app] : m_applications)
        if (knownPID == pid)
            return app.element;
    return {};
}

// The structural attributes come first, so a value stored under "AXChildren" is never returned;
// the list always reflects the tree itself. An application, known by having no parent, gives the
// same list for "AXWindows".
AXResult<AXValue> AccessibilityTree::copyAttribute(const AXElement& element, const QString& attribute) const
{
    if (const std::int32_t code = interpose(element, attribute))
        return AXResult<AXValue>::fail(code);
    std::lock_guard lock(m_mutex);
    const auto it = m_nodes.find(element.id());
    if (it == m_nodes.end())
        return AXResult<AXValue>::fail(AXError::invalidUIElement);
    const Node& node = it->second;
    const bool isApplication = node.parent.isNull();
    if (attribute == kChildren || (isApplication && attribute == kWindows))
        return AXResult<AXValue>::of(node.children);
    if (m_countChanges && attribute == kChangeCount)
        return AXResult<AXValue>::of(double(node.changes));
    const auto v = valueLocked(node, attribute);
    if (!v)
        return AXResult<AXValue>::fail(AXError::attributeUnsupported);
    return AXResult<AXValue>::of(*v);
}

// The client's way to write: the attribute must have been marked settable, and the new value must
// be of the same type as the old one, so text sent for a flag gives illegalArgument.
std::int32_t AccessibilityTree::setAttribute(const AXElement& element, const QString& attribute, const AXValue& value)
{
    if (const std::int32_t code = interpose(element, attribute))
        return code;
    std::function<void(const AXElement&, const QString&)> written;
    {
        std::lock_guard lock(m_mutex);
        const auto it = m_nodes.find(element.id());
        if (it == m_nodes.end())
            return AXError::invalidUIElement;
        if (!it->second.settable.contains(attribute))
            return AXError::attributeUnsupported;
        const AXValue* old = it->second.values.find(attribute);
        if (old && old->index() != value.index())
            return AXError::illegalArgument;
        it->second.values.insert(attribute, value);
        touchLocked(element);
        // The handler is copied under the lock and called after it is released, on the writing
        // thread, so it can read or change the tree without blocking on this lock.
        written = m_onClientWrite;
    }
    if (written)
        written(element, attribute);
    return AXError::success;
}

void AccessibilityTree::setOnClientWrite(std::function<void(const AXElement&, const QString&)> handler)
{
    std::lock_guard lock(m_mutex);
    m_onClientWrite = std::move(handler);
}

AXResult<bool> AccessibilityTree::isAttributeSettable(const AXElement& element, const QString& attribute) const
{
    if (const std::int32_t code = interpose(element, attribute))
        return AXResult<bool>::fail(code);
    std::lock_guard lock(m_mutex);
    const auto it = m_nodes.find(element.id());
    if (it == m_nodes.end())
        return AXResult<bool>::fail(AXError::invalidUIElement);
    // An attribute the element does not have answers false, not an error.
    return AXResult<bool>::of(it->second.settable.contains(attribute));
}

AXResult<QStringList> AccessibilityTree::actionNames(const AXElement& element) const
{
    if (const std::int32_t code = interpose(element, QString()))
        return AXResult<QStringList>::fail(code);
    std::lock_guard lock(m_mutex);
    const auto it = m_nodes.find(element.id());
    if (it == m_nodes.end())
        return AXResult<QStringList>::fail(AXError::invalidUIElement);
    QStringList names;
    for (const Action& a : it->second.actions)
        names << a.name;
    return AXResult<QStringList>::of(names);
}

AXResult<QString> AccessibilityTree::actionDescription(const AXElement& element, const QString& action) const
{
    if (const std::int32_t code = interpose(element, action))
        return AXResult<QString>::fail(code);
    std::lock_guard lock(m_mutex);
    const auto it = m_nodes.find(element.id());
    if (it == m_nodes.end())
        return AXResult<QString>::fail(AXError::invalidUIElement);
    // With two actions of the same name the first one counts, as it does in performAction.
    for (const Action& a : it->second.actions)
        if (a.name == action)
            return AXResult<QString>::of(a.description);
    return AXResult<QString>::fail(AXError::actionUnsupported);
}

std::int32_t AccessibilityTree::performAction(const AXElement& element, const QString& action)
{
    if (const std::int32_t code = interpose(element, action))
        return code;
    std::function<std::int32_t()> perform;
    {
        std::lock_guard lock(m_mutex);
        const auto it = m_nodes.find(element.id());
        if (it == m_nodes.end())
            return AXError::invalidUIElement;
        const auto a = std::find_if(it->second.actions.cbegin(), it->second.actions.cend(),
                                    [&](const Action& x) { return x.name == action; });
        if (a == it->second.actions.cend())
            return AXError::actionUnsupported;
        // A copy, so an action that removes its own element does not destroy the function while it
        // is running, and it can lock the tree again.
        perform = a->perform;
    }
    // An action set without a function still counts as performed.
    return perform ? perform() : AXError::success;
}

// Gives the frame in global coordinates, with offsets resolved by valueLocked. There is none
// unless both a position and a size of the right types are present.
std::optional<QRectF> AccessibilityTree::frameLocked(const AXElement& element) const
{
    const auto it = m_nodes.find(element.id());
    if (it == m_nodes.end())
        return std::nullopt;
    const auto p = valueLocked(it->second, kPosition);
    const AXValue* s = it->second.values.find(kSize);
    if (!p || !s)
        return std::nullopt;
    const auto* point = std::get_if<QPointF>(&*p);
    const auto* size = std::get_if<QSizeF>(&*s);
    if (!point || !size)
        return std::nullopt;
    return QRectF(*point, *size);
}

AXResult<AXElement> AccessibilityTree::elementAtPosition(const AXElement& application, QPointF point) const
{
    if (const std::int32_t code = interpose(application, QString()))
        return AXResult<AXElement>::fail(code);
    std::lock_guard lock(m_mutex);
    QList<AXElement> windows;
    if (application.isNull()) { // system-wide: the windows of every application, in launch order
        for (const auto& entry : m_applications)
            if (const auto node = m_nodes.find(entry.second.element.id()); node != m_nodes.end())
                windows += node->second.children;
    } else {
        const auto app = m_nodes.find(application.id());
        if (app == m_nodes.end())
            return AXResult<AXElement>::fail(AXError::invalidUIElement);
        windows = app->second.children;
    }
    // The frontmost window is the first listed; within it, the deepest element, later siblings on top.
    std::function<std::optional<AXElement>(const AXElement&)> deepest = [&](const AXElement& e) -> std::optional<AXElement> {
        const auto frame = frameLocked(e);
        // An element without a frame, or whose frame misses the point, is passed over with
        // everything inside it, even children that reach beyond its edges.
        if (!frame || !frame->contains(point))
            return std::nullopt;
        const QList<AXElement>& kids = m_nodes.at(e.id()).children;
        // Last sibling first. In a window of 100 × 100 at the origin holding A at (0, 0) and then
        // B at (25, 25), both 50 × 50, the point (30, 30) lies in both and gives B, (10, 10) gives
        // A, and (90, 90) gives the window.
        for (auto k = kids.crbegin(); k != kids.crend(); ++k)
            if (const auto hit = deepest(*k))
                return hit;
        return e;
    };
    for (const AXElement& window : windows)
        if (const auto hit = deepest(window))
            return AXResult<AXElement>::of(*hit);
    return AXResult<AXElement>::fail(AXError::noValue);
}

// Fails with illegalArgument unless the process was added as an application. A new observer has no
// registrations, so post passes it over until addNotification is called.
AXResult<std::shared_ptr<AXObserver>> AccessibilityTree::createObserver(qint64 pid, ObserverCallback callback)
{
    auto state = std::make_shared<ObserverState>();
    state->pid = pid;
    state->callback = std::move(callback);
    {
        std::lock_guard lock(m_mutex);
        const bool running = std::any_of(m_applications.begin(), m_applications.end(), [&](const auto& a) { return a.first == pid; });
        if (!running)
            return AXResult<std::shared_ptr<AXObserver>>::fail(AXError::illegalArgument);
        m_observers.push_back(state);
    }
    // The observer keeps the state alive; the tree only looks it up while the observer exists.
    std::shared_ptr<AXObserver> observer = std::make_shared<TreeObserver>(*this, state);
    return AXResult<std::shared_ptr<AXObserver>>::of(std::move(observer));
}

} // namespace vesk
