#!/usr/bin/python3
"""The figures table of tools/run-benchmarks.sh: reads the FIGURE lines the benchmarks printed
(lobby.txt, skin.txt, deflate.txt in the folder given) and prints a Markdown table, each figure
beside the reference measured in the same run, and the aims.

    benchmark_table.py FOLDER [LOAD_BEFORE LOAD_AFTER]
"""

import os
import sys


def read_figures(folder):
    figures = {}
    for name in ("lobby.txt", "skin.txt", "deflate.txt"):
        path = os.path.join(folder, name)
        if not os.path.exists(path):
            continue
        with open(path, encoding="utf-8", errors="replace") as f:
            for line in f:
                parts = line.split()
                if len(parts) >= 3 and parts[0] == "FIGURE":
                    figures[parts[1]] = [float(v) for v in parts[2:]]
    return figures


def main():
    folder = sys.argv[1]
    load = sys.argv[2:4]
    f = read_figures(folder)

    def get(key, index=0):
        value = f.get(key)
        return value[index] if value and len(value) > index else None

    def ms(value):
        return "?" if value is None else "%.0f ms" % value

    def delta(value, reference):
        return "?" if value is None or reference is None else "%+.0f ms" % (value - reference)

    rows = []
    ref = get("start_reference_ms")
    filled, first = get("start_filled_ms"), get("start_first_paint_ms")
    rows.append(("`-direct` start to a filled, painted list (50 games)",
                 "minimal Win32 window program: %s" % ms(ref),
                 "%s (%s); first paint at %s (%s)" % (ms(filled), delta(filled, ref), ms(first), delta(first, ref)),
                 "<= +500 ms to the filled list, <= +150 ms to the first painted window"))
    s5, s5000, s50000 = get("scale_5_start_ms"), get("scale_5000_start_ms"), get("scale_50000_start_ms")
    linear = "?" if not s5000 or s50000 is None else "%.1fx" % (s50000 / s5000)
    rows.append(("Catalogue of 5 000 games, start to filled list",
                 "the same lobby with 5 games: %s" % ms(s5),
                 "%s (%s); 50 000 games: %s (%s the 5 000 figure)" % (ms(s5000), delta(s5000, s5), ms(s50000), linear),
                 "<= +1 s over 5 games; 50 000 games <= 10x the 5 000 figure"))
    tree = get("tree_paint_ms")
    rows.append(("Tree paint, 50 rows", "-", "?" if tree is None else "%.1f ms" % tree, "<= 10 ms; only visible rows cost"))
    load_ms, decode_ms = get("skin_load_ms"), get("skin_decode_ms")
    ratio = "?" if not decode_ms or load_ms is None else "%.2fx" % (load_ms / decode_ms)
    rows.append(("Default skin load (`LoadSkin`)",
                 "libjpeg decode of the same pictures: %s" % ("?" if decode_ms is None else "%.1f ms" % decode_ms),
                 "%s (%s)" % ("?" if load_ms is None else "%.1f ms" % load_ms, ratio), "<= 1.3x the decode"))

    def deflate_cell(klass):
        ours, ld8 = f.get("deflate_%s_ours-8" % klass), f.get("deflate_%s_libdeflate-8" % klass)
        if not ours or not ld8:
            return "?"
        return "%+.2f%% size, x%.2f speed" % (100.0 * (ours[0] - ld8[0]) / ld8[0], ours[1] / ld8[1])

    corpus = {k: f.get("deflate_corpus_%s" % k) for k in ("ours-8", "zlib-8", "libdeflate-8")}
    if all(corpus.values()):
        reference = "zlib-8: %d bytes, %.1f MB/s; libdeflate-8: %d bytes, %.1f MB/s" % (
            corpus["zlib-8"][0], corpus["zlib-8"][1], corpus["libdeflate-8"][0], corpus["libdeflate-8"][1])
        now = "ours-8: %d bytes, %.1f MB/s; beside libdeflate-8: corpus %s; binaries %s; logs %s; text %s" % (
            corpus["ours-8"][0], corpus["ours-8"][1], deflate_cell("corpus"), deflate_cell("binaries"),
            deflate_cell("logs"), deflate_cell("text"))
    else:
        reference = now = "?"
    rows.append(("Deflate on a crash-like corpus (binaries, logs, text; 21.6 MB)", reference, now,
                 "libdeflate-8's size (<= +0.3%) at >= its speed"))
    m50, m5000, m50000 = get("memory_50_mb"), get("scale_5000_memory_mb"), get("scale_50000_memory_mb")
    rows.append(("Idle private memory", "-",
                 "50 games: %s MB; 5 000 games: %s MB; 50 000 games: %s MB" % tuple(
                     "?" if v is None else "%.1f" % v for v in (m50, m5000, m50000)),
                 "< 20 MB with 5 000 games"))

    print("| What | Reference in the same run | Now | Aim |")
    print("|---|---|---|---|")
    for row in rows:
        print("| %s |" % " | ".join(row))
    if load:
        print()
        print("Load average of the machine (1, 5, 15 min) before: %s; after: %s." % tuple(load))


if __name__ == "__main__":
    main()
