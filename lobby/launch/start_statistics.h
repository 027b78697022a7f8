// The statistics request sent when the flagship game is started.
#pragma once

#include <string>

namespace vanto {

// Which control asked for the start: 1 the page's "startgame", 2 a row's quick button,
// 3 the context menu's "开始游戏". Set by the caller just before the start is handled.
extern int StatButtonParam;

// The request's address on the statistics server `base` (scheme and host).
std::string StartStatisticsUrl(const std::string& base, int buttonParam);

// Thread function (_beginthreadex): opens the statistics address once, without reading the
// answer. `param` is the button parameter. Every failure is silent.
unsigned __stdcall SendStartStatistics(void* param);

}  // namespace vanto
