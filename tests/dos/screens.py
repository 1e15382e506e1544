"""Screens compared the way two PCs' screens can be equal.

A graphics screen: every pixel's colour, where a colour's 8-bit components must be conversions
of the same 6-bit DAC value (4d, 4d + d/16 or d * 255/63 rounded: PCs and their capture tools
differ in which they use, and in nothing else).

A text screen of 80 x 25 cells of 8 (or 9) x 16 pixels: cell by cell, the character and its two
colours. The two PCs draw characters with fonts of their own, so a cell is compared by drawing
the expected character and colours in the font of the PC whose screen was taken (its glyphs as
learned from a screen of every character) and comparing that with the cell's pixels."""

import re

from PIL import Image

COLUMNS, ROWS, CELL_WIDTH, CELL_HEIGHT = 80, 25, 8, 16
TEXT_SIZE = (COLUMNS * CELL_WIDTH, ROWS * CELL_HEIGHT)


def six_bit(value):
    """The 6-bit DAC value an 8-bit component converts, or None when no conversion gives it."""
    d = value >> 2
    if value in (d << 2, (d << 2) | (d >> 4), (d * 255 + 31) // 63):
        return d
    return None


def eight_bit(d):
    """A 6-bit value as the scaled conversion gives it."""
    return (d * 255 + 31) // 63


def palette6(image):
    """The image's palette as 6-bit triples (a list of 256); None for a component that is no
    conversion of a 6-bit value, so that no other colour equals it."""
    flat = image.getpalette() or []
    flat = flat + [0] * (768 - len(flat))
    return [tuple(six_bit(v) for v in flat[i * 3:i * 3 + 3]) for i in range(256)]


def five_bit(value):
    """The 5-bit value an 8-bit component of a 16-bit (5-6-5) screen converts, or None."""
    d = value >> 3
    if value in ((d << 3) | (d >> 2), (d * 255 + 15) // 31):
        return d
    return None


def is_565(image):
    """True for an RGB screen whose red and blue went through 5 bits: dosbox's capture of a
    screen it draws on a 16-bit surface (a VGA's 9-dot text). Such a screen holds only 5 bits of
    the DAC's 6 in red and blue, so it is compared at that precision."""
    if image.mode != "RGB":
        return False
    found = image.getcolors(1 << 16) or []
    return all(five_bit(c[0]) is not None and five_bit(c[2]) is not None for _, c in found)


def colours6(image, five=False):
    """The image as one 6-bit triple a pixel, row by row; with five, red and blue as 5 bits."""
    if image.mode == "P":
        table = palette6(image)
        if five:
            table = [(r if r is None else r >> 1, g, b if b is None else b >> 1)
                     for r, g, b in table]
        return [table[i] for i in image.getdata()]
    if five:
        return [(five_bit(p[0]), six_bit(p[1]), five_bit(p[2]))
                for p in image.convert("RGB").getdata()]
    return [tuple(six_bit(v) for v in p[:3]) for p in image.convert("RGB").getdata()]


def compare_graphics(expected, actual, limit=5, fonts=None):
    """Differences between two screens, as lines; empty when every pixel's colour is equal.

    fonts: (ours, theirs), each a dict of glyph tables by cell height, the fonts each PC's video
    BIOS gives for characters drawn in a graphics mode. A character cell (on a grid from the top
    left, 8 pixels wide, as tall as one of the fonts) where the screens differ is then still
    equal when both show the same character in the same two colours, each in its own PC's
    font."""
    if expected.size != actual.size:
        return ["size %dx%d, expected %dx%d" % (actual.size + expected.size)]
    width = expected.size[0]
    five = is_565(actual)
    want, got = colours6(expected, five), colours6(actual, five)
    wrong = [i for i in range(len(want)) if want[i] != got[i] or None in want[i]]
    if wrong and fonts:
        wrong = font_cells_excused(wrong, want, got, expected.size, fonts)
    lines = ["pixel (%d, %d): %s, expected %s" % (i % width, i // width, got[i], want[i])
             for i in wrong[:limit]]
    if len(wrong) > limit:
        lines.append("%d pixels differ in all" % len(wrong))
    return lines


def font_cells_excused(wrong, want, got, size, fonts):
    """The differing pixels left once the cells that show one character in two fonts are
    taken out, on the grid of the font height (of those both PCs have) that leaves fewest."""
    best = wrong
    for height in sorted(set(fonts[0]) & set(fonts[1])):
        left = excused_at(wrong, want, got, size, height, fonts[0][height], fonts[1][height])
        if len(left) < len(best):
            best = left
    return best


def excused_at(wrong, want, got, size, height, ours, theirs):
    width = size[0]
    cells = {}
    for i in wrong:
        cells.setdefault(((i // width) // height, (i % width) // CELL_WIDTH), []).append(i)
    left = []
    for (row, column), pixels in sorted(cells.items()):
        if (column + 1) * CELL_WIDTH > width or (row + 1) * height > size[1] or \
                not same_character(want, got, width, row * height, column * CELL_WIDTH,
                                   height, ours, theirs):
            left += pixels
    return sorted(left)


def same_character(want, got, width, top, left, height, ours, theirs):
    """True when the cell at (left, top) shows in want a character of font ours in two colours
    and in got the same character in font theirs in the same colours."""
    def cell(colours):
        return [colours[(top + y) * width + left:(top + y) * width + left + CELL_WIDTH]
                for y in range(height)]

    mine, other = cell(want), cell(got)
    found = set(c for line in mine for c in line)
    if len(found) != 2 or None in [v for c in found for v in c]:
        return False
    for fg in found:
        bg = next(c for c in found if c != fg)
        mask = glyph_mask(mine, fg)
        for code in [c for c in range(256) if ours[c] == mask]:
            drawn_other = [[fg if theirs[code][y] & (0x80 >> x) else bg for x in range(CELL_WIDTH)]
                           for y in range(height)]
            if drawn_other == other:
                return True
    return False


class Cell:
    """A text cell as it should look: the character and its foreground and background as 6-bit
    triples (None where the character's glyph leaves that colour unseen)."""

    def __init__(self, char, fg, bg):
        self.char, self.fg, self.bg = char, fg, bg

    def __repr__(self):
        return "%02Xh %s on %s" % (self.char, self.fg, self.bg)


def cell_pixels(colours, row, column, width=CELL_WIDTH):
    """The colours of one cell, 16 rows of width, of a text screen given as colours6 gives them
    (80 cells of width a row)."""
    line = COLUMNS * width
    top = row * CELL_HEIGHT * line + column * width
    return [colours[top + y * line:top + y * line + width] for y in range(CELL_HEIGHT)]


def glyph_mask(pixels, fg):
    """A cell's glyph as 16 row bytes, bit 7 the leftmost pixel: where its colour is fg."""
    return tuple(sum(0x80 >> x for x in range(CELL_WIDTH) if line[x] == fg) for line in pixels)


def read_font(path, height=16):
    """The 8 x height font of a C++ source that defines Font8xHEIGHT as 256 x height row
    bytes."""
    text = open(path).read()
    body = text[text.index("Font8x%d[256 * %d] =" % (height, height)):]
    body = body[:body.index("};")]
    values = [int(v, 16) for v in re.findall(r"0x([0-9A-Fa-f]{2})", body)]
    if len(values) != 256 * height:
        raise ValueError("%s: Font8x%d has %d bytes" % (path, height, len(values)))
    return [tuple(values[i * height:i * height + height]) for i in range(256)]


def learn_glyphs(screen, fg):
    """The glyphs of a text screen whose first 256 cells hold characters 0 to 255 in colour fg
    on another colour."""
    colours = colours6(screen)
    return [glyph_mask(cell_pixels(colours, code // COLUMNS, code % COLUMNS), fg)
            for code in range(256)]


def expected_cells(screen, rows, font):
    """The cells of one of our own text snapshots: the characters of its text rows, and for
    each cell the colour most of its glyph's pixels have and the one most of the others have
    (a cursor drawn over a cell's bottom lines does not change them)."""
    colours = colours6(screen)
    cells = []
    for row in range(ROWS):
        line = rows[row] if row < len(rows) else b""
        for column in range(COLUMNS):
            char = line[column] if column < len(line) else 0x20
            pixels = cell_pixels(colours, row, column)
            on, off = {}, {}
            for y, line_bits in enumerate(font[char]):
                for x in range(CELL_WIDTH):
                    count = on if line_bits & (0x80 >> x) else off
                    count[pixels[y][x]] = count.get(pixels[y][x], 0) + 1
            fg = max(on, key=on.get) if on else None
            bg = max(off, key=off.get) if off else None
            cells.append(Cell(char, fg, bg))
    return cells


def drawn(glyph, char, width):
    """Which pixels of a cell a glyph sets, row by row: 8 columns, and on a card that draws
    cells 9 wide a ninth, which repeats the eighth for the line-drawing characters C0h-DFh."""
    rows = []
    for bits in glyph:
        row = [bool(bits & (0x80 >> x)) for x in range(CELL_WIDTH)]
        if width == 9:
            row.append(row[7] if 0xC0 <= char <= 0xDF else False)
        rows.append(row)
    return rows


def read_cell(pixels, glyphs):
    """What a taken cell shows: the characters whose glyph it is (foreground either of its
    colours) and the colours; for a cell of one colour, every blank and full glyph."""
    found = sorted(set(c for line in pixels for c in line), key=str)
    if len(found) > 2:
        return "%d colours" % len(found)
    names = []
    for fg in found:
        mask = glyph_mask(pixels, fg)
        bg = next((c for c in found if c != fg), None)
        names += ["%02Xh %s on %s" % (code, fg, bg) for code, g in enumerate(glyphs) if g == mask]
    return " or ".join(names[:3]) or "no character of the font (%s)" % found


# The scan lines of a 16-line cell a cursor may cover: the underline cursor is lines 13 and 14
# (or 14 and 15), a block cursor would be more, but the program only sets the underline.
CURSOR_LINES = range(13, 16)


def compare_text(cells, actual, glyphs, limit=5):
    """Differences between expected cells and a taken text screen, as lines: each cell drawn in
    the taken screen's glyphs must equal the taken cell pixel for pixel. Cells 8 or 9 pixels
    wide (a VGA's 720 x 400) are both read. The blinking cursor is seen in one capture and not
    in the next, so one cell may differ in its cursor lines alone, in one colour."""
    width = actual.size[0] // COLUMNS
    if actual.size[1] != TEXT_SIZE[1] or actual.size[0] != width * COLUMNS or width not in (8, 9):
        return ["size %dx%d, expected a text screen of %dx%d" % (actual.size + TEXT_SIZE)]
    five = is_565(actual)
    colours = colours6(actual, five)
    lines, wrong, cursor = [], 0, None
    for index, cell in enumerate(cells):
        row, column = divmod(index, COLUMNS)
        pixels = cell_pixels(colours, row, column, width)
        fg, bg = (reduced(cell.fg, five), reduced(cell.bg, five))
        off = set()
        for y, line in enumerate(drawn(glyphs[cell.char], cell.char, width)):
            for x, set_ in enumerate(line):
                want = fg if set_ else bg
                if want is None or None in want or pixels[y][x] != want:
                    off.add((y, pixels[y][x]))
        if off and cursor is None and all(y in CURSOR_LINES for y, _ in off) and \
                len(set(c for _, c in off)) == 1:
            cursor = index
            continue
        if off:
            wrong += 1
            if len(lines) < limit:
                lines.append("cell row %d column %d: %s, expected %r" %
                             (row, column, read_cell([p[:CELL_WIDTH] for p in pixels], glyphs),
                              cell))
    if wrong > limit:
        lines.append("%d cells differ in all" % wrong)
    return lines


def reduced(colour, five):
    """A 6-bit colour at the precision of a 5-6-5 screen when five is true."""
    if colour is None or not five:
        return colour
    return (colour[0] if colour[0] is None else colour[0] >> 1, colour[1],
            colour[2] if colour[2] is None else colour[2] >> 1)
