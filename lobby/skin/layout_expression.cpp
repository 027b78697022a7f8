/*
 * Parses and evaluates the integer arithmetic of skin files: case-folded table keys, C-style
 * integer conversion that saturates, four-integer region values and four-field layout expressions.
 * Compile splits an expression at commas into four fields, and splits each field at '+' and '-'
 * into a list of Operands. Each Operand holds either a constant or a name with an attribute.
 * Evaluate looks each named record up in a SkinRectTable and combines the terms with wrapping
 * 32-bit addition and subtraction. SkinLayout keeps one table and the compiled entries:
 * SetClientSize stores "client", and Recalculate evaluates the entries in order, writing each
 * result back into the table they read.
 */
#include "lobby/skin/layout_expression.h"

#include <climits>

namespace vanto {

namespace {
// Only space and tab count as blanks here; these are what field and operand trimming removes.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }
// Matches the C locale's isspace set (space, \t, \n, \v, \f, \r); only SkinAtoi's leading skip
// uses it.
bool IsCSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// The sum or difference is taken in unsigned 32-bit arithmetic, where overflow is defined, and the
// raw result goes to SkinRect::Wrap for the signed value.
std::int32_t Add(std::int32_t a, std::int32_t b, bool subtract) {
  const std::uint32_t ua = static_cast<std::uint32_t>(a), ub = static_cast<std::uint32_t>(b);
  return SkinRect::Wrap(subtract ? ua - ub : ua + ub);
}

// Digits at the start of `text` (the caller has checked the first one), saturating.
std::int32_t LeadingNumber(std::string_view text, bool negative) {
  std::int64_t value = 0;
  for (char c : text) {
    if (!IsDigit(c)) break;
    value = value * 10 + (c - '0');
    // Accumulates in 64 bits and stops once past INT_MAX + 1, so long digit runs cannot overflow.
    // That bound still lets "-2147483648" reach INT_MIN exactly, while "9999999999" stops early
    // and saturates to INT_MAX.
    if (value > static_cast<std::int64_t>(INT_MAX) + 1) break;
  }
  if (negative) value = -value;
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<std::int32_t>(value);
}

// Matches only the lower-case words; callers pass the text through SkinKey first, so "Width"
// matches too, and anything else gives None.
CompiledLayoutExpression::Attribute AttributeFromText(std::string_view text) {
  using A = CompiledLayoutExpression::Attribute;
  if (text == "left") return A::Left;
  if (text == "top") return A::Top;
  if (text == "right") return A::Right;
  if (text == "bottom") return A::Bottom;
  if (text == "width") return A::Width;
  if (text == "height") return A::Height;
  return A::None;
}
}  // namespace

// Truncates before lowering and lowers only A-Z. Other bytes, including those of two-byte
// characters, stay unchanged, so lookups ignore case for ASCII letters only.
std::string SkinKey(std::string_view name) {
  if (name.size() > kSkinNameMaxLength) name = name.substr(0, kSkinNameMaxLength);
  std::string key(name);
  for (char& c : key)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return key;
}

// Example: "  -12px" skips the blanks, takes the minus sign and gives -12. A lone "+" or "abc"
// gives 0 because LeadingNumber reads no digits.
std::int32_t SkinAtoi(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && IsCSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  return LeadingNumber(text.substr(i), negative);
}

// Copies the record into out only when it is found; otherwise out is left as it was.
bool SkinRectTable::Find(std::string_view name, SkinRect& out) const {
  const SkinRect* found = FindKey(SkinKey(name));
  if (!found) return false;
  out = *found;
  return true;
}

const SkinRect* SkinRectTable::FindKey(const std::string& key) const {
  auto it = m_rects.find(key);
  return it == m_rects.end() ? nullptr : &it->second;
}

// Only the first three commas are searched for; with fewer, it returns false before touching out.
// Fields keep their inner blanks, which SkinAtoi skips at the front, so " 1, 2 ,3,4" gives
// 1,2,3,4.
bool ParseFourIntegers(std::string_view text, SkinRect& out) {
  text = TrimBlanks(text);
  std::size_t commas[3];
  std::size_t from = 0;
  for (std::size_t& comma : commas) {
    comma = text.find(',', from);
    if (comma == std::string_view::npos) return false;
    from = comma + 1;
  }
  out.left = SkinAtoi(text.substr(0, commas[0]));
  out.top = SkinAtoi(text.substr(commas[0] + 1, commas[1] - commas[0] - 1));
  out.right = SkinAtoi(text.substr(commas[1] + 1, commas[2] - commas[1] - 1));
  out.bottom = SkinAtoi(text.substr(commas[2] + 1));
  return true;
}

bool CompiledLayoutExpression::Compile(std::string_view text, CompiledLayoutExpression& out) {
  std::string_view fields[4];
  std::size_t count = 0, start = 0;
  // Every comma splits, and the end of the text closes the last field. A fifth field aborts at
  // once, and empty text gives a single empty field, so both fail.
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == ',') {
      if (count == 4) return false;
      fields[count++] = text.substr(start, i - start);
      start = i + 1;
    }
  }
  if (count != 4) return false;

  // Built in a local and moved into out only after every field is parsed, so a rejected text
  // leaves out unchanged.
  CompiledLayoutExpression result;
  for (std::size_t f = 0; f < 4; ++f) {
    std::string_view field = TrimBlanks(fields[f]);
    bool subtract = false;
    std::size_t begin = 0;
    // Each '+' or '-', and the field's end, closes the operand before it; the sign just found is
    // kept for the next operand. A leading sign therefore yields an empty first operand worth 0,
    // so "-5" becomes 0 - 5.
    for (std::size_t i = 0; i <= field.size(); ++i) {
      if (i < field.size() && field[i] != '+' && field[i] != '-') continue;
      Operand operand;
      operand.subtract = subtract;
      // Names and attributes are lowered one by one; digits are not affected by lowering.
      std::string_view operandText = TrimBlanks(field.substr(begin, i - begin));
      std::size_t dot = operandText.find('.');
      // A leading digit makes a constant of the leading digits, so "10px" counts 10. Text without
      // a dot, or with a dot first, keeps the constant 0.
      if (!operandText.empty() && IsDigit(operandText.front())) {
        operand.constant = LeadingNumber(operandText, false);
      } else if (dot != std::string_view::npos && dot > 0) {
        std::string_view name = operandText.substr(0, dot);
        while (!name.empty() && IsBlank(name.back())) name.remove_suffix(1);
        std::string_view attribute = operandText.substr(dot + 1);
        while (!attribute.empty() && IsBlank(attribute.front())) attribute.remove_prefix(1);
        operand.key = SkinKey(name);
        operand.attribute = AttributeFromText(SkinKey(attribute));
        // An unknown attribute counts 0 whatever the name: keep it as the constant 0.
        if (operand.attribute == Attribute::None) operand.key.clear();
      }
      result.m_fields[f].push_back(std::move(operand));
      if (i < field.size()) subtract = field[i] == '-';
      begin = i + 1;
    }
  }
  out = std::move(result);
  return true;
}

// Each field starts from its first operand and adds or subtracts the rest in order. Compile always
// closes an operand at a field's end, so no field is empty.
SkinRect CompiledLayoutExpression::Evaluate(const SkinRectTable& table) const {
  std::int32_t values[4] = {0, 0, 0, 0};
  for (std::size_t f = 0; f < 4; ++f) {
    std::int32_t value = 0;
    bool first = true;
    for (const Operand& operand : m_fields[f]) {
      std::int32_t term = operand.constant;
      if (!operand.key.empty()) {
        // A name missing from the table reads a default-constructed SkinRect instead of failing
        // the evaluation.
        const SkinRect* rect = table.FindKey(operand.key);
        const SkinRect r = rect ? *rect : SkinRect{};
        switch (operand.attribute) {
          case Attribute::Left: term = r.left; break;
          case Attribute::Top: term = r.top; break;
          case Attribute::Right: term = r.right; break;
          case Attribute::Bottom: term = r.bottom; break;
          case Attribute::Width: term = r.Width(); break;
          case Attribute::Height: term = r.Height(); break;
          case Attribute::None: term = 0; break;
        }
      }
      value = first ? term : Add(value, term, operand.subtract);
      first = false;
    }
    values[f] = value;
  }
  return SkinRect{values[0], values[1], values[2], values[3]};
}

bool EvaluateLayoutExpression(std::string_view text, const SkinRectTable& table, SkinRect& out) {
  CompiledLayoutExpression expression;
  if (!CompiledLayoutExpression::Compile(text, expression)) return false;
  out = expression.Evaluate(table);
  return true;
}

// A name given twice keeps both entries; both run in order during Recalculate, so the later one's
// result is what the table holds afterwards.
void SkinLayout::SetCalculateEntries(
    const std::vector<std::pair<std::string, std::string>>& entries) {
  m_entries.clear();
  m_entries.reserve(entries.size());
  for (const auto& [name, text] : entries) {
    Entry entry;
    entry.key = SkinKey(name);
    if (CompiledLayoutExpression::Compile(text, entry.expression))
      m_entries.push_back(std::move(entry));
  }
}

void SkinLayout::SetClientSize(std::int32_t width, std::int32_t height) {
  // Stored as left 0, top 0, right width and bottom height, so client.right and client.bottom read
  // the client size.
  m_rects.SetKey("client", SkinRect{0, 0, width, height});
}

void SkinLayout::Recalculate() {
  // Because results land in the table being read, an entry's value depends on entry order. Entries
  // reading "client" see whatever SetClientSize stored last.
  for (const Entry& entry : m_entries) m_rects.SetKey(entry.key, entry.expression.Evaluate(m_rects));
}

// Also removes "client", so SetClientSize has to run again before entries that refer to it give
// client-relative values.
void SkinLayout::Clear() {
  m_rects.Clear();
  m_entries.clear();
}

}  // namespace vanto
