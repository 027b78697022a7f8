/*
 * Parses the profile text once into sections and keys that point into the text by offset and
 * length. It then builds two open-addressing hash tables so that lookups need no new scan. The
 * constructor runs Parse and then Index, in that order, because Index walks the spans Parse made.
 * Reads by key go through FindKey, which remembers the last section it looked up. Section lists go
 * through WriteSection, which copies directly when everything fits and otherwise replays the
 * conversion of wide units back to bytes to reproduce how a cut-short result looks.
 */
#include "common/profile_file.h"

#include <cstring>

#include "common/gbk_text.h"

namespace vanto {

namespace {

// The profile functions work on wide characters: one GBK character (one or two bytes) is one
// unit, and buffers and cuts are counted in units on that side, in bytes on the ANSI side.
bool IsBlank(unsigned char c) { return (c >= 0x09 && c <= 0x0D) || c == 0x1A || c == 0x20; }

// A lead byte counts as two bytes only when a non-NUL byte follows it. A lead byte at the end of
// the text, or just before a NUL, is one unit.
std::size_t UnitWidth(std::string_view text, std::size_t at) {
  const unsigned char c = static_cast<unsigned char>(text[at]);
  return IsGbkLeadByte(c) && at + 1 < text.size() && text[at + 1] != '\0' ? 2 : 1;
}

std::string_view CutAtNul(std::string_view text) {
  const std::size_t nul = text.find('\0');
  return nul == std::string_view::npos ? text : text.substr(0, nul);
}

// The result is a view into the same text, so Parse can turn its data() pointer back into an
// offset.
std::string_view TrimBlanks(std::string_view text) {
  std::size_t first = 0, last = text.size();
  while (first < last && IsBlank(static_cast<unsigned char>(text[first]))) ++first;
  while (last > first && IsBlank(static_cast<unsigned char>(text[last - 1]))) --last;
  return text.substr(first, last - first);
}

unsigned char FoldAscii(unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c; }

// Names compare with ASCII letters in either case; two-byte characters compare exactly.
bool SameName(std::string_view a, std::string_view b) {
  // Widths are taken from `a` alone. Where `a` has a two-byte unit, `b` must hold the same two
  // bytes, so `b` needs no decoding there.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size();) {
    if (UnitWidth(a, i) == 2) {
      if (a[i] != b[i] || a[i + 1] != b[i + 1]) return false;
      i += 2;
    } else {
      if (FoldAscii(static_cast<unsigned char>(a[i])) != FoldAscii(static_cast<unsigned char>(b[i])))
        return false;
      ++i;
    }
  }
  return true;
}

// FNV-1a over the bytes, with ASCII folded outside two-byte units, so names that SameName treats
// as equal hash to the same value. The seed mixes the section number into key hashes, so one key
// name in different sections starts at different slots.
std::uint32_t NameHash(std::string_view name, std::uint32_t seed) {
  std::uint32_t hash = 2166136261u ^ (seed * 16777619u);
  for (std::size_t i = 0; i < name.size();) {
    const std::size_t width = UnitWidth(name, i);
    for (std::size_t k = 0; k < width; ++k) {
      const unsigned char c = static_cast<unsigned char>(name[i + k]);
      hash = (hash ^ (width == 2 ? c : FoldAscii(c))) * 16777619u;
    }
    i += width;
  }
  // The slots are taken from the low bits, which the byte loop mixes least.
  hash ^= hash >> 16;
  // The multiply and shift rounds spread the high bits down into the low bits that the mask keeps.
  hash *= 0x85EBCA6Bu;
  hash ^= hash >> 13;
  hash *= 0xC2B2AE35u;
  hash ^= hash >> 16;
  return hash;
}

// Always a power of two, so `& (slots - 1)` serves as the modulo. It is at least 16 and at least
// twice the entries, so at least half the slots stay free and every probe finds an empty one. For
// example, 20 entries give 16, then 32, then 64.
std::size_t SlotCountFor(std::size_t entries) {
  std::size_t slots = 16;
  while (slots < entries * 2) slots *= 2;
  return slots;
}

// A wide-side buffer: one entry per unit (a byte, or lead << 8 | trail for two bytes).
using Units = std::vector<std::uint16_t>;

// Counts units, not bytes: "a" followed by a two-byte character is 2.
std::size_t UnitCount(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); i += UnitWidth(text, i)) ++count;
  return count;
}

// Appends at most `maxUnits` units of `text`; returns how many.
std::size_t AppendUnits(Units& out, std::string_view text, std::size_t maxUnits) {
  // A two-byte unit packs as lead << 8 | trail, which is at least 0x8100, so WriteUnits can tell
  // it by a value above 0xFF.
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size() && count < maxUnits; ++count) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (UnitWidth(text, i) == 2) {
      out.push_back(static_cast<std::uint16_t>(c << 8 | static_cast<unsigned char>(text[i + 1])));
      i += 2;
    } else {
      out.push_back(c);
      ++i;
    }
  }
  return count;
}

// The platform's conversion of `count` units to bytes: whole characters while they fit.
// Returns the bytes written; `complete` tells whether every unit was written.
std::size_t WriteUnits(const std::uint16_t* units, std::size_t count, char* out, std::size_t room,
                       bool* complete) {
  // Stops at the first unit that does not fit, so a two-byte unit is never split. With room 3 and
  // the units a, a two-byte character, and b, it writes 3 bytes, stops before b, and reports the
  // copy incomplete.
  std::size_t written = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const bool wide = units[i] > 0xFF;
    if (written + (wide ? 2 : 1) > room) {
      *complete = false;
      return written;
    }
    if (wide) out[written++] = static_cast<char>(units[i] >> 8);
    out[written++] = static_cast<char>(units[i] & 0xFF);
  }
  *complete = true;
  return written;
}

// What a by-key read copies (wide side, `room` units): `source` without one pair of enclosing
// quotes, at most room - 1 units; as a byte prefix of `source` from `begin`.
struct CopiedValue {
  std::size_t begin = 0;
  std::size_t bytes = 0;
  std::size_t units = 0;
};

CopiedValue CopyEntry(std::string_view source, std::size_t room) {
  CopiedValue copy;
  // A quote counts only when the text is at least two bytes and ends with the same quote it starts
  // with, so a lone "'" stays as it is.
  const bool quoted = !source.empty() && (source[0] == '\'' || source[0] == '"') && source.size() >= 2 &&
                      source.back() == source[0];
  if (quoted) copy.begin = 1;
  const std::string_view rest = source.substr(copy.begin);
  const std::size_t total = UnitCount(rest);
  // The wide buffer of `room` units keeps one unit for its NUL.
  std::size_t want = room == 0 ? 0 : room - 1;
  if (want > total) want = total;
  // The closing quote is dropped by shortening what was copied by one unit, even when the
  // room had already cut the quote off.
  if (quoted && room >= total && want > 0) --want;
  // Walks `want` units forward to turn the unit count into a byte length within `rest`. For "abc"
  // in double quotes: room 10 keeps "abc"; room 4 reaches "abc" before the drop and gives "ab";
  // room 3 reaches "ab" and, since 3 is below the 4 units of `rest`, keeps "ab".
  std::size_t at = 0;
  for (std::size_t i = 0; i < want; ++i) at += UnitWidth(rest, at);
  copy.bytes = at;
  copy.units = want;
  return copy;
}

}  // namespace

// Parse must run before Index, because Index hashes the spans that Parse collects.
CProfileFile::CProfileFile(std::string text) : m_text(std::move(text)) {
  Parse();
  Index();
}

void CProfileFile::Parse() {
  const std::string_view text(m_text);
  // Section 0 has no name and collects the keys that come before the first header.
  m_sections.push_back(Section{});
  bool previousNameEmpty = false;
  bool havePrevious = false;
  auto span = [&](std::size_t begin, std::size_t end) {
    Span s;
    s.offset = static_cast<std::uint32_t>(begin);
    // The length stops at the first NUL inside the span while the offset stays, so a name or value
    // ends at a NUL byte.
    s.length = static_cast<std::uint32_t>(CutAtNul(text.substr(begin, end - begin)).size());
    return s;
  };
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t lineStart = pos;
    while (pos < text.size() && text[pos] != '\n' && text[pos] != '\r') ++pos;
    const std::size_t lineEnd = pos;
    while (pos < text.size() && (text[pos] == '\n' || text[pos] == '\r')) ++pos;
    const std::string_view line = TrimBlanks(text.substr(lineStart, lineEnd - lineStart));
    if (line.empty()) continue;
    // The offset of the trimmed line in the whole text, from which every span of this line is
    // measured.
    const std::size_t start = static_cast<std::size_t>(line.data() - text.data());

    if (line[0] == '[') {
      std::size_t close = std::string_view::npos;
      // The scan steps by units, so a ']' that is the second byte of a two-byte character never
      // closes the name. The last ']' wins, so "[a]b]" names the section "a]b".
      for (std::size_t i = 0; i < line.size(); i += UnitWidth(line, i))
        if (line[i] == ']') close = i;
      // A line that starts with '[' but has no ']' falls through and is read as a key.
      if (close != std::string_view::npos) {
        const std::string_view name = TrimBlanks(line.substr(1, close - 1));
        Section section;
        const std::size_t nameStart = static_cast<std::size_t>(name.data() - text.data());
        section.name = span(nameStart, nameStart + name.size());
        // Keys are only ever added to the last section, so each section's keys lie together,
        // starting at this index.
        section.firstKey = static_cast<std::uint32_t>(m_keys.size());
        m_sections.push_back(section);
        // Clearing the run here keeps a line with an empty name that comes right after a header.
        havePrevious = false;
        continue;
      }
    }

    Key key;
    std::size_t nameEnd = line.size();
    // The first '=' splits the line. The name loses its trailing blanks, and the value runs to the
    // end of the already trimmed line.
    const std::size_t equals = line.find('=');
    if (equals != std::string_view::npos) {
      nameEnd = equals;
      while (nameEnd > 0 && IsBlank(static_cast<unsigned char>(line[nameEnd - 1]))) --nameEnd;
      std::size_t valueStart = equals + 1;
      while (valueStart < line.size() && IsBlank(static_cast<unsigned char>(line[valueStart]))) ++valueStart;
      key.value = span(start + valueStart, start + line.size());
      key.hasValue = true;
    }
    // A line without '=' keeps hasValue false and is a key with a name only.
    key.name = span(start, start + nameEnd);
    // A run of lines without a name keeps only its first one.
    if (nameEnd != 0 || !havePrevious || !previousNameEmpty) {
      m_keys.push_back(key);
      ++m_sections.back().keyCount;
      havePrevious = true;
      previousNameEmpty = key.name.length == 0;
    }
  }
}

// In the section table, only the first section of each name gets a slot; later ones with the same
// name stop at that slot. Keys hash with the seed s + 1 of their section. A key takes no slot when
// an earlier key of the same section with the same name already lies on its probe path.
void CProfileFile::Index() {
  m_sectionSlots.assign(SlotCountFor(m_sections.size()), 0);
  const std::size_t sectionMask = m_sectionSlots.size() - 1;
  for (std::size_t i = 0; i < m_sections.size(); ++i) {
    const std::string_view name = View(m_sections[i].name);
    for (std::size_t slot = NameHash(name, 0) & sectionMask;; slot = (slot + 1) & sectionMask) {
      const std::uint32_t held = m_sectionSlots[slot];
      if (held == 0) {
        m_sectionSlots[slot] = static_cast<std::uint32_t>(i + 1);
        break;
      }
      if (SameName(View(m_sections[held - 1].name), name)) break;  // the first one counts
    }
  }
  m_keySlots.assign(SlotCountFor(m_keys.size()), 0);
  const std::size_t keyMask = m_keySlots.size() - 1;
  for (std::size_t s = 0; s < m_sections.size(); ++s) {
    const Section& section = m_sections[s];
    for (std::uint32_t k = section.firstKey; k < section.firstKey + section.keyCount; ++k) {
      const std::string_view name = View(m_keys[k].name);
      for (std::size_t slot = NameHash(name, static_cast<std::uint32_t>(s + 1)) & keyMask;;
           slot = (slot + 1) & keyMask) {
        const std::uint32_t held = m_keySlots[slot];
        if (held == 0) {
          m_keySlots[slot] = k + 1;
          break;
        }
        // The range check limits duplicates to earlier keys of this section, so a same-named key
        // of another section in the way is only probed past.
        if (held - 1 >= section.firstKey && held - 1 < k && SameName(View(m_keys[held - 1].name), name)) break;
      }
    }
  }
}

// Probes until it finds a match or an empty slot, and such a slot always exists at the table's
// load. The name is only cut at a NUL here: FindKey and KeyNames trim it first, while GetSection
// and SectionBuffer pass it as given.
long CProfileFile::FindSection(std::string_view name) const {
  name = CutAtNul(name);
  const std::size_t mask = m_sectionSlots.size() - 1;
  for (std::size_t slot = NameHash(name, 0) & mask;; slot = (slot + 1) & mask) {
    const std::uint32_t held = m_sectionSlots[slot];
    if (held == 0) return -1;
    if (SameName(View(m_sections[held - 1].name), name)) return static_cast<long>(held - 1);
  }
}

const CProfileFile::Key* CProfileFile::FindKey(std::string_view section, std::string_view key) const {
  section = TrimBlanks(CutAtNul(section));
  // Readers ask for one section's keys one after another.
  if (!m_lastSectionValid || section != m_lastSection) {
    m_lastSection.assign(section.data(), section.size());
    m_lastSectionIndex = FindSection(section);
    m_lastSectionValid = true;
  }
  const long index = m_lastSectionIndex;
  if (index < 0) return nullptr;
  const Section& found = m_sections[static_cast<std::size_t>(index)];
  key = TrimBlanks(CutAtNul(key));
  // A scan in file order finds the first key of a name, the same key the hash table holds for it.
  if (found.keyCount <= 16) {  // a short section is searched in place: its keys lie together
    for (std::uint32_t k = found.firstKey; k < found.firstKey + found.keyCount; ++k)
      if (SameName(View(m_keys[k].name), key)) return &m_keys[k];
    return nullptr;
  }
  const std::size_t mask = m_keySlots.size() - 1;
  // The seed index + 1 matches the one Index used when it hashed this section's keys.
  for (std::size_t slot = NameHash(key, static_cast<std::uint32_t>(index + 1)) & mask;;
       slot = (slot + 1) & mask) {
    const std::uint32_t held = m_keySlots[slot];
    if (held == 0) return nullptr;
    // Slots held by keys of other sections fail the range check and are probed past.
    if (held - 1 >= found.firstKey && held - 1 < found.firstKey + found.keyCount &&
        SameName(View(m_keys[held - 1].name), key))
      return &m_keys[held - 1];
  }
}

std::size_t CProfileFile::GetString(std::string_view section, std::string_view key,
                                    std::string_view defaultValue, char* buffer, std::size_t size) const {
  // With size 0 nothing is written, not even a NUL.
  if (size == 0) return 0;
  defaultValue = CutAtNul(defaultValue);
  // Trailing spaces of the default go, but never its first character.
  while (defaultValue.size() > 1 && defaultValue.back() == ' ') defaultValue.remove_suffix(1);
  const Key* found = FindKey(section, key);
  // A key that exists but has no '=' falls back to the default as well.
  const std::string_view source = found && found->hasValue ? View(found->value) : defaultValue;
  const CopiedValue copy = CopyEntry(source, size);
  // An empty result writes only the NUL and returns 0.
  if (copy.units == 0) {
    buffer[0] = '\0';
    return 0;
  }
  // Whole characters while they fit in size - 1 bytes; a value cut short reports size - 1.
  const std::string_view text = source.substr(copy.begin, copy.bytes);
  std::size_t fit = 0;
  while (fit < text.size() && fit + UnitWidth(text, fit) <= size - 1) fit += UnitWidth(text, fit);
  std::memcpy(buffer, text.data(), fit);
  // For size 4 and a value of "ab" followed by one two-byte character, CopyEntry keeps 3 units (4
  // bytes). Only "ab" fits in 3 bytes, so the result is 3 with the NUL at buffer[3], and buffer[2]
  // keeps what it held.
  const std::size_t result = fit == text.size() ? fit : size - 1;
  buffer[result] = '\0';
  return result;
}

// Works like the buffer form with an empty default, but returns only the copied bytes. In a
// zero-filled buffer, the text reads up to exactly that point.
std::string CProfileFile::GetString(std::string_view section, std::string_view key, std::size_t size) const {
  if (size == 0) return std::string();
  const Key* found = FindKey(section, key);
  const std::string_view source = found && found->hasValue ? View(found->value) : std::string_view();
  const CopiedValue copy = CopyEntry(source, size);
  const std::string_view text = source.substr(copy.begin, copy.bytes);
  std::size_t fit = 0;
  while (fit < text.size() && fit + UnitWidth(text, fit) <= size - 1) fit += UnitWidth(text, fit);
  return std::string(text.substr(0, fit));
}

unsigned CProfileFile::GetInt(std::string_view section, std::string_view key, int defaultValue) const {
  const Key* found = FindKey(section, key);
  const std::string_view source = found && found->hasValue ? View(found->value) : std::string_view();
  // A room of 30 parses at most 29 units of the value. An empty or missing value, including a
  // quoted empty one, returns the default.
  const CopiedValue copy = CopyEntry(source, 30);
  if (copy.units == 0) return static_cast<unsigned>(defaultValue);
  const std::string_view text = source.substr(copy.begin, copy.bytes);
  std::size_t i = 0;
  auto unitAt = [&](std::size_t at) -> unsigned {
    // A two-byte unit reads as 0x100, so it is neither a blank nor a digit.
    return UnitWidth(text, at) == 2 ? 0x100u : static_cast<unsigned char>(text[at]);
  };
  while (i < text.size() && unitAt(i) <= ' ') i += UnitWidth(text, i);
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::uint32_t base = 10;
  // At least two characters must remain, so a lone "0" stays decimal. Only the lowercase prefixes
  // 0b, 0o and 0x switch the base.
  if (i + 1 < text.size() && text[i] == '0') {
    if (text[i + 1] == 'b') base = 2;
    if (text[i + 1] == 'o') base = 8;
    if (text[i + 1] == 'x') base = 16;
    if (base != 10) i += 2;
  }
  std::uint32_t total = 0;
  for (; i < text.size(); i += UnitWidth(text, i)) {
    const unsigned c = unitAt(i);
    std::uint32_t digit = 99;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (c >= 'A' && c <= 'Z') digit = c - 'A' + 10;
    else if (c >= 'a' && c <= 'z') digit = c - 'a' + 10;
    if (digit >= base) break;
    // Overflow wraps modulo 2^32. A value with no digits, such as "abc", returns 0 and not the
    // default.
    total = total * base + digit;
  }
  // A minus sign negates in unsigned arithmetic, so "-0x10" gives 4294967280.
  return negative ? 0u - total : total;
}

// Leaves out keys with neither a name nor a value, and keys whose name starts with ';'. Each kept
// entry takes its name, '=' and the value when there is one, and a NUL. The entries "a=1" and "b"
// add up to 4 + 2 = 6.
std::size_t CProfileFile::SectionListBytes(const Section& section) const {
  std::size_t bytes = 0;
  for (std::uint32_t k = section.firstKey; k < section.firstKey + section.keyCount; ++k) {
    const Key& key = m_keys[k];
    if (key.name.length == 0 && !key.hasValue) continue;
    if (key.name.length > 0 && m_text[key.name.offset] == ';') continue;
    bytes += key.name.length + 1 + (key.hasValue ? key.value.length + 1 : 0);
  }
  return bytes;
}

// Fills `sink` as GetPrivateProfileSectionA fills a buffer of `size` bytes; returns its result.
// `sink(at, byte)` writes one byte.
template <class Sink>
std::size_t CProfileFile::WriteSection(long index, std::size_t size, Sink& sink) const {
  // One or two NULs make the buffer read as an empty list.
  auto clearStart = [&] {
    sink(0, '\0');
    if (size >= 2) sink(1, '\0');
    return std::size_t{0};
  };
  if (size == 0) return 0;
  if (index < 0) return clearStart();
  const Section& section = m_sections[static_cast<std::size_t>(index)];
  const std::size_t listBytes = SectionListBytes(section);
  if (listBytes == 0) return clearStart();
  // The list and its final NUL must fit with one byte to spare. A list of 6 bytes goes this way
  // for a size of 8, but takes the cut path for a size of 7.
  if (listBytes + 1 < size) {  // the common case: everything fits, nothing is cut
    std::size_t at = 0;
    for (std::uint32_t k = section.firstKey; k < section.firstKey + section.keyCount; ++k) {
      const Key& key = m_keys[k];
      if (key.name.length == 0 && !key.hasValue) continue;
      if (key.name.length > 0 && m_text[key.name.offset] == ';') continue;
      for (char c : View(key.name)) sink(at++, c);
      if (key.hasValue) {
        sink(at++, '=');
        for (char c : View(key.value)) sink(at++, c);
      }
      sink(at++, '\0');
    }
    sink(at, '\0');
    return listBytes;
  }

  // Cut short: follow the platform step by step. Its wide buffer holds twice `size` units.
  const std::size_t room = size * 2;
  Units units;
  units.reserve(room);
  std::size_t left = room;
  for (std::uint32_t k = section.firstKey; k < section.firstKey + section.keyCount; ++k) {
    const Key& key = m_keys[k];
    // The loop stops once two or fewer units are left, so there is room for the last terminators.
    if (left <= 2) break;
    if (key.name.length == 0 && !key.hasValue) continue;
    if (key.name.length > 0 && m_text[key.name.offset] == ';') continue;
    // A name takes at most left - 2 units, and `left` drops by the units taken plus one for the
    // NUL.
    left -= AppendUnits(units, View(key.name), left - 2) + 1;
    units.push_back(0);
    if (left < 2) break;
    if (key.hasValue) {
      // When there is a value, the NUL after the name becomes '=', so "name=value" shares one
      // terminator.
      units.back() = '=';
      left -= AppendUnits(units, View(key.value), left - 2) + 1;
      units.push_back(0);
    }
  }
  units.push_back(0);
  std::size_t used = room - left;
  // When at most one unit is left, the entry's terminator before the final NUL is cleared, and the
  // list counts as room - 2 units.
  if (left <= 1) {
    units[units.size() - 2] = 0;
    used = room - 2;
  }
  if (used == 0) return clearStart();
  if (used == room - 2) ++used;
  units.resize(used + 1, 0);
  std::vector<char> bytes(size);
  bool complete = false;
  // The used + 1 units, the last one a NUL, are turned into at most `size` bytes. A two-byte unit
  // that does not fit ends the copy.
  const std::size_t written = WriteUnits(units.data(), used + 1, bytes.data(), size, &complete);
  for (std::size_t i = 0; i < written; ++i) sink(i, bytes[i]);
  // An incomplete conversion, or one that filled all `size` bytes, ends with two NULs at the end
  // of the buffer and reports size - 2.
  if (!complete || written == size) {
    sink(size - 2, '\0');
    sink(size - 1, '\0');
    return size - 2;
  }
  // The count leaves out the final NUL.
  return written - 1;
}

std::size_t CProfileFile::GetSection(std::string_view section, char* buffer, std::size_t size) const {
  auto sink = [buffer](std::size_t at, char c) { buffer[at] = c; };
  return WriteSection(FindSection(section), size, sink);
}

std::string CProfileFile::SectionBuffer(std::string_view section, std::size_t size) const {
  const long index = FindSection(section);
  const std::size_t listBytes = index < 0 ? 0 : SectionListBytes(m_sections[static_cast<std::size_t>(index)]);
  // An empty list is at most two NULs, as many as `size` allows.
  if (listBytes == 0) return std::string(size < 2 ? size : 2, '\0');  // an empty list
  if (size >= 3) {
    // The string holds only the list and its final NUL: the rest of a zero-filled buffer stays
    // zero, and the two cleared bytes lie beyond. A list of 6 bytes with size 9 gives 7 bytes.
    if (listBytes + 3 <= size) {  // the list and its end lie before the two cleared bytes
      std::string list(listBytes + 1, '\0');
      auto sink = [&list](std::size_t at, char c) { list[at] = c; };
      WriteSection(index, size, sink);
      return list;
    }
  }
  std::string buffer(size, '\0');
  auto sink = [&buffer](std::size_t at, char c) { buffer[at] = c; };
  WriteSection(index, size, sink);
  // Clears the two last bytes, as the caller of GetSection does.
  if (size >= 2) buffer[size - 2] = buffer[size - 1] = '\0';
  return buffer;
}

std::vector<std::string_view> CProfileFile::KeyNames(std::string_view section) const {
  std::vector<std::string_view> names;
  // The name is trimmed like a by-key read. Keys with empty names and ';' lines are listed as
  // well.
  const long index = FindSection(TrimBlanks(CutAtNul(section)));
  if (index < 0) return names;
  const Section& found = m_sections[static_cast<std::size_t>(index)];
  for (std::uint32_t k = found.firstKey; k < found.firstKey + found.keyCount; ++k)
    names.push_back(View(m_keys[k].name));
  return names;
}

std::vector<std::string_view> CProfileFile::SectionNames() const {
  std::vector<std::string_view> names;
  // Section 0, and any section whose trimmed name is empty such as "[ ]", is left out.
  for (const Section& section : m_sections)
    if (section.name.length > 0) names.push_back(View(section.name));
  return names;
}

std::size_t CProfileFile::GetSectionNames(char* buffer, std::size_t size) const {
  if (size == 0) return 0;
  // Wide side: `size` units.
  Units units;
  std::size_t used = 0;
  if (size > 1) {
    std::size_t left = size - 1;
    bool cut = false;
    for (const Section& section : m_sections) {
      if (section.name.length == 0) continue;
      const std::string_view name = View(section.name);
      const std::size_t need = UnitCount(name) + 1;
      // A name whose units plus NUL do not fit strictly in what is left gets cut to left - 1 units
      // and ends with two NULs. For size 10 with "abc" and "defgh", the buffer gets "abc", NUL,
      // "defg", NUL, and the result is 8.
      if (need >= left) {
        if (left > 0) {
          AppendUnits(units, name, left - 1);
          units.push_back(0);
        }
        units.push_back(0);
        used = size - 2;
        cut = true;
        break;
      }
      AppendUnits(units, name, need);
      units.push_back(0);
      left -= need;
    }
    if (!cut) {
      used = units.size();
      units.push_back(0);
    }
  }
  // A size of 1, or a file with no named sections, gives just a NUL and 0.
  if (used == 0) {
    buffer[0] = '\0';
    return 0;
  }
  units.resize(used + 1, 0);
  bool complete = false;
  const std::size_t written = WriteUnits(units.data(), used + 1, buffer, size - 1, &complete);
  // A two-byte unit that did not fit into size - 1 bytes leaves the last byte as the NUL and
  // reports size - 2.
  if (!complete) {
    buffer[size - 1] = '\0';
    return size - 2;
  }
  // The count leaves out the final NUL.
  return written - 1;
}

}  // namespace vanto
