#!/usr/bin/env python3
"""Draws the pictures of the native classroom tools (reward badge, responder, timer digits)
as plain RGBA PNG files, without an imaging library. Run from the repository root."""
import struct
import zlib
import os

OUT = "mirovan/resources/images/classtools"


def png(path, width, height, pixel):
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            rows.extend(pixel(x, y))
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b"")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def rounded(x, y, w, h, r):
    cx = min(max(x, r), w - 1 - r)
    cy = min(max(y, r), h - 1 - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


# Seven-segment digits: segments a b c d e f g.
SEGMENTS = {"1": "bc", "2": "abged", "3": "abgcd"}


def segment_hit(digit, x, y, left, top, w, h, t):
    mid = top + h // 2
    on = SEGMENTS[digit]
    boxes = {
        "a": (left, top, left + w, top + t),
        "g": (left, mid - t // 2, left + w, mid + t // 2),
        "d": (left, top + h - t, left + w, top + h),
        "f": (left, top, left + t, mid),
        "b": (left + w - t, top, left + w, mid),
        "e": (left, mid, left + t, top + h),
        "c": (left + w - t, mid, left + w, top + h),
    }
    return any(x0 <= x < x1 and y0 <= y < y1 for s, (x0, y0, x1, y1) in boxes.items() if s in on)


def reward_badge():
    # 24 x 15 content inside the one-pixel guide border of a nine-patch picture.
    w, h = 26, 17
    def pixel(x, y):
        if y == 0:
            return (0, 0, 0, 255) if 8 <= x <= 17 else (0, 0, 0, 0)
        if x == 0:
            return (0, 0, 0, 255) if 6 <= y <= 10 else (0, 0, 0, 0)
        if x == w - 1 or y == h - 1:
            return (0, 0, 0, 0)
        return (255, 153, 0, 255) if rounded(x - 1, y - 1, 24, 15, 7) else (0, 0, 0, 0)
    png(OUT + "/icon_reward_count.png", w, h, pixel)


def responder():
    w, h = 300, 260
    def circle(colour, digit=None, ring=None):
        def pixel(x, y):
            d2 = (x - 150) ** 2 + (y - 130) ** 2
            if digit and segment_hit(digit, x, y, 120, 80, 60, 100, 14):
                return (255, 255, 255, 255)
            if ring and 110 ** 2 <= d2 <= 120 ** 2:
                return ring
            return colour if d2 <= 120 ** 2 else (0, 0, 0, 0)
        return pixel
    png(OUT + "/responder/responder_3.png", w, h, circle((95, 162, 238, 230), "3"))
    png(OUT + "/responder/responder_2.png", w, h, circle((95, 162, 238, 230), "2"))
    png(OUT + "/responder/responder_1.png", w, h, circle((95, 162, 238, 230), "1"))
    png(OUT + "/responder/responder_answer.png", w, h, circle((247, 120, 60, 255), None, (255, 255, 255, 255)))
    png(OUT + "/responder/responder_answer_hover.png", w, h, circle((255, 150, 90, 255), None, (255, 255, 255, 255)))
    png(OUT + "/responder/responder_anwser_disable.png", w, h, circle((170, 170, 170, 255), None, (220, 220, 220, 255)))


def timer_digit():
    w, h = 68, 100
    def pixel(x, y):
        if not rounded(x, y, w, h, 10):
            return (0, 0, 0, 0)
        return (255, 255, 255, 255) if y != h // 2 else (225, 225, 225, 255)
    png(OUT + "/timer_background_2x.png", w, h, pixel)


def notice_edit_icons():
    # A pencil on a diagonal, white when usable and grey while the chat is down.
    def pencil(colour):
        def pixel(x, y):
            on_shaft = abs((x - y)) <= 2 and 3 <= x <= 13
            tip = x + y >= 28 and x >= 12 and y >= 12
            return colour if on_shaft or tip else (0, 0, 0, 0)
        return pixel
    png(OUT + "/icon_edit_notice.png", 16, 16, pencil((255, 255, 255, 230)))
    png(OUT + "/icon_edit_notice_disable.png", 16, 16, pencil((255, 255, 255, 90)))


def gather_music_icons():
    # The play triangle, the pause bars and the list's drop-down arrow.
    def play(x, y):
        return (255, 255, 255, 255) if 2 <= x <= 10 and abs(y - 6) <= (x - 2) * 0.6 + 0.5 and x - 2 <= 8 and abs(y - 6) <= (10 - x) * 0.7 + 1 else (0, 0, 0, 0)
    def pause(x, y):
        return (255, 255, 255, 255) if 2 <= y <= 10 and (3 <= x <= 4 or 7 <= x <= 8) else (0, 0, 0, 0)
    def arrow(colour):
        return lambda x, y: colour if 3 <= y <= 8 and abs(x - 6) <= 8 - y else (0, 0, 0, 0)
    png(OUT + "/gathermode/play_play.png", 12, 12, play)
    png(OUT + "/gathermode/play_pause.png", 12, 12, pause)
    png(OUT + "/gathermode/drop_down.png", 12, 12, arrow((190, 201, 208, 255)))
    png(OUT + "/gathermode/drop_down_hover.png", 12, 12, arrow((255, 255, 255, 255)))


def snapshot_tool_icons():
    # The snapshot's tool bar over a dark strip: a downward arrow into a tray (save), a tick
    # (send) and a cross (cancel), white, and a light blue while pressed or hovered.
    def save(x, y):
        shaft = 7 <= x <= 8 and 2 <= y <= 9
        head = 5 <= y <= 10 and abs(x - 7.5) <= 10 - y
        tray = (y == 13 and 2 <= x <= 13) or ((x == 2 or x == 13) and 10 <= y <= 13)
        return shaft or head or tray

    def send(x, y):
        # Two strokes of width about two pixels: down to (6, 12), then up to (14, 3).
        short = 2 <= x <= 6 and abs(y - (x + 6)) <= 1.2
        long = 6 <= x <= 14 and abs(y - (12 - (x - 6) * 9 / 8)) <= 1.2
        return short or long

    def cancel(x, y):
        return 2 <= x <= 13 and 2 <= y <= 13 and (abs(x - y) <= 1 or abs(x + y - 15) <= 1)

    for name, shape in (("snap_btn_down", save), ("snap_btn_select", send), ("snap_btn_cancel", cancel)):
        for suffix, colour in (("", (255, 255, 255, 255)), ("_press", (95, 162, 238, 255))):
            png(OUT + "/snapshot/%s%s.png" % (name, suffix), 16, 16,
                lambda x, y, shape=shape, colour=colour: colour if shape(x, y) else (0, 0, 0, 0))


if __name__ == "__main__":
    snapshot_tool_icons()
    gather_music_icons()
    notice_edit_icons()
    reward_badge()
    responder()
    timer_digit()
# The playing indicator "gathermode/play_volume.gif" (16 x 16, a white bar rising over blue, 8 frames
# a second) comes from ffmpeg:
#   ffmpeg -f lavfi -i "color=c=0x5fa2ee:s=16x16:d=0.8:r=8,geq=r='if(lt(Y\,16-mod(T*8\,4)*4)\,95\,255)':\
#     g='if(lt(Y\,16-mod(T*8\,4)*4)\,162\,255)':b='if(lt(Y\,16-mod(T*8\,4)*4)\,238\,255)'" -loop 0 play_volume.gif
