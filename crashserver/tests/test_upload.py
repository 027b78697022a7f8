"""The upload path speaks Tellback's protocol: the request as Tellback builds it is answered
"SN=<n>|OK" once the archive and its row are stored; the same archive sent again gets the same
number and is kept once; the server prints nothing and ends cleanly on SIGTERM."""
import hashlib
import os
import sqlite3

from crashserver import archives
from crashserver.tests import tellback
from crashserver.tests.support import api, stored_files


def sample(comment=b"player@example.com"):
    frames = [(b"C:\\Games\\Orvanta\\VantoGame.bin", 0x400000, 0xAF80, None)]
    return tellback.crash_archive(frames, comment=comment)


def test_upload_stored_once_under_its_number(server):
    archive = sample()
    comment = "我的QQ: 12345, 在副本里崩溃了".encode("gbk")
    status, answer = tellback.upload(server.port, archive, attach_text=comment, version=b"")
    assert status == 200 and answer.startswith("SN=") and answer.endswith("|OK"), answer
    number = int(answer[3:answer.index("|")])
    # Acknowledged means on disk: the archive under its hash, its row committed.
    sha256 = hashlib.sha256(archive).hexdigest()
    with open(archives.archive_path(server.data, sha256), "rb") as f:
        assert f.read() == archive
    # The same bytes again (a resend after a lost answer): the same number, nothing new.
    again = tellback.upload(server.port, archive, attach_text=comment)
    assert again == (200, "SN=%d|OK" % number)
    other = tellback.upload(server.port, sample(b"another player"))
    assert other[1] != answer and other[1].startswith("SN=")
    assert stored_files(server.data) == sorted(
        os.path.relpath(archives.archive_path(server.data, hashlib.sha256(a).hexdigest()), server.data)
        for a in (archive, sample(b"another player")))

    server.add_account()
    token = server.token()
    report = api(server, token, "/api/reports/%d" % number)
    assert report["id"] == number
    assert report["query"]["attach_text"] == "我的QQ: 12345, 在副本里崩溃了"
    assert report["query"]["short_desc"] == "\t\tAccess violation"
    assert report["upload_name"] == "C:\\Games\\Orvanta\\Crash\\crash12_24_20_15.zip"
    assert not report["texts_not_gbk"]
    assert len(api(server, token, "/api/reports")["reports"]) == 2


def test_second_address_and_cut_texts(server):
    # The second crash server address has the base /crash/; Tellback's path is cut at 2043
    # characters, which may split an escape or a Chinese character: still taken, as sent.
    long_comment = "崩" * 700
    path = tellback.upload_path(b"x", long_comment.encode("gbk"), b"1.0.4.8")
    assert len(path) == 2043
    for prefix in ("", "/crash"):
        status, answer = tellback.post(server.port, prefix + path,
                                       tellback.multipart_body(sample(prefix.encode() + b"cut")))
        assert status == 200 and answer.startswith("SN="), answer
    server.add_account()
    reports = api(server, server.token(), "/api/reports")["reports"]
    assert len(reports) == 2


def test_quiet_and_clean_end(servers, database):
    server = servers(database)
    assert tellback.upload(server.port, sample())[0] == 200
    assert server.stop() == 0
    assert server.output() == ""
    if database is None:
        connection = sqlite3.connect(os.path.join(server.data, "crashserver.sqlite3"))
        assert connection.execute("PRAGMA integrity_check").fetchone() == ("ok",)
        assert connection.execute("SELECT COUNT(*) FROM reports").fetchone() == (1,)
