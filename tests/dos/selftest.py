"""The harness checked against its own DOS program (selftest.asm), whose screens, keys and exit
codes are known: keys reach DOS, Ctrl+F5 takes the screen, the exit code comes back, the
DAC-tolerant comparison finds the screen equal, and the text screen reads back cell by cell.
Also learns dosbox's fonts, which the comparisons of the real cases need."""

import os

from PIL import Image

import dosbox
import screens

# The 16 text colours of a VGA's default attribute and DAC registers, as 6-bit triples.
TEXT_COLOURS = [(0, 0, 0), (0, 0, 42), (0, 42, 0), (0, 42, 42), (42, 0, 0), (42, 0, 42),
                (42, 21, 0), (42, 42, 42), (21, 21, 21), (21, 21, 63), (21, 63, 21),
                (21, 63, 63), (63, 21, 21), (63, 21, 63), (63, 63, 21), (63, 63, 63)]

# Keys the viewer is given and what the BIOS reads for each (ASCII byte, scan code).
KEY_CODES = [
    ("Space", 0x20, 0x39), ("Enter", 0x0D, 0x1C), ("Esc", 0x1B, 0x01), ("Backspace", 0x08, 0x0E),
    ("Up", 0x00, 0x48), ("Down", 0x00, 0x50), ("Left", 0x00, 0x4B), ("Right", 0x00, 0x4D),
    ("Home", 0x00, 0x47), ("End", 0x00, 0x4F), ("PgUp", 0x00, 0x49), ("PgDn", 0x00, 0x51),
    ("Ctrl-Home", 0x00, 0x77), ("Ctrl-End", 0x00, 0x75), ("Ctrl-PgUp", 0x00, 0x84),
    ("Ctrl-PgDn", 0x00, 0x76), ("Ctrl-D", 0x04, 0x20), ("+", 0x2B, 0x0D), ("-", 0x2D, 0x0C),
    ("z", 0x7A, 0x2C), ("Z", 0x5A, 0x2C), ("x", 0x78, 0x2D), ("1", 0x31, 0x02), ("y", 0x79, 0x15),
    ("n", 0x6E, 0x31), ("F", 0x46, 0x21), ("p", 0x70, 0x19), ("I", 0x49, 0x17),
]


def graphics_screen():
    """The self-test's mode 13h screen: pixel (x, y) is (x + 2y) & 255; entry i is red i & 63,
    green i >> 2, blue 63 - (i & 63)."""
    image = Image.new("P", (320, 200))
    image.putdata([(x + 2 * y) & 255 for y in range(200) for x in range(320)])
    palette = []
    for i in range(256):
        palette += [screens.eight_bit(v) for v in (i & 63, i >> 2, 63 - (i & 63))]
    image.putpalette(palette)
    return image


def text_cells():
    """The self-test's text screen: characters 0 to 255 in attribute 07h, then from cell 320
    'A' + i % 26 in attribute i for i below 80h; the rest blank in 07h."""
    grey, black = TEXT_COLOURS[7], TEXT_COLOURS[0]
    cells = [screens.Cell(0x20, grey, black) for _ in range(screens.COLUMNS * screens.ROWS)]
    for code in range(256):
        cells[code] = screens.Cell(code, grey, black)
    for attribute in range(128):
        cells[320 + attribute] = screens.Cell(ord("A") + attribute % 26,
                                              TEXT_COLOURS[attribute & 15],
                                              TEXT_COLOURS[attribute >> 4])
    return cells


class Failure(Exception):
    pass


def check(condition, what):
    if not condition:
        raise Failure(what)


def run_program(display, work, program, letter):
    drive_c = os.path.join(work, "c")
    os.makedirs(drive_c, exist_ok=True)
    return dosbox.DosRun(display, work, dosbox.dos_path(drive_c), [program],
                         "D:\\DOSTEST.COM " + letter)


def check_text(display, work, program):
    """The text screen: dosbox's glyphs learned from its first 256 cells, then every cell read
    back against what the program wrote; a key's code as the exit code. Returns the glyphs."""
    run = run_program(display, work, program, "T")
    try:
        taken = run.capture()
        glyphs = screens.learn_glyphs(taken, TEXT_COLOURS[7])
        check(len(set(glyphs)) > 200, "the text screen's glyphs are not the 256 characters")
        differences = screens.compare_text(text_cells(), taken, glyphs)
        check(not differences, "text screen: " + "; ".join(differences))
        run.key("Z")
        check(run.exit_code(10) == 0x5A, "text: the key Z did not end the program with 5Ah")
    finally:
        run.finish()
    return glyphs


def check_graphics(display, work, program):
    run = run_program(display, work, program, "G")
    try:
        differences = screens.compare_graphics(graphics_screen(), run.capture())
        check(not differences, "graphics screen: " + "; ".join(differences))
        run.key("Right")
        check(run.exit_code(10) == 0x4D, "graphics: the key Right did not end it with 4Dh")
    finally:
        run.finish()


def check_keys(display, work, program):
    """Every key the viewer's cases type reaches the BIOS as the key it names."""
    run = run_program(display, work, program, "K")
    try:
        run.capture()   # dosbox takes keys once it takes captures
        for name, _, _ in KEY_CODES:
            run.key(name)
        run.key(".")
        check(run.exit_code(20) == len(KEY_CODES) + 1, "keys: not every key was read")
    finally:
        run.finish()
    lines = open(os.path.join(work, "c", "KEYS.TXT")).read().split("\n")
    for (name, ascii, scan), line in zip(KEY_CODES, lines):
        check(line == "%02X %02X" % (ascii, scan),
              "key %s read as %s, expected %02X %02X" % (name, line, ascii, scan))


def check_break(display, work, program):
    """Ctrl-Break (Ctrl+Pause) reaches the PC as the keyboard's Pause scan codes with Ctrl
    held. dosbox 0.74's BIOS and DOS do nothing with it (no INT 1Bh, no INT 23h, no key): a
    program sees it only by watching the scan codes."""
    run = run_program(display, work, program, "B")
    try:
        run.capture()
        run.key("Break")
        code = run.exit_code(10)
        check(code is not None and code & 0x41 == 0x41,
              "Ctrl-Break did not reach the keyboard as Ctrl+Pause (exit %s)" % code)
    finally:
        run.finish()


def read_fonts(display, work, program, glyphs):
    """dosbox's video BIOS fonts by height, as the program reads them to draw characters in a
    graphics mode; its 8 x 16 font must be the one its text mode shows."""
    run = run_program(display, work, program, "F")
    try:
        run.capture()
        check(run.exit_code(10) == 0, "fonts: the program did not write them")
    finally:
        run.finish()
    data = open(os.path.join(work, "c", "FONTS.BIN"), "rb").read()
    check(len(data) == 4096 + 3584 + 2048, "fonts: FONTS.BIN holds %d bytes" % len(data))
    fonts = {}
    for height, start in ((16, 0), (14, 4096), (8, 4096 + 3584)):
        fonts[height] = [tuple(data[start + c * height:start + (c + 1) * height])
                         for c in range(256)]
    check(fonts[16] == glyphs, "fonts: the BIOS's 8 x 16 font is not the text screen's")
    return fonts


def run_self_test(display, work, program):
    """Runs every check; raises Failure on the first that fails. Returns dosbox's fonts by
    height."""
    glyphs = check_text(display, os.path.join(work, "text"), program)
    fonts = read_fonts(display, os.path.join(work, "fonts"), program, glyphs)
    check_graphics(display, os.path.join(work, "graphics"), program)
    check_keys(display, os.path.join(work, "keys"), program)
    check_break(display, os.path.join(work, "break"), program)
    return fonts
