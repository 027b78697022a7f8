/*
 * Builds reproducible test inputs from the xorshift generator in Random. Each function takes a
 * seed, or the generator itself, and appends generated records to a byte vector until it passes
 * the requested size, then cuts it to exactly that size, so one seed always gives the same bytes.
 * The generators imitate log files, crash report text and minidump-like binary with differing
 * amounts of repetition. MixedFuzzInput mixes small-alphabet literals, byte runs and
 * back-references of random length.
 */
#include "reporter/tests/test_corpus.h"

#include <cstdio>
#include <cstring>

namespace vanto::testing {

std::vector<std::uint8_t> RandomBytes(std::size_t size, std::uint64_t seed) {
  Random random(seed);
  std::vector<std::uint8_t> data(size);
  // Only the top 8 bits of each 64-bit output become a byte.
  for (auto& b : data) b = static_cast<std::uint8_t>(random.Next() >> 56);
  return data;
}

std::vector<std::uint8_t> LogText(std::size_t size, std::uint64_t seed) {
  static const char* const kLevels[] = {"INFO", "WARN", "ERROR", "DEBUG", "TRACE"};
  static const char* const kModules[] = {"Render", "Network", "Audio", "Script", "Physics", "UI", "Loader", "Login"};
  static const char* const kWords[] = {
      "texture", "loaded", "from", "cache", "packet", "received", "timeout", "retry", "connection",
      "player", "entered", "scene", "failed", "to", "open", "file", "buffer", "resized", "frame",
      "took", "ms", "handle", "created", "released", "shader", "compiled", "sound", "stream",
      "started", "stopped", "the", "a", "of", "with", "account", "server", "map", "object"};
  Random random(seed);
  std::vector<std::uint8_t> data;
  data.reserve(size + 256);
  char line[512];
  unsigned seconds = 0;
  while (data.size() < size) {
    // The clock moves 0 to 2 seconds per line, so lines often share a second and timestamps never
    // go back.
    seconds += random.Below(3);
    // The day wraps within 1..28, so every date is valid in any month; for example, seconds =
    // 90061 gives day 2 at 01:01:01.
    int n = std::snprintf(line, sizeof(line), "[2024-03-%02u %02u:%02u:%02u.%03u] [%s] [%s] ",
                          1 + (seconds / 86400) % 28, (seconds / 3600) % 24, (seconds / 60) % 60,
                          seconds % 60, random.Below(1000), kLevels[random.Below(5)], kModules[random.Below(8)]);
    data.insert(data.end(), line, line + n);
    int words = 3 + static_cast<int>(random.Below(10));
    for (int i = 0; i < words; ++i) {
      // The number of entries is taken from the array itself, so adding a word needs no other
      // change.
      const char* word = kWords[random.Below(sizeof(kWords) / sizeof(kWords[0]))];
      data.insert(data.end(), word, word + std::strlen(word));
      data.push_back(' ');
      // About one word in six is followed by a number, half of those in hexadecimal, and one word
      // in twenty by a file path.
      if (random.Below(6) == 0) {
        n = std::snprintf(line, sizeof(line), random.Below(2) ? "0x%08X " : "%u ", static_cast<unsigned>(random.Next()));
        data.insert(data.end(), line, line + n);
      }
      if (random.Below(20) == 0) {
        n = std::snprintf(line, sizeof(line), "D:\\Games\\Orvanta\\Data\\pack%02u\\file%04u.dat ", random.Below(40),
                          random.Below(5000));
        data.insert(data.end(), line, line + n);
      }
    }
    data.push_back('\r');
    data.push_back('\n');
  }
  // The last line usually runs past size and is cut here, so the output can end mid-line.
  data.resize(size);
  return data;
}

std::vector<std::uint8_t> ReportText(std::size_t size, std::uint64_t seed) {
  static const char* const kModules[] = {"VantoGame.exe", "ntdll.dll", "kernel32.dll", "user32.dll", "d3d9.dll",
                                         "Orvanta.exe", "msvcrt.dll", "ws2_32.dll", "dsound.dll", "mshtml.dll"};
  static const char* const kFunctions[] = {"CGameListWnd::RebuildList", "CClientSkin::LoadSkin", "RenderFrame",
                                           "CNetClient::OnReceive", "ScriptVM::Call", "CSoundStream::Fill",
                                           "CMapLoader::ReadTile", "WinMain", "CPlayer::Update", "CUIWindow::Paint"};
  static const char* const kWords[] = {"the",   "game", "crashed", "when", "I",    "opened", "map",   "after",
                                       "login", "my",   "screen",  "went", "black", "and",   "sound", "kept",
                                       "playing", "again", "every", "time", "click", "on",    "shop",  "button"};
  Random random(seed);
  std::vector<std::uint8_t> data;
  data.reserve(size + 4096);
  char line[512];
  // put appends the length snprintf returned, which matches what was written only while the text
  // fits in line's 512 bytes.
  auto put = [&](int n) { data.insert(data.end(), line, line + n); };
  while (data.size() < size) {
    // The five record kinds are drawn evenly, and the default branch takes only the value 4.
    switch (random.Below(5)) {
      case 0: {  // registers and the exception
        put(std::snprintf(line, sizeof(line), "Exception code: C0000005 ACCESS_VIOLATION\r\nFault address:  %08X 01:%08X %s\r\n\r\n",
                          0x00400000u + random.Below(0x80000), random.Below(0x80000), kModules[random.Below(10)]));
        put(std::snprintf(line, sizeof(line), "Registers:\r\nEAX:%08X\r\nEBX:%08X\r\nECX:%08X\r\nEDX:%08X\r\nESI:%08X\r\nEDI:%08X\r\n"
                          "CS:EIP:001B:%08X\r\nSS:ESP:0023:%08X  EBP:%08X\r\nFlags:%08X\r\n\r\n",
                          static_cast<unsigned>(random.Next()), random.Below(256), random.Below(0x10000),
                          static_cast<unsigned>(random.Next()), 0x0012F000u + random.Below(0x1000),
                          0x0012F000u + random.Below(0x1000), 0x00400000u + random.Below(0x80000),
                          0x0012E000u + random.Below(0x2000), 0x0012E000u + random.Below(0x2000), 0x00010246u));
        break;
      }
      case 1: {  // call stack
        put(std::snprintf(line, sizeof(line), "Call stack:\r\nAddress   Frame     Function            SourceFile\r\n"));
        const int frames = 4 + static_cast<int>(random.Below(12));
        for (int f = 0; f < frames; ++f)
          put(std::snprintf(line, sizeof(line), "%08X  %08X  %s+%X\r\n", 0x00400000u + random.Below(0x80000),
                            0x0012F000u + random.Below(0x1000), kFunctions[random.Below(10)], random.Below(0x400)));
        put(std::snprintf(line, sizeof(line), "\r\n"));
        break;
      }
      case 2: {  // module list
        for (const char* module : kModules)
          put(std::snprintf(line, sizeof(line), "%08X %08X %-14s %u.%u.%u.%u  C:\\Program Files\\Halvex\\%s\r\n",
                            0x70000000u + random.Below(0x1000) * 0x10000u, random.Below(0x200000), module,
                            random.Below(10), random.Below(10), random.Below(3000), random.Below(100), module));
        break;
      }
      case 3: {  // memory around the stack pointer
        // Addresses are 16-byte aligned and each row moves 16 further on, as in a hex dump.
        std::uint32_t address = 0x0012F000u + random.Below(0x1000) * 16;
        for (int row = 0; row < 16; ++row, address += 16) {
          int n = std::snprintf(line, sizeof(line), "%08X: ", address);
          for (int b = 0; b < 16; ++b)
            n += std::snprintf(line + n, sizeof(line) - n, "%02X ", random.Below(4) ? random.Below(16) : random.Below(256));
          n += std::snprintf(line + n, sizeof(line) - n, "\r\n");
          put(n);
        }
        break;
      }
      default: {  // inventory lines and the player's comment
        put(std::snprintf(line, sizeof(line), "CPU: Intel(R) Core(TM)2 Duo CPU E%u @ %u.%02uGHz\r\nMemory: %u MB\r\n"
                          "Display: NVIDIA GeForce %u00 GT %ux%u %u bit\r\nDirectX: 9.0c (4.09.0000.0904)\r\n",
                          6000 + random.Below(2000), 2 + random.Below(2), random.Below(100), 512u << random.Below(4),
                          6 + random.Below(4), 800 + 224 * random.Below(3), 600 + 168 * random.Below(3), 16u << random.Below(2)));
        int n = std::snprintf(line, sizeof(line), "Comment: ");
        const int words = 5 + static_cast<int>(random.Below(20));
        // Each word is written into line at offset n; the longest words have 7 letters, so even 24
        // of them with spaces stay well inside 512 bytes.
        for (int w = 0; w < words; ++w) n += std::snprintf(line + n, sizeof(line) - n, "%s ", kWords[random.Below(24)]);
        n += std::snprintf(line + n, sizeof(line) - n, "\r\n\r\n");
        put(n);
        break;
      }
    }
  }
  data.resize(size);
  return data;
}

std::vector<std::uint8_t> DumpLikeBinary(std::size_t size, std::uint64_t seed) {
  Random random(seed);
  std::vector<std::uint8_t> data;
  // The largest single block is four zero pages (16384 bytes), which fits in the 64 KiB of spare
  // room, so crossing size never reallocates.
  data.reserve(size + 65536);
  auto put32 = [&](std::uint32_t v) {
    // Values are stored little-endian, lowest byte first.
    for (int i = 0; i < 4; ++i) data.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  put32(0x504D444D);  // "MDMP"
  put32(0xA793);
  static const char* const kModules[] = {"ntdll.dll", "kernel32.dll", "user32.dll", "gdi32.dll", "d3d9.dll",
                                         "VantoGame.exe", "ws2_32.dll", "msvcrt.dll", "dsound.dll", "ole32.dll"};
  while (data.size() < size) {
    switch (random.Below(6)) {
      case 0: {  // module list: UTF-16 names and addresses
        for (const char* name : kModules) {
          put32(0x70000000u + random.Below(0x1000) * 0x10000u);
          put32(random.Below(0x200000));
          // Each ASCII character is widened to UTF-16LE with a zero high byte, and two zero bytes
          // end the name.
          for (const char* c = name; *c; ++c) {
            data.push_back(static_cast<std::uint8_t>(*c));
            data.push_back(0);
          }
          data.push_back(0);
          data.push_back(0);
        }
        break;
      }
      case 1: {  // stack memory: return addresses, small integers and frame pointers
        std::uint32_t frame = 0x0012F000u + random.Below(0x1000) * 4;
        for (int i = 0; i < 1024; ++i) {
          switch (random.Below(4)) {
            case 0: put32(0x00400000u + random.Below(0x80000)); break;
            // frame only grows, by a multiple of 4 from 0 to 252, so these words read as rising
            // frame pointers.
            case 1: put32(frame += 4 * random.Below(64)); break;
            case 2: put32(random.Below(256)); break;
            default: put32(0); break;
          }
        }
        break;
      }
      case 2:  // zero-filled pages
        // Each block adds between 4096 and 16384 zero bytes.
        data.insert(data.end(), 4096 * (1 + random.Below(4)), 0);
        break;
      case 3: {  // packed data nobody can compress further
        std::size_t n = 1024 + random.Below(8192);
        for (std::size_t i = 0; i < n; ++i) data.push_back(static_cast<std::uint8_t>(random.Next() >> 56));
        break;
      }
      case 4: {  // x86 code-like bytes: a small alphabet with repeats
        static const std::uint8_t kOps[] = {0x8B, 0x89, 0x55, 0x5D, 0xC3, 0xE8, 0x83, 0xEC, 0x6A, 0xFF, 0x50, 0x51, 0x33, 0xC0};
        std::size_t n = 4096 + random.Below(8192);
        for (std::size_t i = 0; i < n; ++i)
          data.push_back(random.Below(3) ? kOps[random.Below(sizeof(kOps))] : static_cast<std::uint8_t>(random.Below(256)));
        break;
      }
      default: {  // copies of earlier regions (the same structures seen again)
        // Copies begin once more than 8 KiB exist: from lies below size-4096 and n stays below
        // 4096, so every source byte is already written; at size 10000, from is at most 5903 and
        // the copy reads no further than index 9997.
        if (data.size() > 8192) {
          std::size_t from = random.Below(static_cast<std::uint32_t>(data.size() - 4096));
          std::size_t n = 256 + random.Below(3840);
          for (std::size_t i = 0; i < n; ++i) data.push_back(data[from + i]);
        }
        break;
      }
    }
  }
  data.resize(size);
  return data;
}

std::vector<std::uint8_t> MixedFuzzInput(Random& random, std::size_t maxSize) {
  // The size is uniform over 0..maxSize, so an empty input can come out.
  std::size_t size = random.Below(static_cast<std::uint32_t>(maxSize) + 1);
  std::vector<std::uint8_t> data;
  data.reserve(size);
  // alphabet is fixed for the whole input at 1 to 256 symbols; with a single symbol, case 0 writes
  // only zeros.
  int alphabet = 1 + static_cast<int>(random.Below(256));
  while (data.size() < size) {
    std::size_t left = size - data.size();
    // Each chunk is 1 to 600 bytes and never more than what is left, so data never grows past size
    // and the final resize changes nothing.
    std::size_t n = 1 + random.Below(static_cast<std::uint32_t>(left < 600 ? left : 600));
    switch (random.Below(4)) {
      case 0:
        for (std::size_t i = 0; i < n; ++i) data.push_back(static_cast<std::uint8_t>(random.Below(alphabet)));
        break;
      case 1:
        data.insert(data.end(), n, static_cast<std::uint8_t>(random.Below(256)));
        break;
      default:
        // The first chunk cannot be a copy; with nothing written yet, this branch appends nothing
        // and the loop draws again.
        if (!data.empty()) {
          // The distance reaches back at most 40000 bytes; a distance of 1 repeats the last byte n
          // times like a run, and any distance below n makes the copy overlap the bytes it has
          // just written.
          std::size_t distance = 1 + random.Below(static_cast<std::uint32_t>(data.size() < 40000 ? data.size() : 40000));
          for (std::size_t i = 0; i < n; ++i) data.push_back(data[data.size() - distance]);
        }
    }
  }
  data.resize(size);
  return data;
}

}  // namespace vanto::testing
