#pragma once

#include "vesk/platform/DisplayServer.h"

namespace vesk {

// The session kind a test sets.
class SimDisplayServer final : public DisplayServer {
public:
    Session kind = Session::x11;

    Session session() const override { return kind; }
};

} // namespace vesk
