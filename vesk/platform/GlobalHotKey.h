#pragma once

#include <QObject>
#include <QString>

namespace vesk {

// A key combination pressed anywhere, whichever application has the keyboard. The key is an X
// keysym (0x20 space, 0x6e n, ...); Qt's modifiers name the keys: Meta is the Super (logo) key.
struct HotKeyCombination {
    quint32 keysym = 0;
    Qt::KeyboardModifiers modifiers;

    bool operator==(const HotKeyCombination&) const = default;
};

// One system-wide hot key at a time. Caps Lock and Num Lock never stop it from firing.
class GlobalHotKey : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~GlobalHotKey() override = default;

    // Registration succeeded.
    static constexpr int ok = 0;
    // The window system's answer when another application already holds the combination.
    static constexpr int taken = 10;
    // No key on the keyboard makes the keysym, or no window system to ask.
    static constexpr int unavailable = -1;

    // Registers the combination in place of the registered one, if any: `ok`, or the window
    // system's error code (then nothing is registered).
    virtual int registerHotKey(const HotKeyCombination& combination) = 0;
    // Releases the registered combination; nothing when none is registered.
    virtual void unregisterHotKey() = 0;
    virtual bool isRegistered() const = 0;
    // When a registered combination fires only part of the time (a sentence for the user, e.g.
    // only while one kind of window has the focus); empty where it fires wherever the focus is.
    virtual QString limitedReach() const { return {}; }

signals:
    // The registered combination was pressed (key repeat while it is held does not count).
    void pressed();
};

} // namespace vesk
