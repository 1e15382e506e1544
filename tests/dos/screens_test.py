#!/usr/bin/python3
"""The screen comparisons on made screens: equal where only the DAC's conversion or the font
differs, and a difference found where a pixel, a colour, a character or a cell's colour does."""

import os
import sys
import unittest

from PIL import Image

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import screens  # noqa: E402
import run_cases  # noqa: E402

COLOURS16 = [(0, 0, 0), (0, 0, 42), (0, 42, 0), (42, 42, 42), (63, 63, 63), (42, 0, 0)]


def conversions():
    """The three ways a PC turns a 6-bit DAC value into 8 bits."""
    return [lambda d: d << 2, lambda d: (d << 2) | (d >> 4), screens.eight_bit]


def ramp(convert, width=64, height=4):
    """A screen of every 6-bit grey, red and blue level, in one conversion."""
    image = Image.new("P", (width, height))
    image.putdata([(x + y * 64) % 256 for y in range(height) for x in range(width)])
    palette = []
    for i in range(256):
        d = i % 64
        palette += [convert(d), convert(63 - d), convert((d * 5) % 64)]
    image.putpalette(palette)
    return image


def font(shape):
    """A font of 256 glyphs: the character's code in the middle rows, shaped by the font's own
    rule, so two fonts draw every character differently."""
    glyphs = []
    for code in range(256):
        rows = [0] * 16
        if code not in (0x00, 0x20, 0xFF):
            for y in range(4, 12):
                rows[y] = shape(code, y) & 0xFF or 0x18
        glyphs.append(tuple(rows))
    glyphs[0xDB] = tuple([0xFF] * 16)
    return glyphs


OURS = font(lambda code, y: code if y % 2 else code ^ 0x81)
THEIRS = font(lambda code, y: (code << (y % 3)) | 0x01)


def render(cells, glyphs, width=8):
    """A text screen drawn from cells of palette indexes (char, fg, bg)."""
    image = Image.new("P", (screens.COLUMNS * width, screens.ROWS * screens.CELL_HEIGHT))
    pixels = []
    for row in range(screens.ROWS):
        for y in range(screens.CELL_HEIGHT):
            for column in range(screens.COLUMNS):
                char, fg, bg = cells[row * screens.COLUMNS + column]
                line = screens.drawn(glyphs[char], char, width)[y]
                pixels += [fg if on else bg for on in line]
    image.putdata(pixels)
    flat = []
    for colour in COLOURS16 + [(0, 0, 0)] * (256 - len(COLOURS16)):
        flat += [screens.eight_bit(v) for v in colour]
    image.putpalette(flat)
    return image


def screen_cells():
    """Every character once, then cells of other colours, the rest blank."""
    cells = [(0x20, 3, 0)] * (screens.COLUMNS * screens.ROWS)
    for code in range(256):
        cells[code] = (code, 3, 0)
    for i, cell in enumerate([(ord("A"), 4, 1), (0xDB, 2, 0), (0x20, 3, 5), (0xC4, 5, 2)]):
        cells[400 + i] = cell
    return cells


def text_rows(cells):
    return [bytes(c[0] for c in cells[r * screens.COLUMNS:(r + 1) * screens.COLUMNS])
            for r in range(screens.ROWS)]


class GraphicsTest(unittest.TestCase):
    def test_every_pair_of_conversions_is_equal(self):
        for first in conversions():
            for second in conversions():
                self.assertEqual(screens.compare_graphics(ramp(first), ramp(second)), [])

    def test_a_changed_pixel_is_found_where_it_is(self):
        expected = ramp(screens.eight_bit)
        taken = ramp(conversions()[0])
        taken.putpixel((37, 2), (taken.getpixel((37, 2)) + 1) % 256)
        differences = screens.compare_graphics(expected, taken)
        self.assertEqual(len(differences), 1)
        self.assertIn("pixel (37, 2)", differences[0])

    def test_colours_off_by_more_than_the_conversion_differ(self):
        # One 6-bit step, and 8-bit values no conversion gives (level 0 as 1, level 63 as 250).
        for index, change in ((5, lambda v: v + 4), (0, lambda v: v + 1), (63, lambda v: 250)):
            with self.subTest(index=index):
                taken = ramp(screens.eight_bit)
                palette = taken.getpalette()
                palette[index * 3] = change(palette[index * 3])
                taken.putpalette(palette)
                differences = screens.compare_graphics(ramp(screens.eight_bit), taken)
                self.assertTrue(differences)
                self.assertIn("pixel (%d, 0)" % index, differences[0])

    def test_a_screen_of_another_size_differs(self):
        differences = screens.compare_graphics(ramp(screens.eight_bit, 64, 4),
                                               ramp(screens.eight_bit, 64, 5))
        self.assertEqual(differences, ["size 64x5, expected 64x4"])


def with_character(char, font, fg, bg, at=(16, 32)):
    """A ramp screen of 400 rows, where a video BIOS draws 8 x 16 characters, with one character
    drawn at a cell."""
    image = ramp(screens.eight_bit, 64, 400)
    for y in range(16):
        for x in range(8):
            image.putpixel((at[0] + x, at[1] + y), fg if font[char][y] & (0x80 >> x) else bg)
    return image


class GraphicsTextTest(unittest.TestCase):
    """Characters a video BIOS draws in a graphics mode, each PC in its own font."""

    FONTS = ({16: OURS}, {16: THEIRS})

    def test_the_same_character_in_each_font_is_equal(self):
        expected = with_character(ord("A"), OURS, 3, 9)
        taken = with_character(ord("A"), THEIRS, 3, 9)
        self.assertTrue(screens.compare_graphics(expected, taken))
        self.assertEqual(screens.compare_graphics(expected, taken, fonts=self.FONTS), [])

    def test_another_character_colour_or_place_differs(self):
        expected = with_character(ord("A"), OURS, 3, 9)
        for taken in (with_character(ord("B"), THEIRS, 3, 9),
                      with_character(ord("A"), THEIRS, 4, 9),
                      with_character(ord("A"), THEIRS, 3, 10),
                      with_character(ord("A"), THEIRS, 3, 9, at=(17, 32))):
            with self.subTest():
                self.assertTrue(screens.compare_graphics(expected, taken, fonts=self.FONTS))


class TextTest(unittest.TestCase):
    def expected(self, cells):
        return screens.expected_cells(render(cells, OURS), text_rows(cells), OURS)

    def test_the_same_cells_in_another_font_are_equal(self):
        for width in (8, 9):
            with self.subTest(width=width):
                cells = screen_cells()
                taken = render(cells, THEIRS, width)
                self.assertEqual(screens.compare_text(self.expected(cells), taken, THEIRS), [])

    def test_a_wrong_character_or_colour_is_found_in_its_cell(self):
        # (cell, what the taken screen shows there instead)
        for index, wrong in ((400, (ord("B"), 4, 1)), (400, (ord("A"), 3, 1)),
                             (400, (ord("A"), 4, 0)), (402, (0x20, 3, 0)),
                             (401, (0xDB, 4, 0)), (1999, (ord("x"), 3, 0))):
            with self.subTest(index=index, wrong=wrong):
                cells = screen_cells()
                taken_cells = list(cells)
                taken_cells[index] = wrong
                differences = screens.compare_text(self.expected(cells),
                                                   render(taken_cells, THEIRS), THEIRS)
                self.assertEqual(len(differences), 1)
                self.assertIn("cell row %d column %d:" % divmod(index, screens.COLUMNS),
                              differences[0])

    def test_the_ninth_column_repeats_only_line_drawing(self):
        cells = screen_cells()
        taken = render(cells, THEIRS, 9)
        # A ninth column drawn for a letter, as no VGA draws it.
        x, y = 9 * (400 % screens.COLUMNS) + 8, 16 * (400 // screens.COLUMNS) + 6
        taken.putpixel((x, y), 4)
        differences = screens.compare_text(self.expected(cells), taken, THEIRS)
        self.assertEqual(len(differences), 1)

    def test_one_cursor_is_allowed_where_the_other_screen_has_none(self):
        cells = screen_cells()
        expected = self.expected(cells)
        # (cells given a cursor, cells the comparison reports)
        for cursors, reported in (([400], 0), ([400, 1000], 1), ([1000], 0)):
            with self.subTest(cursors=cursors):
                taken = render(cells, THEIRS)
                for index in cursors:
                    row, column = divmod(index, screens.COLUMNS)
                    for x in range(8):
                        for y in (13, 14):
                            taken.putpixel((column * 8 + x, row * 16 + y), 4)
                self.assertEqual(len(screens.compare_text(expected, taken, THEIRS)), reported)
        # A difference above the cursor's lines is no cursor.
        taken = render(cells, THEIRS)
        taken.putpixel((0, 16 * 12 + 5), 4)
        self.assertEqual(len(screens.compare_text(expected, taken, THEIRS)), 1)

    def test_a_16_bit_screen_is_compared_at_its_precision(self):
        def as_565(image):
            """The screen as a 16-bit surface keeps it: red and blue in 5 bits."""
            red, green, blue = image.convert("RGB").split()
            five = lambda v: ((v >> 3) << 3) | (v >> 5)  # noqa: E731
            return Image.merge("RGB", [red.point(five), green, blue.point(five)])
        cells = screen_cells()
        self.assertEqual(screens.compare_text(self.expected(cells), as_565(render(cells, THEIRS)),
                                              THEIRS), [])
        wrong = list(cells)
        wrong[400] = (ord("A"), 4, 2)
        self.assertEqual(len(screens.compare_text(self.expected(cells),
                                                  as_565(render(wrong, THEIRS)), THEIRS)), 1)

    def test_glyphs_are_learned_from_a_screen_of_every_character(self):
        taken = render(screen_cells(), THEIRS)
        self.assertEqual(screens.learn_glyphs(taken, COLOURS16[3]), THEIRS)

    def test_a_message_is_written_from_the_row_after_the_command_line(self):
        cells = [(0x20, 3, 0)] * (screens.COLUMNS * screens.ROWS)
        expected = self.expected(cells)
        run_cases.type_message(expected, "no files\nfound\n")
        shown = list(cells)
        for i, char in enumerate(b"no files"):
            shown[80 + i] = (char, 3, 0)
        for i, char in enumerate(b"found"):
            shown[160 + i] = (char, 3, 0)
        self.assertEqual(screens.compare_text(expected, render(shown, THEIRS), THEIRS), [])
        self.assertTrue(screens.compare_text(expected, render(cells, THEIRS), THEIRS))


if __name__ == "__main__":
    unittest.main()
