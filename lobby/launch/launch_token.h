// The launch token a game's launcher receives: a scramble of the current local date.
#pragma once

#include <ctime>
#include <string>

namespace vanto {

// The token transformation: same length as `text` (up to a zero byte the scramble would make).
std::string MakeLaunchToken(const std::string& text);

// The token's input for a date: strftime "%Y%B%d" in the C locale ("2026December12").
std::string LaunchTokenInput(const std::tm& localDate);

}  // namespace vanto
