// The mouse rules of the four-state picture button, apart from its window: what a press, a
// move and a release do to its state, and what the window must do in answer. No Win32.
#pragma once

namespace vanto {

class ButtonMouseRules {
 public:
  enum State { kNormal = 1, kHover = 2, kPressed = 3 };
  // Images of the strip, top to bottom.
  enum Image { kNormalImage = 0, kHoverImage = 1, kPressedImage = 2, kDisabledImage = 3 };

  struct Effects {
    bool capture = false;   // take the mouse capture
    bool release = false;   // release the mouse capture
    bool repaint = false;
    bool command = false;   // send WM_COMMAND to the parent
  };

  Effects LeftButtonDown();
  Effects MouseMove(bool inside, bool captured);
  Effects LeftButtonUp();
  // Enabling or disabling: capture released, state back to normal, repaint.
  Effects SetEnabled(bool enabled);

  Image ShownImage() const;
  int State() const { return m_state; }
  bool IsPressed() const { return m_pressed; }
  bool IsEnabled() const { return m_enabled; }
  bool IsLatched() const { return m_latched; }
  void SetLatched(bool latched) { m_latched = latched; }

 private:
  bool m_enabled = true;
  bool m_pressed = false;
  bool m_latched = false;
  int m_state = kNormal;
};

}  // namespace vanto
