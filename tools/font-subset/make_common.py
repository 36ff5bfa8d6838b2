#!/usr/bin/env python3
"""Writes the common characters each CJK face keeps beyond the game's own
texts, from the national standard character sets (their first, everyday
levels), so that a consent or privacy text from the server finds its
glyphs: common-sc.txt (GB 2312 level 1), common-jp.txt (JIS X 0208 level 1
with kana) and common-kr.txt (the Hangul of KS X 1001). Each also has the
CJK punctuation and the full-width forms.

    python3 tools/font-subset/make_common.py
"""
import os

HERE = os.path.dirname(os.path.abspath(__file__))


def table(codec, leads, trails):
    out = []
    for a in leads:
        for b in trails:
            try:
                out.append(bytes([a, b]).decode(codec))
            except UnicodeDecodeError:
                pass
    return out


def span(lo, hi):
    return [chr(c) for c in range(lo, hi + 1)]


shared = span(0x3000, 0x303F) + span(0xFF01, 0xFF60) + span(0xFFE0, 0xFFE6)
sets = {
    # GB 2312 level 1: rows 16 to 55.
    "common-sc.txt": table("gb2312", range(0xB0, 0xD8), range(0xA1, 0xFF)),
    # JIS X 0208: kana rows 4 and 5, level 1 kanji rows 16 to 47.
    "common-jp.txt": table("euc_jp", range(0xA4, 0xA6), range(0xA1, 0xFF))
    + table("euc_jp", range(0xB0, 0xD0), range(0xA1, 0xFF)),
    # KS X 1001 Hangul: rows 16 to 40.
    "common-kr.txt": table("euc_kr", range(0xB0, 0xC9), range(0xA1, 0xFF)),
}
for name, chars in sets.items():
    chars = sorted(set(chars + shared))
    with open(os.path.join(HERE, name), "w", encoding="utf-8") as f:
        for i in range(0, len(chars), 64):
            f.write("".join(chars[i : i + 64]) + "\n")
    print(name, len(chars))
