// The Windows console wait: which key events end it, and what it does when
// the console refuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console.h"
#include "screen.h"
#include "system.h"
#include "text_out.h"

namespace {

struct key_case {
    const char* name;
    WORD key;
    char character;
    DWORD state;  // modifier and lock state
    bool ends;
    BOOL down = TRUE;
};

constexpr DWORD shift = SHIFT_PRESSED;
constexpr DWORD ctrl = LEFT_CTRL_PRESSED;
constexpr DWORD alt = LEFT_ALT_PRESSED;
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
        KEY_EVENT_RECORD event{};
        event.bKeyDown = c.down;
        event.wRepeatCount = 1;
        event.wVirtualKeyCode = c.key;
        event.uChar.AsciiChar = c.character;
        event.dwControlKeyState = c.state;
        EXPECT_EQ(key_ends_wait(event), c.ends);
    }
}

// A console of the test's own, as the wait's calls see it: its mode, the
// key events waiting in it, and which call fails.
enum console_call { create_call, get_mode_call, set_mode_call, read_input_call, set_handler_call, console_call_count };

const char* const console_call_names[console_call_count] = {"CreateFileA", "GetConsoleMode", "SetConsoleMode",
                                                            "ReadConsoleInputA", "SetConsoleCtrlHandler"};

struct fake_console {
    DWORD mode = 0;
    std::vector<INPUT_RECORD> events;
    std::size_t events_read = 0;
    int calls[console_call_count] = {};
    int fail_call = console_call_count;  // none
    int fail_at = 0;
    bool failed_restore = false;         // SetConsoleMode putting the mode back failed
    int handlers = 0;                    // control handlers in place
    PHANDLER_ROUTINE handler = nullptr;  // the last one put in place
    bool break_on_read = false;          // Ctrl+Break comes as the wait first reads
    DWORD mode_after_break = 1;          // the mode once the handler has run
    BOOL handler_result = TRUE;
    std::size_t events_at_failure = 0;  // events read when the call failed
};

fake_console console;
HANDLE const console_handle = reinterpret_cast<HANDLE>(0x1234);

bool fails(console_call call) {
    if (++console.calls[call] != console.fail_at || call != console.fail_call) {
        return false;
    }
    console.events_at_failure = console.events_read;
    return true;
}

INPUT_RECORD key_down(WORD key, char character) {
    INPUT_RECORD event{};
    event.EventType = KEY_EVENT;
    event.Event.KeyEvent.bKeyDown = TRUE;
    event.Event.KeyEvent.wRepeatCount = 1;
    event.Event.KeyEvent.wVirtualKeyCode = key;
    event.Event.KeyEvent.uChar.AsciiChar = character;
    return event;
}

void use_fake_console() {
    sys.CreateFileA = [](LPCSTR name, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE) -> HANDLE {
        return fails(create_call) || std::string(name) != "CONIN$" ? INVALID_HANDLE_VALUE : console_handle;
    };
    sys.GetConsoleMode = [](HANDLE handle, LPDWORD mode) -> BOOL {
        if (fails(get_mode_call) || handle != console_handle) {
            return FALSE;
        }
        *mode = console.mode;
        return TRUE;
    };
    sys.SetConsoleMode = [](HANDLE handle, DWORD mode) -> BOOL {
        if (fails(set_mode_call) || handle != console_handle) {
            console.failed_restore = mode != 0;
            return FALSE;
        }
        console.mode = mode;
        return TRUE;
    };
    sys.ReadConsoleInputA = [](HANDLE handle, PINPUT_RECORD events, DWORD size, LPDWORD count) -> BOOL {
        // One event at a time, and only in mode 0 (a key typed in line mode
        // would go to the line, not to the wait).
        if (fails(read_input_call) || handle != console_handle || size != 1 || console.mode != 0 ||
            console.events_read == console.events.size()) {
            return FALSE;
        }
        if (console.break_on_read && console.handler != nullptr) {
            // As Windows calls it, on a thread of its own, while the wait reads.
            console.break_on_read = false;
            console.handler_result = console.handler(CTRL_BREAK_EVENT);
            console.mode_after_break = console.mode;
        }
        events[0] = console.events[console.events_read++];
        *count = 1;
        return TRUE;
    };
    sys.SetConsoleCtrlHandler = [](PHANDLER_ROUTINE routine, BOOL add) -> BOOL {
        if (fails(set_handler_call)) {
            return FALSE;
        }
        console.handlers += add ? 1 : -1;
        console.handler = add ? routine : nullptr;
        return TRUE;
    };
}

// The wait, with each of its console calls failing in turn: it ends at once
// (reading no more events), and the console's mode is what it was, unless
// the system refused to put it back; without its control handler it waits
// all the same.
TEST(ConsoleRefuses, EachCallInTurn) {
    constexpr DWORD line_mode = ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT;
    const std::vector<INPUT_RECORD> events = {key_down(VK_SHIFT, 0), key_down(VK_CONTROL, 0), key_down('X', 'x')};
    use_fake_console();

    console = fake_console{.mode = line_mode, .events = events};
    wait_for_key();
    const fake_console good = console;
    EXPECT_EQ(good.mode, line_mode);
    EXPECT_EQ(good.events_read, events.size());  // the modifiers alone did not end it
    EXPECT_EQ(good.calls[set_handler_call], 2);  // put in place and taken away
    EXPECT_EQ(good.handlers, 0);

    for (int call = 0; call < console_call_count; ++call) {
        for (int n = 1; n <= good.calls[call]; ++n) {
            SCOPED_TRACE(std::string(console_call_names[call]) + " number " + std::to_string(n) + " fails");
            console = fake_console{.mode = line_mode, .events = events, .fail_call = call, .fail_at = n};
            wait_for_key();
            EXPECT_EQ(console.mode, console.failed_restore ? 0 : line_mode);
            // (Unless the system refused to take the handler away: then it
            // stays, and would only put back the mode that is there.)
            EXPECT_EQ(console.handlers, call == set_handler_call && n == 2 ? 1 : 0);
            if (call == set_handler_call) {
                EXPECT_EQ(console.events_read, events.size());
            } else {
                EXPECT_EQ(console.events_read, console.events_at_failure) << "read on after the failure";
            }
        }
    }
    sys = real_system_calls;
}

// Ctrl+Break during the wait ends the program by Windows' default handling,
// which would leave the console in mode 0: the wait's handler puts the saved
// mode back first, then leaves the event to that handling. (Wine makes no
// Ctrl+Break of its own for the console window tests.)
TEST(ConsoleWait, CtrlBreakPutsTheModeBackFirst) {
    constexpr DWORD line_mode = ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT;
    use_fake_console();
    console = fake_console{.mode = line_mode, .events = {key_down('X', 'x')}, .break_on_read = true};
    wait_for_key();
    EXPECT_EQ(console.mode_after_break, line_mode);
    EXPECT_EQ(console.handler_result, FALSE);  // Windows' default handling follows
    EXPECT_EQ(console.handlers, 0);            // and outside the wait there is no handler
    sys = real_system_calls;
}

// What a console was given, a few units at a time.
std::wstring screen;

// A console gets the texts as UTF-16, whatever its code page: the very
// characters, a line end as CR LF, and never part of a character in a write,
// though the console takes only a few units at a time. Anything else gets
// the GBK bytes.
TEST(Screen, ConsoleGetsTheCharactersAsUtf16) {
    sys.GetConsoleMode = [](HANDLE, LPDWORD mode) -> BOOL {
        *mode = ENABLE_PROCESSED_OUTPUT;
        return TRUE;
    };
    sys.WriteConsoleW = [](HANDLE, const void* units, DWORD count, LPDWORD written, LPVOID) -> BOOL {
        *written = count < 3 ? count : 3;
        screen.append(static_cast<const wchar_t*>(units), *written);
        return TRUE;
    };
    const stream_form form = form_of(1);
    EXPECT_EQ(form.form, text_form::utf8);
    EXPECT_TRUE(form.console);

    screen.clear();
    text_out out = out_to_fd(1, form);
    put(out, texts::count_prompt);
    put(out, texts::before_values);
    put(out, texts::value_prompt_head);
    put_int(out, 12);
    put(out, texts::value_prompt_tail);
    put(out, texts::uncertainty_head);
    put_double(out, 0.5);
    put(out, texts::exit_prompt);
    flush(out);
    EXPECT_EQ(out.error, 0);
    release(out);
    EXPECT_EQ(screen,
              L"请输入重复测量次数：\r\n请输入第12次测量数据： 该数据的A类（贝塞尔）不确定度为：0.500000"
              L"\r\n\r\n按任意键退出程序……");

    sys.GetConsoleMode = [](HANDLE, LPDWORD) -> BOOL { return FALSE; };
    const stream_form not_console = form_of(1);
    EXPECT_EQ(not_console.form, text_form::gbk);
    EXPECT_FALSE(not_console.console);
    sys = real_system_calls;
}

}  // namespace
