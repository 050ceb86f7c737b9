#!/usr/bin/env python3
"""Checks that every source file's "Index of this file" lists its sections as they stand.

A long file opens with an index of its `[SECTION]` banners; this compares that list with the banners
in the body, in order, and names each file where they differ. An entry is its section's name, to the
letter, and may add what the section holds after ": " or in brackets.
Usage: scripts/check_indexes.py [ROOT]   (ROOT: the source tree, the repository by default)
Exits 1 when an index and its sections differ.
"""
import pathlib
import re
import sys

FOLDERS = ("sim", "app", "tools", "tests", "bench")
INDEX_LINE = re.compile(r"^//\s+\[SECTION\]\s*(.*?)\s*$")
BANNER = re.compile(r"^\s*//\s*\[SECTION\]\s*(.*?)\s*$")


def index_and_sections(text):
    lines = text.splitlines()
    start = next((i for i, line in enumerate(lines) if "Index of this file" in line), None)
    if start is None:
        return None, None
    index, i = [], start + 1
    while i < len(lines) and lines[i].startswith("//"):
        m = INDEX_LINE.match(lines[i])
        if m:
            index.append(m.group(1))
        elif index and lines[i].strip() not in ("//",) and not lines[i].startswith("//  "):
            break
        i += 1
    sections = [m.group(1) for line in lines[i:] if (m := BANNER.match(line))]
    return index, sections


def same(entry, section):
    """An index entry names its section, and may add what is in it after a colon or in brackets."""
    return entry == section or entry.startswith(section + ": ") or entry.startswith(section + " (")


def matches(index, sections):
    return len(index) == len(sections) and all(same(e, s) for e, s in zip(index, sections))


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent)
    faults = 0
    for folder in FOLDERS:
        for path in sorted((root / folder).rglob("*")):
            if path.suffix not in (".cpp", ".hpp", ".h", ".cc"):
                continue
            index, sections = index_and_sections(path.read_text(encoding="utf-8", errors="replace"))
            if index is None or matches(index, sections):
                continue
            faults += 1
            rel = path.relative_to(root)
            print(f"{rel}: its index does not list its sections as they stand")
            for name in index:
                if not any(same(name, s) for s in sections):
                    print(f"  listed, no such section: {name}")
            for name in sections:
                if not any(same(e, name) for e in index):
                    print(f"  section not listed: {name}")
            if len(index) == len(sections) and all(any(same(e, s) for s in sections) for e in index):
                print("  the same sections, in another order")
    if faults:
        print(f"{faults} file(s) with an index that does not match")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
