#pragma once

#include <QObject>
#include <QString>

namespace vesk {

// The keyboard's volume keys taken away from the rest of the desktop: while grabbed, their presses
// come here and nowhere else. Signals arrive on the main thread.
class VolumeKeys : public QObject {
    Q_OBJECT
public:
    enum class Key { raiseVolume, lowerVolume, mute };
    Q_ENUM(Key)

    using QObject::QObject;
    ~VolumeKeys() override = default;

    // Whether the desktop lets this process take the keys; with `prompt` the desktop may ask the
    // user. Desktops without such a gate always answer true.
    virtual bool allowed(bool prompt) = 0;
    // Takes the three keys, plain and with Shift+Alt. All or nothing: false (and nothing held)
    // when any of them is held by someone else. Grabbing again while grabbed is a no-op.
    virtual bool grab() = 0;
    virtual void release() = 0;
    virtual bool isGrabbed() const = 0;
    // Whether the keyboard has any of the three keys; a grab without them fails for that reason.
    virtual bool hasKeys() const { return true; }
    // When a grab takes the keys only part of the time (a sentence for the user, e.g. only while
    // one kind of window has the focus); empty where it takes them wherever the focus is.
    virtual QString limitedReach() const { return {}; }

signals:
    // A press or auto-repeat of a grabbed key; releases are swallowed. `fine` when Shift and Alt
    // were both held.
    void pressed(vesk::VolumeKeys::Key key, bool fine);
};

} // namespace vesk
