// Benchmark: the lobby's start (-direct, catalogue served by the local publisher server) to a
// filled, painted game list beside the start of a minimal window program measured in the same
// run (rounds alternate, medians), with the lobby's own start-up timeline; one paint of the game
// tree; the lobby's private memory once idle. With --scale it also starts the lobby on
// catalogues of 5, 500, 5 000 and 50 000 games and times loading, filling and painting such
// lists in-process. Prints figures; fails only when the lobby never shows its list.
#include <windows.h>
#include <commctrl.h>
#include <psapi.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "common/startup_timeline.h"
#include "lobby/gamelist/game_list_wnd.h"
#include "common/testing/win_test_support.h"
#include "lobby/skin/client_skin.h"
#include "lobby/store/game_store.h"
#include "publisher/testing/demo_publisher.h"

namespace vanto {
namespace {

using testing_support::WindowsFolderFromEnv;

// Catalogue size for the start measurements; StartLobby waits for more than this many tree rows.
constexpr int kStartGames = 50;
// Ten codes that GameCode cycles through.
const char* const kCodes[] = {"PLM", "RWTS", "KSKS", "NFPA", "MVRT", "QH", "WB", "TPVN", "FZ", "SOLK"};

// Milliseconds from the performance counter. StartLobby's start reading is subtracted from the
// figures in the lobby's timeline, so both must be readings of this same counter in the same unit.
double Now() {
  LARGE_INTEGER counter, frequency;
  ::QueryPerformanceCounter(&counter);
  ::QueryPerformanceFrequency(&frequency);
  return static_cast<double>(counter.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

// Takes the value at size / 2 after sorting, the upper median for even counts: {1, 2, 3, 4} gives
// 3. An empty list gives -1, which is printed as is.
double Median(std::vector<double> values) {
  if (values.empty()) return -1;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The first ten codes stay bare, and later ones get their index appended: GameCode(3) is "NFPA",
// GameCode(13) is "NFPA13". This keeps every code unique.
std::string GameCode(int i) { return std::string(kCodes[i % 10]) + (i < 10 ? "" : std::to_string(i)); }

// Builds INI text. PARAM lists Game1..GameN as S0..S(N-1), followed by one section per game. Every
// third game (i % 3 == 2) is WEBGAME and every fourth (i % 4 == 3) is TESTING; all URLs point at
// port 9 of the local host.
std::string CatalogueText(int games) {
  std::string text = "[Version]\r\nNewVTZoru=1.0.4.8\r\nCatalogueSerial=1\r\n[PARAM]\r\nGameCount=" +
                     std::to_string(games) + "\r\n";
  for (int i = 0; i < games; ++i) text += "Game" + std::to_string(i + 1) + "=S" + std::to_string(i) + "\r\n";
  for (int i = 0; i < games; ++i) {
    text += "[S" + std::to_string(i) + "]\r\nGameGroup=" + (i % 3 == 2 ? "WEBGAME" : "MMORPG") +
            "\r\nGameName=游戏" + std::to_string(i) + "\r\nGameGrade=" + (i % 4 == 3 ? "TESTING" : "OPERATING") +
            "\r\nGameType=" + GameCode(i) + "\r\nGameURLDownLoad=http://127.0.0.1:9/d\r\nGameURLDownLoad_MAX=http://127.0.0.1:9/dm" +
            "\r\nGameURLHome=http://127.0.0.1:9/h\r\nGameURLHome_MAX=http://127.0.0.1:9/hm\r\nGameLaunchName=x.exe\r\n";
  }
  return text;
}

// Both folders must end with a backslash. The copy recurses into subfolders, overwrites existing
// files and ignores any copy that fails.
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

// Passes a null parent through, so LobbyTree yields null while the lobby window or any inner child
// is not there yet.
HWND FindChild(HWND parent, int id) { return parent ? ::GetDlgItem(parent, id) : nullptr; }

// The tree sits four levels down: child 129 of the main window, the frame with IDC_GAMETREE, the
// scroll wrapper kLimitId, then the tree itself.
HWND LobbyTree(HWND window) {
  HWND frame = FindChild(FindChild(window, 129), IDC_GAMETREE);
  return FindChild(FindChild(frame, CSkinScrollWnd::kLimitId), IDC_GAMETREE);
}

// Starts `exe` and waits until `ready` says so; milliseconds from before the start, or -1.
// `started` receives the counter reading just before the start.
template <class Ready>
double TimeStart(const std::string& exe, const std::string& arguments, const std::string& folder, Ready ready,
                 PROCESS_INFORMATION* process, double* started, double limitMs = 60000) {
  STARTUPINFOA startup{};
  startup.cb = sizeof(startup);
  // CreateProcessA may write into the command line, hence the mutable string buffer; the
  // executable path is quoted because folders may hold blanks.
  std::string commandLine = "\"" + exe + "\" " + arguments;
  const double start = Now();
  if (started) *started = start;
  if (!::CreateProcessA(exe.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(),
                        &startup, process))
    return -1;
  // Polls about once a millisecond. On timeout the process keeps running and is left for Close.
  while (Now() - start < limitMs) {
    if (ready()) return Now() - start;
    ::Sleep(1);
  }
  return -1;
}

// Posts WM_CLOSE if a window was found. It waits up to 20 s and terminates the process otherwise,
// then closes both handles in either case.
void Close(HWND window, PROCESS_INFORMATION& process) {
  if (window) ::PostMessageA(window, WM_CLOSE, 0, 0);
  if (::WaitForSingleObject(process.hProcess, 20000) != WAIT_OBJECT_0) ::TerminateProcess(process.hProcess, 1);
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
}

double PrivateMegabytes(HANDLE process) {
  PROCESS_MEMORY_COUNTERS_EX counters{};
  counters.cb = sizeof(counters);
  if (!::GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters), sizeof(counters)))
    return -1;
  // Some systems leave PrivateUsage empty for other processes; the commit charge is the same
  // figure there.
  return static_cast<double>(std::max(counters.PrivateUsage, counters.PagefileUsage)) / (1024.0 * 1024.0);
}

// Milliseconds of each timeline step after `started`.
std::map<std::string, double> ReadTimeline(const std::string& path, double started) {
  // Each line is a step name and a counter reading separated by a tab. Lines that do not parse are
  // skipped, and a repeated name keeps its last value. A missing file gives an empty map.
  std::map<std::string, double> steps;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string name;
    double at = 0;
    if (std::getline(fields, name, '\t') && fields >> at) steps[name] = at - started;
  }
  return steps;
}

// A list host that ignores page and navigation requests, so the list can run without a main
// window.
class CBenchHost : public IGameListHost {
 public:
  void ShowPage(const std::string&) override {}
  void ClearNavigationHighlight() override {}
};

struct Publisher {
  std::string root;
  std::vector<std::string> ports;
  std::string lobbyFolder;

  // Serves the same signed catalogue on every mirror index, from 1 to the number of ports.
  void ServeCatalogue(int games) const {
    const std::string catalogue = CatalogueText(games);
    for (std::size_t i = 1; i <= ports.size(); ++i) test::ServeSignedCatalogue(root, static_cast<int>(i), catalogue);
    // Every start is served serial 1: the lobby must not hold a higher one from another test.
    test::ForgetAcceptedSerial();
  }
};

struct LobbyRun {
  // Each time stays -1 when its moment was never reached.
  double filled = -1;  // start to filled and painted list
  double shown = -1;   // start to visible window
  double privateMb = -1;
  std::map<std::string, double> timeline;
};

// One start of the lobby until its list holds more than `games` rows and is painted.
LobbyRun StartLobby(const Publisher& publisher, int games, const std::string& timelinePath, bool measureMemory) {
  // The old timeline is deleted so stale steps are never read. The variable is set in this process
  // only so that the child inherits it, and it is cleared right after.
  LobbyRun run;
  ::DeleteFileA(timelinePath.c_str());
  ::SetEnvironmentVariableA("VANTO_STARTUP_TIMELINE", timelinePath.c_str());
  PROCESS_INFORMATION process{};
  HWND window = nullptr;
  double started = 0;
  double before = Now();
  run.filled = TimeStart(publisher.lobbyFolder + "VantoGame.exe", "-direct", publisher.lobbyFolder, [&] {
    window = ::FindWindowA(nullptr, "Halvex大厅");
    // Taken once, at the first poll that finds the window visible.
    if (window && run.shown < 0 && ::IsWindowVisible(window)) run.shown = Now() - before;
    HWND tree = LobbyTree(window);
    RECT update;
    // Ready once the tree holds more than `games` rows and has no pending update region, that is,
    // once it has painted them.
    return tree && ::SendMessageA(tree, TVM_GETCOUNT, 0, 0) > games && !::GetUpdateRect(tree, &update, FALSE);
  }, &process, &started, games > 10000 ? 180000 : 60000);
  ::SetEnvironmentVariableA("VANTO_STARTUP_TIMELINE", nullptr);
  if (run.filled >= 0 && measureMemory) {
    ::Sleep(1500);  // idle
    run.privateMb = PrivateMegabytes(process.hProcess);
  }
  // Also runs when the list never filled; with no window found it only waits and then terminates
  // the process.
  Close(window, process);
  run.timeline = ReadTimeline(timelinePath, started);
  return run;
}

double StartMinimalWindow(const std::string& binary) {
  PROCESS_INFORMATION process{};
  HWND window = nullptr;
  // The reference program is found by its class name and counts as ready once visible and fully
  // painted.
  const double ms = TimeStart(binary + "lobby\\gamelist\\tests\\minimal_window.exe", "", binary, [&] {
    window = ::FindWindowA("VantoMinimalWindow", nullptr);
    RECT update;
    return window && ::IsWindowVisible(window) && !::GetUpdateRect(window, &update, FALSE);
  }, &process, nullptr);
  Close(window, process);
  return ms;
}

// The same work as the lobby's catalogue completion, in this process: load, fill, paint.
struct InProcess {
  double loadMs = 0, fillMs = 0, refillMs = 0, paintMs = 0, paintEndMs = 0;
  double storeMb = 0, listMb = 0;  // private memory the catalogue and the filled list added
  int iconLoads = 0;
};

// Writes the catalogue as VTConfig.ini into `folder` and times loading it and filling the list. It
// then paints the tree into an off-screen bitmap at the top and at the end of the list, and times
// a rebuild. The memory figures are differences of this process's private usage, so they can come
// out negative.
InProcess MeasureInProcess(const std::string& program, const std::string& folder, int games) {
  InProcess result;
  CClientSkin skin(program);
  skin.SelectSkin("VoverezOdazor");
  skin.LoadSkin("VoverezOdazor");
  skin.SetClientSize(1280, 800);
  skin.Recalculate();
  CGameStore store;
  store.SetProgramFolder(folder);
  {
    // The file stream is a temporary, so the file is closed before LoadCatalogue reads it.
    std::ofstream(folder + "VTConfig.ini", std::ios::binary) << CatalogueText(games);
  }
  const double before = PrivateMegabytes(::GetCurrentProcess());
  double start = Now();
  store.LoadCatalogue();
  store.EnsureFlagshipEntry();
  result.loadMs = Now() - start;
  const double loaded = PrivateMegabytes(::GetCurrentProcess());
  result.storeMb = loaded - before;
  CBenchHost host;
  CGameListWnd list(store, skin, host);
  // A visible popup parent, so the list and tree are real, sized windows.
  HWND parent = ::CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 260, 800, nullptr, nullptr,
                                  nullptr, nullptr);
  list.Create(parent);
  RECT place{};
  // The list takes the size of the skin's GameListBarInWnd rectangle; if the rectangle is not
  // found, place stays zero.
  skin.FindRect("GameListBarInWnd", place);
  ::MoveWindow(list.m_hWnd, 0, 0, place.right - place.left, place.bottom - place.top, TRUE);
  start = Now();
  list.RebuildList();
  result.fillMs = Now() - start;
  result.listMb = PrivateMegabytes(::GetCurrentProcess()) - loaded;
  HWND tree = list.Tree().m_hWnd;
  RECT client{};
  ::GetClientRect(tree, &client);
  HDC screen = ::GetDC(nullptr);
  HDC dc = ::CreateCompatibleDC(screen);
  HBITMAP bitmap = ::CreateCompatibleBitmap(screen, client.right, client.bottom);
  ::ReleaseDC(nullptr, screen);
  HGDIOBJ previous = ::SelectObject(dc, bitmap);
  // One paint is done first to warm up, and the median of the next 31 paints is returned.
  auto paint = [&] {
    ::SendMessageA(tree, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
    std::vector<double> each;
    for (int i = 0; i < 31; ++i) {
      const double at = Now();
      ::SendMessageA(tree, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
      each.push_back(Now() - at);
    }
    return Median(each);
  };
  result.paintMs = paint();
  // The same paint scrolled to the end of the list: only the rows in view cost.
  HTREEITEM last = reinterpret_cast<HTREEITEM>(::SendMessageA(tree, TVM_GETNEXTITEM, TVGN_LASTVISIBLE, 0));
  // Scrolls the tree so its last visible item is in view before the second timing.
  if (last) ::SendMessageA(tree, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(last));
  result.paintEndMs = paint();
  // A rebuild, as after an action on an entry: the old rows go first.
  start = Now();
  list.RebuildList();
  result.refillMs = Now() - start;
  // Read after the rebuild, so it counts the icon loads of whatever paint the tree did last.
  result.iconLoads = list.Tree().IconLoadsInLastPaint();
  ::SelectObject(dc, previous);
  ::DeleteObject(bitmap);
  ::DeleteDC(dc);
  ::DestroyWindow(parent);
  ::DeleteFileA((folder + "VTConfig.ini").c_str());
  return result;
}

// For each step up to FirstListPaint, prints the median over the runs that recorded the step, or a
// dash if none did, along with its difference from the reference start.
void PrintTimeline(const std::vector<LobbyRun>& runs, double reference) {
  std::printf("start-up timeline of the lobby (ms after its process was created; medians):\n");
  for (int s = 0; s <= static_cast<int>(StartupStep::FirstListPaint); ++s) {
    const char* name = StartupStepName(static_cast<StartupStep>(s));
    std::vector<double> at;
    for (const LobbyRun& run : runs) {
      auto found = run.timeline.find(name);
      if (found != run.timeline.end()) at.push_back(found->second);
    }
    if (at.empty()) {
      std::printf("  %-18s       -\n", name);
      continue;
    }
    const double median = Median(at);
    std::printf("  %-18s %8.1f   (%+7.1f beside the minimal window's painted window)\n", name, median,
                median - reference);
  }
}

// Options are read in order. --in-process N measures one list size three times and returns at
// once, so later options are ignored. --scale-only keeps the scale table and skips the start
// comparison.
int Run(int argc, char** argv) {
  bool scale = false, start = true;
  int rounds = 3;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--scale") == 0) scale = true;
    if (std::strcmp(argv[i], "--scale-only") == 0) scale = true, start = false;
    if (std::strcmp(argv[i], "--in-process") == 0 && i + 1 < argc) {
      // Only the in-process figures of one list size (no publisher needed).
      const int games = std::atoi(argv[++i]);
      const std::string program = WindowsFolderFromEnv("VANTO_PROGRAM_DIR");
      char temp[MAX_PATH];
      ::GetTempPathA(MAX_PATH, temp);
      for (int round = 0; round < 3; ++round) {
        const InProcess work = MeasureInProcess(program, temp, games);
        std::printf("%d games: load %.1f ms, fill %.1f ms, refill %.1f ms, paint %.2f ms (%d icon loads), at the end "
                    "%.2f ms\n", games, work.loadMs, work.fillMs, work.refillMs, work.paintMs, work.iconLoads,
                    work.paintEndMs);
      }
      return 0;
    }
    // Values below 1 become 1.
    if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) rounds = std::max(1, std::atoi(argv[++i]));
  }
  const std::string program = WindowsFolderFromEnv("VANTO_PROGRAM_DIR");
  const std::string binary = WindowsFolderFromEnv("VANTO_BINARY_DIR");
  Publisher publisher;
  publisher.root = WindowsFolderFromEnv("VANTO_PUBLISHER_ROOT_WIN");
  const char* mirrorsText = std::getenv("VANTO_PUBLISHER_MIRRORS");
  // A root shorter than three characters, or no mirror list, ends the run with 1.
  if (publisher.root.size() < 3 || !mirrorsText) {
    std::printf("needs the local publisher server\n");
    return 1;
  }
  std::string mirrors = mirrorsText;
  // Splits the comma list: "8001,8002" gives {"8001", "8002"}, and an empty string gives one empty
  // port.
  for (std::size_t start = 0; start <= mirrors.size();) {
    const std::size_t comma = mirrors.find(',', start);
    publisher.ports.push_back(mirrors.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  // A lobby folder of its own.
  publisher.lobbyFolder = publisher.root + "lobby\\";
  const std::string& folder = publisher.lobbyFolder;
  ::CreateDirectoryA(folder.c_str(), nullptr);
  ::CopyFileA((program + "VantoGame.exe").c_str(), (folder + "VantoGame.exe").c_str(), FALSE);
  CopyFolder(program + "Skin\\", folder + "Skin\\");
  std::string servers = "[Servers]\r\n";
  // Servers.ini names at most three mirrors, while ServeCatalogue serves every port.
  for (std::size_t i = 0; i < publisher.ports.size() && i < 3; ++i)
    servers += "CatalogueMirror" + std::to_string(i + 1) + "=http://127.0.0.1:" + publisher.ports[i] + "\r\n";
  std::ofstream(folder + "Servers.ini", std::ios::binary) << servers;
  const std::string timeline = publisher.root + "timeline.txt";

  // Start: rounds alternate between the reference and the lobby.
  if (start) {
  publisher.ServeCatalogue(kStartGames);
  std::vector<double> minimal, filled, shown;
  std::vector<LobbyRun> runs;
  double privateMb = -1;
  // Each round starts the reference program and then the lobby, so any slow phase of the machine
  // affects both series.
  for (int round = 0; round < rounds; ++round) {
    const double reference = StartMinimalWindow(binary);
    if (reference >= 0) minimal.push_back(reference);
    LobbyRun run = StartLobby(publisher, kStartGames, timeline, round == 0);
    // The only failure exit after setup: a lobby that never showed its filled list.
    if (run.filled < 0) {
      std::printf("the lobby did not show its filled list in time\n");
      return 1;
    }
    filled.push_back(run.filled);
    if (run.shown >= 0) shown.push_back(run.shown);
    // Only round 0 measures memory.
    if (round == 0) privateMb = run.privateMb;
    runs.push_back(run);
  }
  const double reference = Median(minimal);
  const InProcess paint = MeasureInProcess(program, folder, kStartGames);

  std::printf("minimal window program, start to painted window:     %7.1f ms (median of %zu)\n", reference,
              minimal.size());
  std::printf("lobby -direct, start to filled and painted list:     %7.1f ms (%+.1f; aim: at most +500)\n",
              Median(filled), Median(filled) - reference);
  std::printf("lobby -direct, start to its window shown:            %7.1f ms\n", Median(shown));
  PrintTimeline(runs, reference);
  std::printf("one paint of the game tree (%d games):              %7.2f ms, %d icon loads (aim: at most 10 ms)\n",
              kStartGames, paint.paintMs, paint.iconLoads);
  std::printf("lobby private memory once idle (%d games):          %7.1f MB (aim: under 20 MB with 5 000 games)\n",
              kStartGames, privateMb);
  // For tools/run-benchmarks.sh.
  std::vector<double> firstPaint;
  for (const LobbyRun& run : runs) {
    auto found = run.timeline.find(StartupStepName(StartupStep::FirstPaint));
    if (found != run.timeline.end()) firstPaint.push_back(found->second);
  }
  std::printf("FIGURE start_reference_ms %.1f\nFIGURE start_filled_ms %.1f\nFIGURE start_shown_ms %.1f\n"
              "FIGURE start_first_paint_ms %.1f\nFIGURE tree_paint_ms %.2f\nFIGURE memory_50_mb %.1f\n",
              reference, Median(filled), Median(shown), Median(firstPaint), paint.paintMs, privateMb);
  }

  if (scale) {
    std::printf("\nscale (lobby -direct start to filled list, its idle private memory; in-process catalogue load, "
                "list fill, one tree paint):\n");
    std::printf("  %7s %10s %10s %9s %9s %9s %9s %9s %9s %9s\n", "games", "start ms", "memory MB", "load ms",
                "fill ms", "refill ms", "paint ms", "at end ms", "store MB", "list MB");
    for (int games : {5, 500, 5000, 50000}) {
      publisher.ServeCatalogue(games);
      std::vector<double> starts;
      double memory = -1;
      // Runs with 50 000 games get one round; smaller sizes get rounds - 1, and at least 1. With
      // the default 3 rounds, that is 2.
      const int scaleRounds = games > 10000 ? 1 : std::max(1, rounds - 1);
      for (int round = 0; round < scaleRounds; ++round) {
        const LobbyRun run = StartLobby(publisher, games, timeline, round == 0);
        // Failed starts are left out. If every start fails, Median prints -1, and the run still
        // returns 0.
        if (run.filled >= 0) starts.push_back(run.filled);
        if (round == 0) memory = run.privateMb;
      }
      // Measured with the catalogue file written into the publisher root.
      const InProcess work = MeasureInProcess(program, publisher.root, games);
      std::printf("  %7d %10.1f %10.1f %9.1f %9.1f %9.1f %9.2f %9.2f %9.1f %9.1f\n", games, Median(starts), memory,
                  work.loadMs, work.fillMs, work.refillMs, work.paintMs, work.paintEndMs, work.storeMb, work.listMb);
      std::printf("FIGURE scale_%d_start_ms %.1f\nFIGURE scale_%d_memory_mb %.1f\n", games, Median(starts), games,
                  memory);
    }
  }
  return 0;
}

}  // namespace
}  // namespace vanto

int main(int argc, char** argv) { return vanto::Run(argc, argv); }
