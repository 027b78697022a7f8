#include "lobby/skin/scroll_bar_geometry.h"

#include <algorithm>
#include <cstdint>

namespace vanto {

namespace {
// Differences of scroll values may exceed 32 bits (maximum INT_MAX, minimum negative).
std::int64_t Range(const ScrollValues& v) {
  return static_cast<std::int64_t>(v.maximum) - v.minimum + 1;
}
std::int64_t ThumbDivisor(const ScrollValues& v) { return Range(v) - v.page; }
}  // namespace

ScrollBarLayout ComputeScrollBarLayout(int length, int thickness, const ScrollValues& values) {
  ScrollBarLayout layout;
  layout.length = std::max(length, 0);
  layout.arrow = std::max(thickness, 0);
  layout.track = std::max(layout.length - 2 * layout.arrow, 0);
  if (layout.track == 0) {
    // Too short for two whole arrows: they share the length.
    layout.arrow = layout.length / 2;
    return layout;
  }
  const int m = layout.track;
  if (m > 5) {
    const std::int64_t range = Range(values);
    std::int64_t thumb = range > 0 ? static_cast<std::int64_t>(std::max(values.page, 0)) * m / range : m;
    thumb = std::max<std::int64_t>(thumb, 6);
    layout.thumbLength = static_cast<int>(std::min<std::int64_t>(thumb, m));
  }
  const int free = m - layout.thumbLength;
  // Measured from the minimum, so a range that does not start at 0 still fills the track.
  const std::int64_t p =
      static_cast<std::int64_t>(values.trackPosition >= 0 ? values.trackPosition : values.position) -
      values.minimum;
  const std::int64_t divisor = ThumbDivisor(values);
  std::int64_t offset = divisor == 0 ? free / 2 : free * p / divisor;
  // A position outside the range (or a negative divisor) must not put the thumb off the track.
  layout.thumbOffset = static_cast<int>(std::clamp<std::int64_t>(offset, 0, free));
  return layout;
}

ScrollPart HitTestScrollBar(const ScrollBarLayout& layout, int b) {
  const int h = layout.arrow;
  const int r = layout.thumbOffset;
  const int o = layout.thumbLength;
  if (b < h) return ScrollPart::kFirstArrow;
  if (b < h + r) return ScrollPart::kTrackBefore;
  if (b < h + r + o) return ScrollPart::kThumb;
  if (b < layout.length - h) return ScrollPart::kTrackAfter;
  return ScrollPart::kSecondArrow;
}

int ScrollCodeOfPart(ScrollPart part) {
  switch (part) {
    case ScrollPart::kFirstArrow: return kScrollLineUp;
    case ScrollPart::kTrackBefore: return kScrollPageUp;
    case ScrollPart::kThumb: return kScrollThumbTrack;
    case ScrollPart::kTrackAfter: return kScrollPageDown;
    case ScrollPart::kSecondArrow: return kScrollLineDown;
  }
  return kScrollLineUp;
}

int PositionFromThumbOffset(const ScrollBarLayout& layout, const ScrollValues& values,
                            int thumbOffset) {
  const std::int64_t highest =
      std::max<std::int64_t>(values.minimum, static_cast<std::int64_t>(values.maximum) - values.page + 1);
  const int free = layout.track - layout.thumbLength;
  if (free <= 0) return values.minimum;
  const std::int64_t offset = std::clamp(thumbOffset, 0, free);
  const std::int64_t position = values.minimum + offset * ThumbDivisor(values) / free;
  return static_cast<int>(std::clamp<std::int64_t>(position, values.minimum, highest));
}

}  // namespace vanto
