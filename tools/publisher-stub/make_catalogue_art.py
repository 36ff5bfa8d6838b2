#!/usr/bin/env python3
"""Draws the pictures of the stand-in's promotion catalogue.

Run from anywhere: python3 tools/publisher-stub/make_catalogue_art.py
Writes one icon per catalogue game (game_<id>.png, 192 x 192) and the two
banner backgrounds (promo_back_h.png 780 x 300, promo_back_v.png 300 x 780)
into data/images/uploads/, and their SVG sources into art/. Needs
rsvg-convert (Debian package librsvg2-bin) to turn the drawings into PNG.
"""
import json
import os
import subprocess

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "data", "images", "uploads")
ART = os.path.join(HERE, "art")
INK = "#4a3426"

MOTIFS = {
    "tent": f'<path d="M96 44 L152 140 L40 140 Z" fill="#ef7d2d" stroke="{INK}" stroke-width="6" stroke-linejoin="round"/>'
            f'<path d="M96 44 L122 140 L70 140 Z" fill="#b85a1f" stroke="{INK}" stroke-width="5" stroke-linejoin="round"/>'
            f'<path d="M30 142 L162 142" stroke="{INK}" stroke-width="6" stroke-linecap="round"/>',
    "fish": f'<path d="M40 96 Q80 50 130 96 Q80 142 40 96 Z" fill="#4fc3f7" stroke="{INK}" stroke-width="6" stroke-linejoin="round"/>'
            f'<path d="M128 96 L160 70 L160 122 Z" fill="#2b93c4" stroke="{INK}" stroke-width="6" stroke-linejoin="round"/>'
            f'<circle cx="66" cy="90" r="7" fill="{INK}"/><path d="M86 76 Q96 96 86 116" fill="none" stroke="{INK}" stroke-width="4"/>',
    "fire": f'<path d="M96 40 Q136 84 124 118 Q116 146 96 146 Q76 146 68 118 Q58 88 84 66 Q86 88 96 92 Q90 64 96 40 Z" fill="#ff9f43" stroke="{INK}" stroke-width="6" stroke-linejoin="round"/>'
            f'<path d="M96 96 Q112 116 104 134 Q96 142 88 134 Q82 118 96 96 Z" fill="#ffd23c"/>'
            f'<path d="M50 150 L142 136 M50 136 L142 150" stroke="#8a5a3b" stroke-width="12" stroke-linecap="round"/>',
    "moon": f'<path d="M110 40 A56 56 0 1 0 150 132 A46 46 0 1 1 110 40 Z" fill="#fff1a8" stroke="{INK}" stroke-width="6" stroke-linejoin="round"/>'
            f'<path d="M140 54 l5 12 12 5 -12 5 -5 12 -5 -12 -12 -5 12 -5 Z" fill="#ffffff" stroke="{INK}" stroke-width="3"/>'
            f'<circle cx="150" cy="100" r="5" fill="#ffffff"/>',
    "tree": f'<rect x="86" y="120" width="20" height="34" fill="#8a5a3b" stroke="{INK}" stroke-width="5"/>'
            f'<path d="M96 34 L140 96 L120 96 L150 130 L42 130 L72 96 L52 96 Z" fill="#4b9a4c" stroke="{INK}" stroke-width="6" stroke-linejoin="round"/>'
            f'<circle cx="86" cy="84" r="6" fill="#ff7eb6"/><circle cx="112" cy="112" r="6" fill="#ffd23c"/>',
    "bunny": f'<ellipse cx="76" cy="62" rx="14" ry="36" fill="#ffffff" stroke="{INK}" stroke-width="6"/>'
             f'<ellipse cx="116" cy="62" rx="14" ry="36" fill="#ffffff" stroke="{INK}" stroke-width="6"/>'
             f'<ellipse cx="76" cy="64" rx="6" ry="22" fill="#ffb3cf"/><ellipse cx="116" cy="64" rx="6" ry="22" fill="#ffb3cf"/>'
             f'<circle cx="96" cy="118" r="40" fill="#ffffff" stroke="{INK}" stroke-width="6"/>'
             f'<circle cx="82" cy="112" r="5" fill="{INK}"/><circle cx="110" cy="112" r="5" fill="{INK}"/>'
             f'<circle cx="96" cy="126" r="5" fill="#ff7eb6"/>',
    "cat": f'<path d="M52 76 L60 36 L86 62 L106 62 L132 36 L140 76 Q150 140 96 146 Q42 140 52 76 Z" fill="#ffb43c" stroke="{INK}" stroke-width="6" stroke-linejoin="round"/>'
           f'<circle cx="78" cy="100" r="6" fill="{INK}"/><circle cx="114" cy="100" r="6" fill="{INK}"/>'
           f'<path d="M90 116 L102 116 L96 124 Z" fill="#ff7eb6"/><path d="M60 120 L36 114 M60 128 L36 132 M132 120 L156 114 M132 128 L156 132" stroke="{INK}" stroke-width="4" stroke-linecap="round"/>',
    "dog": f'<ellipse cx="96" cy="104" rx="46" ry="42" fill="#d9a066" stroke="{INK}" stroke-width="6"/>'
           f'<path d="M54 70 Q34 90 44 126 Q62 112 64 84 Z" fill="#8a5a3b" stroke="{INK}" stroke-width="5" stroke-linejoin="round"/>'
           f'<path d="M138 70 Q158 90 148 126 Q130 112 128 84 Z" fill="#8a5a3b" stroke="{INK}" stroke-width="5" stroke-linejoin="round"/>'
           f'<circle cx="80" cy="96" r="6" fill="{INK}"/><circle cx="112" cy="96" r="6" fill="{INK}"/>'
           f'<ellipse cx="96" cy="116" rx="11" ry="8" fill="{INK}"/><path d="M96 124 Q96 138 108 136" fill="none" stroke="#e8453c" stroke-width="6" stroke-linecap="round"/>',
    "boat": f'<path d="M40 120 L152 120 Q142 150 112 150 L78 150 Q48 150 40 120 Z" fill="#d9453b" stroke="{INK}" stroke-width="6" stroke-linejoin="round"/>'
            f'<path d="M96 36 L96 120" stroke="{INK}" stroke-width="6"/><path d="M100 40 L146 110 L100 110 Z" fill="#ffffff" stroke="{INK}" stroke-width="5" stroke-linejoin="round"/>'
            f'<path d="M92 56 L56 110 L92 110 Z" fill="#ffd23c" stroke="{INK}" stroke-width="5" stroke-linejoin="round"/>',
    "rocket": f'<path d="M96 30 Q130 60 124 124 L68 124 Q62 60 96 30 Z" fill="#ffffff" stroke="{INK}" stroke-width="6" stroke-linejoin="round"/>'
              f'<circle cx="96" cy="80" r="14" fill="#4fc3f7" stroke="{INK}" stroke-width="5"/>'
              f'<path d="M68 100 L46 132 L70 124 Z M124 100 L146 132 L122 124 Z" fill="#d9453b" stroke="{INK}" stroke-width="5" stroke-linejoin="round"/>'
              f'<path d="M80 126 Q96 170 112 126 Z" fill="#ff9f43" stroke="{INK}" stroke-width="5" stroke-linejoin="round"/>',
    "berry": f'<path d="M96 62 Q148 60 136 108 Q124 150 96 156 Q68 150 56 108 Q44 60 96 62 Z" fill="#e8453c" stroke="{INK}" stroke-width="6" stroke-linejoin="round"/>'
             f'<path d="M70 60 Q96 40 122 60 Q110 74 96 66 Q82 74 70 60 Z" fill="#4b9a4c" stroke="{INK}" stroke-width="5" stroke-linejoin="round"/>'
             f'<g fill="#ffe08a"><circle cx="80" cy="90" r="4"/><circle cx="108" cy="88" r="4"/><circle cx="94" cy="112" r="4"/><circle cx="120" cy="112" r="4"/><circle cx="76" cy="120" r="4"/><circle cx="98" cy="136" r="4"/></g>',
    "flower": f'<g stroke="{INK}" stroke-width="5"><circle cx="96" cy="60" r="22" fill="#ff7eb6"/><circle cx="130" cy="88" r="22" fill="#ff7eb6"/><circle cx="118" cy="128" r="22" fill="#ff7eb6"/><circle cx="74" cy="128" r="22" fill="#ff7eb6"/><circle cx="62" cy="88" r="22" fill="#ff7eb6"/>'
              f'<circle cx="96" cy="98" r="22" fill="#ffd23c"/></g>',
    "snowman": f'<circle cx="96" cy="126" r="36" fill="#ffffff" stroke="{INK}" stroke-width="6"/><circle cx="96" cy="70" r="26" fill="#ffffff" stroke="{INK}" stroke-width="6"/>'
               f'<circle cx="86" cy="66" r="4" fill="{INK}"/><circle cx="106" cy="66" r="4" fill="{INK}"/><path d="M96 74 L114 80 L96 82 Z" fill="#ff9f43"/>'
               f'<path d="M68 92 Q96 104 124 92" fill="none" stroke="#d9453b" stroke-width="10" stroke-linecap="round"/>',
    "train": f'<rect x="44" y="70" width="78" height="62" rx="10" fill="#d9453b" stroke="{INK}" stroke-width="6"/>'
             f'<rect x="118" y="92" width="34" height="40" rx="6" fill="#3b6fb6" stroke="{INK}" stroke-width="6"/>'
             f'<rect x="58" y="82" width="28" height="24" rx="4" fill="#cfefff" stroke="{INK}" stroke-width="4"/>'
             f'<rect x="126" y="60" width="16" height="32" fill="{INK}"/>'
             f'<circle cx="70" cy="140" r="14" fill="#ffd23c" stroke="{INK}" stroke-width="5"/><circle cx="126" cy="140" r="14" fill="#ffd23c" stroke="{INK}" stroke-width="5"/>',
    "dino": f'<path d="M40 130 Q40 86 84 84 L110 84 Q114 44 140 44 Q160 44 160 66 Q160 84 136 86 L130 130 L116 130 L114 112 L80 112 L76 130 L62 130 L60 116 Q40 140 30 132 Z" fill="#7ed957" stroke="{INK}" stroke-width="6" stroke-linejoin="round"/>'
            f'<circle cx="144" cy="60" r="5" fill="{INK}"/><path d="M70 84 L78 70 L86 84 M92 84 L100 70 L108 84" fill="#4a9a3a" stroke="{INK}" stroke-width="4" stroke-linejoin="round"/>',
    "cake": f'<rect x="46" y="92" width="100" height="56" rx="10" fill="#ffb3cf" stroke="{INK}" stroke-width="6"/>'
            f'<path d="M46 108 Q60 120 72 108 Q84 120 96 108 Q108 120 120 108 Q132 120 146 108" fill="none" stroke="#ffffff" stroke-width="8" stroke-linecap="round"/>'
            f'<rect x="90" y="60" width="12" height="32" rx="4" fill="#4fc3f7" stroke="{INK}" stroke-width="4"/>'
            f'<path d="M96 38 Q108 52 96 58 Q84 52 96 38 Z" fill="#ffd23c" stroke="{INK}" stroke-width="3"/>',
    "butterfly": f'<g stroke="{INK}" stroke-width="5" stroke-linejoin="round"><path d="M92 96 Q56 40 40 70 Q30 100 92 104 Z" fill="#b784f5"/><path d="M100 96 Q136 40 152 70 Q162 100 100 104 Z" fill="#b784f5"/>'
                 f'<path d="M92 104 Q50 110 58 138 Q72 152 94 112 Z" fill="#ff7eb6"/><path d="M100 104 Q142 110 134 138 Q120 152 98 112 Z" fill="#ff7eb6"/>'
                 f'<ellipse cx="96" cy="104" rx="8" ry="30" fill="#4a3426"/></g>',
    "umbrella": f'<path d="M40 100 Q40 46 96 46 Q152 46 152 100 Q138 88 124 100 Q110 88 96 100 Q82 88 68 100 Q54 88 40 100 Z" fill="#ffd23c" stroke="{INK}" stroke-width="6" stroke-linejoin="round"/>'
                f'<path d="M96 100 L96 146 Q96 158 84 156" fill="none" stroke="{INK}" stroke-width="7" stroke-linecap="round"/>'
                f'<g fill="#4fc3f7" stroke="{INK}" stroke-width="3"><path d="M50 124 q6 10 0 14 q-6 -4 0 -14 Z"/><path d="M140 128 q6 10 0 14 q-6 -4 0 -14 Z"/></g>',
    "sun": f'<g stroke="#ff9f43" stroke-width="10" stroke-linecap="round"><path d="M96 22 L96 40 M96 152 L96 170 M22 96 L40 96 M152 96 L170 96 M44 44 L56 56 M136 136 L148 148 M44 148 L56 136 M136 56 L148 44"/></g>'
           f'<circle cx="96" cy="96" r="40" fill="#ffd23c" stroke="{INK}" stroke-width="6"/>'
           f'<circle cx="82" cy="90" r="5" fill="{INK}"/><circle cx="110" cy="90" r="5" fill="{INK}"/><path d="M80 106 Q96 118 112 106" fill="none" stroke="{INK}" stroke-width="5" stroke-linecap="round"/>',
    "chest": f'<path d="M44 90 Q44 58 96 58 Q148 58 148 90 Z" fill="#b86b38" stroke="{INK}" stroke-width="6" stroke-linejoin="round"/>'
             f'<rect x="44" y="90" width="104" height="56" rx="6" fill="#d98a4a" stroke="{INK}" stroke-width="6"/>'
             f'<rect x="86" y="84" width="20" height="26" rx="4" fill="#ffd23c" stroke="{INK}" stroke-width="4"/>'
             f'<path d="M44 90 L148 90" stroke="#ffd23c" stroke-width="6"/>',
}


def icon_svg(motif, back, back_dark):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="192" height="192" viewBox="0 0 192 192">'
            f'<rect x="6" y="10" width="180" height="178" rx="40" fill="{back_dark}" stroke="{INK}" stroke-width="6"/>'
            f'<rect x="6" y="4" width="180" height="178" rx="40" fill="{back}" stroke="{INK}" stroke-width="6"/>'
            f'<path d="M30 40 A48 48 0 0 1 80 16" fill="none" stroke="#ffffff" stroke-opacity="0.5" stroke-width="8" stroke-linecap="round"/>'
            f'{MOTIFS[motif]}</svg>')


def back_svg(width, height):
    horizontal = width > height
    hills = (f'<path d="M0 {height*0.62} Q{width*0.25} {height*0.5} {width*0.5} {height*0.6} Q{width*0.75} {height*0.7} {width} {height*0.58} L{width} {height} L0 {height} Z" fill="#a8dd7a"/>'
             f'<path d="M0 {height*0.8} Q{width*0.3} {height*0.7} {width*0.6} {height*0.78} Q{width*0.85} {height*0.84} {width} {height*0.76} L{width} {height} L0 {height} Z" fill="#8ccf5c"/>')
    flowers = "".join(f'<circle cx="{width*f}" cy="{height*g}" r="{6 if horizontal else 7}" fill="{c}" stroke="{INK}" stroke-width="2"/>'
                      for f, g, c in [(0.08, 0.86, "#ff7eb6"), (0.16, 0.92, "#ffd23c"), (0.84, 0.9, "#ff7eb6"),
                                      (0.92, 0.84, "#ffffff"), (0.24, 0.8, "#ffffff"), (0.76, 0.82, "#ffd23c")])
    clouds = (f'<g fill="#ffffff" opacity="0.95"><ellipse cx="{width*0.12}" cy="{height*0.2}" rx="{width*0.07 if horizontal else 40}" ry="{height*0.06 if horizontal else 18}"/>'
              f'<ellipse cx="{width*0.88}" cy="{height*0.26}" rx="{width*0.06 if horizontal else 36}" ry="{height*0.05 if horizontal else 16}"/></g>')
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" viewBox="0 0 {width} {height}">'
            f'<defs><clipPath id="c"><rect x="4" y="4" width="{width-8}" height="{height-8}" rx="34"/></clipPath>'
            f'<linearGradient id="s" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#7fcdf5"/><stop offset="1" stop-color="#d8f2ff"/></linearGradient></defs>'
            f'<g clip-path="url(#c)"><rect width="{width}" height="{height}" fill="url(#s)"/>{clouds}{hills}{flowers}</g>'
            f'<rect x="4" y="4" width="{width-8}" height="{height-8}" rx="34" fill="none" stroke="{INK}" stroke-width="6"/></svg>')


def render(svg, name, width, height):
    src = os.path.join(ART, name.replace(".png", ".svg"))
    with open(src, "w") as f:
        f.write(svg)
    subprocess.run(["rsvg-convert", "-w", str(width), "-h", str(height), "-o", os.path.join(OUT, name), src],
                   check=True)


def main():
    os.makedirs(OUT, exist_ok=True)
    os.makedirs(ART, exist_ok=True)
    with open(os.path.join(HERE, "data", "promvista", "catalogue.json")) as f:
        catalogue = json.load(f)
    for game in catalogue["games"]:
        render(icon_svg(game["motif"], game["colour"], game["colour_dark"]), game["icon"], 192, 192)
    render(back_svg(780, 300), catalogue["image_h"], 780, 300)
    render(back_svg(300, 780), catalogue["image_v"], 300, 780)


if __name__ == "__main__":
    main()
