/*
 * Test helpers for the zip tests: reading and writing whole files, little-endian field readers, a
 * fresh folder for each test, and CheckWithReaders. CheckWithReaders writes the expected entries
 * to a list file, runs check_zip.py with python3 and turns the checker's report file into an error
 * string. On POSIX the checker runs through system() with shell-quoted paths. Under Wine it is
 * started as the Unix python3 with Unix paths, and the report file appearing is the only sign that
 * the checker has finished.
 */
#include "reporter/tests/zip_test_util.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#ifdef _WIN32
#include <windows.h>
#endif

namespace vanto::testing {

std::vector<std::uint8_t> ReadWholeFile(const std::string& path) {
  // A missing or unreadable file yields an empty vector, because the failed stream's iterator
  // already equals the end iterator.
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string ReadTextFile(const std::string& path) {
  std::vector<std::uint8_t> bytes = ReadWholeFile(path);
  return std::string(bytes.begin(), bytes.end());
}

void WriteWholeFile(const std::string& path, const std::vector<std::uint8_t>& data) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

std::uint16_t Get16(const std::vector<std::uint8_t>& data, std::size_t at) {
  // Little-endian: bytes 0x50 0x4b at `at` give 0x4b50. at() throws std::out_of_range past the end
  // instead of reading beyond the data.
  return static_cast<std::uint16_t>(data.at(at) | (data.at(at + 1) << 8));
}

std::uint32_t Get32(const std::vector<std::uint8_t>& data, std::size_t at) {
  // The low half comes from `at` and the high half from at + 2, so the bytes 50 4b 03 04 give
  // 0x04034b50.
  return Get16(data, at) | (static_cast<std::uint32_t>(Get16(data, at + 2)) << 16);
}

std::string TestFolder(const std::string& name) {
  std::filesystem::path folder = std::filesystem::current_path() / ("reporter_test_" + name);
  std::error_code ignored;
  // Leftovers of an earlier run are removed, and errors there are ignored. create_directories
  // without an error code throws if the folder cannot be made.
  std::filesystem::remove_all(folder, ignored);
  std::filesystem::create_directories(folder);
  return folder.make_preferred().string();
}

namespace {
#ifdef _WIN32
// Quoted for the command line that Wine splits into the Unix program's arguments.
std::string Quote(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    // Only double quotes are escaped, each as \".
    if (c == '"') out += "\\\"";
    else out += c;
  }
  return out + "\"";
}
#else
// Single-quoted for the shell that system() runs.
std::string Quote(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    // A single quote closes the quoted text, adds an escaped quote and reopens it, so it's becomes
    // 'it'\''s'.
    if (c == '\'') out += "'\\''";
    else out += c;
  }
  return out + "'";
}
#endif
}  // namespace

#ifdef _WIN32
namespace {
// Unix form of a Windows path: Wine's drive Z: is the Unix root.
std::string UnixPath(const std::string& path) {
  char full[MAX_PATH * 4];
  // GetFullPathNameA returns the length without the terminator when the path fits, and the needed
  // size otherwise. So n < sizeof(full) picks the resolved path, and on failure or overflow the
  // input is kept.
  DWORD n = GetFullPathNameA(path.c_str(), sizeof(full), full, nullptr);
  std::string result = n > 0 && n < sizeof(full) ? std::string(full, n) : path;
  // Dropping "Z:" and turning backslashes into slashes gives, for example, Z:\tmp\a.zip ->
  // /tmp/a.zip.
  if (result.size() >= 2 && (result[0] == 'Z' || result[0] == 'z') && result[1] == ':') result.erase(0, 2);
  for (char& c : result)
    if (c == '\\') c = '/';
  return result;
}
}  // namespace
#endif

std::string CheckWithReaders(const std::string& archive, const ExpectedEntries& entries, bool extract, bool* skipped) {
  if (skipped) *skipped = false;
  const char* source = std::getenv("VANTO_SOURCE_DIR");
  std::string script = std::string(source ? source : ".") + "/reporter/tests/check_zip.py";
  std::string report = archive + ".check.txt";
  // The old report must go first, because on Windows the report's appearance is what signals that
  // the checker is done.
  std::remove(report.c_str());
  std::string list = archive + ".entries.txt";
  {
    std::ofstream out(list, std::ios::binary | std::ios::trunc);
#ifdef _WIN32
    // One line per entry: the name, a tab, then the file holding the expected bytes; folder
    // entries keep an empty path.
    for (const auto& [name, path] : entries) out << name << '\t' << (path.empty() ? "" : UnixPath(path)) << '\n';
#else
    for (const auto& [name, path] : entries) out << name << '\t' << path << '\n';
#endif
  }
#ifdef _WIN32
  // Under Wine the readers are Linux programs: Wine starts an ELF program named in a command line
  // as a Unix process, so the checker gets Unix paths.
  std::string command = "Z:\\usr\\bin\\python3 " + Quote(script) + " --report " + Quote(UnixPath(report)) + " " +
                        Quote(UnixPath(archive)) + " --entries " + Quote(UnixPath(list));
  if (!extract) command += " --no-extract";
  STARTUPINFOA startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  std::vector<char> line(command.begin(), command.end());
  line.push_back('\0');
  // A missing python3 or a failed start counts as skipped and returns "" rather than a failure.
  if (GetFileAttributesA("Z:\\usr\\bin\\python3") == INVALID_FILE_ATTRIBUTES ||
      !CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    if (skipped) *skipped = true;
    return "";
  }
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  // Wine cannot wait for a Unix process: the checker's report file says when it has finished.
  std::vector<std::uint8_t> output;
  // 6000 polls of 20 ms give the checker up to two minutes to write its report.
  for (int i = 0; i < 6000 && GetFileAttributesA(report.c_str()) == INVALID_FILE_ATTRIBUTES; ++i) Sleep(20);
  output = ReadWholeFile(report);
  std::remove(report.c_str());
  std::remove(list.c_str());
  std::string text(output.begin(), output.end());
  // The checker writes OK on success. No report at all means it did not finish within the wait.
  if (text == "OK") return "";
  return text.empty() ? "checker did not finish" : text;
#else
  std::string command = "python3 " + Quote(script) + " --report " + Quote(report) + " " + Quote(archive) +
                        " --entries " + Quote(list);
  if (!extract) command += " --no-extract";
  command += " >/dev/null 2>&1";
  // Here the exit status alone decides the result, and *skipped is never set. On failure the
  // report text comes back with the status appended.
  int rc = std::system(command.c_str());
  std::vector<std::uint8_t> output = ReadWholeFile(report);
  std::remove(report.c_str());
  std::remove(list.c_str());
  if (rc == 0) return "";
  return std::string(output.begin(), output.end()) + " (exit " + std::to_string(rc) + ")";
#endif
}

}  // namespace vanto::testing
