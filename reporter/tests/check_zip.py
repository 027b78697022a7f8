#!/usr/bin/env python3
"""Reads a zip archive with three independent readers and compares every entry with the bytes it
should hold. Usage: check_zip.py [--report FILE] ARCHIVE [--entries LIST] [--no-extract] [NAME=FILE ...] (NAME ending in "/" is a
folder entry and takes no file). Exit code 0 when all readers agree with the expectations."""
import os
import shutil
import subprocess
import sys
import tempfile
import zipfile


REPORT = None


def write_report(text):
    # Written whole and then renamed: a caller that polls for the file never reads half of it.
    if REPORT:
        with open(REPORT + ".part", "w") as f:
            f.write(text)
        os.replace(REPORT + ".part", REPORT)


def fail(message):
    print("check_zip: " + message)
    write_report(message)
    sys.exit(1)


# Warnings (exit code 1) that Info-ZIP gives for sound archives beyond its own limits: an archive
# without entries, and names longer than its name buffer.
READER_LIMITS = ("zipfile is empty", "filename too long--truncating", "At least one warning-error")


def only_reader_limits(output):
    lines = [l for l in output.decode(errors="replace").splitlines() if l.strip()]
    return all(any(limit in l for limit in READER_LIMITS) or l.startswith("No errors") for l in lines)


def main():
    global REPORT
    args = sys.argv[1:]
    if args[0] == "--report":
        REPORT = args[1]
        args = args[2:]
    archive = args[0]
    args = args[1:]
    if args and args[0] == "--entries":
        # One entry a line, NAME TAB FILE: names too long for a command line fit here.
        with open(args[1], "rb") as f:
            lines = f.read().decode("latin-1").splitlines()
        args = args[2:] + [line.replace("\t", "=", 1) for line in lines if line]
    extract = "--no-extract" not in args
    expected = []
    for arg in args:
        if arg == "--no-extract":
            continue
        name, _, path = arg.partition("=")
        data = None
        if not name.endswith("/"):
            with open(path, "rb") as f:
                data = f.read()
        expected.append((name, data))

    # 1. Python's zipfile: names in order, CRC-checked reads.
    with zipfile.ZipFile(archive) as z:
        names = [i.filename for i in z.infolist()]
        if names != [n for n, _ in expected]:
            fail("zipfile names %r, expected %r" % ([n[:40] for n in names], [n[:40] for n, _ in expected]))
        bad = z.testzip()
        if bad is not None:
            fail("zipfile: bad CRC in " + bad[:60])
        for name, data in expected:
            if data is not None and z.read(name) != data:
                fail("zipfile: content of %s differs" % name[:60])

    # 2. Info-ZIP unzip and 3. 7-Zip: test, then extract and compare.
    for command in (["unzip", "-tq", archive], ["7z", "t", "-bd", archive]):
        result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120)
        if command[0] == "unzip" and result.returncode == 1 and only_reader_limits(result.stdout):
            continue
        if result.returncode != 0:
            fail("%s failed:\n%s" % (command[0], result.stdout.decode(errors="replace")[-2000:]))
    if not extract:
        return
    for tool in ("unzip", "7z"):
        folder = tempfile.mkdtemp(prefix="check_zip_")
        try:
            if tool == "unzip":
                command = ["unzip", "-qq", "-o", archive, "-d", folder]
            else:
                command = ["7z", "x", "-bd", "-y", "-o" + folder, archive]
            result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120)
            if tool == "unzip" and result.returncode == 1 and only_reader_limits(result.stdout):
                pass
            elif result.returncode != 0:
                fail("%s extract failed:\n%s" % (tool, result.stdout.decode(errors="replace")[-2000:]))
            for name, data in expected:
                path = os.path.join(folder, name)
                if data is None:
                    if not os.path.isdir(path):
                        fail("%s: folder %s missing" % (tool, name))
                    continue
                with open(path, "rb") as f:
                    if f.read() != data:
                        fail("%s: content of %s differs" % (tool, name))
        finally:
            shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    try:
        main()
    except Exception as e:  # a reader crash is a failed check, and the caller must hear of it
        fail("%s: %s" % (type(e).__name__, e))
    write_report("OK")
