// The local publisher server as the tests inside it see it (vanto_add_test ... PUBLISHER):
// its root folder, its ports, and helpers to place files and fault switches.
#pragma once

#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace vanto {
namespace test {

class Publisher {
 public:
  // The function-local static is built on the first call, so every test in the process shares one
  // reading of the environment.
  static const Publisher& Get() {
    static Publisher publisher;
    return publisher;
  }

  // Both values are needed. std::atoi gives 0 for an unset or non-numeric port, which leaves this
  // false.
  bool Available() const { return m_port != 0 && !m_root.empty(); }
  const std::string& Root() const { return m_root; }
  std::string Base() const { return "http://127.0.0.1:" + std::to_string(m_port); }
  // The index counts from 1. at() throws std::out_of_range for 0 or for an index past the listed
  // ports: with two mirrors listed, index 3 throws.
  std::string MirrorBase(int index) const {  // 1 to 3
    return "http://127.0.0.1:" + std::to_string(m_mirrors.at(index - 1));
  }
  std::string Url(const std::string& path) const { return Base() + path; }
  // The HTTPS twins of the ports (certificates of the tests' CA, trusted by the prefix).
  bool HasTls() const { return m_tlsPort != 0; }
  std::string SecureBase() const { return "https://127.0.0.1:" + std::to_string(m_tlsPort); }
  std::string SecureMirrorBase(int index) const {  // 1 to 3
    return "https://127.0.0.1:" + std::to_string(m_tlsMirrors.at(index - 1));
  }
  std::string SecureUrl(const std::string& path) const { return SecureBase() + path; }

  // Files under www\ (every port) or mirrorN\ (that mirror only); '/' separated names.
  void Put(const std::string& name, const std::string& content) const { Write("www/" + name, content); }
  // With index 2 and "pkg/a.zip" the file lands at <root>\mirror2\pkg\a.zip.
  void PutOnMirror(int index, const std::string& name, const std::string& content) const {
    Write("mirror" + std::to_string(index) + "/" + name, content);
  }
  void RemoveFromMirror(int index, const std::string& name) const {
    ::DeleteFileA(Local("mirror" + std::to_string(index) + "/" + name).c_str());
  }
  // Replaces every fault switch ("[port:]path=mode" lines).
  void SetFaults(const std::string& lines) const { Write("faults.txt", lines); }
  // A file that cannot be opened reads as an empty string. The tests that poll requests.log rely
  // on this.
  std::string Read(const std::string& name) const {
    std::ifstream in(Local(name), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

 private:
  Publisher() {
    const char* root = std::getenv("VANTO_PUBLISHER_ROOT_WIN");
    const char* port = std::getenv("VANTO_PUBLISHER_PORT");
    const char* mirrors = std::getenv("VANTO_PUBLISHER_MIRRORS");
    const char* tlsPort = std::getenv("VANTO_PUBLISHER_TLS_PORT");
    if (root) m_root = root;
    if (port) m_port = std::atoi(port);
    if (tlsPort) m_tlsPort = std::atoi(tlsPort);
    m_mirrors = Ports(mirrors);
    m_tlsMirrors = Ports(std::getenv("VANTO_PUBLISHER_TLS_MIRRORS"));
  }

  // Splits a comma list: "8001,8002" gives {8001, 8002}, a null list gives an empty vector, and an
  // empty item between two commas becomes port 0.
  static std::vector<int> Ports(const char* list) {
    std::vector<int> ports;
    std::stringstream items(list ? list : "");
    std::string item;
    while (std::getline(items, item, ',')) ports.push_back(std::atoi(item.c_str()));
    return ports;
  }

  // Joins the root and the name with a backslash and turns every '/' into '\'. Root "C:\pub" and
  // "www/pkg/a.zip" give "C:\pub\www\pkg\a.zip".
  std::string Local(const std::string& name) const {
    std::string path = m_root + "\\" + name;
    for (char& c : path)
      if (c == '/') c = '\\';
    return path;
  }

  void Write(const std::string& name, const std::string& content) const {
    std::string path = Local(name);
    // Creates each parent folder in turn, outermost first, and ignores failures for folders that
    // already exist. The search starts at index 3 to step over the backslash of a drive prefix
    // such as "C:\". The last segment is the file name and is never made a folder.
    for (size_t at = path.find('\\', 3); at != std::string::npos; at = path.find('\\', at + 1))
      ::CreateDirectoryA(path.substr(0, at).c_str(), nullptr);
    // trunc drops the old content, so SetFaults("") clears every switch.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
  }

  std::string m_root;
  int m_port = 0, m_tlsPort = 0;
  std::vector<int> m_mirrors, m_tlsMirrors;
};

// Bytes the server's /gen/<n> answers, from offset 0.
inline std::string GeneratedBytes(size_t length) {
  std::string data(length, '\0');
  // Byte i is (7i + i/256) mod 256. For i = 300: 2100 + 1 = 2101, and 2101 & 0xFF = 53.
  for (size_t i = 0; i < length; ++i) data[i] = char((i * 7 + (i >> 8)) & 0xFF);
  return data;
}

inline std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// This is also true for folders, since any attributes count.
inline bool FileExists(const std::string& path) {
  return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

inline void WriteWholeFile(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
}

// A fresh empty folder below the current directory, with a trailing backslash.
inline std::string FreshFolder(const std::string& name) {
  char current[MAX_PATH];
  ::GetCurrentDirectoryA(MAX_PATH, current);
  std::string folder = std::string(current) + "\\" + name;
  std::string command = folder;
  // SHFileOperationA reads pFrom as a list of names ended by two nulls, so the name gets extra
  // terminators after its own.
  command.push_back('\0');
  command.push_back('\0');
  SHFILEOPSTRUCTA remove = {};
  remove.wFunc = FO_DELETE;
  remove.pFrom = command.c_str();
  remove.fFlags = FOF_SILENT | FOF_NOCONFIRMATION | FOF_NOERRORUI;
  // The old folder and everything in it are deleted without prompts before the empty one is made.
  if (FileExists(folder)) ::SHFileOperationA(&remove);
  ::CreateDirectoryA(folder.c_str(), nullptr);
  // The trailing backslash lets callers append a file name directly, as in folder + "built.zip".
  return folder + "\\";
}

}  // namespace test
}  // namespace vanto
