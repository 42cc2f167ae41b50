#!/usr/bin/env python3
"""Draws the pictures of the class kinds' boards and tool bars (group ranking button, group
management icon) as plain RGBA PNG files, with the classroom tools' PNG writer. Run from the
repository root."""
import importlib.util
import os

_spec = importlib.util.spec_from_file_location(
    "classtools_art", os.path.join(os.path.dirname(__file__), "..", "classtools-art", "make_art.py"))
_art = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(_art)
png, rounded = _art.png, _art.rounded

OUT = "mirovan/resources/images/classmodes"


def ranking_button(fill):
    # A round button with three rising bars, the middle one highest (a podium).
    size = 50
    bars = [(14, 22, 30), (22, 28, 16), (30, 36, 24)]

    def pixel(x, y):
        inside = (x - 24.5) ** 2 + (y - 24.5) ** 2 <= 24 ** 2
        if not inside:
            return (0, 0, 0, 0)
        for left, right, top in bars:
            if left <= x < right and top <= y < 36:
                return (255, 255, 255, 255)
        return fill
    return size, size, pixel


def group_icon():
    # Three heads over shoulders, white on transparent, 24 x 24.
    heads = [(7, 9), (17, 9), (12, 7)]

    def pixel(x, y):
        for cx, cy in heads:
            if (x - cx) ** 2 + (y - cy) ** 2 <= 9:
                return (255, 255, 255, 255)
        if 14 <= y <= 19 and rounded(x - 2, y - 12, 20, 10, 4):
            return (255, 255, 255, 255)
        return (0, 0, 0, 0)
    return 24, 24, pixel


if __name__ == "__main__":
    png(OUT + "/student_ranking_list_btn_normal.png", *ranking_button((82, 128, 251, 255)))
    png(OUT + "/student_ranking_list_btn_hover.png", *ranking_button((109, 149, 255, 255)))
    png(OUT + "/group_manage_ico.png", *group_icon())
