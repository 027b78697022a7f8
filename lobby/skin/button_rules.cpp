/*
 * State machine of the picture button. Each mouse event updates m_state and m_pressed and returns
 * the Effects the window must carry out. A disabled button ignores presses, moves and releases.
 */
#include "lobby/skin/button_rules.h"

namespace vanto {

ButtonMouseRules::Effects ButtonMouseRules::LeftButtonDown() {
  Effects effects;
  if (!m_enabled) return effects;
  effects.capture = true;
  effects.repaint = true;
  m_pressed = true;
  m_state = kPressed;
  return effects;
}

ButtonMouseRules::Effects ButtonMouseRules::MouseMove(bool inside, bool captured) {
  Effects effects;
  if (!m_enabled) return effects;
  // Hovering takes the capture too, so the button sees the mouse leave.
  effects.capture = !captured;
  // Pressed and dragged back inside returns to kPressed. Pressed and outside shows kHover, so a
  // release out there sends no command.
  if (inside) {
    if (m_state == kNormal) {
      m_state = kHover;
      effects.repaint = true;
    }
    if (m_pressed && m_state != kPressed) {
      m_state = kPressed;
      effects.repaint = true;
    }
  } else if (!m_pressed) {
    effects.capture = false;
    effects.release = true;
    if (m_state != kNormal) effects.repaint = true;
    m_state = kNormal;
  } else if (m_state != kHover) {
    m_state = kHover;
    effects.repaint = true;
  }
  return effects;
}

ButtonMouseRules::Effects ButtonMouseRules::LeftButtonUp() {
  Effects effects;
  if (!m_enabled) return effects;
  effects.release = true;
  effects.repaint = true;
  m_pressed = false;
  // A click counts only if the button is shown pressed at release: press, drag out (kHover), then
  // release gives command false.
  effects.command = m_state == kPressed;
  m_state = kNormal;
  return effects;
}

ButtonMouseRules::Effects ButtonMouseRules::SetEnabled(bool enabled) {
  Effects effects;
  effects.release = true;
  effects.repaint = true;
  m_enabled = enabled;
  m_pressed = false;
  m_state = kNormal;
  return effects;
}

ButtonMouseRules::Image ButtonMouseRules::ShownImage() const {
  // Disabled outranks latched, and latched outranks hover and press.
  if (!m_enabled) return kDisabledImage;
  if (m_latched) return kPressedImage;
  switch (m_state) {
    case kHover: return kHoverImage;
    case kPressed: return kPressedImage;
    default: return kNormalImage;
  }
}

}  // namespace vanto
