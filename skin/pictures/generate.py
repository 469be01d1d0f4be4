#!/usr/bin/env python3
"""Draws every picture of the Vokari skin into a program folder.

Each picture is an SVG document made here from the palette below and, for
the button icons, from one glyph per icon in icons/*.svg (the glyph is drawn
in "@INK@", which each button state replaces with its own colour). The SVG is
rendered to PNG with rsvg-convert; the waiting animation is rendered frame by
frame and assembled into a GIF with ffmpeg. docs/skin.md describes the design
these numbers implement.

    generate.py --out PROGRAM_FOLDER [--keep-svg]
"""
import argparse
import math
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))

# The palette (docs/skin.md): a deep indigo stage, slate controls, one amber accent.
STAGE_TOP = "#1B1836"
STAGE_BOTTOM = "#0F0D22"
PANEL = "#181533"
SURFACE = "#232845"
SLATE = "#2A3350"
SLATE_LIGHT = "#3E4C6E"
RIM = "#9AA8D0"
LINE = "#343B5C"
ACCENT = "#FFC940"
ACCENT_LIGHT = "#FFD27A"
ACCENT_DEEP = "#E89B17"
INK = "#F2F4F8"
INK_ON_ACCENT = "#1A1730"
DISABLED_FILL = "#202339"
DISABLED_RIM = "#464C68"
DISABLED_INK = "#6C7492"
SIGNAL_RED = "#F0506E"

FONT = "Liberation Sans"

# Karaoke control panel buttons: every name has a normal, "_down", "_disabled"
# and "_over" picture. Names ending in "_on" are the switched-on look, names
# ending in "_disabled" are the look of a switch that cannot be used.
BUTTONS = {
    "close": 40, "back": 56, "play": 64, "pause": 64, "stop": 56,
    "pitch_down": 48, "pitch_up": 48,
    "soundeffect_on": 56, "soundeffect_off": 56, "soundeffect_disabled": 56,
    "vocalonly_on": 56, "vocalonly_off": 56, "vocalonly_disabled": 56,
    "music": 44, "mic": 44,
}
STATES = ("", "_down", "_disabled", "_over")

# Digit pictures of the total score: each is as wide as the score view
# advances after it; the point sits 45 pixels lower than the digits.
DIGIT_WIDTHS = [61, 47, 62, 61, 64, 61, 61, 60, 61, 61]
DIGIT_HEIGHT = 96
DIGIT_BASELINE = 86
DOT_WIDTH = 31
DOT_DROP = 45

# The two karaoke layouts: window size, result panel size.
LAYOUTS = {"": (1024, 680, 790, 512), "1550/": (1550, 820, 950, 530)}
PANEL_HEIGHT = 90


def svg(width, height, body, view=None):
    box = view or f"0 0 {width} {height}"
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
            f'viewBox="{box}">{body}</svg>\n')


def gradient(ident, top, bottom, horizontal=False):
    end = 'x2="1" y2="0"' if horizontal else 'x2="0" y2="1"'
    return (f'<linearGradient id="{ident}" x1="0" y1="0" {end}>'
            f'<stop offset="0" stop-color="{top}"/><stop offset="1" stop-color="{bottom}"/>'
            '</linearGradient>')


def read_glyph(name):
    with open(os.path.join(HERE, "icons", name + ".svg"), encoding="utf-8") as f:
        return f.read().strip()


def button_look(base, state):
    """Disc colours and ink of one button state."""
    switched_on = base.endswith("_on")
    unusable = base.endswith("_disabled") or state == "_disabled"
    if unusable:
        return dict(top=DISABLED_FILL, bottom=DISABLED_FILL, rim=DISABLED_RIM, ink=DISABLED_INK,
                    glow=None, shift=0, dash=True)
    if state == "_down":
        return dict(top=ACCENT, bottom=ACCENT_DEEP, rim=ACCENT_LIGHT, ink=INK_ON_ACCENT,
                    glow=None, shift=1, dash=False)
    if state == "_over":
        return dict(top="#4A5A82", bottom=SLATE_LIGHT, rim=ACCENT_LIGHT,
                    ink=ACCENT_LIGHT if switched_on else "#FFFFFF", glow=ACCENT, shift=0,
                    dash=False)
    return dict(top="#36426A", bottom="#232B47", rim=ACCENT if switched_on else RIM,
                ink=ACCENT if switched_on else INK, glow=None, shift=0, dash=False)


def button_svg(base, state, size):
    look = button_look(base, state)
    glyph = read_glyph(base).replace("@INK@", look["ink"])
    glow = ""
    if look["glow"]:
        glow = (f'<circle cx="32" cy="32" r="30.5" fill="none" stroke="{look["glow"]}" '
                'stroke-opacity="0.35" stroke-width="3"/>')
    dash = ' stroke-dasharray="4 3"' if look["dash"] else ""
    shine = ""
    if not look["dash"]:
        shine = '<ellipse cx="32" cy="20" rx="19" ry="9" fill="#FFFFFF" fill-opacity="0.10"/>'
    s = look["shift"]
    body = (f'<defs>{gradient("face", look["top"], look["bottom"])}</defs>{glow}'
            f'<circle cx="32" cy="32" r="28" fill="url(#face)" stroke="{look["rim"]}" '
            f'stroke-width="2"{dash}/>{shine}'
            f'<g transform="translate({s * 0.5} {s})">{glyph}</g>')
    return svg(size, size, body, view="0 0 64 64")


def progress_svgs():
    w, h = 480, 14
    track = (f'<rect x="0.5" y="2.5" width="{w - 1}" height="{h - 5}" rx="4.5" fill="#0B0A1A" '
             f'stroke="{SLATE_LIGHT}"/>')
    fill = (f'<defs>{gradient("f", ACCENT_DEEP, ACCENT, True)}</defs>'
            f'<rect x="0.5" y="2.5" width="{w - 1}" height="{h - 5}" rx="4.5" fill="url(#f)"/>')
    thumb = (f'<circle cx="12" cy="12" r="9" fill="{INK}" stroke="{ACCENT}" stroke-width="3"/>')
    thumb2 = (f'<circle cx="12" cy="12" r="10.5" fill="{ACCENT}" stroke="{INK}" '
              'stroke-width="2.5"/>')
    return {
        "Skin/progressbar_bg.png": svg(w, h, track),
        "Skin/progressbar.png": svg(w, h, fill),
        "Skin/progressbar_thumb.png": svg(24, 24, thumb),
        "Skin/progressbar_thumb2.png": svg(24, 24, thumb2),
    }


def frame_svg(width, height):
    lyric_bottom = height - PANEL_HEIGHT
    body = (f'<defs>{gradient("stage", STAGE_TOP, STAGE_BOTTOM)}'
            f'{gradient("panel", "#221E44", PANEL)}'
            '<radialGradient id="spot" cx="0.5" cy="0" r="0.7">'
            f'<stop offset="0" stop-color="{SLATE_LIGHT}" stop-opacity="0.35"/>'
            f'<stop offset="1" stop-color="{SLATE_LIGHT}" stop-opacity="0"/></radialGradient></defs>'
            f'<rect width="{width}" height="{height}" fill="url(#stage)"/>'
            f'<rect width="{width}" height="{lyric_bottom}" fill="url(#spot)"/>'
            f'<rect x="1.5" y="1.5" width="{width - 3}" height="{lyric_bottom - 1.5}" rx="6" '
            f'fill="none" stroke="{LINE}"/>'
            f'<rect y="{lyric_bottom}" width="{width}" height="{PANEL_HEIGHT}" fill="url(#panel)"/>'
            f'<rect y="{lyric_bottom}" width="{width}" height="1" fill="{SLATE_LIGHT}"/>'
            f'<rect x="{width * 0.3}" y="{lyric_bottom}" width="{width * 0.4}" height="1" '
            f'fill="{ACCENT}" fill-opacity="0.55"/>'
            f'<rect x="0.5" y="0.5" width="{width - 1}" height="{height - 1}" fill="none" '
            f'stroke="{RIM}" stroke-opacity="0.45"/>')
    return svg(width, height, body)


def panel_svg(width, height, radius=10, opacity=0.88, rim=LINE):
    return (f'<rect x="0.5" y="0.5" width="{width - 1}" height="{height - 1}" rx="{radius}" '
            f'fill="#100E26" fill-opacity="{opacity}" stroke="{rim}"/>')


# The lyrics lie over this picture while a song is sung, in both layouts:
# it holds nothing that could cross a lyric line.
def result_background_svg(width, height):
    body = (f'<defs><radialGradient id="glow" cx="0.5" cy="0" r="0.8">'
            f'<stop offset="0" stop-color="{SLATE_LIGHT}" stop-opacity="0.45"/>'
            f'<stop offset="1" stop-color="{SLATE_LIGHT}" stop-opacity="0"/></radialGradient></defs>'
            + panel_svg(width, height, 14, 0.92, SLATE_LIGHT)
            + f'<rect x="1" y="1" width="{width - 2}" height="{height * 0.5}" rx="13" fill="url(#glow)"/>')
    return svg(width, height, body)


def total_score_svg(width, height):
    body = (f'<defs>{gradient("t", "#2B2754", "#17142F")}</defs>'
            f'<rect x="1" y="1" width="{width - 2}" height="{height - 2}" rx="16" fill="url(#t)" '
            f'stroke="{ACCENT}" stroke-opacity="0.6" stroke-width="2"/>'
            f'<rect x="24" y="10" width="{width - 48}" height="3" rx="1.5" '
            f'fill="{ACCENT}" fill-opacity="0.7"/>')
    return svg(width, height, body)


def score_layer_svg(width, height):
    body = ('<defs><radialGradient id="l" cx="0.5" cy="0.5" r="0.5">'
            f'<stop offset="0" stop-color="{ACCENT}" stop-opacity="0.35"/>'
            f'<stop offset="1" stop-color="{ACCENT}" stop-opacity="0"/></radialGradient></defs>'
            f'<ellipse cx="{width / 2}" cy="{height / 2}" rx="{width / 2}" ry="{height / 2}" '
            'fill="url(#l)"/>')
    return svg(width, height, body)


def digit_svg(text, width, height, baseline, size=100):
    body = (f'<defs>{gradient("d", "#FFE7A3", ACCENT_DEEP)}</defs>'
            f'<text x="{width / 2}" y="{baseline}" text-anchor="middle" font-family="{FONT}" '
            f'font-weight="bold" font-size="{size}" fill="url(#d)" stroke="{INK_ON_ACCENT}" '
            f'stroke-width="3" paint-order="stroke">{text}</text>')
    return svg(width, height, body)


def dot_svg():
    height = DIGIT_HEIGHT - DOT_DROP
    base = DIGIT_BASELINE - DOT_DROP
    body = (f'<defs>{gradient("d", "#FFE7A3", ACCENT_DEEP)}</defs>'
            f'<circle cx="{DOT_WIDTH / 2}" cy="{base - 8}" r="8" fill="url(#d)" '
            f'stroke="{INK_ON_ACCENT}" stroke-width="3" paint-order="stroke"/>')
    return svg(DOT_WIDTH, height, body)


def spinner_svg(size, dots, head, background=None):
    """A ring of dots; dot "head" is the brightest, the ones before it fade."""
    c = size / 2
    radius = size * 0.34
    body = f'<rect width="{size}" height="{size}" fill="{background}"/>' if background else ""
    for i in range(dots):
        angle = 2 * math.pi * i / dots - math.pi / 2
        x, y = c + radius * math.cos(angle), c + radius * math.sin(angle)
        age = (head - i) % dots
        if age < 3:
            colour, r = ACCENT, size * (0.085 - 0.015 * age)
            opacity = 1.0 - 0.25 * age
        else:
            colour, r, opacity = RIM, size * 0.045, 0.55
        body += (f'<circle cx="{x:.2f}" cy="{y:.2f}" r="{r:.2f}" fill="{colour}" '
                 f'fill-opacity="{opacity:.2f}"/>')
    return svg(size, size, body)


def volume_svg():
    # The needle pivots at (47, 67) of this picture and is 25 long; level 0
    # points 50 degrees up-left, 100 points 130 degrees (up-right).
    cx, cy = 47, 67
    body = (f'<path d="M6 67 A41 41 0 0 1 88 67 Z" fill="#E6E9F2" stroke="{RIM}" stroke-width="1.5"/>')
    for level in range(0, 101, 10):
        theta = math.radians(level / 100 * 80 - 40 + 90)
        inner, outer = 29, 36 if level % 50 == 0 else 33
        x1, y1 = cx - inner * math.cos(theta), cy - inner * math.sin(theta)
        x2, y2 = cx - outer * math.cos(theta), cy - outer * math.sin(theta)
        colour = ACCENT_DEEP if level >= 80 else "#2A3350"
        body += (f'<line x1="{x1:.2f}" y1="{y1:.2f}" x2="{x2:.2f}" y2="{y2:.2f}" '
                 f'stroke="{colour}" stroke-width="2.5" stroke-linecap="round"/>')
    body += f'<circle cx="{cx}" cy="{cy}" r="3.5" fill="#1A1730"/>'
    return svg(94, 76, body)


def mark_svg(kind, width, height, stroke):
    """Expression marks: rising glide, falling glide, vibrato wave."""
    w, h = width, height
    if kind == "up":
        path = f"M2 {h - 3} C{w * 0.45} {h - 3} {w * 0.55} 3 {w - 2} 3"
    elif kind == "down":
        path = f"M2 3 C{w * 0.45} 3 {w * 0.55} {h - 3} {w - 2} {h - 3}"
    else:
        steps = 4
        path = f"M2 {h / 2}"
        for i in range(steps):
            x0 = 2 + (w - 4) * i / steps
            x1 = 2 + (w - 4) * (i + 1) / steps
            y = 2 if i % 2 == 0 else h - 2
            path += f" Q{(x0 + x1) / 2:.2f} {y} {x1:.2f} {h / 2}"
    body = (f'<path d="{path}" fill="none" stroke="#0B0A1A" stroke-width="{stroke + 2.5}" '
            'stroke-linecap="round" stroke-opacity="0.7"/>'
            f'<path d="{path}" fill="none" stroke="{ACCENT}" stroke-width="{stroke}" '
            'stroke-linecap="round"/>')
    return svg(w, h, body)


def karaoke_pictures():
    out = {}
    for base, size in BUTTONS.items():
        for state in STATES:
            out[f"Skin/{base}{state}.png"] = button_svg(base, state, size)
    out.update(progress_svgs())
    for folder, (width, height, panel_w, panel_h) in LAYOUTS.items():
        out[f"Skin/{folder}frame.png"] = frame_svg(width, height)
        out[f"Skin/{folder}img28-1.png"] = result_background_svg(panel_w, panel_h)
    out["Skin/TotalScoreBg.png"] = total_score_svg(390, 280)
    out["Skin/1550/TotalScoreBg.png"] = total_score_svg(480, 280)
    out["Skin/ScoreLayer2X.png"] = score_layer_svg(380, 120)
    out["Skin/1550/ScoreLayer2X.png"] = score_layer_svg(570, 180)
    out["Skin/RadarBg.png"] = svg(380, 300, (
        '<defs><radialGradient id="r" cx="0.5" cy="0.48" r="0.5">'
        f'<stop offset="0" stop-color="{SLATE_LIGHT}" stop-opacity="0.55"/>'
        f'<stop offset="1" stop-color="{SLATE_LIGHT}" stop-opacity="0"/></radialGradient></defs>'
        '<ellipse cx="190" cy="145" rx="180" ry="145" fill="url(#r)"/>'))
    out["Skin/ScoreBg.png"] = svg(790, 228, panel_svg(790, 228, 12, 0.6))
    out["Skin/FeaturesBg.png"] = svg(147, 100, panel_svg(147, 100, 8, 0.85, SLATE_LIGHT))
    for i, width in enumerate(DIGIT_WIDTHS):
        out[f"Skin/N{i}.png"] = digit_svg(str(i), width, DIGIT_HEIGHT, DIGIT_BASELINE)
    out["Skin/NDot.png"] = dot_svg()
    for i in range(8):
        out[f"Skin/C{i}.png"] = spinner_svg(160, 8, i)
    out["Skin/Recording.png"] = svg(40, 40, (
        f'<circle cx="20" cy="20" r="17" fill="none" stroke="{SIGNAL_RED}" stroke-width="2.5"/>'
        f'<circle cx="20" cy="20" r="10" fill="{SIGNAL_RED}"/>'))
    out["Skin/Volume.png"] = volume_svg()
    out["Skin/Arrow.png"] = svg(24, 22, (
        f'<path d="M2 11 L22 2 L17 11 L22 20 Z" fill="{ACCENT}" stroke="#0B0A1A" '
        'stroke-width="1.5" stroke-linejoin="round"/>'))
    for name, kind in (("PU", "up"), ("PD", "down"), ("V", "wave")):
        out[f"Skin/{name}Wav.png"] = mark_svg(kind, 36, 22, 3)
        out[f"Skin/{name}Small.png"] = mark_svg(kind, 18, 12, 2)
    # The names of the small marks are UPSmall and DPSmall (not PUSmall).
    out["Skin/UPSmall.png"] = out.pop("Skin/PUSmall.png")
    out["Skin/DPSmall.png"] = out.pop("Skin/PDSmall.png")
    return out


def skin_pictures():
    out = {}
    dialog = (f'<defs>{gradient("d", "#26224A", "#17142F")}</defs>'
              '<rect x="1" y="1" width="{w}" height="{h}" rx="12" fill="url(#d)" '
              f'stroke="{RIM}" stroke-width="1.5"/>')
    out["Skin/Vokari/DialogWaiting/bg.png"] = svg(
        360, 90, dialog.format(w=358, h=88) + f'<rect x="14" y="86" width="332" height="2" '
        f'fill="{ACCENT}" fill-opacity="0.6"/>')
    out["Skin/Vokari/DialogWaiting/bg2.png"] = svg(
        300, 64, dialog.format(w=298, h=62) + f'<rect x="14" y="60" width="272" height="2" '
        f'fill="{ACCENT}" fill-opacity="0.6"/>')
    out["Skin/Vokari/DialogWaiting/pb_no.png"] = svg(300, 14, (
        '<rect x="0.5" y="2.5" width="299" height="9" rx="4.5" fill="#0B0A1A" '
        f'stroke="{SLATE_LIGHT}"/>'))
    out["Skin/Vokari/DialogWaiting/pb_color_no.png"] = svg(300, 14, (
        f'<defs>{gradient("f", ACCENT_DEEP, ACCENT, True)}</defs>'
        '<rect x="0.5" y="2.5" width="299" height="9" rx="4.5" fill="url(#f)"/>'))
    out["Skin/Vokari/Song/Empty.png"] = svg(64, 64, (
        f'<defs>{gradient("e", SLATE_LIGHT, SLATE)}</defs>'
        f'<rect x="1" y="1" width="62" height="62" rx="10" fill="url(#e)" stroke="{RIM}" '
        'stroke-opacity="0.6"/>' + read_glyph("music").replace("@INK@", ACCENT)))
    icon = (f'<defs>{gradient("a", "#3A3470", "#15122C")}</defs>'
            f'<rect x="8" y="8" width="240" height="240" rx="52" fill="url(#a)" '
            f'stroke="{ACCENT}" stroke-width="6"/>'
            f'<g transform="translate(32 28) scale(3)">'
            + read_glyph("mic").replace("@INK@", ACCENT) + '</g>')
    out["Skin/Vokari/Main/AppIcon.png"] = svg(256, 256, icon)
    out["Skin/Vokari/Main/AppIcon48.png"] = svg(48, 48, icon, view="0 0 256 256")
    return out


# ---- the main window's skin (Skin/Vokari) ----

# Pressable faces: (width, height, corner radius). Each gets a normal, "_over",
# "_down" and "_disabled" picture; "Accent" faces keep an amber rim when idle
# (the one action a row or dialog leads to), "Tab" faces are clear until
# hovered and amber when checked.
FACES = {
    "Button/Small": (100, 36, 8), "Button/SmallAccent": (100, 36, 8),
    "Button/Dialog": (120, 40, 8), "Button/DialogAccent": (120, 40, 8),
    "Button/Wide": (220, 44, 10),
    "Button/Index": (32, 32, 6), "Button/IndexWide": (52, 32, 6),
    "Button/SingerName": (176, 44, 8),
}
# Tab widths follow their longest text at 15 px bold (English is the widest).
TABS = {"Newest": 104, "Ranking": 96, "Singer": 100, "MyDownload": 140, "MyKTV": 164,
        "About": 88}
TAB_HEIGHT = 40
# Icon buttons: (width, height, glyph, radius); the glyph fills 60 % of the height.
ICON_BUTTONS = {
    "Main/Minimize": (32, 32, "minimize", 8), "Main/Close": (32, 32, "close", 8),
    "Main/Search": (44, 40, "search", 8), "Dialog/Close": (28, 28, "close", 7),
}
# The singer category tiles and their glyphs.
SINGER_TILES = {"Male": "singer_male", "Female": "singer_female", "All": "singer_all"}
TILE_W, TILE_H = 296, 240
MAIN_W, MAIN_H, HEADER_H = 1024, 680, 56
ROW_W, ROW_H = 952, 64
FACE_STATES = ("", "_over", "_down", "_disabled")


def face_look(state, accent=False):
    if state == "_disabled":
        return dict(top=DISABLED_FILL, bottom=DISABLED_FILL, rim=DISABLED_RIM, dash=True,
                    shine=False, ink=DISABLED_INK)
    if state in ("_down", "_checked"):
        return dict(top=ACCENT, bottom=ACCENT_DEEP, rim=ACCENT_LIGHT, dash=False, shine=False,
                    ink=INK_ON_ACCENT)
    if state == "_over":
        return dict(top="#4A5A82", bottom=SLATE_LIGHT, rim=ACCENT_LIGHT, dash=False, shine=True,
                    ink="#FFFFFF")
    return dict(top="#36426A", bottom="#232B47", rim=ACCENT if accent else RIM, dash=False,
                shine=True, ink=ACCENT if accent else INK)


def face_body(width, height, radius, look, ident="f"):
    dash = ' stroke-dasharray="4 3"' if look["dash"] else ""
    body = (f'<defs>{gradient(ident, look["top"], look["bottom"])}</defs>'
            f'<rect x="1" y="1" width="{width - 2}" height="{height - 2}" rx="{radius}" '
            f'fill="url(#{ident})" stroke="{look["rim"]}" stroke-width="1.5"{dash}/>')
    if look["shine"]:
        body += (f'<rect x="3" y="3" width="{width - 6}" height="{height * 0.42:.1f}" '
                 f'rx="{max(radius - 2, 2)}" fill="#FFFFFF" fill-opacity="0.08"/>')
    return body


def face_svg(width, height, radius, state, accent=False):
    return svg(width, height, face_body(width, height, radius, face_look(state, accent)))


def glyph_at(name, ink, x, y, size):
    """A 64-unit glyph scaled to size pixels with its top-left corner at (x, y)."""
    scale = size / 64
    return (f'<g transform="translate({x:.2f} {y:.2f}) scale({scale:.4f})">'
            + read_glyph(name).replace("@INK@", ink) + '</g>')


def icon_button_svg(width, height, glyph, radius, state):
    look = face_look(state)
    size = height * 0.9
    body = face_body(width, height, radius, look)
    shift = 1 if state == "_down" else 0
    return svg(width, height, body + glyph_at(glyph, look["ink"], (width - size) / 2,
                                               (height - size) / 2 + shift, size))


def tab_svg(width, state):
    look = face_look("_checked" if state == "_checked" else state)
    if state == "_over":
        look.update(top="#333D60", bottom="#2A3350", rim=SLATE_LIGHT)
    return svg(width, TAB_HEIGHT, face_body(width, TAB_HEIGHT, TAB_HEIGHT / 2 - 2, look))


def singer_tile_svg(glyph, state):
    look = face_look(state)
    body = face_body(TILE_W, TILE_H, 16, look)
    ink = look["ink"] if state in ("_down", "_disabled") else ACCENT
    disc = "#00000000" if state == "_down" else "#0B0A1A"
    body += f'<circle cx="{TILE_W / 2}" cy="96" r="62" fill="{disc}" fill-opacity="0.35"/>'
    return svg(TILE_W, TILE_H, body + glyph_at(glyph, ink, TILE_W / 2 - 56, 40, 112))


def main_background_svg():
    w, h = MAIN_W, MAIN_H
    body = (f'<defs>{gradient("stage", STAGE_TOP, STAGE_BOTTOM)}'
            f'{gradient("head", "#221E44", "#17142F")}'
            '<radialGradient id="spot" cx="0.5" cy="0" r="0.75">'
            f'<stop offset="0" stop-color="{SLATE_LIGHT}" stop-opacity="0.30"/>'
            f'<stop offset="1" stop-color="{SLATE_LIGHT}" stop-opacity="0"/></radialGradient>'
            f'<clipPath id="c"><rect width="{w}" height="{h}" rx="12"/></clipPath></defs>'
            f'<g clip-path="url(#c)"><rect width="{w}" height="{h}" fill="url(#stage)"/>'
            f'<rect y="{HEADER_H}" width="{w}" height="{h - HEADER_H}" fill="url(#spot)"/>'
            f'<rect width="{w}" height="{HEADER_H}" fill="url(#head)"/>'
            f'<rect y="{HEADER_H}" width="{w}" height="1" fill="{LINE}"/></g>'
            f'<rect x="0.75" y="0.75" width="{w - 1.5}" height="{h - 1.5}" rx="11.5" fill="none" '
            f'stroke="{RIM}" stroke-opacity="0.45" stroke-width="1.5"/>')
    return svg(w, h, body)


def dialog_svg(width, height, header=44):
    body = (f'<defs>{gradient("d", "#26224A", "#15122C")}</defs>'
            f'<rect x="1" y="1" width="{width - 2}" height="{height - 2}" rx="12" fill="url(#d)" '
            f'stroke="{RIM}" stroke-width="1.5"/>'
            f'<rect x="16" y="{header}" width="{width - 32}" height="1" fill="{LINE}"/>'
            f'<rect x="{width * 0.3}" y="{header}" width="{width * 0.4}" height="1" '
            f'fill="{ACCENT}" fill-opacity="0.55"/>')
    return svg(width, height, body)


def field_svg(width, height, disabled=False):
    fill, rim = ("#161427", DISABLED_RIM) if disabled else ("#0E0C20", SLATE_LIGHT)
    return svg(width, height, (
        f'<rect x="0.75" y="0.75" width="{width - 1.5}" height="{height - 1.5}" rx="8" '
        f'fill="{fill}" stroke="{rim}" stroke-width="1.5"/>'))


def row_svg(state):
    fill, rim, opacity = {"": (SURFACE, LINE, 0.55), "_over": (SLATE, SLATE_LIGHT, 0.9),
                          "_selected": (SLATE, ACCENT, 0.9)}[state]
    body = (f'<rect x="0.5" y="0.5" width="{ROW_W - 1}" height="{ROW_H - 1}" rx="10" '
            f'fill="{fill}" fill-opacity="{opacity}" stroke="{rim}"/>')
    if state == "_selected":
        body += f'<rect x="0" y="12" width="4" height="{ROW_H - 24}" rx="2" fill="{ACCENT}"/>'
    return svg(ROW_W, ROW_H, body)


def notice_svg(glyph, ink):
    """The picture of an empty or failed page: a glyph in a soft disc."""
    body = (f'<circle cx="48" cy="48" r="46" fill="{SLATE}" fill-opacity="0.6" stroke="{LINE}" '
            'stroke-width="2"/>')
    return svg(96, 96, body + glyph_at(glyph, ink, 16, 16, 64))


def main_window_pictures():
    out = {}
    root = "Skin/Vokari/"
    for name, (w, h, r) in FACES.items():
        for state in FACE_STATES:
            out[f"{root}{name}{state}.png"] = face_svg(w, h, r, state, "Accent" in name)
    for name, width in TABS.items():
        for state in ("_over", "_down", "_checked"):
            out[f"{root}Tab/{name}{state}.png"] = tab_svg(width, state)
    for name, (w, h, glyph, r) in ICON_BUTTONS.items():
        for state in FACE_STATES:
            out[f"{root}{name}{state}.png"] = icon_button_svg(w, h, glyph, r, state)
    for name, glyph in SINGER_TILES.items():
        for state in FACE_STATES:
            out[f"{root}Singer/{name}{state}.png"] = singer_tile_svg(glyph, state)
    for state in ("", "_over", "_selected"):
        out[f"{root}List/Row{state}.png"] = row_svg(state)
    out[f"{root}List/ScrollBg.png"] = svg(8, 120, (
        f'<rect x="1" y="0.5" width="6" height="119" rx="3" fill="#0B0A1A" stroke="{LINE}"/>'))
    for state, colour in (("", RIM), ("_over", ACCENT_LIGHT), ("_down", ACCENT)):
        out[f"{root}List/ScrollThumb{state}.png"] = svg(8, 60, (
            f'<rect x="0.5" y="0.5" width="7" height="59" rx="3.5" fill="{colour}"/>'))
    out[f"{root}Tab/Bar.png"] = svg(720, 48, (
        f'<rect x="0.5" y="0.5" width="719" height="47" rx="23.5" fill="#0E0C20" '
        f'fill-opacity="0.6" stroke="{LINE}"/>'))
    out[f"{root}Main/bg.png"] = main_background_svg()
    out[f"{root}Main/Field.png"] = field_svg(200, 40)
    out[f"{root}Main/Field_disabled.png"] = field_svg(200, 40, True)
    out[f"{root}Main/Exception.png"] = svg(976, 448, (
        f'<rect x="0.5" y="0.5" width="975" height="447" rx="14" fill="#15122C" '
        f'stroke="{LINE}"/>'))
    for name, glyph, ink in (("Network", "network_off", ACCENT), ("Server", "server_busy", ACCENT),
                             ("Download", "download", RIM), ("KTV", "mic", RIM),
                             ("Songs", "music", RIM), ("Search", "search", RIM)):
        out[f"{root}Main/Notice{name}.png"] = notice_svg(glyph, ink)
    out[f"{root}Main/ImgBR.png"] = svg(132, 16, "".join(
        f'<rect x="{i * 6}" y="{16 - hgt}" width="4" height="{hgt}" rx="1.5" fill="{ACCENT}" '
        f'fill-opacity="{0.35 + 0.04 * (i % 5)}"/>'
        for i, hgt in enumerate([4, 8, 12, 7, 14, 10, 5, 9, 13, 16, 11, 6, 8, 12, 15, 9, 4, 7,
                                 11, 14, 8, 5])))
    out[f"{root}Dialog/MessageBox.png"] = dialog_svg(440, 240)
    out[f"{root}Dialog/Update.png"] = dialog_svg(480, 380)
    out[f"{root}Dialog/List.png"] = field_svg(432, 176)
    return out


def render(svg_text, target, work, keep_svg):
    os.makedirs(os.path.dirname(target), exist_ok=True)
    source = os.path.join(work, "picture.svg")
    with open(source, "w", encoding="utf-8") as f:
        f.write(svg_text)
    subprocess.run(["rsvg-convert", "-f", "png", "-o", target, source], check=True)
    if keep_svg:
        shutil.copyfile(source, os.path.splitext(target)[0] + ".svg")


def waiting_gif(target, work):
    """Twelve frames of the small spinner on the waiting dialog's own colour."""
    os.makedirs(os.path.dirname(target), exist_ok=True)
    for i in range(12):
        render(spinner_svg(40, 12, i, background="#1E1B3C"),
               os.path.join(work, f"frame{i:02d}.png"), work, False)
    subprocess.run(["ffmpeg", "-v", "error", "-y", "-framerate", "12", "-i",
                    os.path.join(work, "frame%02d.png"), "-filter_complex",
                    "split[a][b];[a]palettegen=max_colors=64[p];[b][p]paletteuse=dither=none",
                    "-loop", "0", target], check=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", required=True, help="program folder")
    parser.add_argument("--keep-svg", action="store_true", help="write each SVG beside its PNG")
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as work:
        pictures = karaoke_pictures()
        pictures.update(skin_pictures())
        pictures.update(main_window_pictures())
        for path, text in sorted(pictures.items()):
            render(text, os.path.join(args.out, path), work, args.keep_svg)
        waiting_gif(os.path.join(args.out, "Skin/Vokari/Main/Waiting.gif"), work)
    print(f"{len(pictures) + 1} pictures drawn into {args.out}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
