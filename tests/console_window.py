#!/usr/bin/python3
"""The real typea.exe's key wait in Wine's console window, driven by real key
events: a virtual X server of its own (Xvfb), Wine's console window on it
(wineconsole) running typea.exe through console_launcher.exe, and keys
pressed and released through the X test extension (XTest), as a keyboard
would. Checks that keys that must not end the wait leave it waiting, that the
key that must end it does, the exit status, the console's mode put back (the
launcher), and every byte of the output against the Linux program's.

    console_window.py CASE

The paths come from the environment: TYPEA_WINDOWS_EXE, TYPEA_CONSOLE_LAUNCHER,
TYPEA_WINE_RUNNER, TYPEA_NATIVE_EXE. Ends with 77 (skipped), saying why, where
it cannot run."""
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

# CASE: (keys that must not end the wait, the key that must, the input: a
# file of values or typed at the console window, launcher records).
CASES = {
    "InputFromAFileWaitsForALetter": ([], tap("x"), "file", None),
    "ModifiersAndLocksAloneDoNotEndIt": (MODIFIERS_AND_LOCKS, tap("x"), "file", None),
    "CtrlCIsAKey": ([], tap("Control_L", "c"), "file", None),
    "F1": ([], tap("F1"), "file", None),
    "F5": ([], tap("F5"), "file", None),
    "ShiftF5": ([], tap("Shift_L", "F5"), "file", None),
    "CtrlF5": ([], tap("Control_L", "F5"), "file", None),
    "F12": ([], tap("F12"), "file", None),
    "CtrlLeft": ([], tap("Control_L", "Left"), "file", None),
    "Home": ([], tap("Home"), "file", None),
    "Delete": ([], tap("Delete"), "file", None),
    "PageUp": ([], tap("Prior"), "file", None),
    "Insert": ([], tap("Insert"), "file", None),
    "AltX": ([], tap("Alt_L", "x"), "file", None),
    "AltKeypadNumLockOffDoesNotEndIt": (ALT_KEYPAD, tap("x"), "file", None),
    "AltKeypadNumLockOnAsWindowsSendsIt": ([], tap("x"), "file", "alt-keypad-65"),
    "ValuesTypedInTheWindowOutputToAFile": ([], tap("x"), "typed", None),
}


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

    def focus(self, window):
        from Xlib import X
        window.set_input_focus(X.RevertToParent, X.CurrentTime)
        self.display.sync()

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
    return env


def run_case(name):
    not_ending, ending, how, records = CASES[name]
    launcher = os.environ["TYPEA_CONSOLE_LAUNCHER"]
    with tempfile.TemporaryDirectory() as work, display_server() as x:
        values = os.path.join(work, "values.txt")
        with open(values, "w", newline="\r\n") as out:
            out.write(VALUES)
        output, ready, status_file = (os.path.join(work, name) for name in ("out.txt", "ready", "status"))
        # A Wine desktop of its own: Wine keeps one foreground window per
        # desktop, so cases side by side do not take each other's focus.
        command = [os.environ["TYPEA_WINE_RUNNER"], "explorer", f"/desktop=typea-{name},800x600", "wineconsole",
                   windows_path(launcher),
                   windows_path(os.environ["TYPEA_WINDOWS_EXE"]), windows_path(values) if how == "file" else "-",
                   windows_path(output), windows_path(ready), windows_path(status_file)] + ([records] if records else [])
        program = subprocess.Popen(command, env=environment(x.name), stdin=subprocess.DEVNULL,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
        try:
            keys = keyboard(x.name)
            window = keys.window_named("console_launcher", 60)
            if window is None:
                fail("Wine's console window did not show")
            keys.focus(window)
            if how == "typed":
                for character in VALUES:
                    keys.step(tap("Return" if character == "\n" else character))
            if not wait_for(lambda: os.path.exists(ready), 60):
                fail("the wait never began: the console's input mode never became 0")
            for step in not_ending:
                keys.step(step)
            time.sleep(1.5)
            if program.poll() is not None:
                fail(f"the wait ended before its key, status {program.returncode}")
            keys.step(ending)
            try:
                program.wait(30)
            except subprocess.TimeoutExpired:
                fail("the key did not end the wait")
        finally:
            if program.poll() is None:
                # Wine's processes of the case: all in the runner's process group.
                os.killpg(program.pid, signal.SIGKILL)
                program.wait()
        with open(status_file) as written:
            status = int(written.read())
        if status == 126:
            fail("the console's mode was not put back")
        if status != 0:
            fail(f"exit status {status}")
        with open(output, "rb") as written:
            if written.read() != native_output(VALUES):
                fail("the output differs from the Linux program's")
    print(f"{name}: waited, ended by its key, status 0, the console's mode put back, output as the Linux program's")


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
    if name != "NoConsole" and name not in CASES:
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
