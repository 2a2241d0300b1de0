#pragma once

namespace vesk {

inline constexpr auto bundleIdentifier = "app.vesk.mac";

// The application's entry: builds the app and runs its event loop until it is quit.
int runApplication(int argc, char** argv);

} // namespace vesk
