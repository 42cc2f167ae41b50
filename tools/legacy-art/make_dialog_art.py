#!/usr/bin/env python3
"""Draws the legacy client's dialog pictures with the classroom tools' PNG writer: the default
gift picture ("Gift/default.png", a gift box on a clear ground) and the gift item's selected
frame ("SmallVideoCover.png"), the screen-share picture ("ShareScreen.png", 149 x 122) and the
audio strip under a video ("AudioTip.png", its right 40 columns the microphone), and the speaker
test's sound ("test.snd", raw 44.1 kHz 16-bit stereo PCM), and the students' ground of the
document area ("StudentTip.png"). Run from the repository root."""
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

SCREEN = (0x3A, 0x8E, 0xE6, 255)
GLASS = (0xDD, 0xEE, 0xFA, 255)
STAND = (0x9A, 0xA4, 0xAE, 255)


def share_screen(x, y):
    # A display: blue frame round a pale screen, on a stand.
    if y < 92:
        if 4 <= x < 145 and 6 <= y < 86:
            return GLASS
        return SCREEN if 0 <= x < 149 and y >= 2 else CLEAR
    if 66 <= x < 83 and y < 110:
        return STAND
    if 40 <= x < 109 and 110 <= y < 118:
        return STAND
    return CLEAR


MIC = (0x33, 0xBB, 0x44, 230)
BAND = (0, 0, 0, 140)


def audio_tip(x, y):
    # The strip under the video: a dark translucent band, the right 40 columns the microphone.
    if x >= 160:
        return MIC if 172 <= x < 188 and 6 <= y < 24 else (0x20, 0x20, 0x20, 200)
    return BAND


png(os.path.join(SKIN, "ShareScreen.png"), 149, 122, share_screen)
png(os.path.join(SKIN, "AudioTip.png"), 200, 30, audio_tip)


def test_sound(path, seconds=0.5, hz=440):
    # The speaker test's sound: raw 44.1 kHz 16-bit stereo PCM, a quiet sine.
    import math
    import struct
    frames = int(44100 * seconds)
    with open(path, "wb") as out:
        for i in range(frames):
            v = int(8000 * math.sin(2 * math.pi * hz * i / 44100))
            out.write(struct.pack("<hh", v, v))


test_sound(os.path.join("legacy/tessaly/skin", "test.snd"))

# The chat's emoticons ("Skin/Emotion/<name>.png", read back as "[/<name>]") and the gift
# line's small default picture.
def flower(x, y):
    dx, dy = x - 12, y - 10
    if dx * dx + dy * dy <= 9:
        return GOLD
    for cx, cy in ((12, 4), (18, 10), (12, 16), (6, 10)):
        if (x - cx) ** 2 + (y - cy) ** 2 <= 16:
            return RED
    if 11 <= x < 13 and 16 <= y < 24:
        return (0x33, 0xBB, 0x44, 255)
    return CLEAR


def face(mouth):
    def pixel(x, y):
        dx, dy = x - 12, y - 12
        d = dx * dx + dy * dy
        if d > 121:
            return CLEAR
        if (x in (8, 9) or x in (15, 16)) and 7 <= y <= 9:
            return (0x33, 0x33, 0x33, 255)
        if mouth(x, y):
            return (0x33, 0x33, 0x33, 255)
        return (0xFF, 0xCC, 0x33, 255)
    return pixel


EMOTION = os.path.join(SKIN, "Emotion")
os.makedirs(EMOTION, exist_ok=True)
png(os.path.join(EMOTION, "flower.png"), 24, 24, flower)
png(os.path.join(EMOTION, "smile.png"), 24, 24, face(lambda x, y: 7 <= x <= 17 and y == 16 - (1 if x in (7, 17) else 0)))
png(os.path.join(EMOTION, "sad.png"), 24, 24, face(lambda x, y: 7 <= x <= 17 and y == 16 + (1 if x in (7, 17) else 0)))
png(os.path.join(SKIN, "Gift", "default_s.png"), 24, 24, lambda x, y: gift(x * 2, y * 2))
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
