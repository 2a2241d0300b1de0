#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace vesk {

// The numeric result codes of accessibility calls. Callers compare against these numbers (a press
// counts as done on success or cannotComplete), so backends keep them exact.
namespace AXError {
inline constexpr std::int32_t success = 0;
inline constexpr std::int32_t failure = -25200;
inline constexpr std::int32_t illegalArgument = -25201;
inline constexpr std::int32_t invalidUIElement = -25202;
inline constexpr std::int32_t invalidUIElementObserver = -25203;
inline constexpr std::int32_t cannotComplete = -25204;
inline constexpr std::int32_t attributeUnsupported = -25205;
inline constexpr std::int32_t actionUnsupported = -25206;
inline constexpr std::int32_t notificationUnsupported = -25207;
inline constexpr std::int32_t notImplemented = -25208;
inline constexpr std::int32_t notificationAlreadyRegistered = -25209;
inline constexpr std::int32_t notificationNotRegistered = -25210;
inline constexpr std::int32_t apiDisabled = -25211;
inline constexpr std::int32_t noValue = -25212;
} // namespace AXError

// A reference to one element of another application's interface. Two references are equal when they
// name the same element; a default reference names none. Cheap to copy, usable from any thread.
class AXElement {
public:
    AXElement() = default;
    explicit AXElement(std::uint64_t id) : m_id(id) {}
    bool isNull() const { return m_id == 0; }
    std::uint64_t id() const { return m_id; }
    bool operator==(const AXElement&) const = default;

private:
    std::uint64_t m_id = 0;
};

// An attribute's value: text, flag, number, point, size, one element or a list of elements.
using AXValue = std::variant<QString, bool, double, QPointF, QSizeF, AXElement, QList<AXElement>>;

template <class T>
struct AXResult {
    std::int32_t error = AXError::success;
    std::optional<T> value; // present exactly when error is success

    bool ok() const { return error == AXError::success && value.has_value(); }
    static AXResult fail(std::int32_t code) { return {code, std::nullopt}; }
    static AXResult of(T v) { return {AXError::success, std::move(v)}; }
};

// Receives the notifications registered on it until destroyed. The callback runs on the main thread
// with the element the notification was posted on and its name.
class AXObserver {
public:
    virtual ~AXObserver() = default;
    // Registers `notification` on `element` (an application element covers all of its elements).
    virtual std::int32_t addNotification(const AXElement& element, const QString& notification) = 0;
};

// The accessibility interface through which vesk reads and drives notification banners. Safe to
// call from any thread; observers deliver on the main thread.
class Accessibility {
public:
    virtual ~Accessibility() = default;

    // Whether this process may use the interface; with `prompt`, the desktop may ask the user.
    virtual bool isTrusted() const = 0;
    virtual bool requestTrust(bool prompt) = 0;

    // Why banners cannot be read at all right now (for example, another program serves the
    // desktop's notifications); nothing when they can.
    virtual std::optional<QString> unavailableReason() const = 0;
    // How banners reach vesk here, in one sentence for the capability's status.
    virtual QString readingDescription() const = 0;

    // Process ids of the running applications that carry this identifier, in the system's order.
    virtual QList<qint64> applicationPIDs(const QString& bundleID) const = 0;
    virtual AXElement applicationElement(qint64 pid) const = 0;

    virtual AXResult<AXValue> copyAttribute(const AXElement& element, const QString& attribute) const = 0;
    virtual std::int32_t setAttribute(const AXElement& element, const QString& attribute, const AXValue& value) = 0;
    virtual AXResult<bool> isAttributeSettable(const AXElement& element, const QString& attribute) const = 0;

    virtual AXResult<QStringList> actionNames(const AXElement& element) const = 0;
    virtual AXResult<QString> actionDescription(const AXElement& element, const QString& action) const = 0;
    virtual std::int32_t performAction(const AXElement& element, const QString& action) = 0;

    // The deepest element of the application under a point in global accessibility coordinates; a
    // null application asks across all applications (the system-wide element).
    virtual AXResult<AXElement> elementAtPosition(const AXElement& application, QPointF point) const = 0;

    using ObserverCallback = std::function<void(const AXElement& element, const QString& notification)>;
    virtual AXResult<std::shared_ptr<AXObserver>> createObserver(qint64 pid, ObserverCallback callback) = 0;
};

// A settable flag a notification server may put on each banner element; the reader sets it once it
// took the banner, and the server keeps a banner it has not been told about (it never expires it).
inline constexpr auto bannerTakenAttribute = "VeskTaken";
// A number a tree may offer on every element: it grows whenever the element or anything inside it
// changed (a value, an action, a child added or taken away), so a reader that keeps what it read of
// an element need not read it again while the number stays. Where it is unsupported, read again.
inline constexpr auto changeCountAttribute = "VeskChangeCount";
// A banner of a notification server may say who sent it beyond the name it shows: a child so
// identified holds the desktop entry id the sender named for itself. Its "AXPress" is described
// this way when the press hands the notification to its sender (which opens it); any other press
// only takes the banner away.
inline constexpr auto bannerDesktopEntryIdentifier = "desktop-entry";
inline constexpr auto bannerOpensSenderDescription = "open";
// A banner's icon ("AXImage") so identified shows what the notification itself brought; its
// "AXValue" names that (an icon's name, "#" and the digest of an icon file, or "picture#" and the
// digest of its picture where that is its icon), so banners with the same value show the same
// icon. A banner whose icon is its application's has none so identified.
inline constexpr auto bannerIconIdentifier = "icon";

} // namespace vesk
