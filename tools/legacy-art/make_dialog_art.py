#!/usr/bin/env python3
"""Draws the legacy client's dialog pictures with the classroom tools' PNG writer: the default
gift picture ("Gift/default.png", a gift box on a clear ground) and the gift item's selected
frame ("SmallVideoCover.png"). Run from the repository root."""
import importlib.util
import os

_spec = importlib.util.spec_from_file_location(
    "classtools_art", os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "classtools-art", "make_art.py"))
_art = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(_art)
png = _art.png

SKIN = "legacy/tessaly/skin/Skin"
RED = (0xE0, 0x4A, 0x3A, 255)
GOLD = (0xFA, 0x92, 0x3E, 255)
CLEAR = (0, 0, 0, 0)
COVER = (204, 204, 204, 255)


def gift(x, y):
    if 20 <= x < 28 or 20 <= y < 26:
        return GOLD
    if 6 <= x < 42 and 12 <= y < 44:
        return RED
    return CLEAR


def frame(x, y):
    return GOLD if x < 2 or y < 2 or x >= 73 or y >= 96 else CLEAR


png(os.path.join(SKIN, "Gift", "default.png"), 48, 48, gift)
png(os.path.join(SKIN, "SmallVideoCover.png"), 75, 98, frame)


# The students' ground of the document area ("StudentTip.png", 750 x 630): a light board with a
# blue frame and three text lines, shown while only the teacher's content is live.
BOARD = (0xF4, 0xF6, 0xF8, 255)
BLUE = (0x38, 0x94, 0xE5, 255)
LINE = (0xC8, 0xD2, 0xDC, 255)
WHITE = (255, 255, 255, 255)


def student_tip(x, y):
    if not (75 <= x < 675 and 90 <= y < 540):
        return WHITE
    if x < 81 or x >= 669 or y < 96 or y >= 534:
        return BLUE
    if 150 <= x < 600 and any(top <= y < top + 12 for top in (230, 310, 390)):
        return LINE
    return BOARD


png(os.path.join(SKIN, "StudentTip.png"), 750, 630, student_tip)
