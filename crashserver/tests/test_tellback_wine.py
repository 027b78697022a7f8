"""The real programs under Wine: the lobby crashes inside its own code, the real Tellback
packs the report and uploads it to the real crash server. The bug number Tellback shows is
the one stored; a report whose answer was lost on the way is sent again by the player and
stored once; the stored report is symbolised from the release's debug files and grouped.

Needs the Windows build (VANTO_BUILD_DIR) and a Wine session (tools/wine-session.sh, or the
test run of tools/run-tests.sh); without one the test is skipped, unless
VANTO_REQUIRE_WINE=1 says it must run."""
import glob
import hashlib
import json
import os
import shutil
import socket
import subprocess
import sys
import threading
import time
import urllib.request

import pytest

from crashserver.tests.conftest import ROOT, build_dir

sys.path.insert(0, os.path.join(ROOT, "tests", "journey"))
import journey  # noqa: E402  the journey test's driver of the real windows

WINE_RUN = os.path.join(ROOT, "tools", "wine-run.sh")


def wine_ready():
    build = build_dir()
    return (os.environ.get("DISPLAY") and os.environ.get("WINEPREFIX")
            and os.path.exists(os.path.join(build, "tests", "journey", "journey_driver.exe"))
            and os.path.exists(os.path.join(build, "program", "VantoGame.exe")))


pytestmark = pytest.mark.skipif(not wine_ready() and os.environ.get("VANTO_REQUIRE_WINE") != "1",
                                reason="needs the Windows build and a Wine session")


class AnswerDropper:
    """A loopback relay in front of the crash server that passes each request on and, for
    the first one, throws the server's answer away: the report is stored, Tellback hears
    nothing (a connection lost at the worst moment)."""

    def __init__(self, port):
        self.target = port
        self.listener = socket.socket()
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(16)
        self.port = self.listener.getsockname()[1]
        self.dropped = 0
        threading.Thread(target=self.serve, daemon=True).start()

    def serve(self):
        while True:
            try:
                client, _ = self.listener.accept()
            except OSError:
                return
            threading.Thread(target=self.relay, args=(client,), daemon=True).start()

    def relay(self, client):
        with client, socket.create_connection(("127.0.0.1", self.target)) as upstream:
            client.settimeout(60)
            upstream.settimeout(60)
            request = self.message(client)
            if request is None:
                return
            upstream.sendall(request)
            # WinINet asks to keep the connection: the answer ends after its Content-Length.
            answer = self.message(upstream)
            if answer is None:
                return
            if self.dropped == 0:
                self.dropped += 1
                return
            client.sendall(answer)

    @staticmethod
    def message(connection):
        """One HTTP message (head and a body of its Content-Length) read from `connection`."""
        data = b""
        while b"\r\n\r\n" not in data:
            piece = connection.recv(65536)
            if not piece:
                return None
            data += piece
        head = data.split(b"\r\n\r\n", 1)[0]
        length = 0
        for line in head.lower().split(b"\r\n"):
            if line.startswith(b"content-length:"):
                length = int(line.split(b":")[1])
        while len(data) - len(head) - 4 < length:
            piece = connection.recv(65536)
            if not piece:
                return None
            data += piece
        return data

    def close(self):
        self.listener.close()


def api(server, token, path):
    request = urllib.request.Request(server.url + path, headers={"Authorization": "Bearer " + token})
    with urllib.request.urlopen(request, timeout=30) as answer:
        return json.load(answer)


def wait_for(condition, seconds, what):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(0.3)
    raise AssertionError("timed out waiting for " + what)


def test_lobby_crash_reported_through_tellback(servers, database, tmp_path):
    build = build_dir()
    server = servers(database)
    server.add_account()
    token = server.token()
    symbols = os.path.join(build, "symbols")
    version = open(os.path.join(ROOT, "common", "version.h")).read().split('VANTO_VERSION_TEXT "')[1].split('"')[0]
    subprocess.run([os.path.join(ROOT, "dist", "upload-symbols.sh"), server.url, os.path.join(symbols, version)],
                   env=dict(os.environ, CRASHSERVER_TOKEN=token), check=True, capture_output=True, timeout=120)

    out = str(tmp_path / "wine")
    driver = journey.Journey(build, out)
    driver.set_up()  # fresh program folder, the publisher's catalogue server, Servers.ini
    relay = AnswerDropper(server.port)
    try:
        servers_ini = os.path.join(driver.program, "Servers.ini")
        lines = [l for l in open(servers_ini).read().splitlines() if not l.startswith("CrashServer")]
        lines += ["CrashServer1=http://127.0.0.1:%d" % relay.port, "CrashServer2=http://127.0.0.1:%d" % relay.port]
        with open(servers_ini, "w", newline="\r\n") as f:
            f.write("\n".join(lines) + "\n")

        driver.start_lobby()
        driver.drive("lobby", 120)
        crashed = driver.drive("crash-in-code")
        assert crashed.get("lobby_exit") == ["0"]
        assert crashed.get("title") == ["《Orvanta》出现了错误"]

        # The first answer is lost: Tellback shows the failure with the archive's path...
        first = driver.drive("report-send", "玩家QQ 12345")
        assert "未能成功提交" in first["answer"][0], first
        assert relay.dropped == 1
        driver.drive("dismiss-box")
        # ... the player sends again: the same archive, the same number, stored once.
        second = driver.drive("report-send", "玩家QQ 12345")
        answer = second["answer"][0]
        assert "发送成功" in answer, answer
        number = int(answer.rsplit(":", 1)[1].strip())
        driver.drive("press-box")
    finally:
        relay.close()
        driver.tear_down()

    listing = api(server, token, "/api/reports")["reports"]
    assert [r["id"] for r in listing] == [number], "one report, under the number Tellback showed"
    sent = glob.glob(os.path.join(driver.program, "Crash", "*.zip"))
    assert len(sent) == 1
    report = wait_for(lambda: (lambda r: r if r["state"] == "done" else None)(api(server, token, "/api/reports/%d" % number)),
                      60, "the report to be processed")
    assert report["archive"]["sha256"] == hashlib.sha256(open(sent[0], "rb").read()).hexdigest()
    assert report["version"] == version
    assert report["comment"] == "玩家QQ 12345"
    assert report["exception_code"] == "0xC0000005" and report["crash_kind"] == "access_violation"
    assert report["process"].lower().endswith("vantogame.bin")
    assert any(field == "os" for field, _ in report["inventory"])
    own = [f for f in report["frames"] if f["own"]]
    assert own, report["frames"]
    assert own[0]["function"] == "tSetCPPException(char const*)", own[0]
    assert own[0]["file"] == "crashcapture/crash_capture.cpp" and own[0]["line"], own[0]
    assert "tSetCPPException(char const*)" in report["signature"]
    signatures = api(server, token, "/api/signatures")["signatures"]
    assert [s["reports"] for s in signatures] == [1]
    assert signatures[0]["versions"] == {version: 1}
