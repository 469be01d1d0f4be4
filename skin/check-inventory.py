#!/usr/bin/env python3
"""Checks a built program folder against the skin's inventory.

    check-inventory.py --inventory skin/inventory.txt --folder PROGRAM_FOLDER

Every picture of the inventory must exist in the folder as a PNG or GIF of
non-zero size, and the pictures of one karaoke button must share one size (a
state change must not make the button jump). Every text key must have a
non-empty text in each culture's *.xaml files, and every caption key a
non-empty text in section STRING of each karaoke caption file. Every markup
document must exist and be well-formed XML, and every control of the
inventory must be named in its document or in the item templates that the
document's lists name ("ItemStyle", "TitleStyle"). How the documents build
(attributes, pictures, keys) is checked by `vokari-cli skin check`.
Prints each fault and exits 1 when there is one.
"""
import argparse
import glob
import os
import re
import struct
import sys
import xml.etree.ElementTree as ElementTree

CULTURES = ("en-US", "zh-CN", "zh-TW")
CAPTION_FILES = ("OndwickEnu.dll", "OndwickChs.dll", "OndwickCht.dll")
BUTTON_STATES = ("_down", "_disabled", "_over")


def read_inventory(path):
    entries = {}
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            fields = line.split()
            entries.setdefault(fields[0], []).append((number, fields[1:]))
    return entries


def picture_size(path):
    """(width, height) of a PNG or GIF file, or None when it is neither."""
    with open(path, "rb") as f:
        head = f.read(32)
    if head.startswith(b"\x89PNG\r\n\x1a\n") and head[12:16] == b"IHDR":
        return struct.unpack(">II", head[16:24])
    if head[:6] in (b"GIF87a", b"GIF89a"):
        return struct.unpack("<HH", head[6:10])
    return None


def check_pictures(entries, folder, faults):
    sizes = {}
    for number, (path,) in entries:
        full = os.path.join(folder, path)
        if not os.path.isfile(full):
            faults.append(f"line {number}: picture {path} is missing")
            continue
        size = picture_size(full)
        if not size or 0 in size:
            faults.append(f"line {number}: picture {path} is not a PNG or GIF with a size")
            continue
        sizes[path] = size
    for path, size in sizes.items():
        stem = path[:-4]
        for state in BUTTON_STATES:
            other = sizes.get(stem + state + ".png")
            if other and other != size:
                faults.append(f"{stem}{state}.png is {other}, {path} is {size}")


def culture_texts(folder, culture):
    texts = {}
    pattern = re.compile(r'x:Key="([^"]+)"\s*>([^<]*)<')
    for name in sorted(glob.glob(os.path.join(folder, "lang", culture, "*.xaml"))):
        with open(name, encoding="utf-8") as f:
            texts.update(pattern.findall(f.read()))
    return texts


def caption_texts(path):
    texts, in_section = {}, False
    with open(path, encoding="utf-8-sig") as f:
        for line in f:
            line = line.strip()
            if line.startswith("["):
                in_section = line.upper() == "[STRING]"
            elif in_section and "=" in line and not line.startswith(";"):
                key, text = line.split("=", 1)
                texts[key] = text
    return texts


SKIN = os.path.join("Skin", "Vokari")
TEMPLATE_ATTRIBUTES = ("ItemStyle", "TitleStyle")


def read_document(folder, name):
    """The element tree of a markup document of the skin, or None."""
    path = os.path.join(folder, SKIN, name)
    try:
        return ElementTree.parse(path).getroot()
    except (OSError, ElementTree.ParseError):
        return None


def check_documents(entries, folder, faults):
    for number, (name,) in entries:
        if not os.path.isfile(os.path.join(folder, SKIN, name)):
            faults.append(f"line {number}: document {name} is missing")
        elif read_document(folder, name) is None:
            faults.append(f"line {number}: document {name} is not well-formed")


def control_names(folder, name, seen=None):
    """The names a document gives its controls, with those of the item and
    title templates its lists build rows from."""
    seen = set() if seen is None else seen
    if name in seen:
        return set()
    seen.add(name)
    root = read_document(folder, name)
    if root is None:
        return set()
    names = set()
    for element in root.iter():
        if element.get("Name"):
            names.add(element.get("Name"))
        for attribute in TEMPLATE_ATTRIBUTES:
            if element.get(attribute):
                names |= control_names(folder, element.get(attribute) + ".cml", seen)
    return names


def check_controls(entries, folder, faults):
    cache = {}
    for number, (control, document) in entries:
        if document not in cache:
            cache[document] = control_names(folder, document)
        if control not in cache[document]:
            faults.append(f"line {number}: control {control} is not named in {document}")


def check_texts(entries, folder, faults):
    for culture in CULTURES:
        texts = culture_texts(folder, culture)
        for number, (key,) in entries:
            if not texts.get(key, "").strip():
                faults.append(f"line {number}: text {key} is missing in {culture}")


def check_captions(entries, folder, faults):
    for name in CAPTION_FILES:
        path = os.path.join(folder, "lang", name)
        if not os.path.isfile(path):
            faults.append(f"caption file lang/{name} is missing")
            continue
        texts = caption_texts(path)
        for number, (key,) in entries:
            if not texts.get(key, "").strip():
                faults.append(f"line {number}: caption {key} is missing in {name}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--inventory", required=True)
    parser.add_argument("--folder", required=True, help="the built program folder")
    args = parser.parse_args()
    entries = read_inventory(args.inventory)
    faults = []
    check_documents(entries.get("document", []), args.folder, faults)
    check_controls(entries.get("control", []), args.folder, faults)
    check_pictures(entries.get("picture", []), args.folder, faults)
    check_texts(entries.get("text", []), args.folder, faults)
    check_captions(entries.get("caption", []), args.folder, faults)
    for fault in faults:
        print(fault)
    counts = ", ".join(f"{len(v)} {k}" for k, v in sorted(entries.items()))
    print(f"{'FAILED' if faults else 'OK'}: {len(faults)} faults; inventory: {counts}")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
