"""Runs one DOS program in dosbox under its own Xvfb display: a -conf file whose [autoexec]
mounts the host's root as C: (so that a folder has the same DOS path as on the emulated PC,
whose C:\\ is the host's root too) and the harness's folder as D:, a batch file that changes to
the case's folder, runs the
program and writes its exit code to D:\\EL.TXT, keys typed into the window with xdotool and
screens taken with dosbox's capture key (Ctrl+F5), which writes a PNG into the capture folder."""

import os
import shutil
import signal
import subprocess
import time

from PIL import Image

# dosbox's own machine and memory settings for a case.
DEFAULT_MACHINE = "svga_et4000"

KEY_HOLD = 150   # ms from a key's press to its release
KEY_SETTLE = 150   # ms after a key's release before anything else is typed

# Key-script names (as the headless viewer reads them) and the X key names that type them.
KEY_NAMES = {
    "space": "space", "enter": "Return", "esc": "Escape", "backspace": "BackSpace",
    "tab": "Tab", "up": "Up", "down": "Down", "left": "Left", "right": "Right",
    "home": "Home", "end": "End", "pgup": "Prior", "pgdn": "Next", "ins": "Insert",
    "del": "Delete", "ctrl-home": "ctrl+Home", "ctrl-end": "ctrl+End",
    "ctrl-pgup": "ctrl+Prior", "ctrl-pgdn": "ctrl+Next", "break": "ctrl+Pause",
}
CHARACTER_NAMES = {
    "+": "shift+equal", "-": "minus", "=": "equal", "/": "slash", ".": "period",
    ",": "comma", ";": "semicolon", "*": "shift+8", "?": "shift+slash",
}


def x_key(token):
    """The xdotool key for one key-script token."""
    lower = token.lower()
    if lower in KEY_NAMES:
        return KEY_NAMES[lower]
    if lower.startswith("ctrl-") and len(lower) == 6 and lower[5].isalpha():
        return "ctrl+" + lower[5]
    if len(lower) >= 2 and lower[0] == "f" and lower[1:].isdigit():
        return "F" + lower[1:]
    if len(token) == 1:
        if token.isalpha():
            return "shift+" + lower if token.isupper() else token
        if token.isdigit():
            return token
        if token in CHARACTER_NAMES:
            return CHARACTER_NAMES[token]
    raise ValueError("no X key for key-script token %r" % token)


def dos_path(path):
    """The DOS path of a host folder when C:\\ is the host's root. The harness keeps to names
    DOS shows as they are."""
    parts = [p for p in os.path.abspath(path).split("/") if p]
    for part in parts:
        if not (0 < len(part) <= 8 and all(c.isalnum() or c in "_-" for c in part)):
            raise ValueError("%s: %r is no plain DOS name" % (path, part))
    return "C:\\" + "\\".join(p.upper() for p in parts)


def exit_code_ladder(result):
    """Batch lines that write the program's exit code into the file named: DOS's command
    interpreter has no %ERRORLEVEL%, only IF ERRORLEVEL N (true for N or more)."""
    lines = ["if errorlevel %d goto e%d" % (n, n) for n in range(255, 0, -1)]
    lines.append("echo 0 > %s" % result)
    lines.append("goto done")
    for n in range(255, 0, -1):
        lines += [":e%d" % n, "echo %d > %s" % (n, result), "goto done"]
    lines.append(":done")
    return lines


class Display:
    """An Xvfb server of its own, on the first free display number from one this process picks
    (other programs on the machine may hold the low numbers)."""

    def __init__(self):
        start = 200 + (os.getpid() * 7 + Display.made * 13) % 600
        Display.made += 1
        for number in range(start, start + 200):
            if os.path.exists("/tmp/.X11-unix/X%d" % number):
                continue
            if self._start(number):
                self.name = ":%d" % number
                return
        raise RuntimeError("no free X display for Xvfb")

    made = 0

    def _start(self, number):
        """True once Xvfb serves the number; False when it ends first (the number is taken)."""
        read, write = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", ":%d" % number, "-displayfd", str(write), "-screen", "0", "1280x1024x24",
             "-nolisten", "tcp", "-noreset"],
            pass_fds=[write], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read, "rb") as pipe:
            ready = pipe.readline()
        if ready.strip() == str(number).encode():
            return True
        self.process.wait()
        return False

    def close(self):
        self.process.terminate()
        self.process.wait()


class DosRun:
    """One dosbox process running `command` (a program on D: with its arguments) in the host
    folder `folder` (its DOS path given as `dos_folder`).

    work: a folder of the harness's own for D: (the programs, the batch, the exit code), the
    configuration and the captures."""

    def __init__(self, display, work, dos_folder, programs, command, machine=DEFAULT_MACHINE,
                 ems=True, xms=True, memsize=16, cycles="max", line=None):
        self.display = display
        self.drive_d = os.path.join(work, "d")
        self.captures = os.path.join(work, "captures")
        os.makedirs(self.drive_d, exist_ok=True)
        os.makedirs(self.captures, exist_ok=True)
        for program in programs:
            shutil.copy(program, self.drive_d)
        self.result = os.path.join(self.drive_d, "EL.TXT")
        batch = ["@echo off", "cls"]
        if line is not None:
            # The line a DOS prompt leaves on the screen once the command was typed, as the
            # emulated PC shows it at power-on, so that both screens the program saves are equal.
            with open(os.path.join(self.drive_d, "LINE.TXT"), "w") as out:
                out.write(line + "\r\n")
            batch.append("D:\\DOSTEST.COM L")
        batch += ["C:", "cd " + dos_folder[2:], command]
        batch += exit_code_ladder("D:\\EL.TXT") + ["D:\\DOSTEST.COM W", "exit"]
        with open(os.path.join(self.drive_d, "RUN.BAT"), "w") as out:
            out.write("\r\n".join(batch) + "\r\n")
        conf = os.path.join(work, "dosbox.conf")
        with open(conf, "w") as out:
            out.write("\n".join([
                "[sdl]", "output=surface", "usescancodes=false",
                "[dosbox]", "machine=%s" % machine, "memsize=%d" % memsize,
                "captures=%s" % self.captures,
                "[render]", "frameskip=0", "aspect=false", "scaler=none",
                "[cpu]", "core=auto", "cycles=%s" % cycles,
                "[mixer]", "nosound=true", "[speaker]", "pcspeaker=false", "tandy=off",
                "[midi]", "mpu401=none", "mididevice=none",
                "[dos]", "xms=%s" % ("true" if xms else "false"),
                "ems=%s" % ("true" if ems else "false"), "umb=false",
                "[autoexec]", "mount c /", "mount d \"%s\"" % self.drive_d,
                "D:\\RUN.BAT", ""]))
        env = dict(os.environ, DISPLAY=display.name, SDL_AUDIODRIVER="dummy")
        self.log = open(os.path.join(work, "dosbox.log"), "w")
        self.process = subprocess.Popen(["dosbox", "-conf", conf], env=env,
                                        stdout=self.log, stderr=subprocess.STDOUT,
                                        start_new_session=True)
        self.env = env
        self.window = self._find_window()
        self.taken = 0

    def _xdotool(self, *args):
        return subprocess.run(["xdotool"] + list(args), env=self.env, capture_output=True,
                              text=True, timeout=20)

    def _find_window(self):
        """The window once it is mapped, with the keyboard focus (Xvfb has no window manager to
        give it)."""
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline:
            found = self._xdotool("search", "--onlyvisible", "--pid", str(self.process.pid),
                                  "--name", "DOSBox")
            ids = found.stdout.split()
            if ids:
                self._xdotool("windowfocus", "--sync", ids[0])
                if self._xdotool("getwindowfocus").stdout.strip() == ids[0]:
                    return ids[0]
            if self.process.poll() is not None:
                raise RuntimeError("dosbox ended before its window opened")
            time.sleep(0.05)
        raise RuntimeError("dosbox's window did not open")

    def _focus(self):
        """Gives the window the focus again when it lost it: a mode change can map it anew."""
        if self._xdotool("getwindowfocus").stdout.strip() != self.window:
            self._xdotool("windowfocus", "--sync", self.window)

    def key(self, token):
        """Types one key-script key into the window, held for KEY_HOLD ms: on a busy machine
        dosbox drops a key that was down for only 30 ms when the capture key follows at once
        (measured with dosbox sharing one CPU with a busy process: 5 of 5 preview runs lost
        the key at 30 ms, none of 8 at 150 ms)."""
        self._focus()
        self._xdotool("key", "--delay", str(KEY_HOLD), x_key(token))
        # The capture key right behind a key is what a starved dosbox drops them with: leave
        # it a moment to take the key first.
        time.sleep(KEY_SETTLE / 1000)

    def capture(self, timeout=10):
        """Presses Ctrl+F5 and returns the screen dosbox writes, as a PIL image. The key is
        pressed again each second without a file: dosbox drops keys while it starts."""
        before = set(os.listdir(self.captures))
        deadline = time.monotonic() + timeout
        pressed = 0.0
        while time.monotonic() < deadline:
            if time.monotonic() - pressed > 1.0:
                self._focus()
                self._xdotool("key", "--delay", "30", "ctrl+F5")
                pressed = time.monotonic()
            new = sorted(set(os.listdir(self.captures)) - before)
            if new:
                path = os.path.join(self.captures, new[0])
                image = self._read_whole(path, deadline)
                if image is not None:
                    self.taken += 1
                    return image
            if self.process.poll() is not None:
                raise RuntimeError("dosbox ended while a screen was being taken")
            time.sleep(0.02)
        raise RuntimeError("dosbox wrote no capture within %d s" % timeout)

    @staticmethod
    def _read_whole(path, deadline):
        while time.monotonic() < deadline:
            try:
                with Image.open(path) as image:
                    image.load()
                    return image.copy()
            except (OSError, SyntaxError):
                time.sleep(0.02)
        return None

    def exit_code(self, timeout):
        """The program's exit code once the batch wrote it, else None after timeout seconds."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            try:
                with open(self.result) as result:
                    text = result.read()
                if text.endswith("\n"):
                    return int(text.split()[0])
            except (OSError, ValueError, IndexError):
                pass
            if self.process.poll() is not None:
                break
            time.sleep(0.05)
        return None

    def finish(self):
        """Lets the batch end (its last step waits for a key) and dosbox close; kills it if not."""
        if self.process.poll() is None:
            self.key("space")
            try:
                self.process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                pass
        self.kill()

    def kill(self):
        if self.process.poll() is None:
            os.killpg(self.process.pid, signal.SIGKILL)
            self.process.wait()
        self.log.close()
