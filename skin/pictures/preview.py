#!/usr/bin/env python3
"""Renders the skin's documents as the running program puts them together,
for looking at them: the main window with the catalogue browser and one page
in their frames, a notice panel over a page, each layout of the message box
and both forms of the update offer.

    preview.py --cli VOKARI_CLI --skin SKIN_FOLDER --culture CULTURE --out DIR

The program fills the frames and chooses the layouts at run time; here a
temporary copy of the skin has each frame replaced by the page it would show
(an "Embed" of that page) and the hidden panels of a layout made visible,
and `vokari-cli skin render` draws the result. The documents that are not
windows are drawn on the stage's gradient, each as DIR/<Document>. Writes
DIR/Window-<Page>,
DIR/Window-Notice-<Panel>, DIR/DialogMessageBox-Style<N> and
DIR/DialogVersionUpdate-{Offer,Forced}, each .<culture>.png.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

# page: (rows template, number of sample rows, page inside the page's frame)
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
# the tab the browser checks for each page
TABS = {"Newest": "Newest", "Ranking": "Ranking", "Singer": "Singer", "SingerList": "Singer",
        "MyDownload": "MyDownload", "MyKTV": "MyKTV", "About": "About"}
# notice panel: the page below it
NOTICES = {"ExceptionNetwork": "Newest", "ExceptionMyKTV": "MyKTV",
           "ExceptionMyDownload2": "MyDownload"}
ROW_STEP = 68
# message box layout: the buttons it shows
MESSAGE_BUTTONS = {1: ("BtnClose",), 2: ("BtnYes", "BtnNo"), 3: ("BtnYes", "BtnNo"),
                   4: ("BtnClose",)}
# the update offer: the buttons it shows (a forced update has no choice and
# no close button)
UPDATE_BUTTONS = {"Offer": ("BtnYes", "BtnNo", "BtnWinClose"), "Forced": ("BtnClose",)}


def read(skin, name):
    with open(os.path.join(skin, name + ".cml"), encoding="utf-8") as f:
        return f.read()


def write(skin, name, text):
    with open(os.path.join(skin, name + ".cml"), "w", encoding="utf-8") as f:
        f.write(text)


def fill_frame(text, page):
    """The "FrameContent" embed of a document now embeds page."""
    replaced = text.replace('<Embed Name="FrameContent"', f'<Embed Name="{page}"')
    assert replaced != text, "no FrameContent"
    return replaced


def sample_rows(text, template, rows):
    """The song list replaced by rows built from its item template."""
    match = re.search(r'<ListCtrl2 Name="ResourceList" Left="(\d+)" Top="(\d+)"[^>]*/>', text)
    assert match, "no ResourceList"
    left, top = int(match.group(1)), int(match.group(2))
    embeds = "\n".join(
        f'  <Embed Name="{template}" Left="{left}" Top="{top + i * ROW_STEP}" Width="952" '
        f'Height="64"/>' for i in range(rows))
    return text[:match.start()] + embeds + text[match.end():]


def show(text, name, visible=True):
    """The element named name shown (or hidden)."""
    pattern = re.compile(rf'(<\w+ Name="{re.escape(name)}"[^>]*?)( Visibility="Hidden")?(/?>)')
    value = "" if visible else ' Visibility="Hidden"'
    replaced, count = pattern.subn(lambda m: m.group(1) + value + m.group(3), text, count=1)
    assert count == 1, name
    return replaced


# Documents that are not windows, with the size their host gives them: drawn
# on the stage's gradient, as they appear in the program.
STAGED = {
    "SongList": (1024, 600), "Newest": (976, 536), "Ranking": (976, 536),
    "Singer": (976, 536), "SingerList": (976, 536), "SingerSongList": (976, 536),
    "MyDownload": (976, 536), "MyKTV": (976, 536), "About": (976, 536),
    "SingerGroup": (976, 440), "SingerAll": (976, 440), "SongItem": (952, 64),
    "DownloadItem": (952, 64), "KTVItem": (952, 64), "SingerItem": (176, 44),
    "SingerGroupTitle": (952, 40),
}


def stage(document, width, height):
    """A window of the given size holding only the stage's gradient and the
    document (the window's handler places it)."""
    return (f'<Window Name="MainWindow" Width="{width}" Height="{height}">'
            f'<Shape Left="0" Top="0" Width="{width}" Height="{height}" Fill="Gradient" '
            'Gradient.StartPoint="0,0" Gradient.EndPoint="0,1" '
            'Gradient.Stops="0,#1B1836;1,#0F0D22"/>'
            f'<Embed Name="{document}" Left="0" Top="0" Width="{width}" Height="{height}"/>'
            '</Window>\n')


def render(cli, skin, culture, document, out):
    subprocess.run([cli, "skin", "render", document, "--skin", skin, "--culture", culture,
                    "--handler-stubs", "--out", out], check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)


def sample_groups(text):
    """The singer groups replaced by two groups of sample singers."""
    match = re.search(r'<GroupListCtrl Name="GroupSingers"[^>]*/>', text)
    assert match, "no GroupSingers"
    embeds, top = [], 0
    for rows in (2, 1):
        embeds.append(f'<Embed Name="SingerGroupTitle" Left="0" Top="{top}" Width="952" '
                      'Height="40"/>')
        top += 48
        for row in range(rows):
            embeds += [f'<Embed Name="SingerItem" Left="{column * 184}" Top="{top}" Width="176" '
                       'Height="44"/>' for column in range(5)]
            top += 52
        top += 16
    return text[:match.start()] + "\n  ".join(embeds) + text[match.end():]


def sample_changes(text):
    """The list of changes holds a few lines (texts of the language)."""
    match = re.search(r'(<ListBox Name="ListContent"[^>]*?)/>', text)
    assert match, "no ListContent"
    items = "".join(f'<ListBoxItem Name="Change{i}" Content="{key}"/>' for i, key in
                    enumerate(("ml_Tab_MyKTV", "ml_Singer_All", "ml_Song_Search_Result",
                               "ml_Exception_SongList_Text")))
    return text[:match.start()] + match.group(1) + ">" + items + "</ListBox>" + text[match.end():]


def check_tab(text, page):
    """The page's tab drawn as the program checks it: its checked face and
    ink (a button's checked state is not a markup attribute)."""
    tab = TABS.get(page)
    if not tab:
        return text
    old = f'<Button Name="Btn{tab}" Style="Tab{tab}"'
    assert old in text, tab
    return text.replace(old, f'{old} Image.Normal="Tab\\{tab}_checked.png" Foreground="#1A1730"')


def prepare_window(skin, original, page):
    """MainWindow shows the browser, the browser shows page with sample rows."""
    write(skin, "MainWindow", fill_frame(read(original, "MainWindow"), "SongList"))
    write(skin, "SongList", check_tab(fill_frame(read(original, "SongList"), page), page))
    template, rows, sub_page = PAGES[page]
    text = read(original, page)
    if template:
        text = sample_rows(text, template, rows)
    if sub_page:
        text = fill_frame(text, sub_page)
        if sub_page == "SingerGroup":
            write(skin, sub_page, sample_groups(read(original, sub_page)))
    write(skin, page, text)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--cli", required=True)
    parser.add_argument("--skin", required=True)
    parser.add_argument("--culture", required=True)
    parser.add_argument("--out", required=True)
    args = parser.parse_args()
    original = os.path.abspath(args.skin)
    out = lambda name: os.path.abspath(os.path.join(args.out, f"{name}.{args.culture}.png"))
    with tempfile.TemporaryDirectory() as work:
        skin = os.path.join(work, "Skin", "Vokari")
        # The language folder lies two levels above the skin folder.
        os.symlink(os.path.join(os.path.dirname(os.path.dirname(original)), "lang"),
                   os.path.join(work, "lang"))
        for page in PAGES:
            shutil.rmtree(skin, ignore_errors=True)
            shutil.copytree(original, skin)
            prepare_window(skin, original, page)
            render(args.cli, skin, args.culture, "MainWindow", out(f"Window-{page}"))
        for document, (width, height) in STAGED.items():
            shutil.rmtree(skin, ignore_errors=True)
            shutil.copytree(original, skin)
            write(skin, "PreviewStage", stage(document, width, height))
            render(args.cli, skin, args.culture, "PreviewStage", out(document))
        for panel, page in NOTICES.items():
            shutil.rmtree(skin, ignore_errors=True)
            shutil.copytree(original, skin)
            prepare_window(skin, original, page)
            text = show(read(skin, "MainWindow"), "PanelException")
            write(skin, "MainWindow", show(text, panel))
            render(args.cli, skin, args.culture, "MainWindow", out(f"Window-Notice-{panel}"))
        for style, buttons in MESSAGE_BUTTONS.items():
            shutil.rmtree(skin, ignore_errors=True)
            shutil.copytree(original, skin)
            text = read(original, "DialogMessageBox")
            for n in MESSAGE_BUTTONS:
                text = show(text, f"Style{n}", n == style)
            for button in ("BtnClose", "BtnYes", "BtnNo"):
                text = show(text, button, button in buttons)
            write(skin, "DialogMessageBox", text)
            render(args.cli, skin, args.culture, "DialogMessageBox",
                   out(f"DialogMessageBox-Style{style}"))
        for kind, buttons in UPDATE_BUTTONS.items():
            shutil.rmtree(skin, ignore_errors=True)
            shutil.copytree(original, skin)
            text = sample_changes(read(original, "DialogVersionUpdate"))
            for button in ("BtnClose", "BtnYes", "BtnNo", "BtnWinClose"):
                text = show(text, button, button in buttons)
            write(skin, "DialogVersionUpdate", text)
            render(args.cli, skin, args.culture, "DialogVersionUpdate",
                   out(f"DialogVersionUpdate-{kind}"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
