"""Hostile uploads: each gets a clear refusal (an error status and no "SN="), nothing of it
reaches the data folder, and the server goes on taking good reports. What passes the checks
at the door but is broken inside is stored as received and marked unparsed."""
import io
import os
import struct
import warnings
import zipfile
import zlib

import pytest

from crashserver.tests import tellback
from crashserver.tests.support import api, stored_files, wait_processed

INFO = tellback.info_text(tellback.description_block(), [(b"C:\\Games\\Orvanta\\VantoGame.bin", 0x400000, 0x1000, None)])


def zeros_deflated(size):
    packer = zlib.compressobj(9, zlib.DEFLATED, -15)
    block = bytes(1 << 20)
    packed = b"".join(packer.compress(block) for _ in range(size >> 20))
    return packed + packer.flush()


def stored_zip(name, packed, size, crc, method=8):
    """A one-entry archive with the given packed data and declared size and checksum."""
    encoded = name if isinstance(name, bytes) else name.encode()
    local = struct.pack("<IHHHHHIIIHH", 0x04034B50, 20, 0, method, 0, 0, crc, len(packed), size, len(encoded), 0)
    central = struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 20, 20, 0, method, 0, 0, crc, len(packed), size,
                          len(encoded), 0, 0, 0, 0, 0, 0)
    body = local + encoded + packed
    directory = central + encoded
    return body + directory + struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, 1, 1, len(directory), len(body), 0)


def many_entries(count):
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w") as z:
        for i in range(count):
            z.writestr("Game.log" if i == 0 else "log%04d.txt" % i, b"x")
    return out.getvalue()


@pytest.fixture(scope="module")
def bomb():
    # 200 MB of zeros in about 200 KB: within the size limit, far beyond any report's ratio.
    size = 200 << 20
    return stored_zip("info.txt", zeros_deflated(size), size, zlib.crc32(bytes(size)))


def refusals(bomb):
    good = tellback.archive([("info.txt", INFO)])
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")  # zipfile warns of the name written twice
        twice = tellback.archive([("info.txt", INFO), ("info.txt", INFO)])
    body = tellback.multipart_body
    return [
        ("no file part", body(None, parts=[(b"comment", None, b"hello")]), {}),
        ("two file parts", body(None, parts=[(b"f[]", b"a.zip", good), (b"f[]", b"b.zip", good)]), {}),
        ("file part not f[]", body(None, parts=[(b"file", b"a.zip", good)]), {}),
        ("not multipart", body(good), {"content_type": "application/octet-stream"}),
        ("no end of the form", body(good)[:-40], {}),
        ("zip bomb", body(bomb), {}),
        ("broken zip", body(b"PK\x03\x04" + bytes(range(256)) * 40), {}),
        ("cut zip", body(good[:len(good) // 2]), {}),
        ("name with ..", body(tellback.archive([("../info.txt", INFO)])), {}),
        ("backslash name with ..", body(tellback.archive([("..\\..\\Windows\\info.txt", INFO)])), {}),
        ("name not GBK", body(stored_zip(b"info\xff\xfe.txt", b"x", 1, zlib.crc32(b"x"), 0)), {}),
        ("1000 entries", body(many_entries(1000)), {}),
        ("entry twice", body(twice), {}),
        ("encrypted entry", body(stored_zip("info.txt", b"x", 1, 0, 0).replace(b"PK\x01\x02\x14\x00\x14\x00\x00\x00",
                                                                             b"PK\x01\x02\x14\x00\x14\x00\x01\x00")), {}),
    ]


def test_hostile_uploads_refused(server, bomb):
    path = tellback.upload_path(b"x")
    for what, body, options in refusals(bomb):
        status, answer = tellback.post(server.port, path, body, **options)
        assert status >= 400 and "SN=" not in answer, (what, status, answer)
        assert answer.startswith("ERROR "), (what, answer)
    # Wrong requests around a right body.
    good = tellback.multipart_body(tellback.archive([("info.txt", INFO)]))
    for what, request_path in (("no action", "/crash/crash_upload.asp?short_desc=x"),
                               ("query too long", path + "&x=" + "a" * 20000)):
        status, answer = tellback.post(server.port, request_path, good)
        assert status >= 400 and "SN=" not in answer, (what, status, answer)

    # 200 MB announced: refused from its Content-Length, before the body is read.
    status, answer = tellback.post(server.port, path, b"", content_length=200 << 20)
    assert status == 413 and "SN=" not in answer
    # A body that ends early: the connection is dropped, nothing is stored.
    status, _ = tellback.post(server.port, path, good[:100], content_length=len(good), hang_up=True)
    assert status == 0

    assert stored_files(server.data) == []
    status, answer = tellback.upload(server.port, tellback.archive([("info.txt", INFO)]))
    assert status == 200 and answer.startswith("SN="), answer
    assert "Traceback" not in server.output()


def test_broken_inside_stored_and_marked(server):
    """What passes the door but cannot be read: a lying entry that unpacks beyond what it
    declares, a dump that is no minidump, text that is not GBK. Stored as received, marked."""
    size = 64 << 20
    liar = stored_zip("info.txt", zeros_deflated(size), 1000, 0)
    garbage_dump = tellback.archive([("dump.dmp", b"MDMP" + b"\xff" * 500), ("info.txt", INFO)])
    numbers = []
    for archive, short in ((liar, b"liar"), (garbage_dump, b"\xff\xfe\x80\x80 not gbk")):
        status, answer = tellback.upload(server.port, archive, short_desc=short)
        assert status == 200 and answer.startswith("SN="), answer
        numbers.append(int(answer[3:answer.index("|")]))
    server.add_account()
    token = server.token()
    liar_report = wait_processed(server, token, numbers[0])
    assert any(p.startswith("info.txt") for p in liar_report["problems"]), liar_report["problems"]
    dump_report = wait_processed(server, token, numbers[1])
    assert any(p.startswith("dump.dmp") for p in dump_report["problems"]), dump_report["problems"]
    assert dump_report["texts_not_gbk"]
    assert dump_report["query"]["short_desc"].endswith(" not gbk")
    # The good parts were still read.
    assert dump_report["frames"] and dump_report["frames"][0]["module"].endswith("VantoGame.bin")
    assert len(api(server, token, "/api/reports")["reports"]) == 2


def test_mutated_uploads_only_refused():
    """Thousands of damaged archives and forms: the checks at the door answer each with their
    own refusal or let it through, and nothing else escapes them; what they let through is
    read inside without anything but the reader's own error."""
    import random
    import tempfile

    from crashserver import archives, minidump, multipart
    from crashserver.report_text import parse_long_description
    good = tellback.crash_archive([(b"C:\\Games\\Orvanta\\VantoGame.bin", 0x400000, 0x1000, None)])
    body = tellback.multipart_body(good)
    content_type = "multipart/form-data; boundary=" + tellback.BOUNDARY.decode()
    rng = random.Random(18)
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "archive.zip")
        for _ in range(3000):
            data = bytearray(good if rng.random() < 0.7 else body)
            for _ in range(rng.randint(1, 8)):
                at = rng.randrange(len(data))
                if rng.random() < 0.8:  # bytes changed in place: the structure mostly holds
                    data[at] = rng.randrange(256)
                else:
                    data[at:at + rng.randint(1, 4)] = bytes(rng.randrange(256) for _ in range(rng.randint(0, 4)))
            data = bytes(data)
            try:
                multipart.archive_part(data, content_type)
            except multipart.FormError:
                pass
            try:
                archives.check_archive(data)
            except archives.ArchiveError:
                continue
            with open(path, "wb") as f:
                f.write(data)
            for name in ("info.txt", "dump.dmp"):
                try:
                    entry = archives.read_entry(path, name, 1 << 20)
                except archives.ArchiveError:
                    continue
                if entry and name == "info.txt":
                    parse_long_description(entry.decode("gbk", errors="replace"))
                elif entry:
                    try:
                        minidump.parse(entry)
                    except minidump.DumpError:
                        pass
