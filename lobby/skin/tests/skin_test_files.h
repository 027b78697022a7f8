// Test helpers: a throw-away program folder with skins, and bmp / jpg pictures drawn from a
// pixel function.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vanto {
namespace testing {

using PixelFunction = std::function<COLORREF(int x, int y)>;

std::vector<unsigned char> MakeBmp(int width, int height, const PixelFunction& pixel);
std::vector<unsigned char> MakeJpeg(int width, int height, bool grey, const PixelFunction& pixel);
void WriteFile(const std::string& path, const std::vector<unsigned char>& data);
void WriteText(const std::string& path, const std::string& text);

// A fresh folder under the temporary folder (with trailing backslash), removed at destruction.
class TempProgramFolder {
 public:
  TempProgramFolder();
  ~TempProgramFolder();
  const std::string& Path() const { return m_path; }
  // Creates Skin\<name>\ and returns its path with trailing backslash.
  std::string AddSkinFolder(const std::string& name) const;

 private:
  std::string m_path;
};

// Colour of a pixel of a bitmap (through a memory DC).
COLORREF PixelOf(HBITMAP bitmap, int x, int y);

}  // namespace testing
}  // namespace vanto
