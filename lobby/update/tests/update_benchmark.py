#!/usr/bin/env python3
"""Runs update_benchmark.exe inside the local publisher server and measures the native
references of the same run: curl downloading the same 64 MB file (over HTTP, and over HTTPS
when the server has its HTTPS ports), unzip unpacking the same 30 MB package of 200 entries.

    publisher_server.py --root DIR -- update_benchmark.py <wine-run.sh> <update_benchmark.exe>
"""
import os
import random
import shutil
import subprocess
import sys
import time
import zipfile


def main():
    runner, exe = sys.argv[1], sys.argv[2]
    root = os.environ["VANTO_PUBLISHER_ROOT"]
    port = os.environ["VANTO_PUBLISHER_PORT"]
    work = os.path.join(root, "bench")
    os.makedirs(work, exist_ok=True)
    size = 64 * 1024 * 1024
    with open(os.path.join(root, "www", "big.bin"), "wb") as f:
        f.write(random.Random(1).randbytes(size))
    url = "http://127.0.0.1:%s/big.bin" % port
    tls_port = os.environ.get("VANTO_PUBLISHER_TLS_PORT")
    secure_url = "https://127.0.0.1:%s/big.bin" % tls_port if tls_port else None
    ca = os.path.join(os.environ.get("VANTO_TEST_CA", ""), "ca.crt")

    # 200 entries, about 30 MB in the archive: half noise, half text that compresses.
    package = os.path.join(work, "package.zip")
    rng = random.Random(2)
    with zipfile.ZipFile(package, "w", zipfile.ZIP_DEFLATED) as archive:
        for i in range(200):
            data = rng.randbytes(152 * 1024) + (b"skin line %d\r\n" % i) * 4000
            archive.writestr("skin/folder%02d/piece%03d.bmp" % (i % 10, i), data)

    for scheme, address in (("HTTP", url), ("HTTPS", secure_url)):
        if not address:
            print("download over HTTPS: not measured (the server has no HTTPS ports)")
            continue
        best = 1e9
        for _ in range(2):
            start = time.monotonic()
            subprocess.run(["curl", "-s", "--cacert", ca, "-o", os.path.join(work, "curl.bin"), address],
                           check=True)
            best = min(best, time.monotonic() - start)
        os.remove(os.path.join(work, "curl.bin"))
        print("download %.1f MB over %s: curl %.1f MB/s" % (size / 1048576.0, scheme, size / 1048576.0 / best))

    unzip_dir = os.path.join(work, "unzip")
    took = 1e9
    for _ in range(2):
        start = time.monotonic()
        subprocess.run(["unzip", "-q", "-o", package, "-d", unzip_dir], check=True)
        took = min(took, time.monotonic() - start)
    mb = os.path.getsize(package) / 1048576.0
    print("unpack %.1f MB package: unzip %.1f MB/s (%.2f s)" % (mb, mb / took, took))

    win = "Z:" + work.replace("/", "\\")
    out = os.path.join(work, "libzip")
    os.makedirs(out, exist_ok=True)
    code = subprocess.run([runner, exe, url, win, win + "\\package.zip", win + "\\libzip"] +
                          ([secure_url] if secure_url else [])).returncode
    shutil.rmtree(work, ignore_errors=True)
    os.remove(os.path.join(root, "www", "big.bin"))
    return code


if __name__ == "__main__":
    sys.exit(main())
