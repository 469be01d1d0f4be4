#!/usr/bin/env python3
"""Lays rendered markup documents over each other as the main window shows
them, for looking at a page in its place.

    compose-window.py --screens DIR --culture CULTURE

Reads DIR/<Document>.<culture>.png (as scripts/render-skin.sh writes them)
and writes DIR/Window-<Page>.<culture>.png: the main window, the catalogue
browser in its frame, the page in the browser's frame, and a few rows built
from the page's item template where the program would list songs.
"""
import argparse
import base64
import os
import struct
import subprocess
import sys
import tempfile

WINDOW = (1024, 680)
BROWSER_AT = (0, 56)     # the catalogue browser in the main window
PAGE_AT = (24, 120)      # a page in the browser
LIST_TOP = 80            # the song list's top in a page
ROW_STEP = 68            # row height and gap
SUB_PAGE_AT = (24, 216)  # a page inside the singer list's own frame

# page: (rows template, number of rows, sub-page)
PAGES = {
    "Newest": ("SongItem", 6, None),
    "Ranking": ("SongItem", 6, None),
    "SingerSongList": ("SongItem", 6, None),
    "MyDownload": ("DownloadItem", 4, None),
    "MyKTV": ("KTVItem", 3, None),
    "Singer": (None, 0, None),
    "SingerList": (None, 0, "SingerGroup"),
    "About": (None, 0, None),
}


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    return struct.unpack(">II", head[16:24])


def layer(path, x, y):
    width, height = png_size(path)
    with open(path, "rb") as f:
        data = base64.b64encode(f.read()).decode("ascii")
    return (f'<image x="{x}" y="{y}" width="{width}" height="{height}" '
            f'href="data:image/png;base64,{data}"/>')


def singer_rows(screens, culture, x, y):
    """One group head and two rows of singer buttons."""
    title = os.path.join(screens, f"SingerGroupTitle.{culture}.png")
    item = os.path.join(screens, f"SingerItem.{culture}.png")
    layers = [layer(title, x, y)]
    for row in range(2):
        for column in range(5):
            layers.append(layer(item, x + column * 184, y + 48 + row * 52))
    return layers


def compose(screens, culture, page, template, rows, sub_page):
    path = lambda name: os.path.join(screens, f"{name}.{culture}.png")
    layers = [layer(path("MainWindow"), 0, 0), layer(path("SongList"), *BROWSER_AT),
              layer(path(page), *PAGE_AT)]
    for i in range(rows):
        layers.append(layer(path(template), PAGE_AT[0], PAGE_AT[1] + LIST_TOP + i * ROW_STEP))
    if sub_page:
        layers.append(layer(path(sub_page), *SUB_PAGE_AT))
        layers += singer_rows(screens, culture, *SUB_PAGE_AT)
    width, height = WINDOW
    document = (f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}">'
                + "".join(layers) + "</svg>\n")
    with tempfile.NamedTemporaryFile("w", suffix=".svg", delete=False) as f:
        f.write(document)
    try:
        subprocess.run(["rsvg-convert", "-f", "png", "-o",
                        os.path.join(screens, f"Window-{page}.{culture}.png"), f.name],
                       check=True)
    finally:
        os.unlink(f.name)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--screens", required=True)
    parser.add_argument("--culture", required=True)
    args = parser.parse_args()
    for page, (template, rows, sub_page) in PAGES.items():
        compose(args.screens, args.culture, page, template, rows, sub_page)
    return 0


if __name__ == "__main__":
    sys.exit(main())
