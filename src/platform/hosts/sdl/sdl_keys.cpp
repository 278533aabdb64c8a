// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/hosts/sdl/sdl_keys.hpp"

namespace platform::hosts::sdl {

// Sorts SDL key presses by keycode and modifiers for the window's poll loop, keeping no state
// between calls. HostKeyOf is asked first; only when it gives nullopt does the event go on to
// IsModifierKey and PcKeyOf. So Ctrl+Left becomes Back10 and stays with the host, while plain Left
// becomes an extended PC key.
std::optional<HostAction> HostKeyOf(const SDL_KeyboardEvent& event) {
  const SDL_Keymod mods = static_cast<SDL_Keymod>(event.keysym.mod);
  const bool alt = (mods & KMOD_ALT) != 0;
  const bool ctrl = (mods & KMOD_CTRL) != 0;
  const SDL_Keycode key = event.keysym.sym;
  // Tested before the Ctrl check because neither this chord nor Pause needs Ctrl; Enter without
  // Alt ends as nullopt and goes on to PcKeyOf.
  if (alt && (key == SDLK_RETURN || key == SDLK_KP_ENTER)) return HostAction::Fullscreen;
  if (key == SDLK_PAUSE) return HostAction::Pause;
  if (!ctrl) return std::nullopt;
  switch (key) {
    case SDLK_F5: return HostAction::Screenshot;
    case SDLK_F7: return HostAction::Record;
    case SDLK_c: return HostAction::Interrupt;
    case SDLK_SPACE: return HostAction::Pause;
    case SDLK_PERIOD: return HostAction::StepForward;
    case SDLK_COMMA: return HostAction::StepBack;
    case SDLK_LEFTBRACKET: return HostAction::Slower;
    case SDLK_RIGHTBRACKET: return HostAction::Faster;
    case SDLK_BACKSPACE: return HostAction::NormalSpeed;
    case SDLK_LEFT: return HostAction::Back10;
    case SDLK_RIGHT: return HostAction::Forward10;
    case SDLK_DOWN: return HostAction::Back60;
    case SDLK_UP: return HostAction::Forward60;
    case SDLK_HOME: return HostAction::ToStart;
    case SDLK_PAGEUP: return HostAction::PreviousPart;
    case SDLK_PAGEDOWN: return HostAction::NextPart;
    case SDLK_h: return HostAction::Help;
    case SDLK_MINUS: case SDLK_KP_MINUS: return HostAction::VolumeDown;
    case SDLK_EQUALS: case SDLK_PLUS: case SDLK_KP_PLUS: return HostAction::VolumeUp;
    case SDLK_m: return HostAction::Mute;
    case SDLK_o: return HostAction::Inspector;
    default: return std::nullopt;
  }
}

// Modifiers are not looked at, so Ctrl+End, which HostKeyOf does not take, gives the same key as
// End alone. Letters and digits give nullopt here.
std::optional<Key> PcKeyOf(const SDL_KeyboardEvent& event) {
  switch (event.keysym.sym) {
    case SDLK_ESCAPE: return kEscKey;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return kEnterKey;
    case SDLK_BACKSPACE: return kBackspaceKey;
    case SDLK_TAB: return kTabKey;
    case SDLK_UP: return Extended(scan::kUp);
    case SDLK_DOWN: return Extended(scan::kDown);
    case SDLK_LEFT: return Extended(scan::kLeft);
    case SDLK_RIGHT: return Extended(scan::kRight);
    case SDLK_HOME: return Extended(scan::kHome);
    case SDLK_END: return Extended(scan::kEnd);
    case SDLK_PAGEUP: return Extended(scan::kPgUp);
    case SDLK_PAGEDOWN: return Extended(scan::kPgDn);
    case SDLK_INSERT: return Extended(scan::kIns);
    case SDLK_DELETE: return Extended(scan::kDel);
    case SDLK_F11: return Extended(scan::kF11);
    case SDLK_F12: return Extended(scan::kF12);
    default: break;
  }
  const SDL_Keycode key = event.keysym.sym;
  if (key >= SDLK_F1 && key <= SDLK_F10) {
    // SDL numbers F1 to F10 in sequence, so F3 gives scan::kF1 + 2. F11 and F12 have cases above,
    // as their PC scan codes do not follow F10's.
    return Extended(static_cast<std::uint8_t>(scan::kF1 + (key - SDLK_F1)));
  }
  return std::nullopt;
}

// Poll leaves `pressed` unset for these, so holding Shift alone does not count as a key press.
bool IsModifierKey(const SDL_KeyboardEvent& event) {
  switch (event.keysym.sym) {
    case SDLK_LSHIFT: case SDLK_RSHIFT: case SDLK_LCTRL: case SDLK_RCTRL:
    case SDLK_LALT: case SDLK_RALT: case SDLK_LGUI: case SDLK_RGUI:
    case SDLK_MODE: case SDLK_CAPSLOCK: case SDLK_NUMLOCKCLEAR: case SDLK_SCROLLLOCK:
      return true;
    default: return false;
  }
}

}  // namespace platform::hosts::sdl
