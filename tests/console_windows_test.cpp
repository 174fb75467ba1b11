// The Windows console wait: which key events end it, and what it does when
// the console refuses.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "key_cases.h"
#include "key_rule_windows.h"
#include "platform.h"
#include "system.h"
#include "text_out.h"
#include "texts.h"

namespace {

// The key cases shared with the page's key rule (key_cases.tsv, built in as
// key_cases_tsv): each case's Windows record and whether it ends the wait.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::size_t begin = 0;
    for (std::size_t end; (end = text.find(separator, begin)) != std::string::npos; begin = end + 1) {
        parts.push_back(text.substr(begin, end - begin));
    }
    parts.push_back(text.substr(begin));
    return parts;
}

WORD virtual_key(const std::string& name) {
#define KEY(code) \
    { #code, code }
    static const std::map<std::string, WORD> keys = {
        KEY(VK_RETURN),  KEY(VK_SPACE),    KEY(VK_TAB),    KEY(VK_BACK),      KEY(VK_ESCAPE),  KEY(VK_OEM_4),
        KEY(VK_F1),      KEY(VK_F4),       KEY(VK_F5),     KEY(VK_F12),       KEY(VK_F13),     KEY(VK_UP),
        KEY(VK_DOWN),    KEY(VK_LEFT),     KEY(VK_RIGHT),  KEY(VK_HOME),      KEY(VK_END),     KEY(VK_PRIOR),
        KEY(VK_NEXT),    KEY(VK_INSERT),   KEY(VK_DELETE), KEY(VK_SHIFT),     KEY(VK_CONTROL), KEY(VK_MENU),
        KEY(VK_CAPITAL), KEY(VK_NUMLOCK),  KEY(VK_SCROLL), KEY(VK_NUMPAD1),   KEY(VK_CLEAR),   KEY(VK_LWIN),
        KEY(VK_APPS),    KEY(VK_SNAPSHOT), KEY(VK_PAUSE),  KEY(VK_VOLUME_UP),
    };
#undef KEY
    if (name.size() == 3 && name.front() == '\'' && name.back() == '\'') {
        return static_cast<WORD>(name[1]);
    }
    const auto key = keys.find(name);
    return key != keys.end() ? key->second : static_cast<WORD>(std::stoul(name, nullptr, 0));
}

DWORD control_key_state(const std::string& flags) {
    static const std::map<std::string, DWORD> names = {
        {"shift", SHIFT_PRESSED},    {"ctrl", LEFT_CTRL_PRESSED},   {"alt", LEFT_ALT_PRESSED},
        {"ralt", RIGHT_ALT_PRESSED}, {"enhanced", ENHANCED_KEY},    {"capslock", CAPSLOCK_ON},
        {"numlock", NUMLOCK_ON},     {"scrolllock", SCROLLLOCK_ON},
    };
    DWORD state = 0;
    if (flags != "-") {
        for (const auto& flag : split(flags, '+')) {
            state |= names.at(flag);
        }
    }
    return state;
}

TEST(KeyRule, SharedTable) {
    int cases = 0;
    for (const auto& line : split(key_cases_tsv, '\n')) {
        if (line.empty() || line.front() == '#') {
            continue;
        }
        const auto field = split(line, '\t');
        ASSERT_EQ(field.size(), 9u) << line;
        SCOPED_TRACE(field[0]);
        KEY_EVENT_RECORD event{};
        event.bKeyDown = field[1] == "down";
        event.wRepeatCount = 1;
        event.wVirtualKeyCode = virtual_key(field[2]);
        event.uChar.AsciiChar = static_cast<char>(std::stoul(field[3], nullptr, 0));
        event.dwControlKeyState = control_key_state(field[4]);
        EXPECT_EQ(key_ends_wait(event), field[8] == "yes");
        ++cases;
    }
    EXPECT_GT(cases, 40);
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
    const stream_info form = stream_info_of(1);
    EXPECT_EQ(form.encoding, text_encoding::utf8);
    EXPECT_TRUE(form.screen);
    EXPECT_NE(form.write, nullptr);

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
    const stream_info not_console = stream_info_of(1);
    EXPECT_EQ(not_console.encoding, text_encoding::gbk);
    EXPECT_EQ(not_console.write, nullptr);
    sys = real_system_calls;
}

}  // namespace
