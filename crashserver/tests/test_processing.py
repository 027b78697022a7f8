"""Processing: reports are grouped by their top frames in our own programs and the exception
code, counted per signature, version and day; once the release's debug files are uploaded
the same reports are symbolised (function, file, line) and move to the named signature."""
import datetime
import os

import pytest

from crashserver.tests import tellback
from crashserver.tests.support import (api, debug_file, function_offsets, link_time, upload_symbols, version,
                                       wait_all_processed)

LOBBY = b"C:\\Games\\Orvanta\\VantoGame.bin"
KERNEL = b"C:\\windows\\system32\\kernel32.dll"

pytestmark = pytest.mark.skipif(debug_file() is None and os.environ.get("VANTO_REQUIRE_WINE") != "1",
                                reason="needs the Windows build's debug files")


def upload(server, archive):
    status, answer = tellback.upload(server.port, archive)
    assert status == 200, answer
    return int(answer[3:answer.index("|")])


def test_grouped_then_symbolised(server):
    debug = debug_file()
    offsets = function_offsets(debug, ("__Z16tSetCPPExceptionPKc", "__Z13KXU_MD5StringB5cxx11PKc"))
    crash_in, caller = offsets["__Z16tSetCPPExceptionPKc"] + 0x20, offsets["__Z13KXU_MD5StringB5cxx11PKc"] + 0x30
    stamp = link_time(debug)
    frames = [(LOBBY, 0x400000, crash_in, None), (LOBBY, 0x400000, caller, (1, 2, 0x3F, 0, 0x1A2B)),
              (KERNEL, 0x7B600000, 0x1234, (0, 0, 0, 0, 0)), (None, 0, 0x00DEAD00, None)]
    this = version()
    numbers = [upload(server, tellback.crash_archive(frames, comment=b"player %d" % i, link_time=stamp))
               for i in range(3)]
    other_code = upload(server, tellback.crash_archive(frames, kind="other", code=0xC0000094, link_time=stamp))
    old_version = upload(server, tellback.crash_archive(frames, version="1.0.4.7", link_time=stamp))
    foreign = upload(server, tellback.crash_archive([(KERNEL, 0x7B600000, 0x1234, None)], link_time=stamp))
    # A debug file of another build of the same version must not name frames.
    other_build = upload(server, tellback.crash_archive(frames, comment=b"another build", link_time=stamp + 1))
    no_dump = upload(server, tellback.crash_archive([(b"C:\\cheats\\Speed.dll", 0x10000000, 0x42, None)], dump=False))

    server.add_account()
    token = server.token()
    wait_all_processed(server, token)
    unnamed = "0xC0000005 | VantoGame.exe+0x%X | VantoGame.exe+0x%X" % (crash_in, caller)
    first = api(server, token, "/api/reports/%d" % numbers[0])
    assert first["signature"] == unnamed
    assert first["version"] == this and first["comment"] == "player 0"
    assert [f["own"] for f in first["frames"]] == [True, True, False, False]
    assert first["frames"][1]["arguments"] == "1, 2, 3F, 0, 1A2B"
    assert first["frames"][3]["address"] == 0x00DEAD00 and first["frames"][3]["module"] is None
    assert api(server, token, "/api/reports/%d" % other_code)["signature"].startswith("0xC0000094 | VantoGame.exe+")
    assert api(server, token, "/api/reports/%d" % foreign)["signature"] == "0xC0000005 | 无本程序帧，位于 VantoGame.exe"
    groups = {s["signature"]: s for s in api(server, token, "/api/signatures")["signatures"]}
    assert groups[unnamed]["reports"] == 5  # three, the old version, the other build
    assert groups[unnamed]["versions"] == {this: 4, "1.0.4.7": 1}
    today = datetime.datetime.now(datetime.timezone.utc).date().isoformat()
    assert groups[unnamed]["last_30_days"][today] == 5

    result = upload_symbols(server, token, os.path.dirname(debug))
    assert result.returncode == 0, result.stderr
    wait_all_processed(server, token)
    named = api(server, token, "/api/reports/%d" % numbers[1])
    top = named["frames"][0]
    assert top["function"] == "tSetCPPException(char const*)"
    assert top["file"] == "crashcapture/crash_capture.cpp" and top["line"] > 0
    assert named["frames"][1]["function"].startswith("KXU_MD5String[abi:cxx11](char const*)")
    assert named["frames"][2]["function"] is None  # no debug file for the system's modules
    assert named["signature"] == "0xC0000005 | tSetCPPException(char const*) | KXU_MD5String[abi:cxx11](char const*)"
    groups = {s["signature"]: s for s in api(server, token, "/api/signatures")["signatures"]}
    assert groups[named["signature"]]["reports"] == 3
    assert groups[unnamed]["reports"] == 2 and groups[unnamed]["versions"] == {this: 1, "1.0.4.7": 1}
    assert api(server, token, "/api/reports/%d" % old_version)["signature"] == unnamed
    mismatch = api(server, token, "/api/reports/%d" % other_build)
    assert mismatch["signature"] == unnamed
    assert any("another build" in p for p in mismatch["problems"]), mismatch["problems"]

    # Search by module, version and text.
    def ids(query):
        return sorted(r["id"] for r in api(server, token, "/api/reports?" + query)["reports"])
    # Modules of the call stack and, from the minidump, every module that was loaded.
    with_dump = sorted(numbers + [other_code, old_version, foreign, other_build])
    assert ids("module=VantoGame.exe") == with_dump
    assert ids("module=C%3A%5Cwindows%5Csystem32%5Ckernel32.dll") == with_dump
    assert ids("module=speed.DLL") == [no_dump]
    assert ids("version=1.0.4.7") == [old_version]
    assert ids("q=PLAYER%201") == [numbers[1]]
    assert ids("q=tsetcppexception&version=" + this) == sorted(numbers + [other_code])
