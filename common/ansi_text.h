// Texts between the system code page (the programs' own texts) and UTF-16 (COM and the
// browser control).
#pragma once

#include <string>

namespace vanto {

std::wstring WidenAnsi(const std::string& text);
// Empty for a null or empty text.
std::string NarrowToAnsi(const wchar_t* text);

}  // namespace vanto
