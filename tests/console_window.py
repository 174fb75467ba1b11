#!/usr/bin/python3
"""The real typea.exe's key wait in Wine's console window, driven by real key
events: a virtual X server of its own (Xvfb), Wine's console window on it
(wineconsole) running typea.exe through console_launcher.exe, and keys
pressed and released through the X test extension (XTest), as a keyboard
would. Checks that keys that must not end the wait leave it waiting, that the
key that must end it does, the exit status, the console's mode put back (the
launcher), and every byte of the output against the Linux program's.

    console_window.py CASE
    console_window.py --list    the cases' names, one a line (for CTest)

The paths come from the environment: TYPEA_WINDOWS_EXE, TYPEA_CONSOLE_LAUNCHER,
TYPEA_WINE_RUNNER, TYPEA_NATIVE_EXE. Ends with 77 (skipped), saying why, where
it cannot run; on CI, as failed (skip)."""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SKIP = 77
VALUES = "2\n2\n4\n"


def skip(why):
    """Ends a case that cannot run here as skipped, saying why; on CI (the
    environment variable CI set, as .ci/run sets it), where no suite may
    skip, as failed, saying what is missing."""
    if os.environ.get("CI"):
        fail(f"CI is set, where no test may skip, and this one cannot run: {why}")
    print(f"skipped: {why}")
    sys.exit(SKIP)


def fail(why):
    print(f"FAIL: {why}")
    sys.exit(1)


# Keys as X names them. A step is ("tap", keys held together, in order) or
# ("press"/"release", one key), or ("records", name): key records that the
# launcher writes as Windows makes them.
def tap(*keys):
    return ("tap", keys)


MODIFIERS_AND_LOCKS = [tap(k) for k in ("Shift_L", "Shift_R", "Control_L", "Control_R", "Alt_L", "Alt_R",
                                        "Caps_Lock", "Num_Lock", "Scroll_Lock")]
# Alt held while keypad 6 and 5 are typed, Num Lock off (as after start).
ALT_KEYPAD = [("press", "Alt_L"), tap("KP_Right"), tap("KP_Begin"), ("release", "Alt_L")]

# Each case: keys that must not end the wait, the key that must, where the
# input comes from ("file" of values, or "typed" at the console window),
# where the output goes ("file", or "screen": the console, whose screen
# buffer the launcher reads afterwards), and the launcher's options.
def case(ending, not_ending=(), input="file", output="file", options=()):
    return {"not_ending": list(not_ending), "ending": ending, "input": input, "output": output,
            "options": list(options)}


# The dialogue's texts as the screen shows them, with the values typed.
SCREEN_TEXTS = ["请输入重复测量次数：2", "请输入第1次测量数据： 2", "请输入第2次测量数据： 4",
                "该数据的平均值为：3.000000", "该数据的A类（贝塞尔）不确定度为：1.000000", "按任意键退出程序……"]

# The one list of cases: CTest reads their names from here.
CASES = {
    "InputFromAFileWaitsForALetter": case(tap("x")),
    "ModifiersAndLocksAloneDoNotEndIt": case(tap("x"), MODIFIERS_AND_LOCKS),
    "CtrlCIsAKey": case(tap("Control_L", "c")),
    "F1": case(tap("F1")),
    "F5": case(tap("F5")),
    "ShiftF5": case(tap("Shift_L", "F5")),
    "CtrlF5": case(tap("Control_L", "F5")),
    "F12": case(tap("F12")),
    "CtrlLeft": case(tap("Control_L", "Left")),
    "Home": case(tap("Home")),
    "Delete": case(tap("Delete")),
    "PageUp": case(tap("Prior")),
    "Insert": case(tap("Insert")),
    "AltX": case(tap("Alt_L", "x")),
    "AltKeypadNumLockOffDoesNotEndIt": case(tap("x"), ALT_KEYPAD),
    "AltKeypadNumLockOnAsWindowsSendsIt": case(tap("x"), options=["alt-keypad-65"]),
    "ValuesTypedInTheWindowOutputToAFile": case(tap("x"), input="typed"),
    # The screen shows the Chinese texts whatever the console's code page:
    # Chinese Windows (936), English Windows (437), and Windows' UTF-8 (65001).
    "ChineseOnTheScreenAtCodePage936": case(tap("x"), input="typed", output="screen", options=["codepage=936"]),
    "ChineseOnTheScreenAtCodePage437": case(tap("x"), input="typed", output="screen", options=["codepage=437"]),
    "ChineseOnTheScreenAtCodePage65001": case(tap("x"), input="typed", output="screen",
                                              options=["codepage=65001"]),
}
WITHOUT_WINDOW = ["NoConsole"]


def windows_path(path):
    return "Z:" + path.replace("/", "\\")


def native_output(values):
    """The Linux program's output for the values, with Windows' line ends."""
    native = os.environ.get("TYPEA_NATIVE_EXE", "")
    run = subprocess.run([native], input=values.encode(), capture_output=True, start_new_session=True)
    return run.stdout.replace(b"\n", b"\r\n")


def wait_for(condition, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if condition():
            return True
        time.sleep(0.05)
    return condition()


class display_server:
    """An Xvfb of this test's own, on a display number it picks itself."""

    def __enter__(self):
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "800x600x24",
                                         "-nolisten", "tcp"], pass_fds=[write_end], stdin=subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as numbers:
            number = numbers.readline().strip()
        if not number:
            self.process.kill()
            skip("Xvfb does not start here")
        self.name = ":" + number
        return self

    def __exit__(self, *error):
        self.process.kill()
        self.process.wait()


class keyboard:
    """Key presses through XTest, to the window with the focus."""

    def __init__(self, display_name):
        from Xlib import display
        self.display = display.Display(display_name)

    def window_named(self, part, seconds):
        """The window whose name holds part, in Wine's desktop window."""
        found = []

        def look(window):
            name = window.get_wm_name()
            if isinstance(name, str) and part in name:
                found.append(window)
                return True
            return any(look(child) for child in window.query_tree().children)

        return found[0] if wait_for(lambda: look(self.display.screen().root), seconds) else None

    def window_names(self):
        """Every window's name on the display, for a failure's report."""
        names = []

        def gather(window, depth):
            name = window.get_wm_name()
            if name:
                names.append("  " * depth + repr(name))
            for child in window.query_tree().children:
                gather(child, depth + 1)

        gather(self.display.screen().root, 0)
        return names

    def focus(self, window):
        """Gives the window the focus once it is viewable: X refuses the focus
        to a window not yet mapped (BadMatch), so that is waited for, and a
        refusal tried again."""
        from Xlib import X, error
        if not wait_for(lambda: window.get_attributes().map_state == X.IsViewable, 60):
            fail("Wine's console window never became viewable")
        deadline = time.monotonic() + 30
        while True:
            catcher = error.CatchError(error.BadMatch)
            window.set_input_focus(X.RevertToParent, X.CurrentTime, onerror=catcher)
            self.display.sync()
            if not catcher.get_error():
                return
            if time.monotonic() > deadline:
                fail("X refuses the console window the focus (BadMatch)")
            time.sleep(0.1)

    def key(self, name, down):
        from Xlib import X, XK
        from Xlib.ext import xtest
        code = self.display.keysym_to_keycode(XK.string_to_keysym(name))
        if code == 0:
            fail(f"no key {name} on this keyboard")
        xtest.fake_input(self.display, X.KeyPress if down else X.KeyRelease, code)
        self.display.sync()
        time.sleep(0.05)

    def step(self, step):
        kind, keys = step
        if kind == "press":
            self.key(keys, True)
        elif kind == "release":
            self.key(keys, False)
        else:
            for name in keys:
                self.key(name, True)
            for name in reversed(keys):
                self.key(name, False)
        time.sleep(0.1)


def environment(display_name):
    env = dict(os.environ)
    env["DISPLAY"] = display_name
    env["TYPEA_WINEDEBUG"] = "fixme-all"  # Wine's errors, for a failure's report
    return env


def show_window(name, spec, paths, x, attempt):
    """Starts the launcher in Wine's console window on the display x: the
    Wine processes and the window, or the Wine processes and a report of why
    no window showed (Wine's start-up, before typea.exe is started)."""
    values, output, ready, status_file, screen, wine_log = paths
    options = spec["options"] + ([f"screen={windows_path(screen)}"] if spec["output"] == "screen" else [])
    # A Wine desktop of its own: Wine keeps one foreground window per
    # desktop, so cases side by side do not take each other's focus. (One
    # for each attempt: a desktop outlives the X server it was shown on
    # while any process of it is left.)
    command = [os.environ["TYPEA_WINE_RUNNER"], "explorer", f"/desktop=typea-{name}-{attempt},800x600",
               "wineconsole",
               windows_path(os.environ["TYPEA_CONSOLE_LAUNCHER"]), windows_path(os.environ["TYPEA_WINDOWS_EXE"]),
               windows_path(values) if spec["input"] == "file" else "-",
               windows_path(output) if spec["output"] == "file" else "-",
               windows_path(ready), windows_path(status_file)] + options
    with open(wine_log, "wb") as log:
        program = subprocess.Popen(command, env=environment(x.name), stdin=subprocess.DEVNULL, stdout=log,
                                   stderr=log, start_new_session=True)
    try:
        keys = keyboard(x.name)
        window = keys.window_named("console_launcher", 45)
    except BaseException:
        end(program)
        raise
    if window is not None:
        return program, keys, window, None
    ended = "running" if program.poll() is None else f"ended with status {program.returncode}"
    with open(wine_log, "rb") as log:
        messages = log.read()[-4000:].decode(errors="replace")
    why = ("Wine's console window did not show; Wine " + ended + "; the windows there:\n" +
           "\n".join(keys.window_names()) + "\nWine's messages:\n" + messages)
    return program, keys, None, why


def end(program):
    """Ends what is left of the case's Wine processes: all in the runner's
    process group (Wine's server and services are not: the runner starts
    them apart)."""
    if program.poll() is None:
        os.killpg(program.pid, signal.SIGKILL)
        program.wait()


def run_case(name):
    spec = CASES[name]
    with tempfile.TemporaryDirectory() as work:
        paths = tuple(os.path.join(work, file)
                      for file in ("values.txt", "out.txt", "ready", "status", "screen.txt", "wine.log"))
        values, output, ready, status_file, screen, _ = paths
        with open(values, "w", newline="\r\n") as out:
            out.write(VALUES)
        # Wine's start-up on a busy machine has, rarely, never shown the
        # window; typea.exe has not run then, so that start-up alone is
        # tried once more, afresh (its report kept for the case's output).
        not_shown = []
        for attempt in (1, 2):
            for left in (output, ready, status_file, screen):
                if os.path.exists(left):
                    os.remove(left)
            with display_server() as x:
                program, keys, window, why = show_window(name, spec, paths, x, attempt)
                try:
                    if window is None:
                        not_shown.append(why)
                        continue
                    if not_shown:
                        print("the first start-up, tried again:\n" + not_shown[0])
                    drive(spec, keys, window, program, ready)
                finally:
                    end(program)
                    keys.display.close()
                break
        else:
            fail("\n".join(not_shown))
        with open(status_file) as written:
            status = int(written.read())
        if status == 126:
            fail("the console's mode was not put back")
        if status != 0:
            fail(f"exit status {status}")
        if spec["output"] == "file":
            with open(output, "rb") as written:
                if written.read() != native_output(VALUES):
                    fail("the output differs from the Linux program's")
            shown = "output as the Linux program's"
        else:
            with open(screen, encoding="utf-8") as written:
                text = written.read()
            for expected in SCREEN_TEXTS:
                if expected not in text:
                    fail(f"{expected} is not on the screen:\n{text.rstrip()}")
            shown = "the Chinese texts and the typed values on the screen"
    print(f"{name}: waited, ended by its key, status 0, the console's mode put back, {shown}")


def drive(spec, keys, window, program, ready):
    """The keys of the case, in the window: the values where they are typed,
    then the keys that must not end the wait, then the one that must."""
    keys.focus(window)
    if spec["input"] == "typed":
        for character in VALUES:
            keys.step(tap("Return" if character == "\n" else character))
    if not wait_for(lambda: os.path.exists(ready), 60):
        fail("the wait never began: the console's input mode never became 0")
    for step in spec["not_ending"]:
        keys.step(step)
    time.sleep(1.5)
    if program.poll() is not None:
        fail(f"the wait ended before its key, status {program.returncode}")
    keys.step(spec["ending"])
    try:
        program.wait(30)
    except subprocess.TimeoutExpired:
        fail("the key did not end the wait")


def run_without_console():
    """No X server and no terminal: no console at all. The wait ends at once,
    status 0, the whole output written."""
    env = dict(os.environ)
    env.pop("DISPLAY", None)
    run = subprocess.run([os.environ["TYPEA_WINE_RUNNER"], os.environ["TYPEA_WINDOWS_EXE"]], input=VALUES.encode(),
                         capture_output=True, env=env, start_new_session=True, timeout=60)
    if run.returncode != 0:
        fail(f"exit status {run.returncode}")
    if run.stdout != native_output(VALUES):
        fail("the output differs from the Linux program's")
    print("NoConsole: no wait, status 0, output as the Linux program's")


def main():
    name = sys.argv[1] if len(sys.argv) > 1 else ""
    if name == "--list":
        # The cases' names, for CTest (tests/CMakeLists.txt), one a line.
        print("\n".join(list(CASES) + WITHOUT_WINDOW))
        return
    if name not in WITHOUT_WINDOW and name not in CASES:
        fail(f"no case {name}")
    for variable in ("TYPEA_WINDOWS_EXE", "TYPEA_CONSOLE_LAUNCHER", "TYPEA_WINE_RUNNER", "TYPEA_NATIVE_EXE"):
        path = os.environ.get(variable, "")
        if not path or not os.path.exists(path):
            skip(f"{path or variable} has not been built")
    check = subprocess.run([os.environ["TYPEA_WINE_RUNNER"], "--check-pe32"], capture_output=True, text=True)
    if check.returncode != 0:
        skip("the 32-bit Windows program cannot run here: " + check.stdout.strip())
    if name == "NoConsole":
        run_without_console()
        return
    if shutil.which("Xvfb") is None:
        skip("Xvfb is not installed (xvfb, by scripts/install-deps)")
    try:
        import Xlib  # noqa: F401
    except ImportError:
        skip("python3-xlib is not installed (by scripts/install-deps)")
    run_case(name)


if __name__ == "__main__":
    main()
