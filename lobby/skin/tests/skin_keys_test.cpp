// The skins the lobby ships with: both are listed with previews, load completely, define every
// name the lobby asks for (the list in lobby/skin/required_skin_keys.txt and the literal names
// in the lobby's sources), and lay the main window out cleanly from 960 x 600 to 1280 x 800.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "lobby/skin/client_skin.h"
#include "lobby/skin/skin_picture.h"
#include "common/testing/test_files.h"

using namespace vanto;

namespace {

using vanto::test_files::WindowsFolderFromEnv;

// Reads the whole file as bytes; a file that cannot be opened gives an empty string.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// kind is the first word of a list line (or picture, colour or place for scanned names), picture
// is the picture a source or strip rectangle must fit in, and where labels failures.
struct Requirement {
  std::string kind, picture, name, where;
};

const char* const kNine[9] = {"TopLeft", "TopMid", "TopRight", "MidLeft", "MidMid",
                              "MidRight", "BottomLeft", "BottomMid", "BottomRight"};

// Adds the nine frame names; for example, prefix MsgBox with suffix InWnd gives MsgBoxTopLeftInWnd
// through MsgBoxBottomRightInWnd.
void AddFrame(std::vector<Requirement>& out, const std::string& prefix, const std::string& suffix,
              const std::string& where) {
  for (const char* position : kNine) out.push_back({"place", "", prefix + position + suffix, where});
}

// A source or strip line gives a picture name and then a key. A frame line gives a prefix and an
// optional suffix, which defaults to InWnd. Any other line gives a key after its kind.
std::vector<Requirement> ListedRequirements(const std::string& sourceFolder) {
  std::vector<Requirement> out;
  std::istringstream lines(ReadFile(sourceFolder + "lobby\\skin\\required_skin_keys.txt"));
  std::string line;
  while (std::getline(lines, line)) {
    // Strips the carriage return a CRLF file leaves behind, so a list saved either way gives the
    // same names.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string kind, a, b;
    fields >> kind >> a >> b;
    if (kind == "source" || kind == "strip") out.push_back({kind, a, b, line});
    else if (kind == "frame") AddFrame(out, a, b.empty() ? "InWnd" : b, line);
    else out.push_back({kind, "", a, line});
  }
  return out;
}

// Colours are four-integer records too, and may be asked for with FindRect.
bool EndsWithColor(const std::string& name) {
  // Case-insensitive suffix test, e.g. TitleTextColor and titletextCOLOR both count, while a name
  // shorter than five letters never does.
  static const std::string suffix = "color";
  if (name.size() < suffix.size()) return false;
  for (std::size_t i = 0; i < suffix.size(); ++i) {
    char c = name[name.size() - suffix.size() + i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != suffix[i]) return false;
  }
  return true;
}

// Literal names passed to the skin's lookups anywhere in the lobby's sources.
void ScanFolder(const std::string& folder, std::vector<Requirement>& out) {
  // Each pattern takes a name only when it is a string literal. The [^,;]+ arguments match a first
  // argument that contains no comma.
  static const std::regex lookup(R"re(\b(FindRect|FindPicture|FindColor)\s*\(\s*"([^"]+)")re");
  static const std::regex piece(R"re(\bAddSkinPiece\s*\([^,;]+,[^,;]+,\s*"([^"]+)"\s*,\s*"([^"]+)")re");
  static const std::regex frame(
      R"re(\b(NinePieceFrame|EditBorderFrame|TopCornerPieces)\s*\([^,;]+,\s*"([^"]+)"(\s*,\s*"([^"]+)")?)re");
  WIN32_FIND_DATAA found{};
  HANDLE search = ::FindFirstFileA((folder + "*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    const std::string name = found.cFileName;
    if (name == "." || name == "..") continue;
    const std::string path = folder + name;
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      // Folders named tests are skipped, so names used only by test sources, such as these test
      // skins, are not required of the shipped skins.
      if (name != "tests") ScanFolder(path + "\\", out);
      continue;
    }
    const std::size_t dot = name.rfind('.');
    const std::string ext = dot == std::string::npos ? "" : name.substr(dot);
    if (ext != ".cpp" && ext != ".h") continue;
    const std::string text = ReadFile(path);
    for (std::sregex_iterator it(text.begin(), text.end(), lookup), end; it != end; ++it) {
      const std::string function = (*it)[1], key = (*it)[2];
      // A name counts as a colour when it is passed to FindColor or ends in color, because colours
      // are also read with FindRect.
      const bool colour = function == "FindColor" || EndsWithColor(key);
      out.push_back({function == "FindPicture" ? "picture" : colour ? "colour" : "place", "", key, path});
    }
    for (std::sregex_iterator it(text.begin(), text.end(), piece), end; it != end; ++it) {
      out.push_back({"place", "", (*it)[1], path});
      out.push_back({"place", "", (*it)[2], path});
    }
    for (std::sregex_iterator it(text.begin(), text.end(), frame), end; it != end; ++it) {
      const std::string kind = (*it)[1], prefix = (*it)[2];
      const std::string suffix = (*it)[4].matched ? std::string((*it)[4]) : "InWnd";
      if (kind == "NinePieceFrame") {
        AddFrame(out, prefix, suffix, path);
      } else if (kind == "TopCornerPieces") {
        out.push_back({"place", "", prefix + "TopLeft" + suffix, path});
        out.push_back({"place", "", prefix + "TopRight" + suffix, path});
      } else {
        // EditBorderFrame needs eight edge names: every position but MidMid, with the suffix Edge
        // in place of any captured suffix.
        for (const char* position : kNine)
          if (std::string(position) != "MidMid") out.push_back({"place", "", prefix + position + "Edge", path});
      }
    }
  } while (::FindNextFileA(search, &found));
  ::FindClose(search);
}

// Right and bottom are exclusive, so a rectangle reaching exactly width or height still counts as
// inside.
bool Inside(const SkinRect& r, int width, int height) {
  return r.left >= 0 && r.top >= 0 && r.right <= width && r.bottom <= height;
}

// Strict comparisons: rectangles that only share an edge, such as a.right == b.left, do not
// overlap.
bool Overlap(const SkinRect& a, const SkinRect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

std::string Text(const SkinRect& r) {
  return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
         "," + std::to_string(r.bottom) + ")";
}

class ShippedSkins : public ::testing::Test {
 protected:
  // Both folders come from environment variables, so the tests read the installed skins and the
  // lobby sources wherever they are.
  const std::string program = WindowsFolderFromEnv("VANTO_PROGRAM_DIR");
  const std::string source = WindowsFolderFromEnv("VANTO_SOURCE_DIR");
};
}  // namespace

TEST_F(ShippedSkins, BothAreListedWithPreviewsDefaultFirst) {
  CClientSkin skin(program);
  // An unknown skin name is expected to leave the default VoverezOdazor selected.
  skin.SelectSkin("NotInstalled");
  EXPECT_EQ(skin.CurrentSkinName(), "VoverezOdazor");
  ASSERT_EQ(skin.EnumerateSkins(), 2);
  EXPECT_EQ(skin.SkinList()[0].folderName, "VoverezOdazor");
  EXPECT_EQ(skin.SkinList()[1].folderName, "JadeGlow");
  EXPECT_EQ(skin.SkinList()[0].displayName, "深邃蓝");
  EXPECT_EQ(skin.SkinList()[1].displayName, "翡翠绿");
  for (const SkinEntry& entry : skin.SkinList()) {
    const SkinPreview* preview = skin.FindPreview(entry.folderName);
    ASSERT_NE(preview, nullptr) << entry.folderName;
    EXPECT_GT(preview->width, 0);
    // Preview heights must divide by four, one equal band for each button state.
    EXPECT_EQ(preview->height % 4, 0);  // four button states of equal height
  }
}

TEST_F(ShippedSkins, DefineEveryNameTheLobbyAsksFor) {
  std::vector<Requirement> required = ListedRequirements(source);
  const std::size_t listed = required.size();
  // More than 150 listed names shows the list file was actually found and read; a missing file
  // would give none.
  ASSERT_GT(listed, 150u);
  ScanFolder(source + "lobby\\", required);
  EXPECT_GT(required.size(), listed + 10);  // the title bar alone asks for more than ten

  for (const char* folder : {"VoverezOdazor", "JadeGlow"}) {
    SCOPED_TRACE(folder);
    CClientSkin skin(program);
    ASSERT_TRUE(skin.LoadSkin(folder));
    // Each required picture must resolve, every other name must resolve as a rectangle, and only
    // colours may be empty. Source and strip rectangles must fit inside their picture, and a
    // strip's height must divide by four for its four images.
    EXPECT_EQ(skin.PictureCount(), 5u);
    for (const Requirement& r : required) {
      SCOPED_TRACE(r.where);
      if (r.kind == "picture") {
        EXPECT_NE(skin.FindPicture(r.name), nullptr) << r.name;
        continue;
      }
      SkinRect rect;
      ASSERT_TRUE(skin.FindRect(r.name, rect)) << r.name;
      if (r.kind == "colour") continue;
      EXPECT_FALSE(rect.IsEmpty()) << r.name << " " << Text(rect);
      if (r.kind == "source" || r.kind == "strip") {
        const SIZE size = PictureSize(skin.FindPicture(r.picture));
        EXPECT_TRUE(Inside(rect, size.cx, size.cy)) << r.name << " " << Text(rect) << " in " << r.picture;
        if (r.kind == "strip") {
          EXPECT_EQ(rect.Height() % 4, 0) << r.name;
        }
      }
    }
  }
}

TEST_F(ShippedSkins, MainWindowLaysOutAtEverySize) {
  const std::vector<Requirement> required = ListedRequirements(source);
  const char* const titleButtons[] = {"SkinBtnInTitle", "MinBtnInTitle", "MaxBtnInTitle",
                                      "CloseBtnInTitle", "VTGameBtnInWnd", "KFBtnInWnd",
                                      "VTBtnInWnd", "AccountBtnInWnd"};
  for (const char* folder : {"VoverezOdazor", "JadeGlow"}) {
    CClientSkin skin(program);
    ASSERT_TRUE(skin.LoadSkin(folder));
    // Nine sizes from 960 x 600 to 1280 x 800, with the height on the same line as the width; for
    // example 1040 gives 650.
    for (int width = 960; width <= 1280; width += 40) {
      const int height = 600 + (width - 960) * 200 / 320;
      SCOPED_TRACE(std::string(folder) + " " + std::to_string(width) + "x" + std::to_string(height));
      skin.SetClientSize(width, height);
      skin.Recalculate();
      for (const Requirement& r : required) {
        if (r.kind != "main") continue;
        SkinRect rect;
        ASSERT_TRUE(skin.FindRect(r.name, rect)) << r.name;
        EXPECT_FALSE(rect.IsEmpty()) << r.name << " " << Text(rect);
        EXPECT_TRUE(Inside(rect, width, height)) << r.name << " " << Text(rect);
      }
      // All 28 pairs of the eight title-bar buttons must be disjoint at every size.
      for (std::size_t i = 0; i < 8; ++i)
        for (std::size_t j = i + 1; j < 8; ++j) {
          SkinRect a, b;
          skin.FindRect(titleButtons[i], a);
          skin.FindRect(titleButtons[j], b);
          EXPECT_FALSE(Overlap(a, b)) << titleButtons[i] << " " << titleButtons[j];
        }
      SkinRect list, browser, tree, title;
      skin.FindRect("GameListBarInWnd", list);
      skin.FindRect("BrowserInWnd", browser);
      skin.FindRect("TreeInGameList", tree);
      skin.FindRect("TitleBarInWnd", title);
      EXPECT_FALSE(Overlap(list, browser));
      EXPECT_FALSE(Overlap(title, browser));
      // The tree rectangle is measured against the game list's width and height, so it must fit
      // inside the list.
      EXPECT_TRUE(Inside(tree, list.Width(), list.Height())) << Text(tree);
      EXPECT_GE(browser.Width(), 640);
    }
  }
}

TEST_F(ShippedSkins, CornersAreCutByTheNearBlackMask) {
  for (const char* folder : {"VoverezOdazor", "JadeGlow"}) {
    SCOPED_TRACE(folder);
    CClientSkin skin(program);
    ASSERT_TRUE(skin.LoadSkin(folder));
    // Treats a pixel as a hole when every channel is below 50.
    auto dark = [](COLORREF c) { return GetRValue(c) < 50 && GetGValue(c) < 50 && GetBValue(c) < 50; };
    for (const char* name : {"MainUI", "DlgBkgUI", "DlgBkgUILost"}) {
      HBITMAP picture = skin.FindPicture(name);
      HDC dc = ::CreateCompatibleDC(nullptr);
      HGDIOBJ old = ::SelectObject(dc, picture);
      SkinRect left, right, dialog;
      skin.FindRect("TitleBarLeftInPic", left);
      skin.FindRect("TitleBarRightInPic", right);
      skin.FindRect("MsgBoxTopLeftBkgInPic", dialog);
      EXPECT_TRUE(dark(::GetPixel(dc, left.left, left.top))) << name;
      // Right is exclusive, so right - 1 is the last column of the right title piece.
      EXPECT_TRUE(dark(::GetPixel(dc, right.right - 1, right.top))) << name;
      EXPECT_TRUE(dark(::GetPixel(dc, dialog.left, dialog.top))) << name;
      // Nothing else in the corner pieces may read as a hole.
      int holes = 0;
      for (int y = left.top; y < left.bottom; ++y)
        for (int x = left.left; x < left.right; ++x) holes += dark(::GetPixel(dc, x, y));
      for (int y = dialog.top; y < dialog.bottom; ++y)
        for (int x = dialog.left; x < dialog.right; ++x) holes += dark(::GetPixel(dc, x, y));
      // Dark pixels across the two left corner pieces must number from 7 to 39, so the corners are
      // cut but nothing else in them reads as a hole.
      EXPECT_GT(holes, 6) << name;
      EXPECT_LT(holes, 40) << name;
      ::SelectObject(dc, old);
      ::DeleteDC(dc);
    }
  }
}
