#!/usr/bin/env python3
"""Lays the skin's rendered pictures out on one sheet, for looking at them.

    contact-sheet.py --folder PROGRAM_FOLDER --out SHEET.png

The karaoke buttons form a table (one row per button, one column per state);
the other pictures follow in reading order, the large ones scaled down, each
with its path below it. The sheet is an SVG with the pictures embedded,
rendered with rsvg-convert.
"""
import argparse
import base64
import os
import struct
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import generate  # noqa: E402  (the button names and states)

SHEET_WIDTH = 1400
BACKGROUND = "#0F0D22"
LABEL = "#C9D0E0"


def png_size(path):
    """Width and height of a PNG or GIF file."""
    with open(path, "rb") as f:
        head = f.read(24)
    if head.startswith(b"GIF"):
        return struct.unpack("<HH", head[6:10])
    return struct.unpack(">II", head[16:24])


def image(path, x, y, width, height):
    with open(path, "rb") as f:
        data = base64.b64encode(f.read()).decode("ascii")
    kind = "gif" if path.endswith(".gif") else "png"
    return (f'<image x="{x}" y="{y}" width="{width}" height="{height}" '
            f'href="data:image/{kind};base64,{data}"/>')


def text(x, y, content, size=13, anchor="start", colour=LABEL, weight="normal"):
    return (f'<text x="{x}" y="{y}" font-family="{generate.FONT}" font-size="{size}" '
            f'font-weight="{weight}" fill="{colour}" text-anchor="{anchor}">{content}</text>')


def button_table(folder, top):
    parts = [text(20, top + 24, "Karaoke buttons: normal, _down (pressed), _disabled, _over "
                  "(hover)", 18, weight="bold")]
    column = 80
    y = top + 44
    names = list(generate.BUTTONS)
    half = (len(names) + 1) // 2
    for index, base in enumerate(names):
        x0 = 20 if index < half else SHEET_WIDTH // 2 + 10
        row_y = y + (index % half) * 76
        parts.append(text(x0, row_y + 36, base, 14))
        for k, state in enumerate(generate.STATES):
            path = os.path.join(folder, f"Skin/{base}{state}.png")
            w, h = png_size(path)
            cx = x0 + 150 + k * column
            parts.append(image(path, cx, row_y + (64 - h) / 2, w, h))
    return parts, y + half * 76 + 10


def flow(folder, paths, top, max_height=200, title=None):
    parts = []
    if title:
        parts.append(text(20, top + 24, title, 18, weight="bold"))
        top += 40
    x, y, row_height = 20, top, 0
    for rel in paths:
        path = os.path.join(folder, rel)
        w, h = png_size(path)
        scale = min(1.0, max_height / h, (SHEET_WIDTH - 40) / w)
        sw, sh = w * scale, h * scale
        label = rel.replace("Skin/Vokari/", "").replace("Skin/", "")
        suffix = f" ({w}×{h})" if scale < 1.0 else ""
        # Room for the label too (12 px text is about 6.5 px a character).
        box = max(sw, 150, 6.5 * len(label + suffix))
        if x + box > SHEET_WIDTH - 20:
            x, y, row_height = 20, y + row_height + 34, 0
        parts.append(f'<rect x="{x - 1}" y="{y - 1}" width="{sw + 2}" height="{sh + 2}" '
                     'fill="none" stroke="#343B5C" stroke-dasharray="3 3"/>')
        parts.append(image(path, x, y, sw, sh))
        parts.append(text(x, y + sh + 16, label + suffix, 12))
        x += box + 24
        row_height = max(row_height, sh)
    return parts, y + row_height + 40


def panel_preview(folder, top):
    """The bottom of the 1024-pixel karaoke window with its controls in place,
    to judge the pictures together (the window decides the real positions)."""
    parts = [text(20, top + 24, "Control panel preview, 1024 layout (hover on the key-up "
                  "button, effect switched on, microphone disabled)", 18, weight="bold")]
    y0 = top + 40
    frame = os.path.join(folder, "Skin/frame.png")
    parts.append(f'<svg x="20" y="{y0}" width="1024" height="150" viewBox="0 530 1024 150">'
                 + image(frame, 0, 0, 1024, 680) + "</svg>")
    panel = y0 + 150 - 90

    def put(name, x, caption=None):
        path = os.path.join(folder, f"Skin/{name}.png")
        w, h = png_size(path)
        cy = panel + 38
        parts.append(image(path, 20 + x, cy - h / 2, w, h))
        if caption:
            parts.append(text(20 + x + w / 2, panel + 84, caption, 14, "middle", "#FFFFFF"))

    put("play", 24, "Play")
    put("stop", 100, "Stop")
    parts.append(text(20 + 175, panel + 43, "01:23", 17, colour="#FFFFFF"))
    bar_x = 20 + 225
    for name, width in (("progressbar_bg", 360), ("progressbar", 150)):
        parts.append(f'<svg x="{bar_x}" y="{panel + 31}" width="{width}" height="14" '
                     f'viewBox="0 0 {width} 14" preserveAspectRatio="none">'
                     + image(os.path.join(folder, f"Skin/{name}.png"), 0, 0, 480, 14) + "</svg>")
    parts.append(image(os.path.join(folder, "Skin/progressbar_thumb.png"), bar_x + 138,
                       panel + 26, 24, 24))
    parts.append(text(bar_x + 372, panel + 43, "03:45", 17, colour="#FFFFFF"))
    put("pitch_down", 660)
    parts.append(text(20 + 730, panel + 48, "+2", 26, "middle", "#FFFFFF"))
    put("pitch_up_over", 752)
    parts.append(text(20 + 730, panel + 84, "Key", 14, "middle", "#FFFFFF"))
    put("soundeffect_on", 820)
    put("music", 890)
    put("mic_disabled", 950)
    return parts, y0 + 170


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--folder", required=True, help="program folder with the pictures")
    parser.add_argument("--out", required=True)
    args = parser.parse_args()
    folder = args.folder
    parts, y = button_table(folder, 10)
    more, y = panel_preview(folder, y)
    parts += more
    small = ["Skin/progressbar_bg.png", "Skin/progressbar.png", "Skin/progressbar_thumb.png",
             "Skin/progressbar_thumb2.png", "Skin/Recording.png", "Skin/Volume.png",
             "Skin/Arrow.png", "Skin/PUWav.png", "Skin/PDWav.png", "Skin/VWav.png",
             "Skin/UPSmall.png", "Skin/DPSmall.png", "Skin/VSmall.png", "Skin/FeaturesBg.png"]
    more, y = flow(folder, small, y, title="Progress bar, graph marks, gauges")
    parts += more
    digits = [f"Skin/N{i}.png" for i in range(10)] + ["Skin/NDot.png"]
    digits += [f"Skin/C{i}.png" for i in range(8)]
    more, y = flow(folder, digits, y, 110, "Score digits and the analysis animation")
    parts += more
    panels = ["Skin/img28-1.png", "Skin/1550/img28-1.png", "Skin/TotalScoreBg.png",
              "Skin/1550/TotalScoreBg.png", "Skin/RadarBg.png", "Skin/ScoreBg.png",
              "Skin/ScoreLayer2X.png", "Skin/1550/ScoreLayer2X.png"]
    more, y = flow(folder, panels, y, 170, "Result view panels")
    parts += more
    frames = ["Skin/frame.png", "Skin/1550/frame.png"]
    more, y = flow(folder, frames, y, 300, "Karaoke window backgrounds (scaled)")
    parts += more
    app = ["Skin/Vokari/DialogWaiting/bg.png", "Skin/Vokari/DialogWaiting/bg2.png",
           "Skin/Vokari/DialogWaiting/pb_no.png", "Skin/Vokari/DialogWaiting/pb_color_no.png",
           "Skin/Vokari/Main/Waiting.gif", "Skin/Vokari/Song/Empty.png",
           "Skin/Vokari/Main/AppIcon.png", "Skin/Vokari/Main/AppIcon48.png"]
    more, y = flow(folder, app, y, 128, "Main window: waiting dialog, song placeholder, icon")
    parts += more
    faces = [f"Skin/Vokari/{name}{state}.png" for name in generate.FACES
             for state in generate.FACE_STATES]
    faces += [f"Skin/Vokari/Tab/{name}{state}.png" for name in generate.TABS
              for state in ("_over", "_down", "_checked")]
    faces += [f"Skin/Vokari/{name}{state}.png" for name in generate.ICON_BUTTONS
              for state in generate.FACE_STATES]
    more, y = flow(folder, faces, y, 60, "Main window: button faces (normal, _over, _down, "
                   "_disabled; tabs _over, _down, _checked)")
    parts += more
    tiles = [f"Skin/Vokari/Singer/{name}{state}.png" for name in generate.SINGER_TILES
             for state in generate.FACE_STATES]
    more, y = flow(folder, tiles, y, 120, "Main window: singer category tiles")
    parts += more
    others = [f"Skin/Vokari/List/Row{state}.png" for state in ("", "_over", "_selected")]
    others += ["Skin/Vokari/List/ScrollBg.png", "Skin/Vokari/List/ScrollThumb.png",
               "Skin/Vokari/List/ScrollThumb_over.png", "Skin/Vokari/List/ScrollThumb_down.png",
               "Skin/Vokari/Main/Field.png", "Skin/Vokari/Main/Field_disabled.png",
               "Skin/Vokari/Main/ImgBR.png"]
    others += [f"Skin/Vokari/Main/Notice{n}.png"
               for n in ("Network", "Server", "Download", "KTV", "Songs", "Search")]
    others += ["Skin/Vokari/Main/bg.png", "Skin/Vokari/Main/Exception.png",
               "Skin/Vokari/Dialog/MessageBox.png", "Skin/Vokari/Dialog/Update.png",
               "Skin/Vokari/Dialog/List.png"]
    more, y = flow(folder, others, y, 200, "Main window: rows, scroll bar, fields, notices, "
                   "backgrounds (scaled)")
    parts += more
    sheet = (f'<svg xmlns="http://www.w3.org/2000/svg" width="{SHEET_WIDTH}" height="{int(y)}">'
             f'<rect width="100%" height="100%" fill="{BACKGROUND}"/>' + "".join(parts) + "</svg>")
    with tempfile.TemporaryDirectory() as work:
        source = os.path.join(work, "sheet.svg")
        with open(source, "w", encoding="utf-8") as f:
            f.write(sheet)
        subprocess.run(["rsvg-convert", "-f", "png", "-o", args.out, source], check=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
