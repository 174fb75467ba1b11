// For the console window tests: starts typea.exe in this console, says when
// its key wait has begun (the console's input mode becomes 0), then writes
// key records into the console, when asked to, as Windows makes them, and
// ends with typea.exe's exit status once the console's mode is back as it
// was, which it also writes into a file (a Wine desktop does not hand on the
// exit status).
//
//   console_launcher TYPEA_EXE INPUT OUTPUT READY STATUS [OPTION ...]
//     INPUT    standard input for typea.exe: a file, or - for the console
//     OUTPUT   its standard output and error: a file, or - for the console
//     READY    a file made once the wait has begun (never, if the mode does
//              not become 0)
//     STATUS   a file the exit status is written to, in decimal
//   OPTION
//     alt-keypad-65  Alt held with keypad 6 and 5, Num Lock on, as Windows
//                    sends them: character 0 on the key presses, and the
//                    composed character (A) on Alt's release, a key-up event
//     codepage=N     the console's code page (input and output) set to N
//                    before typea.exe starts
//     screen=FILE    the text of the console's screen buffer, once typea.exe
//                    has ended, written to FILE as UTF-8, a line for each row
//                    (trailing spaces dropped)
//
// Exit status: typea.exe's; 124 when it does not end within a minute, 125
// when it cannot be started, 126 when the console's mode is not as before.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

HANDLE open_file(const char* path, bool for_writing) {
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    return CreateFileA(path, for_writing ? GENERIC_WRITE : GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                       for_writing ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

HANDLE open_console(const char* name) {
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    return CreateFileA(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                       OPEN_EXISTING, 0, nullptr);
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

// The console screen buffer's text, a line for each row, as UTF-8.
bool write_screen(const char* path) {
    const HANDLE screen = open_console("CONOUT$");
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (screen == INVALID_HANDLE_VALUE || !GetConsoleScreenBufferInfo(screen, &info)) {
        return false;
    }
    std::string text;
    std::vector<wchar_t> row(static_cast<std::size_t>(info.dwSize.X));
    for (SHORT y = 0; y < info.dwSize.Y; ++y) {
        DWORD read = 0;
        if (!ReadConsoleOutputCharacterW(screen, row.data(), static_cast<DWORD>(row.size()), COORD{0, y}, &read)) {
            return false;
        }
        while (read > 0 && row[read - 1] == L' ') {
            --read;
        }
        char utf8[4096];
        const int n =
            WideCharToMultiByte(CP_UTF8, 0, row.data(), static_cast<int>(read), utf8, sizeof utf8, nullptr, nullptr);
        text.append(utf8, static_cast<std::size_t>(n > 0 ? n : 0));
        text += '\n';
    }
    std::FILE* file = std::fopen(path, "wb");
    if (file == nullptr) {
        return false;
    }
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
    return true;
}

// The value of option NAME=VALUE among the arguments from first on, or null.
const char* option(int argc, char** argv, int first, const char* name) {
    const std::size_t length = std::strlen(name);
    for (int i = first; i < argc; ++i) {
        if (std::strncmp(argv[i], name, length) == 0 && (argv[i][length] == '=' || argv[i][length] == '\0')) {
            return argv[i][length] == '=' ? argv[i] + length + 1 : argv[i] + length;
        }
    }
    return nullptr;
}

// Starts typea.exe and sees it through its wait: its exit status, or one of
// the launcher's own.
int launch(int argc, char** argv) {
    const HANDLE console_in = open_console("CONIN$");
    const bool console_input = std::strcmp(argv[2], "-") == 0;
    const bool console_output = std::strcmp(argv[3], "-") == 0;
    const HANDLE input = console_input ? console_in : open_file(argv[2], false);
    const HANDLE output = console_output ? open_console("CONOUT$") : open_file(argv[3], true);
    if (console_in == INVALID_HANDLE_VALUE || input == INVALID_HANDLE_VALUE || output == INVALID_HANDLE_VALUE) {
        std::fprintf(stderr, "console_launcher: no console, input or output\n");
        return 125;
    }
    if (const char* codepage = option(argc, argv, 6, "codepage")) {
        const auto cp = static_cast<UINT>(std::atoi(codepage));
        if (!SetConsoleOutputCP(cp) || !SetConsoleCP(cp)) {
            std::fprintf(stderr, "console_launcher: no code page %u\n", cp);
            return 125;
        }
    }
    // The mode before typea.exe starts: a program that set mode 0 and never
    // put it back must not pass.
    DWORD before = 0;
    GetConsoleMode(console_in, &before);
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
    // The wait has begun when the console's input mode is 0.
    for (int waited = 0;; waited += 10) {
        DWORD mode = 1;
        if (GetConsoleMode(console_in, &mode) && mode == 0) {
            CloseHandle(open_file(argv[4], true));
            if (option(argc, argv, 6, "alt-keypad-65") != nullptr) {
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
    if (const char* screen = option(argc, argv, 6, "screen"); screen != nullptr && !write_screen(screen)) {
        std::fprintf(stderr, "console_launcher: cannot read the screen buffer\n");
        return 125;
    }
    DWORD status = 125;
    GetExitCodeProcess(process.hProcess, &status);
    return static_cast<int>(status);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 6) {
        std::fprintf(stderr, "usage: console_launcher TYPEA_EXE INPUT OUTPUT READY STATUS [OPTION ...]\n");
        return 125;
    }
    const int status = launch(argc, argv);
    if (std::FILE* file = std::fopen(argv[5], "w")) {
        std::fprintf(file, "%d\n", status);
        std::fclose(file);
    }
    return status;
}
