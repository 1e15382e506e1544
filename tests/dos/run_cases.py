"""One case run twice, on the emulated PC headless and in dosbox, and the two runs compared."""

import hashlib
import os
import shutil
import subprocess
import time

from PIL import Image

import dosbox
import screens

SCREEN_TIMEOUT = 30   # seconds for dosbox to show a screen the emulated PC showed
SETTLED = 5           # seconds a different screen stays unchanged before it counts as wrong
EXIT_TIMEOUT = 20     # seconds for the program to end after its last key
KEY_PAUSE = 0.3       # seconds between a screen found equal and the key typed


def make_pictures(folder, samples):
    """The pictures the cases use: the build's samples and two of sizes no mode has."""
    os.makedirs(folder, exist_ok=True)
    for name in os.listdir(samples):
        if name.endswith(".gif"):
            shutil.copy(os.path.join(samples, name), folder)
    for name, (width, height) in (("centre.gif", (500, 300)), ("small.gif", (200, 120))):
        image = Image.new("P", (width, height))
        image.putdata([(x // 4 + y // 3) % 64 + 16 for y in range(height) for x in range(width)])
        palette = [0, 0, 0] * 16
        for i in range(240):
            palette += [(i * 4) & 255, (255 - i * 4) & 255, (i * 16) & 255]
        image.putpalette(palette)
        image.save(os.path.join(folder, name))


def listing(folder):
    return sorted(name.upper() for name in os.listdir(folder))


def folder_state(folder):
    """Every file of the folder by name: its size, modification time and a digest of its bytes."""
    state = {}
    for name in os.listdir(folder):
        path = os.path.join(folder, name)
        with open(path, "rb") as data:
            digest = hashlib.sha1(data.read()).hexdigest()
        status = os.stat(path)
        state[name] = (status.st_size, status.st_mtime_ns, digest)
    return state


def change_file(folder, name, how):
    """The host's change to a picture while the program shows it: bytes added after its end
    (another size, the same time as DOS tells it) or a modification time an hour later (the
    same size); the file stays the same file on the host."""
    path = os.path.join(folder, name)
    status = os.stat(path)
    if how == "size":
        with open(path, "ab") as data:
            data.write(b"\0" * 16)
        os.utime(path, ns=(status.st_atime_ns, status.st_mtime_ns))
    elif how == "time":
        os.utime(path, ns=(status.st_atime_ns, status.st_mtime_ns + 3600 * 10**9))
    else:
        raise ValueError("no host change %r" % how)


def steps(keys):
    """The key script as (key, kind, value): kind None for a key typed at a wait, "poll" or
    "wait" for one typed while the program works."""
    result, pending = [], (None, None)
    for token in keys.split():
        if token.startswith("@poll:"):
            pending = ("poll", int(token[6:]))
        elif token.startswith("@wait:"):
            pending = ("wait", int(token[6:]))
        else:
            result.append((token,) + pending)
            pending = (None, None)
    return result


class Reference:
    """The emulated PC's run of a case: snapshots, exit code, standard error, the folder."""

    def __init__(self, case, viewer, folder, snapshots):
        command = [viewer, "--headless", "--switchar=/", "--card=" + case.card,
                   "--vram=%d" % case.vram,
                   "--ems=%s" % (case.ems_kb if case.ems else "none"),
                   "--xms=%s" % (case.xms_kb if case.xms else "none"),
                   "--snapshots=" + snapshots,
                   "--keys=" + (case.reference_keys or case.keys)] + case.args.split()
        done = subprocess.run(command, cwd=folder, capture_output=True, timeout=120)
        self.exit_code = done.returncode
        self.errors = done.stderr.decode("latin-1")
        self.snapshots = snapshots
        self.listing = listing(folder)
        self.line = dosbox.dos_path(folder) + ">viewer" + "".join(" " + a for a in case.args.split())

    def screen(self, name):
        png = os.path.join(self.snapshots, name + ".png")
        txt = os.path.join(self.snapshots, name + ".txt")
        if not os.path.exists(png):
            return None, None
        with Image.open(png) as image:
            image.load()
            picture = image.copy()
        rows = None
        if os.path.exists(txt):
            data = open(txt, "rb").read()
            rows = [data[i:i + screens.COLUMNS] for i in range(0, len(data), screens.COLUMNS + 1)]
        return picture, rows


class Expected:
    """What a case the emulated PC cannot run must end with (its BIOS sets every mode the
    program asks for): the exit code and standard error's text given, on a cleared text screen,
    the folder as it was; the program waits for no key."""

    def __init__(self, case, folder):
        self.exit_code, self.errors = case.expect
        self.listing = listing(folder)
        self.line = dosbox.dos_path(folder) + ">viewer" + "".join(" " + a for a in case.args.split())

    def screen(self, name):
        if name != "final":
            return None, None
        return Image.new("P", screens.TEXT_SIZE), []


class Comparison:
    """How the screens of a run are compared: the fonts of each PC by height, and the harness's
    DOS helper program (selftest.asm) the batch file uses."""

    def __init__(self, ours, theirs, program):
        self.ours, self.theirs, self.program = ours, theirs, program

    def differences(self, expected, rows, taken, message="", message_row=1):
        if rows is None:
            return screens.compare_graphics(expected, taken, fonts=(self.ours, self.theirs))
        cells = screens.expected_cells(expected, rows, self.ours[16])
        if message:
            type_message(cells, message, message_row)
        return screens.compare_text(cells, taken, self.theirs[16])


def type_message(cells, message, row=1):
    """Standard error's text as DOS writes it on the text screen: from the start of the row
    given (the one after the command line, or the row the program put the cursor on when it
    wrote the message after restoring the screen), in the cells' attribute."""
    column = 0
    for char in message.encode("latin-1"):
        if char == 10:
            row, column = row + 1, 0
            continue
        if row >= screens.ROWS:
            break
        cell = cells[row * screens.COLUMNS + column]
        cells[row * screens.COLUMNS + column] = screens.Cell(char, cell.fg, cell.bg)
        if cell.fg is None:
            cells[row * screens.COLUMNS + column].fg = (42, 42, 42)
        column += 1


def wait_for_screen(run, compare, expected, rows, what, message="", message_row=1):
    """Takes dosbox's screen until it equals the expected one; fails with the difference once
    the screen stayed the same for SETTLED seconds, or after SCREEN_TIMEOUT. dosbox shows a mode
    the BIOS set only 50 ms of its time later (its window is resized then), so a screen taken
    at once can still be the mode before."""
    deadline = time.monotonic() + SCREEN_TIMEOUT
    last, since = None, time.monotonic()
    while True:
        taken = run.capture()
        differences = compare.differences(expected, rows, taken, message, message_row)
        if not differences:
            return None
        now = time.monotonic()
        data = (taken.size, taken.tobytes(), bytes(taken.getpalette() or []))
        if data != last:
            last, since = data, now
        if now > deadline or now - since > SETTLED:
            path = os.path.join(os.path.dirname(run.captures), what + ".png")
            taken.save(path)
            return "%s: %s (dosbox's screen in %s)" % (what, "; ".join(differences), path)
        time.sleep(0.1)


def wait_for_graphics(run):
    """Takes dosbox's screen until it is in a graphics mode (a picture being drawn)."""
    deadline = time.monotonic() + SCREEN_TIMEOUT
    while time.monotonic() < deadline:
        if run.capture().size != screens.TEXT_SIZE:
            return True
        time.sleep(0.02)
    return False


def copy_pictures(case, pictures, folder):
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    for name in case.pictures:
        shutil.copy(os.path.join(pictures, name), folder)
    for name, picture in case.pictures_copied.items():
        shutil.copy(os.path.join(pictures, picture), os.path.join(folder, name))


def run_case(case, exe, viewer, work, pictures, compare, display):
    """Runs one case on both PCs, one after the other in the same folder (so that its DOS path,
    which the program shows, is the same); returns the list of what differs (empty: the case
    passes)."""
    folder = os.path.join(work, "pics")
    copy_pictures(case, pictures, folder)
    if case.expect:
        reference = Expected(case, folder)
    else:
        reference = Reference(case, viewer, folder, os.path.join(work, "snapshots"))
    copy_pictures(case, pictures, folder)
    failures = []
    changed = None   # the folder as the host's change left it
    run = dosbox.DosRun(display, os.path.join(work, "dosbox"), dosbox.dos_path(folder),
                        [exe, compare.program], "D:\\%s %s" % (os.path.basename(exe), case.args),
                        machine=case.machine, ems=case.ems, xms=case.xms,
                        memsize=case.memsize, line=reference.line)
    try:
        waits = 0
        for key, kind, value in steps(case.keys):
            if kind is None:
                waits += 1
                name = "%04d" % waits
                expected, rows = reference.screen(name)
                if expected is None:
                    failures.append("the emulated PC did not wait for the key %s (no %s.png)" %
                                    (key, name))
                    break
                problem = wait_for_screen(run, compare, expected, rows, name)
                if problem:
                    failures.append(problem)
                    break
                # The screen can be whole a moment before the program waits for the key.
                time.sleep(KEY_PAUSE)
                if case.host_change and case.host_change[0] == waits:
                    change_file(folder, *case.host_change[1:])
                    changed = folder_state(folder)
            elif kind == "poll" and not wait_for_graphics(run):
                failures.append("dosbox never set a picture's mode for the key %s" % key)
                break
            elif kind == "wait":
                time.sleep(value / 1000)
            run.key(key)
        if not failures:
            if reference.screen("%04d" % (waits + 1))[0] is not None:
                failures.append("the emulated PC waited for more keys than the case gives")
            code = run.exit_code(EXIT_TIMEOUT)
            if code != reference.exit_code:
                failures.append("exit code %s, expected %d" % (code, reference.exit_code))
            expected, rows = reference.screen("final")
            if code is not None and expected is not None:
                message = "" if case.message_unseen else reference.errors
                problem = wait_for_screen(run, compare, expected, rows, "final", message,
                                          case.message_row)
                if problem:
                    failures.append(problem)
    finally:
        run.finish()
    if listing(folder) != reference.listing:
        failures.append("folder %s, the emulated PC's %s" % (listing(folder),
                                                             reference.listing))
    if case.host_change and changed is None:
        failures.append("the host's change was not made (no wait %d)" % case.host_change[0])
    elif changed is not None:
        now = folder_state(folder)
        touched = sorted(n for n in set(changed) | set(now) if changed.get(n) != now.get(n))
        if touched:
            failures.append("after the host's change the program changed or removed %s" %
                            ", ".join(touched))
    return failures

