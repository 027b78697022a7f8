// CClientSkin on real skin folders: pictures, enumeration, selection, loading and bad files.
#include <windows.h>
#include <psapi.h>

#include <gtest/gtest.h>

#include <string>

#include "lobby/skin/client_skin.h"
#include "lobby/skin/skin_picture.h"
#include "lobby/skin/skin_rules.h"
#include "skin_test_files.h"

using namespace vanto;
using namespace vanto::testing;

namespace {
COLORREF Gradient(int x, int y) { return RGB(x * 8, y * 8, 200); }

// A complete small skin: bmp and jpg pictures in several spellings, a png that is skipped,
// broken jpgs, Region, Calculate and ParamName entries.
void WriteSkin(const TempProgramFolder& program, const std::string& name,
               const std::string& displayName) {
  const std::string folder = program.AddSkinFolder(name);
  WriteFile(folder + "Dlg.bmp", MakeBmp(32, 24, Gradient));
  WriteFile(folder + "Upper.BMP", MakeBmp(4, 4, Gradient));
  WriteFile(folder + "Photo.Jpg", MakeJpeg(16, 16, false, [](int, int) { return RGB(250, 20, 20); }));
  WriteFile(folder + "small.jpg", MakeJpeg(8, 8, false, Gradient));
  WriteFile(folder + "grey.jpg", MakeJpeg(9, 5, true, [](int, int) { return RGB(90, 90, 90); }));
  WriteFile(folder + "x.png", MakeBmp(4, 4, Gradient));  // a bmp in disguise: still skipped
  std::vector<unsigned char> jpeg = MakeJpeg(64, 64, false, Gradient);
  jpeg.resize(jpeg.size() / 2);
  WriteFile(folder + "truncated.jpg", jpeg);
  WriteText(folder + "garbage.jpg", "\xFF\xD8\xFF\xE0 not really a jpeg at all");
  WriteText(folder + "Skin.ini",
            "[NormalDefine]\nSkinName=" + displayName + "\n"
            "[ParamName]\nGreeting = hello \nEmpty=\n"
            "[Pic]\nDlgBkgUI=Dlg.bmp\nUpper=Upper.BMP\nPhoto=Photo.Jpg\nSmall=small.jpg\n"
            "Grey=grey.jpg\nPng=x.png\nTruncated=truncated.jpg\nGarbage=garbage.jpg\n"
            "Missing=nothere.bmp\nBlank=\n"
            "[Region]\nSkinPreviewInPic=2,2,12,10\nTitleBarLeftInPic=0,0,12,30\n"
            "TwoCommas=1,2,3\nFive=1,2,3,4,5\nRedColor=255,0,0,0\n"
            "[Calculate]\nEarly=Late.left,Late.top,Late.right,Late.bottom\n"
            "TitleBarLeftInWnd=client.left, client.top, client.left + TitleBarLeftInPic.width, "
            "TitleBarLeftInPic.height\n"
            "Late=client.right - 30, 5, client.right - 5, 20\nThree=1,2,3\n");
}

SkinRect Rect(const CClientSkin& skin, const char* name) {
  SkinRect r{-1, -1, -1, -1};
  EXPECT_TRUE(skin.FindRect(name, r)) << name;
  return r;
}
}  // namespace

TEST(SkinPicture, BmpAndJpgLoadPngAndBrokenFilesDoNot) {
  TempProgramFolder program;
  WriteSkin(program, "Blue", "Blue");
  CClientSkin skin(program.Path());
  ASSERT_TRUE(skin.LoadSkin("Blue"));
  for (const char* name : {"DlgBkgUI", "upper", "PHOTO", "small", "grey"})
    EXPECT_NE(skin.FindPicture(name), nullptr) << name;
  for (const char* name : {"png", "truncated", "garbage", "missing", "blank"})
    EXPECT_EQ(skin.FindPicture(name), nullptr) << name;

  // Colour jpg: 24-bit top-down DIB section in blue-green-red order.
  HBITMAP photo = skin.FindPicture("photo");
  DIBSECTION dib{};
  ASSERT_EQ(::GetObjectA(photo, sizeof(dib), &dib), static_cast<int>(sizeof(dib)));
  EXPECT_EQ(dib.dsBm.bmBitsPixel, 24);
  const COLORREF red = PixelOf(photo, 3, 3);
  EXPECT_GT(GetRValue(red), 230);
  EXPECT_LT(GetGValue(red), 40);
  EXPECT_LT(GetBValue(red), 40);
  // Grey jpg: three equal channels; odd width exercises the row padding.
  HBITMAP grey = skin.FindPicture("grey");
  EXPECT_EQ(PictureSize(grey).cx, 9);
  EXPECT_EQ(PictureSize(grey).cy, 5);
  const COLORREF g = PixelOf(grey, 8, 4);
  EXPECT_EQ(GetRValue(g), GetGValue(g));
  EXPECT_EQ(GetGValue(g), GetBValue(g));
  EXPECT_NEAR(GetRValue(g), 90, 3);
  // Gradient jpg: rows are not upside down, and the first row in memory is the top row.
  HBITMAP small = skin.FindPicture("small");
  EXPECT_NEAR(GetGValue(PixelOf(small, 0, 7)), 56, 6);
  ASSERT_EQ(::GetObjectA(small, sizeof(dib), &dib), static_cast<int>(sizeof(dib)));
  const auto* firstRow = static_cast<const unsigned char*>(dib.dsBm.bmBits);
  EXPECT_EQ(firstRow[1], GetGValue(PixelOf(small, 0, 0)));
  EXPECT_EQ(firstRow[0], GetBValue(PixelOf(small, 0, 0)));

  EXPECT_EQ(DecodeJpegPicture(nullptr, 0), nullptr);
  const unsigned char junk[] = {0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x11, 0x08, 0xFF, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(DecodeJpegPicture(junk, sizeof(junk)), nullptr);
}

TEST(ClientSkin, LoadsTablesAndEvaluatesTheLayout) {
  TempProgramFolder program;
  WriteSkin(program, "Blue", "Blue");
  CClientSkin skin(program.Path());
  EXPECT_EQ(CClientSkin::Current(), &skin);
  ASSERT_TRUE(skin.LoadSkin("Blue"));
  EXPECT_TRUE(skin.IsLoaded());
  EXPECT_EQ(skin.LoadedSkinName(), "Blue");
  EXPECT_EQ(skin.IniPath(), program.Path() + "Skin\\Blue\\Skin.ini");
  EXPECT_EQ(skin.FindText("GREETING"), "hello");
  EXPECT_EQ(skin.FindText("Empty"), "");

  // Before any resize, client is the screen width less 50 by 580.
  const int screen = ::GetSystemMetrics(SM_CXSCREEN);
  EXPECT_EQ(Rect(skin, "client"), (SkinRect{0, 0, screen - 50, 580}));
  EXPECT_EQ(Rect(skin, "titlebarleftinwnd"), (SkinRect{0, 0, 12, 30}));
  EXPECT_EQ(Rect(skin, "Early"), (SkinRect{0, 0, 0, 0}));  // Late was not known yet
  EXPECT_EQ(Rect(skin, "Five"), (SkinRect{1, 2, 3, 4}));
  SkinRect untouched{7, 7, 7, 7};
  EXPECT_FALSE(skin.FindRect("TwoCommas", untouched));
  EXPECT_FALSE(skin.FindRect("Three", untouched));
  EXPECT_EQ(untouched, (SkinRect{7, 7, 7, 7}));
  EXPECT_EQ(skin.FindColor("RedColor", RGB(1, 2, 3)), RGB(255, 0, 0));
  EXPECT_EQ(skin.FindColor("NoColor", RGB(1, 2, 3)), RGB(1, 2, 3));

  skin.SetClientSize(800, 600);
  skin.Recalculate();
  EXPECT_EQ(Rect(skin, "Late"), (SkinRect{770, 5, 795, 20}));
  // Early saw Late of the pass made at load time, with the screen-wide client.
  EXPECT_EQ(Rect(skin, "Early"), (SkinRect{screen - 80, 5, screen - 55, 20}));

  // A reload keeps the present client size; an unload empties pictures and rectangles but
  // ignores resizes.
  ASSERT_TRUE(skin.LoadSkin("Blue"));
  EXPECT_EQ(Rect(skin, "client"), (SkinRect{0, 0, 800, 600}));
  skin.UnloadSkin();
  EXPECT_FALSE(skin.IsLoaded());
  EXPECT_EQ(skin.FindPicture("photo"), nullptr);
  EXPECT_FALSE(skin.FindRect("client", untouched));
  skin.SetClientSize(10, 10);
  EXPECT_FALSE(skin.FindRect("client", untouched));
  EXPECT_EQ(skin.FindText("greeting"), "hello");  // texts stay
}

TEST(ClientSkin, EnumerationSelectionAndPreviews) {
  TempProgramFolder program;
  WriteSkin(program, "VoverezOdazor", "Default");
  WriteSkin(program, "Blue", "Blue");
  WriteSkin(program, "RodidOvur", "Hidden");
  WriteSkin(program, "NoName", "");
  program.AddSkinFolder("NoIni");
  WriteText(program.Path() + "Skin\\file.txt", "not a folder");
  CClientSkin skin(program.Path());

  std::string configured = "Blue";
  skin.SelectSkin("blue", &configured);
  EXPECT_EQ(skin.CurrentSkinName(), "blue");
  EXPECT_EQ(configured, "Blue");
  ASSERT_EQ(skin.EnumerateSkins(), 2);
  EXPECT_EQ(skin.SkinList()[0].folderName, "Blue");  // current skin first, its folder's spelling
  EXPECT_EQ(skin.SkinList()[0].displayName, "Blue");
  EXPECT_EQ(skin.SkinList()[1].folderName, "VoverezOdazor");
  EXPECT_EQ(skin.CurrentSkinName(), "Blue");
  ASSERT_EQ(skin.Previews().size(), 2u);
  const SkinPreview* preview = skin.FindPreview("voverezodazor");
  ASSERT_NE(preview, nullptr);
  EXPECT_EQ(preview->width, 10);
  EXPECT_EQ(preview->height, 8);
  EXPECT_EQ(PixelOf(preview->picture, 0, 0), Gradient(2, 2));
  EXPECT_EQ(skin.EnumerateSkins(), 2);  // again: no second preview of the same folder
  EXPECT_EQ(skin.Previews().size(), 2u);

  for (const char* missing : {"NoIni", "Gone", "", "..\\Skin\\Blue", "RodidOvur\\..\\Blue"}) {
    configured = missing;
    skin.SelectSkin(missing, &configured);
    EXPECT_EQ(skin.CurrentSkinName(), "VoverezOdazor") << missing;
    EXPECT_EQ(configured, "VoverezOdazor") << missing;
  }
  // A current folder that is not listed (no SkinName) gives way to the first listed one.
  skin.SelectSkin("NoName", &configured);
  EXPECT_EQ(skin.CurrentSkinName(), "NoName");
  ASSERT_EQ(skin.EnumerateSkins(), 2);
  EXPECT_EQ(skin.CurrentSkinName(), skin.SkinList()[0].folderName);
}

TEST(ClientSkin, MissingAndEmptyIniFail) {
  TempProgramFolder program;
  program.AddSkinFolder("Empty");
  WriteText(program.Path() + "Skin\\Empty\\Skin.ini", "");
  CClientSkin skin(program.Path());
  EXPECT_FALSE(skin.LoadSkin("Nothing"));
  EXPECT_FALSE(skin.LoadSkin("Empty"));
  EXPECT_FALSE(skin.IsLoaded());
  EXPECT_EQ(skin.EnumerateSkins(), 0);
}

TEST(ClientSkin, HostileSkinFilesNeitherCrashNorHang) {
  TempProgramFolder program;
  const std::string folder = program.AddSkinFolder("Bad");
  std::string ini = "[Region]\n";
  ini += "Huge=99999999999,-99999999999,2147483647,-2147483648\n";
  ini += std::string(5000, 'N') + "=1,2,3,4\n";
  for (int i = 0; i < 10000; ++i) ini += "R" + std::to_string(i) + "=" + std::to_string(i) + ",0,1,1\n";
  ini += "[Calculate]\n";
  ini += "A=B.right+1,B.bottom+1,B.width+2147483647,B.height-2147483647-2\n";
  ini += "B=A.right+1,A.bottom+1,A.width,A.height\n";  // a circle: each sees the other's last value
  ini += "Wide=0,0,Huge.width,Huge.height\n";
  for (int i = 0; i < 3000; ++i)
    ini += "C" + std::to_string(i) + "=R" + std::to_string(i) + ".left+C" + std::to_string(i + 1) +
           ".left,0,client.width,client.height\n";
  ini += "[Pic]\n" + std::string(3000, 'P') + "=" + std::string(3000, 'f') + ".jpg\n";
  ini += std::string("Bin=\x01\x02\xFF\xFE.bmp\n");
  ini += std::string("\x00\x01\x02 binary \xFF garbage\r\n[\n=\n[[Region]]\n==,,,\n", 40);
  WriteText(folder + "Skin.ini", ini);

  CClientSkin skin(program.Path());
  ASSERT_TRUE(skin.LoadSkin("Bad"));
  SkinRect r;
  EXPECT_TRUE(skin.FindRect("r9999", r));
  EXPECT_EQ(r, (SkinRect{9999, 0, 1, 1}));
  EXPECT_TRUE(skin.FindRect(std::string(259, 'n'), r));
  EXPECT_TRUE(skin.FindRect("Huge", r));
  EXPECT_EQ(r, (SkinRect{2147483647, -2147483647 - 1, 2147483647, -2147483647 - 1}));
  for (int pass = 0; pass < 20; ++pass) {
    skin.SetClientSize(960 + pass, 600);
    skin.Recalculate();
  }
  EXPECT_TRUE(skin.FindRect("A", r));
  EXPECT_TRUE(skin.FindRect("C0", r));
  EXPECT_EQ(skin.PictureCount(), 0u);

  // Only binary garbage: loads (nothing in it), finds nothing.
  const std::string garbageFolder = program.AddSkinFolder("Garbage");
  std::vector<unsigned char> garbage(70000);
  for (std::size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<unsigned char>(i * 7919 >> 3);
  WriteFile(garbageFolder + "Skin.ini", garbage);
  skin.LoadSkin("Garbage");
  EXPECT_EQ(skin.FindPicture("DlgBkgUI"), nullptr);
}

namespace {
// A picture's header patched to state 60000 x 60000 pixels: the file stays small.
std::vector<unsigned char> GiantJpeg(unsigned char frameMarker) {
  std::vector<unsigned char> jpeg = MakeJpeg(16, 16, false, Gradient);
  for (std::size_t i = 0; i + 8 < jpeg.size(); ++i) {
    if (jpeg[i] != 0xFF || jpeg[i + 1] != 0xC0) continue;
    jpeg[i + 1] = frameMarker;  // C0 baseline, C2 progressive (all coefficients kept)
    jpeg[i + 5] = jpeg[i + 7] = 0xEA;
    jpeg[i + 6] = jpeg[i + 8] = 0x60;
    break;
  }
  return jpeg;
}

SIZE_T PeakMemory() {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof(counters);
  ::GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof(counters));
  return counters.PeakPagefileUsage;
}
}  // namespace

TEST(SkinPicture, GiantHeadersAreRefusedBeforeAnythingIsAllocated) {
  TempProgramFolder program;
  const std::string folder = program.AddSkinFolder("Giant");
  WriteFile(folder + "baseline.jpg", GiantJpeg(0xC0));
  WriteFile(folder + "progressive.jpg", GiantJpeg(0xC2));
  std::vector<unsigned char> bmp = MakeBmp(4, 4, Gradient);
  bmp[18] = bmp[22] = 0x60;  // 60000 wide and high (little-endian 0x0000EA60)
  bmp[19] = bmp[23] = 0xEA;
  WriteFile(folder + "giant.bmp", bmp);
  WriteFile(folder + "fine.bmp", MakeBmp(8, 8, Gradient));
  WriteText(folder + "Skin.ini",
            "[NormalDefine]\nSkinName=Giant\n"
            "[Pic]\nDlgBkgUI=giant.bmp\nA=baseline.jpg\nB=progressive.jpg\nFine=fine.bmp\n"
            "[Region]\nSkinPreviewInPic=0,0,2000000000,2000000000\n");
  const SIZE_T before = PeakMemory();
  CClientSkin skin(program.Path());
  ASSERT_TRUE(skin.LoadSkin("Giant"));
  EXPECT_EQ(skin.PictureCount(), 1u);  // only the sound one
  EXPECT_NE(skin.FindPicture("Fine"), nullptr);
  const std::vector<unsigned char> giant = GiantJpeg(0xC2);
  EXPECT_EQ(DecodeJpegPicture(giant.data(), giant.size()), nullptr);
  EXPECT_LT(PeakMemory(), before + (32u << 20)) << "the headers made the lobby allocate";

  // The sizes at the limit still load: 16384 is a side's limit, 16 M pixels the area's.
  EXPECT_TRUE(IsAcceptablePictureSize(16384, 1024));
  EXPECT_FALSE(IsAcceptablePictureSize(16385, 1));
  EXPECT_FALSE(IsAcceptablePictureSize(16384, 1025));
}

// Rectangles for windows and drawing stay within the coordinate space, so a hostile skin
// makes no window or bitmap of billions of pixels and no size overflows.
TEST(ClientSkin, WindowRectanglesAreKeptWithinTheCoordinateSpace) {
  TempProgramFolder program;
  const std::string folder = program.AddSkinFolder("Wide");
  WriteText(folder + "Skin.ini", "[Region]\nHuge=-2147483648,-5,2147483647,40000\nSmall=1,2,3,4\n");
  CClientSkin skin(program.Path());
  ASSERT_TRUE(skin.LoadSkin("Wide"));
  RECT rect{};
  ASSERT_TRUE(skin.FindRect("Huge", rect));
  EXPECT_EQ(rect.left, -32767);
  EXPECT_EQ(rect.top, -5);
  EXPECT_EQ(rect.right, 32767);
  EXPECT_EQ(rect.bottom, 32767);
  ASSERT_TRUE(skin.FindRect("Small", rect));
  EXPECT_EQ(rect.right, 3);
  SkinRect exact;  // the layout itself keeps the values as written
  ASSERT_TRUE(skin.FindRect("Huge", exact));
  EXPECT_EQ(exact.right, 2147483647);
}
