// Dialog templates at the screen's DPI (no Win32). The programs draw their skins and place their
// texts in pixels; a template's font size is in points, so on a screen of 120 or 144 DPI its
// font, and every control placed in dialog units, would grow while the pictures and rectangles
// around them do not. The framework therefore shows every template with the point size that
// gives, on the present screen, the pixel size the template's font has at 96 DPI.
#pragma once

#include <cstdint>
#include <vector>

namespace vanto {

// The point size that gives on a screen of `dpi` the pixel height `pointSize` gives at 96 DPI
// (at least 1).
int ScreenPointSize(int pointSize, int dpi);

// Sets the font size of a dialog template (DLGTEMPLATE or DLGTEMPLATEEX, as stored in a
// resource) to ScreenPointSize of its present size. False, with `bytes` unchanged, when the
// template has no font or is damaged.
bool FitTemplateFontToScreen(std::vector<uint8_t>* bytes, int dpi);

}  // namespace vanto
