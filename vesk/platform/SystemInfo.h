#pragma once

#include <QString>

#include <optional>
#include <vector>

namespace vesk {

// One screen as the problem report describes it. Sizes are in device-independent points.
struct ReportScreenInfo {
    double width = 0;
    double height = 0;
    double scale = 1;          // device pixels per point
    bool builtIn = false;      // the computer's own panel (laptop screen)
    double notchTopInset = 0;  // how far a camera housing reaches into the top edge; 0 without one
    bool isMain = false;
    bool operator==(const ReportScreenInfo&) const = default;
};

// Whether the application may read the user's contacts.
enum class ContactsAuthorization { notDetermined, restricted, denied, authorized, limited };
QString toString(ContactsAuthorization value);

// Facts about the computer and the session, read at the call (nothing is cached). Used by the
// problem report's summary; every value is a plain fact, never free text from another app.
class SystemInfo {
public:
    virtual ~SystemInfo() = default;

    virtual std::optional<QString> hardwareModel() const = 0;  // none: unreadable
    virtual std::optional<QString> processorName() const = 0;  // none: unreadable
    virtual quint64 physicalMemoryBytes() const = 0;
    virtual QString operatingSystem() const = 0;                // e.g. "Debian GNU/Linux 12 (bookworm), kernel 6.1.0"
    virtual std::vector<ReportScreenInfo> screens() const = 0;        // in the system's order
    // The desktop's accessibility display options; none when the desktop has no such setting.
    virtual std::optional<bool> reduceMotion() const = 0;
    virtual std::optional<bool> reduceTransparency() const = 0;
    // Permission state, asked without prompting.
    virtual bool accessibilityTrusted() const = 0;
    virtual bool screenCaptureAllowed() const = 0;
    virtual ContactsAuthorization contactsAuthorization() const = 0;
};

} // namespace vesk
