// Test helper: a complete small skin (dialog frames, buttons, menu side picture, preview) in a
// throw-away program folder, and copies of the shipped skins for pictures of real windows.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "skin_test_files.h"

namespace vanto {
namespace testing {

// Writes Skin\<folder>\ with Skin.ini, DlgBkgUI.bmp, ButtonUI.bmp and MenuBkg.bmp into
// `programFolder`. `tint` colours the frame so that two skins differ; the frame's outermost
// corner pixel is black (a window hole).
void WriteFullTestSkin(const std::string& programFolder, const std::string& folder,
                       const std::string& displayName, COLORREF tint);

// Copies the skins shipped in the build's program folder (VANTO_PROGRAM_DIR\Skin) into
// `programFolder`; returns their folder names (empty when there are none).
std::vector<std::string> CopyShippedSkins(const std::string& programFolder);

// Saves the screen area of a window (children included) as a 24-bit bmp under
// VANTO_BINARY_DIR\screenshots\<name>.bmp; returns the file's path (empty on failure).
std::string SaveWindowPicture(HWND window, const std::string& name);

// Runs the window thread's messages for about `ms` milliseconds.
void PumpMessages(DWORD ms);

}  // namespace testing
}  // namespace vanto
