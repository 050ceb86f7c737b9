#!/usr/bin/env python3
"""Reads the archives that the ZipFixtures test wrote (NAME.zip beside the folder NAME/) with Info-ZIP's
unzip (-t tests every CRC, -Z1 lists the names) and with Python's zipfile, and compares them with the
folders: the same entries "NAME/<path>" in ascending byte order, the same bytes. Names carry no UTF-8 flag,
so zipfile decodes them as code page 437; encoding them back gives the raw bytes."""
import os
import subprocess
import sys
import zipfile


def expected(folder, name):
    out = {}
    for root, _, files in os.walk(os.fsencode(folder)):
        for f in files:
            full = os.path.join(root, f)
            rel = os.path.relpath(full, os.fsencode(folder)).replace(os.sep.encode(), b"/")
            with open(full, "rb") as fh:
                out[name.encode() + b"/" + rel] = fh.read()
    return out


def check(out_dir, name):
    zip_path = os.path.join(out_dir, name + ".zip")
    want = expected(os.path.join(out_dir, name), name)
    problems = []

    with zipfile.ZipFile(zip_path) as z:
        bad = z.testzip()
        if bad is not None:
            problems.append("zipfile: bad CRC in %r" % bad)
        infos = z.infolist()
        names = [i.filename.encode("cp437") for i in infos]
        if names != sorted(want):
            problems.append("zipfile names %r, expected %r" % (names, sorted(want)))
        for i, raw in zip(infos, names):
            if i.flag_bits != 0 or i.compress_type != zipfile.ZIP_STORED:
                problems.append("%r: flags %d, method %d" % (raw, i.flag_bits, i.compress_type))
            if z.read(i) != want.get(raw):
                problems.append("%r: bytes differ" % raw)

    if want:
        t = subprocess.run(["unzip", "-t", zip_path], capture_output=True)
        if t.returncode != 0:
            problems.append("unzip -t: exit %d: %s" % (t.returncode, t.stdout.decode(errors="replace")))
        # unzip shows names without the UTF-8 flag converted from code page 437 to its own character set:
        # ASCII names must come out unchanged, the others in their places.
        listed = subprocess.run(["unzip", "-Z1", zip_path], capture_output=True)
        lines = listed.stdout.split(b"\n")[:-1]
        same = len(lines) == len(want) and all(
            got == name for got, name in zip(lines, sorted(want)) if name.isascii())
        if listed.returncode != 0 or not same:
            problems.append("unzip -Z1: exit %d: %r" % (listed.returncode, listed.stdout))
    else:
        # unzip calls an archive without entries empty and exits 1; zipinfo's count is the check here.
        t = subprocess.run(["unzip", "-Z", "-t", zip_path], capture_output=True)
        if b"0 files" not in t.stdout and b"Empty zipfile" not in t.stdout + t.stderr:
            problems.append("unzip -Z -t on the empty archive: %r %r" % (t.stdout, t.stderr))
    return problems


def main():
    out_dir = sys.argv[1]
    names = sorted(f[:-4] for f in os.listdir(out_dir) if f.endswith(".zip"))
    failed = 0
    for name in names:
        problems = check(out_dir, name)
        for p in problems:
            print("%s.zip: %s" % (name, p))
        failed += bool(problems)
    if len(names) < 4:
        print("expected at least 4 archives, found %d" % len(names))
        failed += 1
    print("%d passed, %d failed" % (len(names) - failed, failed))
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
