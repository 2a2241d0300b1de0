#pragma once

#include "vesk/platform/VolumeKeys.h"

namespace vesk {

// Volume keys scripted by tests: the desktop's permission, whether someone else holds the keys,
// and presses.
class SimVolumeKeys final : public VolumeKeys {
    Q_OBJECT
public:
    using VolumeKeys::VolumeKeys;

    bool permitted = true;
    bool heldElsewhere = false;
    int prompts = 0;
    int grabs = 0;

    bool allowed(bool prompt) override
    {
        if (prompt && !permitted)
            ++prompts;
        return permitted;
    }
    bool grab() override
    {
        if (m_grabbed)
            return true;
        ++grabs;
        m_grabbed = !heldElsewhere;
        return m_grabbed;
    }
    void release() override { m_grabbed = false; }
    bool isGrabbed() const override { return m_grabbed; }

    // A key press; reaches listeners only while grabbed, as with the real keys.
    void press(Key key, bool fine = false)
    {
        if (m_grabbed)
            emit pressed(key, fine);
    }

private:
    bool m_grabbed = false;
};

} // namespace vesk
