#pragma once

#include "vesk/platform/Accessibility.h"

#include <QHash>
#include <QSet>

#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace vesk {

// An element tree held in memory behind the Accessibility interface. A backend feeds it (the
// notification server of the desktop, or a test) and vesk reads and drives it through the
// interface. All calls are safe from any thread; action handlers run outside the tree's lock, so a
// handler may change the tree. Observer callbacks are queued to the main thread.
class AccessibilityTree : public Accessibility {
public:
    AccessibilityTree();
    ~AccessibilityTree() override;
    AccessibilityTree(const AccessibilityTree&) = delete;
    AccessibilityTree& operator=(const AccessibilityTree&) = delete;

    struct Action {
        QString name;
        QString description;
        // Runs when the action is performed; answers the call's result code.
        std::function<std::int32_t()> perform;
    };

    // --- Feeding ---
    void setTrusted(bool trusted);
    void setUnavailableReason(std::optional<QString> reason);
    void setReadingDescription(const QString& text);
    // The element of a new application; its children are its windows ("AXWindows").
    AXElement addApplication(qint64 pid, const QString& bundleID);
    void removeApplication(qint64 pid);
    // A new child of `parent`, at `index` or last. A null result when the parent is unknown.
    AXElement addElement(const AXElement& parent, std::optional<qsizetype> index = std::nullopt);
    // Removes the element and its subtree; later calls on them fail with invalidUIElement.
    void removeElement(const AXElement& element);
    bool contains(const AXElement& element) const;
    // How many elements the tree holds, applications included.
    qsizetype elementCount() const;
    QList<AXElement> children(const AXElement& element) const;
    // Stores a value as the application shows it; `settable` lets clients write it.
    void setValue(const AXElement& element, const QString& attribute, const AXValue& value, bool settable = false);
    void removeValue(const AXElement& element, const QString& attribute);
    // Stores the element's "AXPosition" as an offset from its parent's position, so it moves with
    // the parent at no cost; setValue of the position stores a plain one again.
    void setPositionInParent(const AXElement& element, QPointF offset);
    // The stored value, read past faults and delays (for the feeding side).
    std::optional<AXValue> value(const AXElement& element, const QString& attribute) const;
    void setActions(const AXElement& element, QList<Action> actions);
    // Told, outside the lock and on the writer's thread, after a client changed a settable value.
    void setOnClientWrite(std::function<void(const AXElement& element, const QString& attribute)> handler);
    // Delivers a notification to every observer registered for it on this element or an ancestor.
    void post(const AXElement& element, const QString& notification);
    // From now on every element answers changeCountAttribute (off by default: a reader then reads
    // each element every time, as from a tree that cannot tell).
    void countChanges();

    // --- Accessibility ---
    bool isTrusted() const override;
    std::optional<QString> unavailableReason() const override;
    QString readingDescription() const override;
    bool requestTrust(bool prompt) override;
    QList<qint64> applicationPIDs(const QString& bundleID) const override;
    AXElement applicationElement(qint64 pid) const override;
    AXResult<AXValue> copyAttribute(const AXElement& element, const QString& attribute) const override;
    std::int32_t setAttribute(const AXElement& element, const QString& attribute, const AXValue& value) override;
    AXResult<bool> isAttributeSettable(const AXElement& element, const QString& attribute) const override;
    AXResult<QStringList> actionNames(const AXElement& element) const override;
    AXResult<QString> actionDescription(const AXElement& element, const QString& action) const override;
    std::int32_t performAction(const AXElement& element, const QString& action) override;
    AXResult<AXElement> elementAtPosition(const AXElement& application, QPointF point) const override;
    AXResult<std::shared_ptr<AXObserver>> createObserver(qint64 pid, ObserverCallback callback) override;

protected:
    // The element and its ancestors count a change (a backend's own idea of what reads differently).
    void touch(const AXElement& element);
    // Runs before every interface call on `element`, outside the lock, with the attribute or action
    // it is about (or "" for the element as a whole). A non-zero answer fails the call with that code.
    virtual std::int32_t interpose(const AXElement& element, const QString& key) const;

private:
    // An element's values: a handful each, found by a walk, in far less room than a hash table per
    // element when a flood keeps thousands of banners.
    class Values {
    public:
        const AXValue* find(const QString& attribute) const;
        void insert(const QString& attribute, const AXValue& value);
        void remove(const QString& attribute);

    private:
        std::vector<std::pair<QString, AXValue>> m_entries;
    };
    struct Node {
        qint64 pid = 0;
        AXElement parent;
        QList<AXElement> children;
        Values values;
        QSet<QString> settable;
        QList<Action> actions;
        bool positionInParent = false; // "AXPosition" holds an offset from the parent's
        std::uint64_t changes = 0; // the last change of it or of its subtree, in m_changes
    };
    struct Application {
        QString bundleID;
        AXElement element;
    };
    class TreeObserver;
    struct ObserverState;

    AXElement newNodeLocked(qint64 pid, const AXElement& parent);
    // The element and each ancestor take the next change number.
    void touchLocked(AXElement element);
    void removeLocked(const AXElement& element);
    bool isWithinLocked(AXElement element, const AXElement& ancestor) const;
    std::optional<QRectF> frameLocked(const AXElement& element) const;
    // The stored value, with a position kept as an offset made absolute.
    std::optional<AXValue> valueLocked(const Node& node, const QString& attribute) const;

    mutable std::mutex m_mutex;
    std::uint64_t m_nextID = 1;
    bool m_countChanges = false;
    std::uint64_t m_changes = 0;
    bool m_trusted = true;
    std::optional<QString> m_unavailableReason;
    QString m_readingDescription = QStringLiteral("Read from banners on screen; macOS still shows its own banner");
    std::map<std::uint64_t, Node> m_nodes;
    std::vector<std::pair<qint64, Application>> m_applications; // in launch order
    std::vector<std::weak_ptr<ObserverState>> m_observers;
    std::function<void(const AXElement&, const QString&)> m_onClientWrite;
};

} // namespace vesk
