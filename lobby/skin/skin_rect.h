// The four-integer record of a skin: a rectangle (left, top, right, bottom) or a colour
// written R,G,B,0. Plain data, no Win32.
#pragma once

#include <cstdint>

namespace vanto {

struct SkinRect {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;

  // Skin files may hold any 32-bit values, so differences wrap instead of overflowing.
  std::int32_t Width() const { return Wrap(static_cast<std::uint32_t>(right) - static_cast<std::uint32_t>(left)); }
  std::int32_t Height() const { return Wrap(static_cast<std::uint32_t>(bottom) - static_cast<std::uint32_t>(top)); }
  bool IsEmpty() const { return Width() <= 0 || Height() <= 0; }

  static std::int32_t Wrap(std::uint32_t value) {
    return value <= 0x7FFFFFFFu ? static_cast<std::int32_t>(value)
                                : -static_cast<std::int32_t>(~value) - 1;
  }

  friend bool operator==(const SkinRect& a, const SkinRect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
  }
  friend bool operator!=(const SkinRect& a, const SkinRect& b) { return !(a == b); }
};

}  // namespace vanto
