#!/usr/bin/env python3
"""The ZIP file of the Packages tab's end-to-end export (ExportEndToEnd.WriteTheZip), read on the host:
Info-ZIP's `unzip -t` tests every entry, Python's zipfile lists the entries (they must be those of
expected.txt, in that order, stored, without flags) and unpacks them into OUT/unpacked, a fresh folder,
for ExportEndToEnd.TheUnpackedFilesPassTheCheckAgain. Usage: export_unzip.py OUT"""
import os
import shutil
import subprocess
import sys
import zipfile


def main():
    out = sys.argv[1]
    zip_path = os.path.join(out, "workshop", "exports", "my_pack.zip")
    with open(os.path.join(out, "expected.txt"), encoding="utf-8") as f:
        expected = f.read().splitlines()
    problems = []

    t = subprocess.run(["unzip", "-t", zip_path], capture_output=True)
    if t.returncode != 0:
        problems.append("unzip -t: exit %d: %s" % (t.returncode, t.stdout.decode(errors="replace")))

    unpacked = os.path.join(out, "unpacked")
    shutil.rmtree(unpacked, ignore_errors=True)
    os.makedirs(unpacked)
    with zipfile.ZipFile(zip_path) as z:
        if z.testzip() is not None:
            problems.append("zipfile: bad CRC")
        infos = z.infolist()
        names = [i.filename for i in infos]
        if names != expected:
            problems.append("entries %r, expected %r" % (names, expected))
        for i in infos:
            if i.flag_bits != 0 or i.compress_type != zipfile.ZIP_STORED:
                problems.append("%s: flags %d, method %d" % (i.filename, i.flag_bits, i.compress_type))
        z.extractall(unpacked)

    for p in problems:
        print(p)
    print("%d passed, %d failed" % (0 if problems else 1, 1 if problems else 0))
    sys.exit(1 if problems else 0)


if __name__ == "__main__":
    main()
