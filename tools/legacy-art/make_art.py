#!/usr/bin/env python3
"""Draws the legacy launcher's sprite sheet "Images.png": every rectangle its course rows,
badges and scroll bar take a picture from, as plain shapes. Uses the PNG writer of
tools/classtools-art. Run from the repository root."""
import importlib.util
import os

_spec = importlib.util.spec_from_file_location(
    "classtools_art", os.path.join(os.path.dirname(__file__), "..", "classtools-art", "make_art.py"))
_art = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(_art)

OUT = "legacy/corvina/files/Images.png"
W, H = 448, 300

ORANGE = (0xF2, 0x94, 0x38, 255)
GREY = (0x99, 0x99, 0x99, 255)
DARK = (0xFF, 0xB0, 0x60, 255)
WHITE = (255, 255, 255, 255)
BLUE = (0x3A, 0x8E, 0xE6, 255)
GREEN = (0x3C, 0xB3, 0x71, 255)
PURPLE = (0x8E, 0x5C, 0xD9, 255)
RED = (0xE0, 0x4A, 0x3A, 255)
CLOCK = (0xFF, 0xFF, 0xFF, 230)
THUMB = (0xB0, 0xB0, 0xB0, 255)
THUMB_HOT = (0x80, 0x80, 0x80, 255)
TRACK = (0xE5, 0xE5, 0xE5, 255)

# (left, top, right, bottom, colour, shape)
SHAPES = [
    (39, 67, 53, 82, WHITE, "right"),      # collapsed course
    (69, 67, 83, 82, DARK, "right"),       # collapsed, title hot
    (8, 68, 22, 83, ORANGE, "down"),       # expanded course
    (0, 163, 118, 195, ORANGE, "button"),  # action button
    (120, 163, 238, 195, GREY, "button"),  # grey button
    (240, 163, 358, 195, DARK, "button"),  # hot or pushed button
    (397, 125, 441, 147, BLUE, "badge"),   # room type 4
    (397, 95, 441, 117, GREEN, "badge"),   # room type 5
    (397, 65, 441, 87, PURPLE, "badge"),   # room type 7
    (307, 275, 350, 298, RED, "badge"),    # public
    (126, 277, 140, 291, ORANGE, "dot"),   # class time node
    (25, 270, 93, 298, CLOCK, "button"),   # time plate
    (7, 121, 22, 147, THUMB, "button"),    # scroll thumb
    (37, 121, 52, 147, THUMB_HOT, "button"),
    (7, 91, 22, 117, TRACK, "button"),     # scroll track
]


def inside(shape, x, y):
    l, t, r, b, colour, kind = shape
    if not (l <= x < r and t <= y < b):
        return False
    w, h = r - l, b - t
    px, py = x - l, y - t
    if kind == "right":
        return px >= 3 and abs(py - h // 2) <= (px - 3) * h // (2 * w) + 1 and px < w - 2
    if kind == "down":
        return py >= 3 and abs(px - w // 2) <= (py - 3) * w // (2 * h) + 1 and py < h - 2
    if kind == "dot":
        return (px - w / 2 + 0.5) ** 2 + (py - h / 2 + 0.5) ** 2 <= (w / 2) ** 2
    if kind == "badge":
        return _art.rounded(px, py, w, h, 4)
    return _art.rounded(px, py, w, h, min(6, h // 2))


def pixel(x, y):
    for shape in SHAPES:
        if inside(shape, x, y):
            return shape[4]
    return (0, 0, 0, 0)


if __name__ == "__main__":
    _art.png(OUT, W, H, pixel)
