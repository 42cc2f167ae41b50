#!/usr/bin/env python3
"""Draws the pictures of the settings dialog (the navigation buttons' page icons and the camera
rotation icon) as plain RGBA PNG files, with the classroom tools' PNG writer. Run from the
repository root."""
import importlib.util
import math
import os

_spec = importlib.util.spec_from_file_location(
    "classtools_art", os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "classtools-art", "make_art.py"))
_art = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(_art)
png = _art.png

OUT = "mirovan/resources/images/setup"
SAMPLES = 4  # per axis: edges get a coverage-weighted alpha


def shape(path, width, height, colour, inside):
    """One colour, its alpha scaled by how much of each pixel the shape covers."""
    def pixel(x, y):
        hits = sum(inside(x + (i + 0.5) / SAMPLES, y + (j + 0.5) / SAMPLES)
                   for i in range(SAMPLES) for j in range(SAMPLES))
        return colour[:3] + (round(colour[3] * hits / SAMPLES ** 2),)
    png(path, width, height, pixel)


def stadium(x, y, left, top, right, bottom):
    r = (right - left) / 2
    cy = min(max(y, top + r), bottom - r)
    return (x - (left + r)) ** 2 + (y - cy) ** 2 <= r * r


def rounded_box(x, y, left, top, right, bottom, r):
    cx = min(max(x, left + r), right - r)
    cy = min(max(y, top + r), bottom - r)
    return left <= x <= right and top <= y <= bottom and (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def in_triangle(x, y, a, b, c):
    def side(p, q):
        return (x - q[0]) * (p[1] - q[1]) - (p[0] - q[0]) * (y - q[1])
    d1, d2, d3 = side(a, b), side(b, c), side(c, a)
    return not ((d1 < 0 or d2 < 0 or d3 < 0) and (d1 > 0 or d2 > 0 or d3 > 0))


def gear(x, y):
    dx, dy = x - 10, y - 10
    r = math.hypot(dx, dy)
    if 3 <= r <= 6.5:
        return True
    angle = math.degrees(math.atan2(dy, dx)) % 45
    return 6.5 < r <= 9 and min(angle, 45 - angle) < 9


def microphone(x, y):
    if stadium(x, y, 7, 2, 13, 12.5):
        return True
    r = math.hypot(x - 10, y - 9)
    if y >= 9 and 5.5 <= r <= 7:
        return True
    return 9.25 <= x <= 10.75 and 15.5 <= y <= 18 or 6.5 <= x <= 13.5 and 17 <= y <= 18.5


def camera(x, y):
    if rounded_box(x, y, 1.5, 5, 13.5, 15, 2):
        return True
    return in_triangle(x, y, (14, 10), (19, 5.5), (19, 14.5))


def rotation(x, y):
    cx, cy = 8.5, 8
    r = math.hypot(x - cx, y - cy)
    angle = math.degrees(math.atan2(cy - y, x - cx)) % 360
    if 4.5 <= r <= 6.5 and not 20 <= angle <= 80:
        return True
    def at(deg, radius):
        return (cx + radius * math.cos(math.radians(deg)), cy - radius * math.sin(math.radians(deg)))
    return in_triangle(x, y, at(20, 2.5), at(20, 8.5), at(50, 5.5))


def main():
    # The pressed face shares the hover picture (devices.qrc).
    faces = {"normal": (255, 255, 255, 128), "hover": (255, 255, 255, 255)}
    for page, drawn in (("comm", gear), ("audio", microphone), ("video", camera)):
        for face, colour in faces.items():
            shape(f"{OUT}/{page}-{face}.png", 20, 20, colour, drawn)
    shape(OUT + "/videorotation.png", 17, 16, (255, 255, 255, 255), rotation)


if __name__ == "__main__":
    main()
