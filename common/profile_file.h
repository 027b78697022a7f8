// A profile (ini) file read once and answered from memory, with exactly the answers the
// platform's ANSI profile functions give for the same file (GetPrivateProfileSectionA,
// GetPrivateProfileStringA, GetPrivateProfileIntA, GetPrivateProfileSectionNamesA), down to
// how they cut a value that does not fit the caller's buffer. Each of those functions parses
// the whole file again; a reader that asks for thousands of sections and keys would be
// quadratic.
//
// The text is the file as those functions see it: in the system code page (GBK), after the
// platform's conversion (profile_file_read.h makes it from a file). Rules they follow:
//  - lines end at any run of CR and LF; blanks (tab, LF, VT, FF, CR, space, ^Z) around a line,
//    around a section name, before '=' and after '=' are dropped; "[name]" starts a section
//    (the last ']' of the line closes it); a line without '=' is a key without value;
//  - only the first section of a name counts, and in it only the first key of a name;
//    names compare with ASCII letters in either case (two-byte characters exactly);
//  - a value read by key loses one pair of enclosing quotes; a section list keeps them;
//  - texts end at a NUL byte.
// Needs no Win32: it builds natively and runs under the sanitizers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vanto {

class CProfileFile {
 public:
  CProfileFile() : CProfileFile(std::string()) {}
  explicit CProfileFile(std::string text);

  // GetPrivateProfileSectionA: the section's lines "key=value" (or "key") one after another,
  // each ended by a NUL, the list by a second NUL. Writes into at most `size` bytes; returns
  // the bytes written before the final NUL (size - 2 when the list was cut).
  std::size_t GetSection(std::string_view section, char* buffer, std::size_t size) const;
  // GetPrivateProfileStringA with a section and a key.
  std::size_t GetString(std::string_view section, std::string_view key,
                        std::string_view defaultValue, char* buffer, std::size_t size) const;
  // GetPrivateProfileIntA.
  unsigned GetInt(std::string_view section, std::string_view key, int defaultValue) const;
  // GetPrivateProfileSectionNamesA.
  std::size_t GetSectionNames(char* buffer, std::size_t size) const;

  // The text GetString leaves in a zero-filled buffer of `size` bytes (default "").
  std::string GetString(std::string_view section, std::string_view key, std::size_t size) const;
  // The bytes a zero-filled buffer of `size` bytes holds after GetSection filled it and the
  // caller cleared its two last bytes, up to the end of the list: what readers that walk a
  // section buffer of the file's size see. Needs no buffer of that size when the list fits.
  std::string SectionBuffer(std::string_view section, std::size_t size) const;

  // Names of the keys of the section a by-key read looks in, in file order (repeats kept).
  std::vector<std::string_view> KeyNames(std::string_view section) const;
  // Names of the named sections in file order (repeats kept).
  std::vector<std::string_view> SectionNames() const;

  bool IsEmpty() const { return m_sections.size() <= 1 && m_keys.empty(); }

 private:
  struct Span {
    std::uint32_t offset = 0;
    std::uint32_t length = 0;  // up to the first NUL
  };
  struct Key {
    Span name;
    Span value;
    bool hasValue = false;
  };
  struct Section {
    Span name;
    std::uint32_t firstKey = 0;
    std::uint32_t keyCount = 0;
  };

  void Parse();
  void Index();
  std::string_view View(Span span) const { return std::string_view(m_text).substr(span.offset, span.length); }
  // Index of the first section named `name` (names compared as the profile functions do),
  // or -1. `trimmed`: blanks around `name` are ignored (key lookups) or not (section lists).
  long FindSection(std::string_view name) const;
  const Key* FindKey(std::string_view section, std::string_view key) const;
  std::size_t SectionListBytes(const Section& section) const;
  template <class Sink>
  std::size_t WriteSection(long index, std::size_t size, Sink& sink) const;

  std::string m_text;
  std::vector<Section> m_sections;  // [0] holds the lines before the first section name
  std::vector<Key> m_keys;
  std::vector<std::uint32_t> m_sectionSlots;  // open addressing: section index + 1, or 0
  std::vector<std::uint32_t> m_keySlots;      // open addressing: key index + 1, or 0
  // The section of the last by-key read (not thread-safe, like the rest of a reader's users).
  mutable std::string m_lastSection;
  mutable long m_lastSectionIndex = -1;
  mutable bool m_lastSectionValid = false;
};

}  // namespace vanto
