// Benchmark: the lobby's start with a catalogue of 50 games served by the local publisher server
// (process start to a filled, painted game list) beside the start of a minimal window program
// measured in the same run; one full paint of the game tree; the lobby's private memory once
// idle. Prints figures; fails only when the lobby never shows its list.
#include <windows.h>
#include <commctrl.h>
#include <psapi.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "lobby/gamelist/game_list_wnd.h"
#include "common/testing/win_test_support.h"
#include "lobby/skin/client_skin.h"
#include "lobby/store/game_store.h"
#include "publisher/testing/demo_publisher.h"

namespace vanto {
namespace {

using testing_support::PumpMessages;
using testing_support::WindowsFolderFromEnv;

constexpr int kGames = 50;
const char* const kCodes[] = {"PLM", "RWTS", "KSKS", "NFPA", "MVRT", "QH", "WB", "TPVN", "FZ", "SOLK"};

double Now() {
  LARGE_INTEGER counter, frequency;
  ::QueryPerformanceCounter(&counter);
  ::QueryPerformanceFrequency(&frequency);
  return static_cast<double>(counter.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

std::string CatalogueText() {
  std::string text = "[Version]\r\nNewVTZoru=1.0.4.8\r\nCatalogueSerial=1\r\n[PARAM]\r\nGameCount=" + std::to_string(kGames) + "\r\n";
  for (int i = 0; i < kGames; ++i) text += "Game" + std::to_string(i + 1) + "=S" + std::to_string(i) + "\r\n";
  for (int i = 0; i < kGames; ++i) {
    const std::string type = std::string(kCodes[i % 10]) + (i < 10 ? "" : std::to_string(i));
    text += "[S" + std::to_string(i) + "]\r\nGameGroup=" + (i % 3 == 2 ? "WEBGAME" : "MMORPG") +
            "\r\nGameName=游戏" + std::to_string(i) + "\r\nGameGrade=" + (i % 4 == 3 ? "TESTING" : "OPERATING") +
            "\r\nGameType=" + type + "\r\nGameURLDownLoad=http://127.0.0.1:9/d\r\nGameURLDownLoad_MAX=http://127.0.0.1:9/dm" +
            "\r\nGameURLHome=http://127.0.0.1:9/h\r\nGameURLHome_MAX=http://127.0.0.1:9/hm\r\nGameLaunchName=x.exe\r\n";
  }
  return text;
}

void CopyFolder(const std::string& from, const std::string& to) {
  ::CreateDirectoryA(to.c_str(), nullptr);
  WIN32_FIND_DATAA found;
  HANDLE find = ::FindFirstFileA((from + "*").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    const std::string name = found.cFileName;
    if (name == "." || name == "..") continue;
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
      CopyFolder(from + name + "\\", to + name + "\\");
    else
      ::CopyFileA((from + name).c_str(), (to + name).c_str(), FALSE);
  } while (::FindNextFileA(find, &found));
  ::FindClose(find);
}

HWND FindChild(HWND parent, int id) { return parent ? ::GetDlgItem(parent, id) : nullptr; }

// Starts `exe` and waits until `ready` says so; milliseconds from before the start, or -1.
template <class Ready>
double TimeStart(const std::string& exe, const std::string& arguments, const std::string& folder,
                 Ready ready, PROCESS_INFORMATION* process) {
  STARTUPINFOA startup{};
  startup.cb = sizeof(startup);
  std::string commandLine = "\"" + exe + "\" " + arguments;
  const double start = Now();
  if (!::CreateProcessA(exe.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(),
                        &startup, process))
    return -1;
  while (Now() - start < 20000) {
    if (ready()) return Now() - start;
    ::Sleep(1);
  }
  return -1;
}

void Close(HWND window, PROCESS_INFORMATION& process) {
  if (window) ::PostMessageA(window, WM_CLOSE, 0, 0);
  if (::WaitForSingleObject(process.hProcess, 10000) != WAIT_OBJECT_0) ::TerminateProcess(process.hProcess, 1);
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? -1 : values[values.size() / 2];
}

class CBenchHost : public IGameListHost {
 public:
  void ShowPage(const std::string&) override {}
  void ClearNavigationHighlight() override {}
};

double TreePaintMs(const std::string& program, int* iconLoads, double* fillMs) {
  CClientSkin skin(program);
  skin.SelectSkin("VoverezOdazor");
  skin.LoadSkin("VoverezOdazor");
  skin.SetClientSize(1280, 800);
  skin.Recalculate();
  CGameStore store;
  for (int i = 0; i < kGames; ++i) {
    CatalogueGame game;
    game.Group = i % 3 == 2 ? kGroupWeb : kGroupClient;
    game.Name = "游戏" + std::to_string(i);
    game.Type = kCodes[i % 10];
    game.Testing = i % 4 == 3;
    store.Catalogue.push_back(game);
  }
  CBenchHost host;
  CGameListWnd list(store, skin, host);
  HWND parent = ::CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 260, 800, nullptr, nullptr,
                                  nullptr, nullptr);
  list.Create(parent);
  RECT place{};
  skin.FindRect("GameListBarInWnd", place);
  ::MoveWindow(list.m_hWnd, 0, 0, place.right - place.left, place.bottom - place.top, TRUE);
  const double fillStart = Now();
  list.RebuildList();
  *fillMs = Now() - fillStart;
  HWND tree = list.Tree().m_hWnd;
  RECT client{};
  ::GetClientRect(tree, &client);
  HDC screen = ::GetDC(nullptr);
  HDC dc = ::CreateCompatibleDC(screen);
  HBITMAP bitmap = ::CreateCompatibleBitmap(screen, client.right, client.bottom);
  ::ReleaseDC(nullptr, screen);
  HGDIOBJ previous = ::SelectObject(dc, bitmap);
  constexpr int kPaints = 50;
  ::SendMessageA(tree, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
  const double start = Now();
  for (int i = 0; i < kPaints; ++i) ::SendMessageA(tree, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
  const double each = (Now() - start) / kPaints;
  *iconLoads = list.Tree().IconLoadsInLastPaint();
  ::SelectObject(dc, previous);
  ::DeleteObject(bitmap);
  ::DeleteDC(dc);
  ::DestroyWindow(parent);
  return each;
}

int Run() {
  const std::string program = WindowsFolderFromEnv("VANTO_PROGRAM_DIR");
  const std::string binary = WindowsFolderFromEnv("VANTO_BINARY_DIR");
  const std::string root = WindowsFolderFromEnv("VANTO_PUBLISHER_ROOT_WIN");
  const char* mirrorsText = std::getenv("VANTO_PUBLISHER_MIRRORS");
  if (root.size() < 3 || !mirrorsText) {
    std::printf("needs the local publisher server\n");
    return 1;
  }
  // The catalogue on every mirror.
  std::string mirrors = mirrorsText;
  std::vector<std::string> ports;
  for (std::size_t start = 0; start <= mirrors.size();) {
    const std::size_t comma = mirrors.find(',', start);
    ports.push_back(mirrors.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  const std::string catalogue = CatalogueText();
  for (std::size_t i = 1; i <= ports.size(); ++i) {
    const std::string dir = root + "mirror" + std::to_string(i) + "\\plmtest\\VantoGame\\";
    ::CreateDirectoryA((root + "mirror" + std::to_string(i)).c_str(), nullptr);
    ::CreateDirectoryA((root + "mirror" + std::to_string(i) + "\\plmtest").c_str(), nullptr);
    ::CreateDirectoryA(dir.c_str(), nullptr);
    std::ofstream(dir + "VTConfig.ini", std::ios::binary) << catalogue;
    std::ofstream(dir + "VTConfig.ini.sig", std::ios::binary) << test::DemoSignature(catalogue);
  }
  test::ForgetAcceptedSerial();
  // A lobby folder of its own.
  const std::string folder = root + "lobby\\";
  ::CreateDirectoryA(folder.c_str(), nullptr);
  ::CopyFileA((program + "VantoGame.exe").c_str(), (folder + "VantoGame.exe").c_str(), FALSE);
  CopyFolder(program + "Skin\\", folder + "Skin\\");
  std::string servers = "[Servers]\r\n";
  for (std::size_t i = 0; i < ports.size() && i < 3; ++i)
    servers += "CatalogueMirror" + std::to_string(i + 1) + "=http://127.0.0.1:" + ports[i] + "\r\n";
  std::ofstream(folder + "Servers.ini", std::ios::binary) << servers;

  std::vector<double> minimal, lobby, shown;
  double privateMb = -1, workingSetMb = -1;
  for (int round = 0; round < 3; ++round) {
    PROCESS_INFORMATION process{};
    HWND window = nullptr;
    const double reference = TimeStart(binary + "lobby\\gamelist\\tests\\minimal_window.exe", "", binary, [&] {
      window = ::FindWindowA("VantoMinimalWindow", nullptr);
      RECT update;
      return window && ::IsWindowVisible(window) && !::GetUpdateRect(window, &update, FALSE);
    }, &process);
    Close(window, process);
    if (reference >= 0) minimal.push_back(reference);

    window = nullptr;
    process = PROCESS_INFORMATION{};
    double shownAt = -1;
    const double before = Now();
    const double start = TimeStart(folder + "VantoGame.exe", "-direct", folder, [&] {
      window = ::FindWindowA(nullptr, "Halvex大厅");
      if (window && shownAt < 0 && ::IsWindowVisible(window)) shownAt = Now() - before;
      HWND frame = FindChild(FindChild(window, 129), IDC_GAMETREE);
      HWND tree = FindChild(FindChild(frame, CSkinScrollWnd::kLimitId), IDC_GAMETREE);
      RECT update;
      return tree && ::SendMessageA(tree, TVM_GETCOUNT, 0, 0) > kGames && !::GetUpdateRect(tree, &update, FALSE);
    }, &process);
    if (start < 0) {
      std::printf("the lobby did not show its filled list within 20 s\n");
      Close(window, process);
      return 1;
    }
    lobby.push_back(start);
    if (shownAt >= 0) shown.push_back(shownAt);
    if (round == 0) {
      ::Sleep(1500);  // idle
      PROCESS_MEMORY_COUNTERS_EX counters{};
      counters.cb = sizeof(counters);
      if (::GetProcessMemoryInfo(process.hProcess, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                                 sizeof(counters))) {
        // Some systems leave PrivateUsage empty for other processes; the commit charge is the
        // same figure there.
        privateMb = static_cast<double>(std::max(counters.PrivateUsage, counters.PagefileUsage)) /
                    (1024.0 * 1024.0);
        workingSetMb = static_cast<double>(counters.WorkingSetSize) / (1024.0 * 1024.0);
      }
    }
    Close(window, process);
  }
  int iconLoads = 0;
  double fill = 0;
  const double paint = TreePaintMs(program, &iconLoads, &fill);

  std::printf("minimal window program, start to painted window:  %7.1f ms (median of %zu)\n", Median(minimal),
              minimal.size());
  std::printf("lobby, start to filled and painted game list:      %7.1f ms (median of %zu; aim: at most "
              "500 ms above the reference)\n", Median(lobby), lobby.size());
  std::printf("lobby, start to its window shown (placeholder row): %7.1f ms\n", Median(shown));
  std::printf("difference:                                        %7.1f ms\n", Median(lobby) - Median(minimal));
  std::printf("one full paint of the game tree (%d games):         %7.2f ms, %d icon loads\n", kGames, paint,
              iconLoads);
  std::printf("one fill of the game list (%d games):              %7.2f ms\n", kGames, fill);
  std::printf("lobby private memory once idle:                    %7.1f MB (aim: under 30 MB; working set %.1f MB)\n",
              privateMb, workingSetMb);
  return 0;
}

}  // namespace
}  // namespace vanto

int main() { return vanto::Run(); }
