"""Helpers shared by the server tests: the API with a token, waiting for processing, and the
release's debug files."""
import glob
import json
import os
import re
import subprocess
import time
import urllib.error
import urllib.request

from crashserver.tests.conftest import ROOT, build_dir


def version():
    with open(os.path.join(ROOT, "common", "version.h")) as f:
        return re.search(r'VANTO_VERSION_TEXT "([^"]+)"', f.read()).group(1)


def http(url, token=None, data=None, headers=None, method=None):
    """(status, headers, body bytes); never raises for an HTTP status."""
    request = urllib.request.Request(url, data=data, headers=dict(headers or {}), method=method)
    if token:
        request.add_header("Authorization", "Bearer " + token)

    class NoRedirect(urllib.request.HTTPRedirectHandler):
        def redirect_request(self, *args, **kwargs):
            return None
    opener = urllib.request.build_opener(NoRedirect)
    try:
        with opener.open(request, timeout=60) as answer:
            return answer.status, answer.headers, answer.read()
    except urllib.error.HTTPError as error:
        return error.code, error.headers, error.read()


def api(server, token, path):
    status, _, body = http(server.url + path, token)
    assert status == 200, (status, body[:300])
    return json.loads(body)


def wait_processed(server, token, number, seconds=60):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        report = api(server, token, "/api/reports/%d" % number)
        if report["state"] == "done":
            return report
        time.sleep(0.1)
    raise AssertionError("report %d was not processed" % number)


def wait_all_processed(server, token, seconds=60):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        reports = api(server, token, "/api/reports?limit=500")["reports"]
        if all(r["state"] == "done" for r in reports):
            return reports
        time.sleep(0.1)
    raise AssertionError("reports were not processed")


def debug_file(image="VantoGame.exe"):
    """The build's debug file of `image` for this version, or None without a Windows build."""
    path = os.path.join(build_dir(), "symbols", version(), image + ".debug")
    return path if os.path.exists(path) else None


def function_offsets(debug, names):
    """{name: offset of the function from the image base} read from the debug file."""
    listing = subprocess.run(["i686-w64-mingw32-nm", debug], capture_output=True, text=True, check=True).stdout
    base = None
    found = {}
    for line in listing.splitlines():
        parts = line.split()
        if len(parts) == 3 and parts[2] == "___ImageBase":
            base = int(parts[0], 16)
        if len(parts) == 3 and parts[2] in names:
            found[parts[2]] = int(parts[0], 16)
    return {name: address - base for name, address in found.items()}


def link_time(debug):
    with open(debug, "rb") as f:
        data = f.read(4096)
    header = int.from_bytes(data[60:64], "little")
    return int.from_bytes(data[header + 8:header + 12], "little")


def upload_symbols(server, token, folder):
    return subprocess.run([os.path.join(ROOT, "dist", "upload-symbols.sh"), server.url, folder],
                          env=dict(os.environ, CRASHSERVER_TOKEN=token), capture_output=True, text=True, timeout=120)


def stored_files(data):
    return sorted(os.path.relpath(p, data) for p in glob.glob(os.path.join(data, "**"), recursive=True)
                  if os.path.isfile(p) and not p.endswith((".sqlite3", ".sqlite3-wal", ".sqlite3-shm")))
