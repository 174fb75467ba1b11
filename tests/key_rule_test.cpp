// Which console key events end the wait at the exit prompt.
#include <gtest/gtest.h>

#include <vector>

#include "console.h"

namespace {

// Builds one key event record per table row in memory and checks that key_ends_wait gives the
// row's expected answer, so no console input is read. A row states only what varies: key code,
// character, modifier and lock state, and press or release.
struct key_case {
    const char* name;
    WORD key;
    char character;
    DWORD state;  // modifier and lock state
    bool ends;
    // Last and defaulted, so a row that leaves it out is a key press; the released letter passes
    // FALSE.
    BOOL down = TRUE;
};

constexpr DWORD shift = SHIFT_PRESSED;
constexpr DWORD ctrl = LEFT_CTRL_PRESSED;
constexpr DWORD alt = LEFT_ALT_PRESSED;
// Tells the separate cursor keys from keypad keys that share their virtual key codes: with alt,
// VK_DOWN with this bit ends the wait, while VK_RIGHT without it does not.
constexpr DWORD enhanced = ENHANCED_KEY;

TEST(KeyRule, Table) {
    const std::vector<key_case> cases = {
        {"letter", 'A', 'a', 0, true},
        {"letter released", 'A', 'a', 0, false, FALSE},
        {"enter", VK_RETURN, '\r', 0, true},
        {"space", VK_SPACE, ' ', 0, true},
        {"escape", VK_ESCAPE, 0x1b, 0, true},
        {"ctrl+c", 'C', 0x03, ctrl, true},
        {"a GBK byte from an input method", 0, static_cast<char>(0xd6), 0, true},
        {"F1", VK_F1, 0, 0, true},
        {"shift+F5", VK_F5, 0, shift, true},
        {"ctrl+F12", VK_F12, 0, ctrl, true},
        {"alt+F4", VK_F4, 0, alt, true},
        {"cursor up", VK_UP, 0, enhanced, true},
        {"ctrl+cursor left", VK_LEFT, 0, ctrl | enhanced, true},
        {"shift+home", VK_HOME, 0, shift | enhanced, true},
        {"end", VK_END, 0, enhanced, true},
        {"page up", VK_PRIOR, 0, enhanced, true},
        {"page down", VK_NEXT, 0, enhanced, true},
        {"insert", VK_INSERT, 0, enhanced, true},
        {"delete", VK_DELETE, 0, enhanced, true},
        {"keypad cursor, Num Lock off", VK_LEFT, 0, 0, true},
        {"alt+letter without a character", 'X', 0, alt, true},
        {"alt+cursor down", VK_DOWN, 0, alt | enhanced, true},
        {"shift alone", VK_SHIFT, 0, shift, false},
        {"ctrl alone", VK_CONTROL, 0, ctrl, false},
        {"alt alone", VK_MENU, 0, alt, false},
        {"right alt alone", VK_MENU, 0, RIGHT_ALT_PRESSED | enhanced, false},
        {"caps lock", VK_CAPITAL, 0, CAPSLOCK_ON, false},
        {"num lock", VK_NUMLOCK, 0, NUMLOCK_ON | enhanced, false},
        {"scroll lock", VK_SCROLL, 0, SCROLLLOCK_ON, false},
        {"alt+keypad 1", VK_NUMPAD1, 0, alt | NUMLOCK_ON, false},
        {"alt+keypad 6, Num Lock off", VK_RIGHT, 0, alt, false},
        {"alt+keypad 5, Num Lock off", VK_CLEAR, 0, alt, false},
        {"windows key", VK_LWIN, 0, enhanced, false},
        {"F13", VK_F13, 0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Zeroed first, so the scan code, which no row sets, is 0 in each event.
        KEY_EVENT_RECORD event{};
        event.bKeyDown = c.down;
        event.wRepeatCount = 1;
        event.wVirtualKeyCode = c.key;
        // A union with the two-byte UnicodeChar: this writes one byte, and the other stays zero
        // from the initialization above.
        event.uChar.AsciiChar = c.character;
        event.dwControlKeyState = c.state;
        // EXPECT, not ASSERT, so one failing row does not hide the rows after it.
        EXPECT_EQ(key_ends_wait(event), c.ends);
    }
}

}  // namespace
