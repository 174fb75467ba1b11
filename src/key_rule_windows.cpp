// Which console key events end the Windows program's key wait.
#include "key_rule_windows.h"

namespace {

bool is_function_key(WORD key) { return key >= VK_F1 && key <= VK_F12; }

bool is_navigation_key(WORD key) {
    switch (key) {
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN:
        case VK_HOME:
        case VK_END:
        case VK_PRIOR:
        case VK_NEXT:
        case VK_INSERT:
        case VK_DELETE:
            return true;
        default:
            return false;
    }
}

bool is_modifier_or_lock(WORD key) {
    switch (key) {
        case VK_SHIFT:
        case VK_LSHIFT:
        case VK_RSHIFT:
        case VK_CONTROL:
        case VK_LCONTROL:
        case VK_RCONTROL:
        case VK_MENU:
        case VK_LMENU:
        case VK_RMENU:
        case VK_CAPITAL:
        case VK_NUMLOCK:
        case VK_SCROLL:
            return true;
        default:
            return false;
    }
}

// A key of the numeric keypad: its digits, or (Num Lock off) its navigation
// keys, which unlike the separate ones do not carry ENHANCED_KEY.
bool is_keypad_key(const KEY_EVENT_RECORD& key) {
    const WORD code = key.wVirtualKeyCode;
    if (code >= VK_NUMPAD0 && code <= VK_NUMPAD9) {
        return true;
    }
    return (is_navigation_key(code) || code == VK_CLEAR) && (key.dwControlKeyState & ENHANCED_KEY) == 0;
}

}  // namespace

bool key_ends_wait(const KEY_EVENT_RECORD& key) {
    if (!key.bKeyDown || is_modifier_or_lock(key.wVirtualKeyCode)) {
        return false;
    }
    if (key.uChar.AsciiChar != 0) {
        return true;
    }
    const WORD code = key.wVirtualKeyCode;
    if (is_function_key(code)) {
        return true;
    }
    if ((key.dwControlKeyState & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED)) != 0) {
        return !is_keypad_key(key);  // Alt with keypad keys types a character code
    }
    return is_navigation_key(code);
}
