#!/usr/bin/python3
"""Crash server benchmark: uploads per second with Tellback's real request (a 100 KB report,
HTTP/1.0, multipart, one connection each) from 1 and 16 parallel clients, on SQLite and on
PostgreSQL (a cluster made for the run, fsync on), and dashboard page times with many stored
reports. References measured in the same run: the disk's synced writes of 100 KB, and the
server's HTTP rate for a page that stores nothing.

    /usr/bin/python3 crashserver/bench.py [--reports 100000] [--uploads 400] [--sqlite-only]
"""
import argparse
import concurrent.futures
import json
import os
import random
import shutil
import socket
import statistics
import sys
import tempfile
import time
import urllib.parse
import urllib.request

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

from crashserver.storage import Storage  # noqa: E402
from crashserver.tests import tellback  # noqa: E402
from crashserver.tests.conftest import Cluster, Server  # noqa: E402

LOBBY = b"C:\\Games\\Orvanta\\VantoGame.bin"
VERSIONS = ["1.0.4.6", "1.0.4.7", "1.0.4.8"]
WORDS = ["副本", "登录", "组队", "掉线", "卡顿", "更新后", "换线", "商城", "qq", "邮箱", "战场", "背包", "坐骑"]


def report_archive(index, size=100 * 1024):
    """A report of about `size` bytes packed: a minidump-like block that does not pack (as a
    real dump of a running game hardly does), the long description, a game log."""
    rng = random.Random(index)
    frames = [(LOBBY, 0x400000, 0x9000 + 16 * (index % 7), None), (LOBBY, 0x400000, 0xB0E0, (1, 2, 3, 4, 5))]
    dump = b"MDMP" + rng.randbytes(size - 6000)
    info = tellback.info_text(tellback.description_block(), frames, attach=("玩家 %d" % index).encode("gbk"))
    return tellback.archive([("dump.dmp", dump), ("info.txt", info), ("Game.log", rng.randbytes(2000).hex().encode())])


def send(port, request):
    started = time.perf_counter()
    with socket.create_connection(("127.0.0.1", port), timeout=120) as connection:
        connection.sendall(request)
        status, answer = tellback.read_answer(connection)
    if not answer.startswith("SN="):
        raise RuntimeError("upload refused: %s %s" % (status, answer))
    return time.perf_counter() - started


def upload_rate(port, requests, clients):
    started = time.perf_counter()
    with concurrent.futures.ThreadPoolExecutor(clients) as pool:
        latencies = list(pool.map(lambda r: send(port, r), requests))
    elapsed = time.perf_counter() - started
    latencies.sort()
    return len(requests) / elapsed, latencies[len(latencies) // 2] * 1000, latencies[int(len(latencies) * 0.95)] * 1000


def fsync_reference(folder, count=100):
    data = os.urandom(100 * 1024)
    started = time.perf_counter()
    for i in range(count):
        path = os.path.join(folder, "fsync-%d" % i)
        with open(path, "wb") as f:
            f.write(data)
            f.flush()
            os.fsync(f.fileno())
    elapsed = time.perf_counter() - started
    for i in range(count):
        os.remove(os.path.join(folder, "fsync-%d" % i))
    return count / elapsed


def http_reference(port, count=800, clients=16):
    def get(_):
        with urllib.request.urlopen("http://127.0.0.1:%d/login" % port, timeout=60) as answer:
            answer.read()
    started = time.perf_counter()
    with concurrent.futures.ThreadPoolExecutor(clients) as pool:
        list(pool.map(get, range(count)))
    return count / (time.perf_counter() - started)


# ---- many stored reports, written straight into the database


def fill(storage, count):
    rng = random.Random(7)
    now = int(time.time())
    signature_count = max(10, count // 200)
    weights = [1.0 / (k + 1) for k in range(signature_count)]

    def add_signatures(tx):
        tx.executemany("INSERT INTO signatures (signature_hash, signature, title, exception_code) VALUES (?, ?, ?, ?)",
                       [("%064x" % k, "0xC0000005 | Function%d(int) | Caller%d()" % (k, k), "Function%d(int)" % k,
                         "0xC0000005") for k in range(signature_count)])
        return [r["id"] for r in tx.all("SELECT id FROM signatures ORDER BY id")]
    ids = storage.run(add_signatures)
    reports, frames, search, modules, days, stats = [], [], [], [], {}, {}
    for n in range(1, count + 1):
        signature = rng.choices(ids, weights)[0]
        version = VERSIONS[min(2, int(rng.random() * 3.3))]
        received = now - int(rng.random() ** 2 * 90 * 86400)
        day = time.strftime("%Y-%m-%d", time.gmtime(received))
        words = " ".join(rng.choice(WORDS) for _ in range(4)) + (" 罕见词%d" % n if n % 5000 == 0 else "")
        details = {"description": "\t\tAccess violation\n\n@:         C:\\Games\\Orvanta\\VantoGame.bin\n",
                   "process": "C:\\Games\\Orvanta\\VantoGame.bin", "title": "RazeDozo exception",
                   "inventory": [["os", "Windows XP Service Pack 3"], ["cpu", "Intel(R) Core(TM)2 Duo"]],
                   "modules": [{"base": 0x400000, "size": 0x149000, "link_time": 0, "path": "C:\\Games\\Orvanta\\VantoGame.bin",
                                "version": version}], "exception": {"operation": "Read", "address": "0x00000010"}}
        reports.append(("%064x" % n, 100000, received, day, "C:\\Games\\Orvanta\\Crash\\crash.zip", "action=upfiles",
                        "\t\tAccess violation", words, "", 0, "done", received, version, "0xC0000005",
                        "access_violation", "C:\\Games\\Orvanta\\VantoGame.bin", words, signature,
                        json.dumps(details, ensure_ascii=False), ""))
        search.append((n, (words + " function%d(int) c:\\games\\orvanta\\vantogame.bin" % signature).lower()))
        module = "rare%d.dll" % n if n % 10000 == 0 else "kernel32.dll"
        modules += [("vantogame.exe", n), (module, n), ("ntdll.dll", n), ("user32.dll", n)]
        for position, (name, own) in enumerate((("vantogame.exe", 1), ("vantogame.exe", 1), (module, 0))):
            frames.append((n, position, "C:\\Games\\Orvanta\\VantoGame.bin" if own else "C:\\windows\\system32\\" + name,
                           name, 0x400000, 0x1000 + position, None, "", own, "Function%d(int)" % signature if own else None,
                           "lobby/shell/startup.cpp" if own else None, 100 + position if own else None, None))
        key = (signature, day, version)
        days[key] = days.get(key, 0) + 1
        first, last, total = stats.get(signature, (received, received, 0))
        stats[signature] = (min(first, received), max(last, received), total + 1)

    def write(tx):
        for start in range(0, len(reports), 5000):
            tx.executemany(
                "INSERT INTO reports (archive_sha256, archive_size, received_at, received_day, upload_name, raw_query,"
                " short_desc, attach_text, query_version, texts_not_gbk, state, processed_at, version, exception_code,"
                " crash_kind, location, comment, signature_id, details, problems)"
                " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)", reports[start:start + 5000])
            tx.executemany("INSERT INTO report_search (report_id, words) VALUES (?, ?)", search[start:start + 5000])
        for start in range(0, len(modules), 20000):
            tx.executemany("INSERT INTO report_modules (module_name, report_id) VALUES (?, ?)", modules[start:start + 20000])
        for start in range(0, len(frames), 20000):
            tx.executemany("INSERT INTO frames (report_id, position, module, module_name, module_base, frame_offset,"
                           " address, arguments, own, function, source_file, source_line, inline_chain)"
                           " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)", frames[start:start + 20000])
        tx.executemany("INSERT INTO signature_days (signature_id, day, version, reports) VALUES (?, ?, ?, ?)",
                       [k + (v,) for k, v in days.items()])
        tx.executemany("UPDATE signatures SET first_seen = ?, last_seen = ?, report_count = ? WHERE id = ?",
                       [v + (k,) for k, v in stats.items()])
    storage.run(write)
    if storage.dialect == "postgresql":
        with storage.transaction() as tx:
            tx.execute("ANALYZE")
    top = max(stats, key=lambda k: stats[k][2])
    return top, stats[top][2]


def log_in(url, name, password):
    opener = urllib.request.build_opener(urllib.request.HTTPCookieProcessor())
    page = opener.open(url + "/login", timeout=60).read().decode()
    token = page.split('name="csrf_token" value="')[1].split('"')[0]
    opener.open(url + "/login", urllib.parse.urlencode({"name": name, "password": password, "csrf_token": token,
                                                        "next": "/"}).encode(), timeout=60).read()
    return opener


def page_times(opener, url, paths, rounds=5):
    rows = []
    for label, path in paths:
        times = []
        for _ in range(rounds):
            started = time.perf_counter()
            with opener.open(url + path, timeout=120) as answer:
                answer.read()
                assert answer.status == 200, path
            times.append((time.perf_counter() - started) * 1000)
        rows.append((label, statistics.median(times), max(times)))
    return rows


def run(new_database, name, args, work):
    """Both measurements on fresh databases (None: SQLite in the data folder)."""
    print("\n== %s" % name, flush=True)
    folder = tempfile.mkdtemp(prefix="crashserver-bench-", dir=work)
    server = Server(os.path.join(folder, "data"), new_database()).start()
    try:
        port = server.port
        print("reference: GET /login, 16 clients: %.0f requests/s" % http_reference(port), flush=True)
        bodies = [tellback.request_bytes(port, tellback.upload_path(b"\t\tAccess violation", b"bench"),
                                         tellback.multipart_body(report_archive(i)))
                  for i in range(args.uploads + args.uploads // 4)]
        size = len(bodies[0])
        single = upload_rate(port, bodies[:args.uploads // 4], 1)
        parallel = upload_rate(port, bodies[args.uploads // 4:], 16)
        print("uploads of %d KB, 1 client:   %6.0f uploads/s (median %.1f ms, 95%% %.1f ms)" % ((size // 1024,) + single))
        print("uploads of %d KB, 16 clients: %6.0f uploads/s (median %.1f ms, 95%% %.1f ms)" % ((size // 1024,) + parallel))
    finally:
        server.stop()
    shutil.rmtree(folder, ignore_errors=True)

    folder = tempfile.mkdtemp(prefix="crashserver-bench-", dir=work)
    data = os.path.join(folder, "data")
    os.makedirs(data)
    database = new_database()
    storage = Storage(database, data)
    storage.migrate()
    started = time.perf_counter()
    top, top_count = fill(storage, args.reports)
    storage.close()
    print("stored %d processed reports in %.0f s (largest group: %d reports)"
          % (args.reports, time.perf_counter() - started, top_count), flush=True)
    server = Server(data, database).start()
    try:
        account = server.add_account()
        opener = log_in(server.url, *account)
        rows = page_times(opener, server.url, [
            ("/ (groups, 30-day charts)", "/"),
            ("/signatures/<largest group>", "/signatures/%d" % top),
            ("/reports (newest)", "/reports"),
            ("/reports?version=1.0.4.7", "/reports?version=1.0.4.7"),
            ("/reports?module=kernel32.dll", "/reports?module=kernel32.dll"),
            ("/reports?module=<in 1 of 10000>", "/reports?module=rare%d.dll" % (args.reports // 10000 * 10000 or 1)),
            ("/reports?q=<common word>", "/reports?q=" + urllib.parse.quote("副本")),
            ("/reports?q=<in 1 of 5000>", "/reports?q=" + urllib.parse.quote("罕见词5000")),
            ("/reports?number=<n>", "/reports?number=%d" % (args.reports // 2)),
            ("/reports/<n>", "/reports/%d" % (args.reports // 2)),
            ("/api/signatures", "/api/signatures"),
            ("/api/reports?version=1.0.4.8", "/api/reports?version=1.0.4.8"),
            ("/api/reports/<n>", "/api/reports/%d" % (args.reports // 3)),
        ])
        print("dashboard with %d reports: median and slowest of 5, in ms" % args.reports)
        for label, median, slowest in rows:
            print("  %-36s %7.1f %7.1f" % (label, median, slowest))
    finally:
        server.stop()
    shutil.rmtree(folder, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--reports", type=int, default=100000, help="stored reports for the page times")
    parser.add_argument("--uploads", type=int, default=400, help="uploads with 16 clients (a quarter with 1)")
    parser.add_argument("--sqlite-only", action="store_true")
    args = parser.parse_args()
    work = tempfile.mkdtemp(prefix="crashserver-bench-")
    print("machine: %d cores, load %.1f; reference: 100 KB written and synced: %.0f/s"
          % (os.cpu_count(), os.getloadavg()[0], fsync_reference(work)), flush=True)
    try:
        run(lambda: None, "SQLite", args, work)
        if not args.sqlite_only:
            cluster = Cluster(fsync=True)
            try:
                run(cluster.new_database, "PostgreSQL 15 (fsync on)", args, work)
            finally:
                cluster.stop()
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
