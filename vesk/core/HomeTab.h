#pragma once

#include <QString>

#include <array>
#include <optional>

namespace vesk {

// The home panel's tabs, in display order; raw values equal the case names.
enum class HomeTab { music, timer, activity, clipboard };

inline constexpr std::array<HomeTab, 4> allHomeTabs{HomeTab::music, HomeTab::timer, HomeTab::activity, HomeTab::clipboard};

QString toString(HomeTab tab);
std::optional<HomeTab> homeTabFromString(const QString& raw); // exact, case-sensitive

} // namespace vesk
