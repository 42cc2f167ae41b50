#!/usr/bin/env python3
"""Draws the pictures of the legacy client's skins (the message box buttons and the shared icon
sprite) as RGBA PNG files with the classroom tools' PNG writer. Every rectangle the windows cut
from the sprite is filled with a colour of its own and a 1-pixel dark frame, so that tests can
tell which part a control drew. Run from the repository root."""
import importlib.util
import os

HERE = os.path.dirname(os.path.abspath(__file__))
_spec = importlib.util.spec_from_file_location("classtools_art", os.path.join(HERE, "..", "classtools-art", "make_art.py"))
_art = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(_art)
png = _art.png

OUT = "legacy/tessaly/skin/Skin"

# The message box's image buttons, left to right, 45 x 20 each: normal row at y 0, hot row at y 20.
BUTTONS = ["NoBtn", "CancelBtn", "RetryBtn", "ContinueBtn", "YesBtn", "AbortBtn", "IgnoreBtn"]


def button_colour(index, hot):
    base = [(0xC0, 0x40, 0x40), (0x80, 0x80, 0x80), (0xE0, 0x90, 0x20), (0x20, 0xA0, 0x60),
            (0x38, 0x94, 0xE5), (0xA0, 0x20, 0xA0), (0x60, 0x60, 0x20)][index]
    if hot:
        return tuple(min(255, c + 0x30) for c in base)
    return base


def buttons():
    def pixel(x, y):
        index = x // 45
        hot = y >= 20
        lx, ly = x % 45, y % 20
        if not _art.rounded(lx, ly, 45, 20, 3):
            return (0, 0, 0, 0)
        r, g, b = button_colour(index, hot)
        return (r, g, b, 255)
    png(os.path.join(OUT, "Button.png"), 315, 40, pixel)


# Rectangles (left, top, right, bottom) the main windows and controls cut from "Icons_new.png":
# the hint badge and tab flags, drop and close buttons, member icons, the chat ban mark and
# the scroll parts.
ICON_RECTS = [
    (30, 60, 58, 88), (390, 60, 418, 88), (420, 60, 448, 88), (450, 60, 478, 88),
    (60, 420, 88, 448), (60, 450, 88, 478), (90, 450, 118, 478), (480, 390, 508, 418),
    (330, 480, 358, 508), (427, 630, 448, 658), (397, 697, 440, 740), (457, 697, 500, 740),
    (454, 3, 474, 26), (454, 33, 474, 56), (484, 3, 504, 26), (484, 33, 504, 56),
    (518, 3, 531, 26), (518, 33, 531, 56), (548, 3, 561, 26), (548, 33, 561, 56),
    (100, 282, 108, 317), (100, 342, 108, 377), (69, 280, 79, 378),
]


def icon_colour(index):
    # Well apart in hue, fixed so that tests can name them: index i gets this colour.
    return ((37 * index + 60) % 256, (91 * index + 120) % 256, (53 * index + 200) % 256)


def icons():
    width, height = 600, 760
    def pixel(x, y):
        for i, (l, t, r, b) in enumerate(ICON_RECTS):
            if l <= x < r and t <= y < b:
                if x in (l, r - 1) or y in (t, b - 1):
                    return (0x20, 0x20, 0x20, 255)
                return icon_colour(i) + (255,)
        return (0, 0, 0, 0)
    png(os.path.join(OUT, "Icons_new.png"), width, height, pixel)


if __name__ == "__main__":
    buttons()
    icons()
