#!/usr/bin/env python3
"""Draws the legacy generation's sprite sheets as plain RGBA PNG files with the classroom tools'
PNG writer (tools/classtools-art): the launcher's "Images.png" (every rectangle its course rows,
badges and scroll bar take a picture from) and the client's "Button.png" and "Icons_new.png"
(every rectangle its windows and controls cut, each filled with a colour of its own in a dark
frame so that tests can tell which part a control drew), and each program's window icon
(resource 128). Run from the repository root."""
import importlib.util
import os

_spec = importlib.util.spec_from_file_location(
    "classtools_art", os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "classtools-art", "make_art.py"))
_art = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(_art)
png = _art.png

# ---- the launcher

LAUNCHER_OUT = "legacy/corvina/files/Images.png"
LAUNCHER_W, LAUNCHER_H = 448, 300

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
BUTTON_FILL = (0xFF, 0xFF, 0xFF, 255)
GREY_FILL = (0xE5, 0xE5, 0xE5, 255)
FRAME = 2

# (left, top, right, bottom, colour, shape)
SHAPES = [
    (39, 67, 53, 82, WHITE, "right"),      # collapsed course
    (69, 67, 83, 82, DARK, "right"),       # collapsed, title hot
    (8, 68, 22, 83, ORANGE, "down"),       # expanded course
    # The course rows draw their labels over these in the accent (orange), grey (#666666) and
    # dark colours: the plain buttons are light inside their frames so that the labels read.
    (0, 163, 118, 195, BUTTON_FILL, "framed", ORANGE),     # action button
    (120, 163, 238, 195, GREY_FILL, "framed", GREY),      # grey button
    (240, 163, 358, 195, DARK, "button"),                 # hot or pushed button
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


def launcher_inside(shape, x, y):
    l, t, r, b, colour, kind = shape[:6]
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


def launcher_pixel(x, y):
    for shape in SHAPES:
        if launcher_inside(shape, x, y):
            if shape[5] != "framed":
                return shape[4]
            l, t, r, b = shape[:4]
            px, py, w, h = x - l - FRAME, y - t - FRAME, r - l - 2 * FRAME, b - t - 2 * FRAME
            inner = 0 <= px < w and 0 <= py < h and _art.rounded(px, py, w, h, min(6, h // 2) - FRAME)
            return shape[4] if inner else shape[6]
    return (0, 0, 0, 0)



# ---- the classroom client

CLIENT_OUT = "legacy/tessaly/skin/Skin"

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
    png(os.path.join(CLIENT_OUT, "Button.png"), 315, 40, pixel)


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
    png(os.path.join(CLIENT_OUT, "Icons_new.png"), width, height, pixel)


# ---- the client's own cursors: 32 x 32 pictures, the hot spot in a "HotSpot" text chunk

CURSOR_OUT = "legacy/tessaly/controls/cursors"


def with_hot_spot(path, x, y):
    import struct
    import zlib
    with open(path, "rb") as f:
        data = f.read()
    text = b"HotSpot\0" + ("%d,%d" % (x, y)).encode()
    chunk = struct.pack(">I", len(text)) + b"tEXt" + text + struct.pack(">I", zlib.crc32(b"tEXt" + text) & 0xFFFFFFFF)
    end = data.rindex(b"IEND") - 4
    with open(path, "wb") as f:
        f.write(data[:end] + chunk + data[end:])


def cursors():
    black, white = (0, 0, 0, 255), (255, 255, 255, 255)
    # 130, drawing: a pen lying from the top right to its tip at the bottom left.
    def pen(x, y):
        d = x + y - 31  # distance from the pen's axis (x + y = 31), in steps
        along = x - y
        if along < -29 or along > 27 or abs(d) > 3:
            return (0, 0, 0, 0)
        return black if abs(d) == 3 or along in (-29, 27) or along == -20 else white
    _art.png(os.path.join(CURSOR_OUT, "130.png"), 32, 32, pen)
    with_hot_spot(os.path.join(CURSOR_OUT, "130.png"), 1, 30)
    # 129, the eraser: a framed square, the hot spot in its middle.
    def eraser(x, y):
        if not (8 <= x < 24 and 8 <= y < 24):
            return (0, 0, 0, 0)
        return black if x in (8, 23) or y in (8, 23) else white
    _art.png(os.path.join(CURSOR_OUT, "129.png"), 32, 32, eraser)
    with_hot_spot(os.path.join(CURSOR_OUT, "129.png"), 16, 16)


# ---- the programs' window icons: a rounded square of the program's colour with a white bar

PROGRAM_ICONS = [
    ("legacy/corvina/icons/128.png", ORANGE),
    ("legacy/tessaly/icons/128.png", BLUE),
]


def program_icon(path, colour):
    size = 32

    def pixel(x, y):
        corner = 6
        cx = min(max(x, corner), size - 1 - corner)
        cy = min(max(y, corner), size - 1 - corner)
        if (x - cx) ** 2 + (y - cy) ** 2 > corner * corner:
            return (0, 0, 0, 0)
        if 8 <= x < 24 and 14 <= y < 18:
            return WHITE
        return colour

    os.makedirs(os.path.dirname(path), exist_ok=True)
    _art.png(path, size, size, pixel)


if __name__ == "__main__":
    for icon_path, icon_colour_value in PROGRAM_ICONS:
        program_icon(icon_path, icon_colour_value)
    _art.png(LAUNCHER_OUT, LAUNCHER_W, LAUNCHER_H, launcher_pixel)
    buttons()
    icons()
    cursors()
