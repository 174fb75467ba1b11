// For the console window tests: starts typea.exe in this console, says when
// its key wait has begun (the console's input mode becomes 0), then writes
// key records into the console, when asked to, as Windows makes them, and
// ends with typea.exe's exit status once the console's mode is back as it
// was, which it also writes into a file (a Wine desktop does not hand on the
// exit status).
//
//   console_launcher TYPEA_EXE INPUT OUTPUT READY STATUS [RECORDS]
//     INPUT    standard input for typea.exe: a file, or - for the console
//     OUTPUT   its standard output: a file
//     READY    a file made once the wait has begun (never, if the mode does
//              not become 0)
//     STATUS   a file the exit status is written to, in decimal
//     RECORDS  alt-keypad-65: Alt held with keypad 6 and 5, Num Lock on, as
//              Windows sends them: character 0 on the key presses, and the
//              composed character (A) on Alt's release, a key-up event
//
// Exit status: typea.exe's; 124 when it does not end within a minute, 125
// when it cannot be started, 126 when the console's mode is not as before.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

HANDLE open_file(const char* path, bool for_writing) {
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    return CreateFileA(path, for_writing ? GENERIC_WRITE : GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                       for_writing ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

INPUT_RECORD key(bool down, WORD virtual_key, WORD scan_code, wchar_t character, DWORD state) {
    INPUT_RECORD record{};
    record.EventType = KEY_EVENT;
    record.Event.KeyEvent.bKeyDown = down ? TRUE : FALSE;
    record.Event.KeyEvent.wRepeatCount = 1;
    record.Event.KeyEvent.wVirtualKeyCode = virtual_key;
    record.Event.KeyEvent.wVirtualScanCode = scan_code;
    record.Event.KeyEvent.uChar.UnicodeChar = character;
    record.Event.KeyEvent.dwControlKeyState = state;
    return record;
}

// Alt held with keypad 6 and 5, Num Lock on, as Windows sends them.
std::vector<INPUT_RECORD> alt_keypad_65() {
    const DWORD alt = LEFT_ALT_PRESSED | NUMLOCK_ON;
    return {
        key(true, VK_MENU, 0x38, 0, alt),     key(true, VK_NUMPAD6, 0x4d, 0, alt),
        key(false, VK_NUMPAD6, 0x4d, 0, alt), key(true, VK_NUMPAD5, 0x4c, 0, alt),
        key(false, VK_NUMPAD5, 0x4c, 0, alt), key(false, VK_MENU, 0x38, L'A', NUMLOCK_ON),
    };
}

// Starts typea.exe and sees it through its wait: its exit status, or one of
// the launcher's own.
int launch(int argc, char** argv) {
    const HANDLE console_in = CreateFileA("CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                          nullptr, OPEN_EXISTING, 0, nullptr);
    const HANDLE input = std::strcmp(argv[2], "-") == 0 ? GetStdHandle(STD_INPUT_HANDLE) : open_file(argv[2], false);
    const HANDLE output = open_file(argv[3], true);
    if (console_in == INVALID_HANDLE_VALUE || input == INVALID_HANDLE_VALUE || output == INVALID_HANDLE_VALUE) {
        std::fprintf(stderr, "console_launcher: no console, input or output\n");
        return 125;
    }
    SetHandleInformation(input, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input;
    startup.hStdOutput = output;
    startup.hStdError = output;
    PROCESS_INFORMATION process{};
    std::string command = std::string("\"") + argv[1] + "\"";
    if (!CreateProcessA(argv[1], command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) {
        std::fprintf(stderr, "console_launcher: cannot start %s\n", argv[1]);
        return 125;
    }
    DWORD before = 0;
    GetConsoleMode(console_in, &before);
    // The wait has begun when the console's input mode is 0.
    for (int waited = 0;; waited += 10) {
        DWORD mode = 1;
        if (GetConsoleMode(console_in, &mode) && mode == 0) {
            CloseHandle(open_file(argv[4], true));
            if (argc > 6 && std::strcmp(argv[6], "alt-keypad-65") == 0) {
                const std::vector<INPUT_RECORD> records = alt_keypad_65();
                DWORD written = 0;
                WriteConsoleInputW(console_in, records.data(), static_cast<DWORD>(records.size()), &written);
            }
            break;
        }
        if (WaitForSingleObject(process.hProcess, 10) == WAIT_OBJECT_0) {
            break;  // ended without a wait: its status tells
        }
        if (waited > 60'000) {
            TerminateProcess(process.hProcess, 124);
            return 124;
        }
    }
    if (WaitForSingleObject(process.hProcess, 60'000) != WAIT_OBJECT_0) {
        TerminateProcess(process.hProcess, 124);
        return 124;
    }
    DWORD after = 0;
    GetConsoleMode(console_in, &after);
    if (after != before) {
        std::fprintf(stderr, "console_launcher: the console's mode was %lu, is %lu\n", before, after);
        return 126;
    }
    DWORD status = 125;
    GetExitCodeProcess(process.hProcess, &status);
    return static_cast<int>(status);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 6) {
        std::fprintf(stderr, "usage: console_launcher TYPEA_EXE INPUT OUTPUT READY STATUS [RECORDS]\n");
        return 125;
    }
    const int status = launch(argc, argv);
    if (std::FILE* file = std::fopen(argv[5], "w")) {
        std::fprintf(file, "%d\n", status);
        std::fclose(file);
    }
    return status;
}
