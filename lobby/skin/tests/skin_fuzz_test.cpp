// A bounded randomised run of the skin file parsers under the sanitizers: mutated layout
// expressions and Region values (seeded, so a failure repeats), checked against invariants.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "common/profile_file.h"
#include "lobby/skin/layout_expression.h"
#include "lobby/skin/skin_rules.h"

using namespace vanto;

namespace {
// Starting inputs: well-formed expressions, a five-number record, and malformed text with dotted
// names, stray letters and integers at or past the int limits.
const char* const kSeeds[] = {
    "client.left, client.top, client.left + TitleBarLeftInPic.width, TitleBarLeftInPic.height",
    "client.right - 30, 5, client.right - 5, 20",
    "-5, 0, client.width - 10, client.height",
    "1,2,3,4,5",
    "a.b.left, .top, x., 99999999999",
    "Late.RIGHT-Late.Width+2147483647, 0-2147483648, 10abc, +-+-",
};
// The characters include bytes above 0x7F and an embedded nul. sizeof also counts the terminating
// nul, so the last index ch can pick is a nul as well.
const char kAlphabet[] = "0123456789+-,. \t=abcdefghijklmnopqrstuvwxyzLEFTWIDTH.\xB1\x5C\0\xFF";

// Applies 1 to 8 random edits: insert a character, erase 1 to 4 characters, replace one, insert a
// seed, insert a run of up to 299 copies of one character, or keep only a suffix. The result is
// capped at 4096 bytes.
std::string Mutate(std::string text, std::mt19937& random) {
  std::uniform_int_distribution<int> op(0, 5), ch(0, sizeof(kAlphabet) - 1);
  const int steps = 1 + static_cast<int>(random() % 8);
  for (int s = 0; s < steps; ++s) {
    // `at` may equal the length, so inserts can also append at the end.
    const std::size_t at = text.empty() ? 0 : random() % (text.size() + 1);
    switch (op(random)) {
      case 0: text.insert(text.begin() + at, kAlphabet[ch(random)]); break;
      case 1: if (at < text.size()) text.erase(at, 1 + random() % 4); break;
      case 2: if (at < text.size()) text[at] = kAlphabet[ch(random)]; break;
      case 3: text.insert(at, kSeeds[random() % (sizeof(kSeeds) / sizeof(kSeeds[0]))]); break;
      case 4: text.insert(at, std::string(random() % 300, kAlphabet[ch(random)])); break;
      default: if (text.size() > 2) text = text.substr(random() % text.size()); break;
    }
  }
  if (text.size() > 4096) text.resize(4096);
  return text;
}

std::size_t Count(const std::string& text, char c) {
  std::size_t n = 0;
  for (char x : text) n += x == c;
  return n;
}
}  // namespace

TEST(SkinParsersFuzz, RandomisedInputsKeepTheInvariants) {
  // A fixed seed makes every run produce the same inputs, so a failure can be repeated.
  std::mt19937 random(20240611);
  SkinLayout layout;
  layout.Rects().Set("TitleBarLeftInPic", SkinRect{0, 0, 12, 30});
  std::vector<std::pair<std::string, std::string>> entries;
  for (int i = 0; i < 60000; ++i) {
    const std::string seed = kSeeds[random() % (sizeof(kSeeds) / sizeof(kSeeds[0]))];
    const std::string text = Mutate(seed, random);

    SkinRect rect;
    const bool evaluated = EvaluateLayoutExpression(text, layout.Rects(), rect);
    // The evaluator must accept exactly three commas and no other count, while ParseFourIntegers
    // must accept three or more.
    EXPECT_EQ(evaluated, Count(text, ',') == 3) << text;
    const bool parsed = ParseFourIntegers(text, rect);
    EXPECT_EQ(parsed, Count(text, ',') >= 3) << text;
    (void)SectionKeys(text.data(), text.size());
    const CProfileFile file(text);
    (void)file.SectionBuffer("Region", text.size());
    (void)file.GetString("Region", text.substr(0, 8), 260);
    (void)SkinKey(text);

    // Two of every three entries are named Late and the rest get a mutated Early name, so each
    // batch holds many duplicate and self-referring names.
    entries.emplace_back(i % 3 ? "Late" : Mutate("Early", random), text);
    if (entries.size() == 200) {  // references in circles, duplicates, garbage names
      layout.SetCalculateEntries(entries);
      // The client size comes from raw 32-bit random values, so it can be negative or very large.
      // Recalculating twice exercises a layout that already holds results.
      layout.SetClientSize(static_cast<std::int32_t>(random()), static_cast<std::int32_t>(random()));
      layout.Recalculate();
      layout.Recalculate();
      entries.clear();
    }
  }
}
