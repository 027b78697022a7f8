// Connects the main window's catalogue answers to the update dialogs.
#pragma once

#include <string>

#include "lobby/shell/main_window.h"

namespace vanto {

// Fills the update hooks of `hooks` that are still unset: the update dialog (21508), the
// update-failed dialog (21510) and the catalogue-download-failed notice (21512).
void InstallUpdateHooks(MainWindowHooks& hooks, const std::string& programFolder);

}  // namespace vanto
