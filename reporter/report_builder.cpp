/*
 * Builds the crash archive. It appends the title, comment and inventory sections to the big-info
 * file when that file exists, then packs the dump, the description, the logs and the account files
 * into a timestamped zip in the "Crash" subfolder of the working folder. The result carries the
 * attach text for the upload and the archive path. An empty path means the zip could not be
 * created or closed, and the player has then heard of it through `notify`.
 */
#include "reporter/report_builder.h"

#include <windows.h>

#include "common/win_handles.h"
#include "reporter/hardware_info.h"
#include "reporter/report_rules.h"
#include "reporter/zip_win32.h"

namespace vanto {

namespace {

std::string CurrentDirectory() {
  char folder[MAX_PATH] = "";
  DWORD n = GetCurrentDirectoryA(sizeof(folder), folder);
  // If the call fails or the path does not fit the buffer, the result is "." (when the buffer is
  // too small, `n` is the size needed, not less than it). Either way the result ends in a
  // backslash.
  std::string result = n > 0 && n < sizeof(folder) ? std::string(folder, n) : std::string(".");
  if (result.back() != '\\') result += '\\';
  return result;
}

// Line ends of the inventory as the description's own: "\n" becomes "\r\n".
std::string WithCrLf(const std::string& text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Example: "a\nb\r\nc" becomes "a\r\nb\r\nc". An "\n" that already follows "\r" is left alone,
    // so text that is already CRLF passes through unchanged.
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
    out += text[i];
  }
  return out;
}

void AppendToFile(const std::string& path, const std::string& text) {
  // OPEN_EXISTING means the file is never created here; a missing file just gets nothing.
  HANDLE file = CreateFileA(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  UniqueFile holder(file);
  SetFilePointer(file, 0, nullptr, FILE_END);
  DWORD written = 0;
  WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

}  // namespace

void ShowCreateZipError(const char* message) { MessageBoxA(nullptr, message, "Tellback", MB_OK | MB_ICONERROR); }

CrashReportResult BuildCrashReport(const CrashReportInputs& inputs, const std::function<void(const char*)>& notify) {
  CrashReportResult result;
  result.attachText = inputs.attachText;
  std::string folder = inputs.currentDirectory.empty() ? CurrentDirectory() : inputs.currentDirectory;

  DWORD attributes = inputs.bigInfoPath.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesA(inputs.bigInfoPath.c_str());
  // A path that names a folder gets no sections, and `result.attachText` then stays the player's
  // own text without the silent default.
  if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    ReportAppendix appendix =
        BuildReportAppendix(inputs.title, inputs.attachText, inputs.silent, InventoryTextAnsi(inputs.systemInfo));
    AppendToFile(inputs.bigInfoPath, WithCrLf(appendix.text));
    result.attachText = appendix.attachText;
  }

  std::string crashFolder = JoinPath(folder, "Crash");
  CreateDirectoryA(crashFolder.c_str(), nullptr);  // an existing folder is fine
  SYSTEMTIME now;
  GetLocalTime(&now);
  std::string zipPath = JoinPath(crashFolder, CrashArchiveName(now.wMonth, now.wDay, now.wHour, now.wMinute));
  HZIP zip = CreateZip(const_cast<char*>(zipPath.c_str()), 0, ZIP_FILENAME);
  if (!zip) {
    if (notify) notify("Create Crash zip file error!");
    return result;
  }
  ReportSources sources{inputs.dumpPath, inputs.bigInfoPath, folder, inputs.userInfo, inputs.extraInfoPath};
  for (const auto& [name, path] : ReportEntries(sources)) {
    if (path.empty()) continue;
    ZipAdd(zip, name.c_str(), const_cast<char*>(path.c_str()), 0, ZIP_FILENAME);
  }
  if (CloseZip(zip) != ZR_OK) {
    // The archive is unusable (a disk full while writing it): tell the player as for a failed create.
    DeleteFileA(zipPath.c_str());
    if (notify) notify("Create Crash zip file error!");
    return result;
  }
  result.zipPath = zipPath;
  return result;
}

}  // namespace vanto
