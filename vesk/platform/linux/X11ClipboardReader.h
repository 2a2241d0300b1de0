#pragma once

#include <QByteArray>
#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <sys/types.h>

struct xcb_connection_t;

namespace vesk {

// Reads the X11 CLIPBOARD selection over a connection of its own, so a transfer never runs on
// the thread that serves the application's windows. Every wait for the owner is bounded: an
// owner that never answers costs one wait, not a hang, and one that quits or hands the clipboard
// to another window ends the wait at once. Each transfer asks into a window of its own with the
// read's own time stamp, so a transfer given up on (its owner still sending) can never answer a
// later one. Not thread-safe apart from `cancel`; one thread reads.
class X11ClipboardReader {
public:
    // What the clipboard held at one moment, as far as a history needs it.
    struct Contents {
        // The owner's application (desktop entry id, Flatpak id, else executable name); none
        // when unknown, as for a copy the compositor bridged from a Wayland program.
        std::optional<QString> owner;
        // Offered MIME types; X11's text targets appear once, as "text/plain".
        QStringList types;
        // The bytes of the types fetched ("text/plain" holds UTF-8).
        QMap<QString, QByteArray> data;
        // Offered types larger than `maxTypeBytes`: "text/plain" among them holds the first
        // `maxTypeBytes` bytes of the text, any other is left out of `data`.
        QStringList oversized;
        // The owner left a request unanswered within the wait, or gave up the clipboard first.
        bool unanswered = false;
        // This process owned the selection: nothing was fetched.
        bool ours = false;
    };

    // What is read of one type at most: it bounds memory; a larger type is marked `oversized`.
    static constexpr qsizetype maxTypeBytes = 32 * 1024 * 1024;
    // The types fetched, when offered, after the password-manager hint.
    static const QStringList& fetchedTypes();

    // Connects to the display named in DISPLAY. `isBridge` (any thread) tells whether an owner's
    // process is the compositor that bridges Wayland programs' copies to X; unset: there is none.
    explicit X11ClipboardReader(std::function<bool(pid_t)> isBridge = {});
    ~X11ClipboardReader();
    X11ClipboardReader(const X11ClipboardReader&) = delete;
    X11ClipboardReader& operator=(const X11ClipboardReader&) = delete;

    bool connected() const;
    // The current contents; each answer from the owner is awaited at most `answerWaitMs`.
    Contents read(int answerWaitMs);
    // Any thread: the running read and every later one give up at once.
    void cancel();

private:
    // `cut`: the bytes are the first `maxTypeBytes` of a larger answer.
    enum class Outcome { received, cut, refused, unanswered };
    struct Transfer {
        Outcome outcome = Outcome::refused;
        QByteArray bytes;
        quint32 type = 0;
    };

    quint32 atom(const QByteArray& name);
    QByteArray atomName(quint32 atom);
    std::optional<pid_t> ownerPid(quint32 window);
    // The server's time now, stamped on a property change of our window.
    std::optional<quint32> serverTime(int waitMs);
    Transfer transfer(quint32 target, quint32 time, int answerWaitMs);
    // Appends at most `room` bytes of the answer property on `requestor` to `into` and deletes
    // the property; answers its whole size in bytes, or nothing when it could not be read.
    std::optional<qsizetype> takeProperty(quint32 requestor, qsizetype room, QByteArray& into, quint32* type);
    // The next event matching `wanted` within `waitMs`; null on time-out, cancel, a lost
    // connection, or the asked owner giving up the selection.
    template <class Wanted>
    void* nextEvent(Wanted wanted, int waitMs);
    // Whether `event` says the selection left the window being asked.
    bool ownerLeft(const void* event) const;

    xcb_connection_t* m_connection = nullptr;
    quint32 m_window = 0;
    quint32 m_selection = 0;
    quint32 m_property = 0;
    quint32 m_incr = 0;
    quint32 m_stamp = 0;
    // The owner window the latest read asked.
    quint32 m_asked = 0;
    // XFixes' first event code on this connection; 0 without XFixes (waits then only time out).
    quint8 m_fixesEventBase = 0;
    int m_wake = -1;
    QHash<QByteArray, quint32> m_atoms;
    QHash<quint32, QByteArray> m_names;
    std::function<bool(pid_t)> m_isBridge;
};

} // namespace vesk
