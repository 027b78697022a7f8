#include "reporter/tests/test_corpus.h"

#include <cstdio>
#include <cstring>

namespace vanto::testing {

std::vector<std::uint8_t> RandomBytes(std::size_t size, std::uint64_t seed) {
  Random random(seed);
  std::vector<std::uint8_t> data(size);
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
    seconds += random.Below(3);
    int n = std::snprintf(line, sizeof(line), "[2024-03-%02u %02u:%02u:%02u.%03u] [%s] [%s] ",
                          1 + (seconds / 86400) % 28, (seconds / 3600) % 24, (seconds / 60) % 60,
                          seconds % 60, random.Below(1000), kLevels[random.Below(5)], kModules[random.Below(8)]);
    data.insert(data.end(), line, line + n);
    int words = 3 + static_cast<int>(random.Below(10));
    for (int i = 0; i < words; ++i) {
      const char* word = kWords[random.Below(sizeof(kWords) / sizeof(kWords[0]))];
      data.insert(data.end(), word, word + std::strlen(word));
      data.push_back(' ');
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
  data.resize(size);
  return data;
}

std::vector<std::uint8_t> DumpLikeBinary(std::size_t size, std::uint64_t seed) {
  Random random(seed);
  std::vector<std::uint8_t> data;
  data.reserve(size + 65536);
  auto put32 = [&](std::uint32_t v) {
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
            case 1: put32(frame += 4 * random.Below(64)); break;
            case 2: put32(random.Below(256)); break;
            default: put32(0); break;
          }
        }
        break;
      }
      case 2:  // zero-filled pages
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
  std::size_t size = random.Below(static_cast<std::uint32_t>(maxSize) + 1);
  std::vector<std::uint8_t> data;
  data.reserve(size);
  int alphabet = 1 + static_cast<int>(random.Below(256));
  while (data.size() < size) {
    std::size_t left = size - data.size();
    std::size_t n = 1 + random.Below(static_cast<std::uint32_t>(left < 600 ? left : 600));
    switch (random.Below(4)) {
      case 0:
        for (std::size_t i = 0; i < n; ++i) data.push_back(static_cast<std::uint8_t>(random.Below(alphabet)));
        break;
      case 1:
        data.insert(data.end(), n, static_cast<std::uint8_t>(random.Below(256)));
        break;
      default:
        if (!data.empty()) {
          std::size_t distance = 1 + random.Below(static_cast<std::uint32_t>(data.size() < 40000 ? data.size() : 40000));
          for (std::size_t i = 0; i < n; ++i) data.push_back(data[data.size() - distance]);
        }
    }
  }
  data.resize(size);
  return data;
}

}  // namespace vanto::testing
