/*
 * Computes how wide the skinned bar is filled and lists the picture copies that draw it. Three
 * background pieces span the whole width, then come a foreground left cap, a stretched middle and
 * one of two right caps, all at y 0 and at each source's own height.
 */
#include "lobby/update/progress_geometry.h"

namespace vanto {

int ProgressFillWidth(int width, int position, int minimum, int maximum) {
  if (maximum == minimum) return 0;
  // Width 200, position 30 in the range 0..100: ratio 0.3, fill 60.
  double ratio = double(position - minimum) / double(maximum - minimum);
  if (ratio < 0) ratio = 0;
  if (ratio > 1) ratio = 1;
  return static_cast<int>(width * ratio);
}

std::vector<ProgressBlit> LayoutProgressBar(int width, int height, int position, int minimum,
                                            int maximum, const ProgressPieces& p,
                                            bool hasPicture) {
  (void)height;
  std::vector<ProgressBlit> blits;
  auto copy = [&](const PieceRect& source, int x) {
    blits.push_back({source, x, 0, source.Width(), source.Height()});
  };
  auto stretch = [&](const PieceRect& source, int x, int w) {
    if (w > 0) blits.push_back({source, x, 0, w, source.Height()});
  };

  const int fill = ProgressFillWidth(width, position, minimum, maximum);
  const PieceRect& bl = p.backgroundLeft;
  const PieceRect& br = p.backgroundRight;
  copy(bl, 0);
  copy(br, width - br.Width());
  // The middle fills the space between the caps; stretch drops it when the caps meet or overlap.
  stretch(p.backgroundMid, bl.Width(), width - br.Width() - bl.Width());
  if (!hasPicture) return blits;

  const PieceRect& fl = p.foregroundLeft;
  const PieceRect& frm = p.foregroundRightInMid;
  const PieceRect& fr = p.foregroundRight;
  copy(fl, 0);
  // A fill no wider than the two foreground caps still draws both caps at their natural size.
  if (fill <= fl.Width() + frm.Width()) {
    copy(frm, fl.Width());
  } else if (fill == width) {
    stretch(p.foregroundMid, fl.Width(), width - fr.Width() - fl.Width());
    copy(fr, width - fr.Width());
  } else {
    // A fill that would run under the track's right cap stops short of it.
    int middle = fill > width - br.Width() ? width - br.Width() - fl.Width() - frm.Width()
                                           : fill - fl.Width() - frm.Width();
    stretch(p.foregroundMid, fl.Width(), middle);
    copy(frm, fl.Width() + (middle > 0 ? middle : 0));
  }
  return blits;
}

}  // namespace vanto
