// Helpers of the zip tests: reading files, little-endian fields, and handing an archive to the
// independent readers (Info-ZIP unzip, Python's zipfile, 7-Zip) through check_zip.py.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace vanto::testing {

std::vector<std::uint8_t> ReadWholeFile(const std::string& path);
std::string ReadTextFile(const std::string& path);
void WriteWholeFile(const std::string& path, const std::vector<std::uint8_t>& data);
std::uint16_t Get16(const std::vector<std::uint8_t>& data, std::size_t at);
std::uint32_t Get32(const std::vector<std::uint8_t>& data, std::size_t at);

// A folder for the test's files under the test's working directory, emptied first (with the
// platform's own separators).
std::string TestFolder(const std::string& name);

// Expected entries: name and the file holding its bytes (empty path for a folder entry).
using ExpectedEntries = std::vector<std::pair<std::string, std::string>>;

// Runs the three readers on `archive`; returns their complaint, or "" when all agree. Where the
// readers cannot be run (no python3), returns "" and sets *skipped.
std::string CheckWithReaders(const std::string& archive, const ExpectedEntries& entries, bool extract = true,
                             bool* skipped = nullptr);

}  // namespace vanto::testing
