#pragma once

namespace vesk {

class Accessibility;
class Screens;

// The banner-restoring helper's restore: every Notification Center window left of x -1000, or at or
// beyond two points left of the screens' right edge, is moved back to (0, 0). Failures are skipped.
void restoreBanners(Accessibility& ax, const Screens& screens);

} // namespace vesk
