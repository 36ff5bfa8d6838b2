#!/usr/bin/env python3
"""Writes assets/art/characters.sym: the rigs of the girl, her dad and the
small child, built from the part drawings in this folder.

Each drawing shows its character assembled; every part is one group whose
joint (hip, shoulder, neck) is the origin of its shape, so a pose is only a
rotation per part; the faces are drawn round the point "face" and ride on
the head. The poses and loops below are the whole of the animation
data: change them here and run this script again (the game reads the .sym it
writes, never this script).

    python3 assets/art/shapes/characters/make_rigs.py
"""
import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "..", "characters.sym")

# name, drawing, feet point in the drawing, joints of the parts in the drawing
RIGS = [
    ("Girl", "girl.svg", (200, 480), {
        "legL": (182, 332), "legR": (218, 332), "torso": (200, 332),
        "armL": (153, 212), "armR": (247, 212), "head": (200, 196), "face": (200, 140)}),
    ("Dad", "dad.svg", (250, 660), {
        "legL": (226, 440), "legR": (274, 440), "torso": (250, 440),
        "armL": (184, 292), "armR": (316, 292), "head": (250, 272), "face": (250, 210)}),
    ("SmallChild", "child.svg", (150, 380), {
        "legL": (140, 306), "legR": (160, 306), "torso": (150, 306),
        "armL": (118, 236), "armR": (182, 236), "head": (150, 222), "face": (150, 180)}),
]
# Back to front.
PARTS = ["legL", "legR", "torso", "armL", "armR", "head"]
FACES = ["smile", "grin", "oh", "blink"]

# Rotations in degrees, clockwise; an arm at 0 hangs straight down, so the
# left arm (screen left) lifts with positive angles and the right arm with
# negative ones. "dy" lifts the whole body.
REST = {"armL": 4, "armR": -4}
POSES = [  # label, rotations, face; each one frame, held
    ("stand", {}, "smile"),
    ("point", {"armR": -95, "head": 4}, "smile"),
    ("cheer", {"armL": 150, "armR": -150}, "grin"),
    ("carry", {"armL": -28, "armR": 28}, "smile"),
    ("ask", {"armL": 128, "head": -5}, "smile"),
    ("give", {"armR": -62, "armL": 10, "head": 4}, "grin"),
]
# label, frames, keys (frame inside the loop, rotations, face or None)
LOOPS = [
    ("wave", 16, [(1, {"armR": -150, "head": 3}, "grin"), (8, {"armR": -112, "head": 3}, None),
                  (16, {"armR": -150, "head": 3}, None)]),
    ("walk", 16, [(1, {"legL": 16, "legR": -16, "armL": -14, "armR": 14, "dy": 0}, "smile"),
                  (5, {"legL": 0, "legR": 0, "armL": 4, "armR": -4, "dy": 7}, None),
                  (9, {"legL": -16, "legR": 16, "armL": 18, "armR": -18, "dy": 0}, None),
                  (13, {"legL": 0, "legR": 0, "armL": 4, "armR": -4, "dy": 7}, None),
                  (16, {"legL": 14, "legR": -14, "armL": -12, "armR": 12, "dy": 1}, None)]),
    ("hop", 20, [(1, {"armL": 150, "armR": -150, "dy": 0}, "grin"),
                 (6, {"armL": 160, "armR": -160, "legL": 8, "legR": -8, "dy": 46}, None),
                 (11, {"armL": 150, "armR": -150, "dy": 0}, None),
                 (20, {"armL": 150, "armR": -150, "dy": 0}, None)]),
]


def fmt(v):
    s = ("%.2f" % v).rstrip("0").rstrip(".")
    return "0" if s in ("-0", "") else s


def transform(rig, part, rot):
    _, _, feet, joints = rig
    jx, jy = joints[part]
    r = rot.get(part, REST.get(part, 0))
    y = jy - feet[1] - rot.get("dy", 0)
    return "x=%s y=%s r=%s" % (fmt(jx - feet[0]), fmt(y), fmt(r))


def frames_of():
    """(frame, label, rotations, face, tween, stop) for the rig's timeline."""
    out = []
    f = 1
    for label, rot, face in POSES:
        out.append((f, label, rot, face, False, True))
        f += 1
    loops = []
    for label, n, keys in LOOPS:
        start = f
        for i, (k, rot, face) in enumerate(keys):
            out.append((start + k - 1, label if k == 1 else None, rot, face, i + 1 < len(keys), False))
        loops.append((label, start, start + n - 1))
        f += n
    return out, loops, f - 1


def rig_lines(rig):
    name, svg, feet, joints = rig
    L = []
    L.append("# ---- %s (drawing shapes/characters/%s, feet at %d,%d)" % (name, svg, feet[0], feet[1]))
    for part in PARTS:
        jx, jy = joints[part]
        L.append("shape %s%sArt file=shapes/characters/%s id=%s origin=%d,%d" %
                 (name, part[0].upper() + part[1:], svg, part, jx, jy))
    hx, hy = joints["head"]
    fx, fy = joints["face"]
    for face in FACES:
        L.append("shape %sFace%sArt file=shapes/characters/%s id=face_%s origin=%d,%d" %
                 (name, face.capitalize(), svg, face, fx, fy))
    L.append("")
    L.append("# The face: one expression per frame.")
    L.append("symbol %sFace clip frames=%d" % (name, len(FACES)))
    for i, face in enumerate(FACES, 1):
        L.append("  label %d %s" % (i, face))
    for i, face in enumerate(FACES, 1):
        L.append("  child %sFace%sArt depth=1 frames=%d" % (name, face.capitalize(), i))
    L.append("  action 1 stop")
    L.append("end")
    L.append("")
    L.append("# The head turns about the neck and carries the face.")
    L.append("symbol %sHead clip" % name)
    L.append("  child %sHeadArt name=art" % name)
    L.append("  child %sFace name=face x=%s y=%s" % (name, fmt(fx - hx), fmt(fy - hy)))
    L.append("end")
    L.append("")
    timeline, loops, total = frames_of()
    L.append("# The rig: held poses on frames 1-%d, then the loops." % len(POSES))
    L.append("symbol %s clip frames=%d" % (name, total))
    for f, label, rot, face, tween, stop in timeline:
        if label:
            L.append("  label %d %s" % (f, label))
    for part in PARTS:
        sym = "%sHead" % name if part == "head" else "%s%sArt" % (name, part[0].upper() + part[1:])
        first = True
        for f, label, rot, face, tween, stop in timeline:
            t = transform(rig, part, rot) + (" tween=sineInOut" if tween else "")
            if first:
                L.append("  child %s name=%s %s" % (sym, part, t))
                first = False
            else:
                L.append("    key %d %s" % (f, t))
    for f, label, rot, face, tween, stop in timeline:
        if stop:
            L.append("  action %d stop" % f)
        if face:
            L.append("  action %d childFrame head.face %s" % (f, face))
    for label, start, end in loops:
        L.append("  action %d gotoAndPlay %s" % (end, label))
    L.append("end")
    L.append("")
    # Each loop also as a clip of its own that plays by itself, for art that
    # shows the character moving without any code.
    for label, n, keys in LOOPS:
        clip = "%s%s" % (name, {"wave": "Waving", "walk": "Walking", "hop": "Hopping"}[label])
        L.append("symbol %s clip frames=%d" % (clip, n))
        for part in PARTS:
            sym = "%sHead" % name if part == "head" else "%s%sArt" % (name, part[0].upper() + part[1:])
            for i, (k, rot, face) in enumerate(keys):
                t = transform(rig, part, rot) + (" tween=sineInOut" if i + 1 < len(keys) else "")
                if i == 0:
                    L.append("  child %s name=%s %s" % (sym, part, t))
                else:
                    L.append("    key %d %s" % (k, t))
        for k, rot, face in keys:
            if face:
                L.append("  action %d childFrame head.face %s" % (k, face))
        L.append("end")
        L.append("")
    return L


def main():
    lines = [
        "# The characters: the girl, her dad and the small child. Written by",
        "# shapes/characters/make_rigs.py from the part drawings; edit the poses there.",
        "#",
        "# Each rig is a clip whose registration point is between the feet. Frames",
        "# 1-%d hold the poses %s; the loops %s play from their label" % (
            len(POSES), ", ".join(p[0] for p in POSES), ", ".join(l[0] for l in LOOPS)),
        "# and go round until the clip is sent elsewhere. The face is the child",
        "# head.face, with the frames %s." % ", ".join(FACES),
        "",
    ]
    for rig in RIGS:
        lines += rig_lines(rig)
    with open(OUT, "w") as f:
        f.write("\n".join(lines).rstrip() + "\n")


if __name__ == "__main__":
    main()
