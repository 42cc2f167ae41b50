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
