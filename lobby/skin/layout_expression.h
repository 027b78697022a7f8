// The arithmetic of skin files: the table of named four-integer records, the Region value
// syntax (ParseFourIntegers) and the layout expressions of section Calculate. No Win32.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "lobby/skin/skin_rect.h"

namespace vanto {

// Names of skin tables are stored and looked up in this form: ASCII letters lowered, at most
// 259 bytes (the 260-byte name buffers of skin files).
constexpr std::size_t kSkinNameMaxLength = 259;
std::string SkinKey(std::string_view name);

// C atoi: leading white space skipped, an optional sign and the digits that follow; anything
// else ends the number; no digits gives 0. Values beyond 32 bits saturate (as the Windows C
// run-time does) instead of being undefined.
std::int32_t SkinAtoi(std::string_view text);

// Rectangles and colours by case-insensitive name.
class SkinRectTable {
 public:
  bool Find(std::string_view name, SkinRect& out) const;
  // Same as Find, for a name already in SkinKey form (no copy, no lowering).
  const SkinRect* FindKey(const std::string& key) const;
  void Set(std::string_view name, const SkinRect& rect) { m_rects[SkinKey(name)] = rect; }
  void SetKey(const std::string& key, const SkinRect& rect) { m_rects[key] = rect; }
  void Clear() { m_rects.clear(); }
  std::size_t Size() const { return m_rects.size(); }

 private:
  std::unordered_map<std::string, SkinRect> m_rects;
};

// Region values: at least three commas; four fields converted with SkinAtoi (the fourth field
// is everything after the third comma, so "1,2,3,4,5" gives 1,2,3,4).
bool ParseFourIntegers(std::string_view text, SkinRect& out);

// A layout expression parsed once ("parse at load") and evaluated on every resize.
class CompiledLayoutExpression {
 public:
  enum class Attribute : std::uint8_t { None, Left, Top, Right, Bottom, Width, Height };

  // False when the text does not have exactly four comma-separated fields.
  static bool Compile(std::string_view text, CompiledLayoutExpression& out);
  SkinRect Evaluate(const SkinRectTable& table) const;

 private:
  struct Operand {
    bool subtract = false;
    std::int32_t constant = 0;       // used when key is empty
    std::string key;                 // a named record's attribute when not empty
    Attribute attribute = Attribute::None;
  };
  std::vector<Operand> m_fields[4];
};

// Evaluates `text` against `table`; false (and `out` untouched) when the text does not have
// exactly four fields.
bool EvaluateLayoutExpression(std::string_view text, const SkinRectTable& table, SkinRect& out);

// The rectangle table of a loaded skin with the entries of section Calculate, re-evaluated in
// file order by Recalculate (each entry sees the entries above it from this pass and the ones
// below it from the previous pass).
class SkinLayout {
 public:
  SkinRectTable& Rects() { return m_rects; }
  const SkinRectTable& Rects() const { return m_rects; }

  // Entries as (name, expression) in file order; entries that do not compile are dropped.
  void SetCalculateEntries(const std::vector<std::pair<std::string, std::string>>& entries);
  void SetClientSize(std::int32_t width, std::int32_t height);
  void Recalculate();
  void Clear();
  std::size_t CalculateEntryCount() const { return m_entries.size(); }

 private:
  struct Entry {
    std::string key;
    CompiledLayoutExpression expression;
  };
  SkinRectTable m_rects;
  std::vector<Entry> m_entries;
};

}  // namespace vanto
