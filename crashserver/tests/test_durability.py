"""The server killed with SIGKILL in the middle of 100 parallel uploads loses no report it
acknowledged: after a restart on the same data folder and database every "SN=<n>" it gave has
its report n with exactly the bytes sent; sending everything again numbers nothing twice."""
import concurrent.futures
import socket
import threading

from crashserver.tests import tellback
from crashserver.tests.support import http

UPLOADS = 100


def archives():
    frames = [(b"C:\\Games\\Orvanta\\VantoGame.bin", 0x400000, 0x1000, None)]
    # Distinct reports of some size, so that many are in flight at once.
    return [tellback.crash_archive(frames, comment=b"player %03d" % i, extra=bytes([i]) * 40000) for i in range(UPLOADS)]


def send(port, archive, halfway=None):
    """The report's number, or None when no acknowledgement came. With `halfway`, half of
    the request is sent, then the rest once halfway() returns."""
    request = tellback.request_bytes(port, tellback.upload_path(b"x"), tellback.multipart_body(archive))
    try:
        with socket.create_connection(("127.0.0.1", port), timeout=60) as connection:
            if halfway:
                connection.sendall(request[:len(request) // 2])
                halfway()
                request = request[len(request) // 2:]
            connection.sendall(request)
            status, answer = tellback.read_answer(connection)
    except OSError:
        return None
    return int(answer[3:answer.index("|")]) if status == 200 and answer.startswith("SN=") else None


def test_kill_during_parallel_uploads(servers, database):
    server = servers(database)
    reports = archives()
    acknowledged = {}
    lock = threading.Lock()
    started = threading.Barrier(UPLOADS + 1)
    enough, killed = threading.Event(), threading.Event()

    def upload(index):
        # All start together; the last fifth finish their bodies only after the kill.
        def halfway():
            started.wait(60)
            if index >= UPLOADS * 4 // 5:
                killed.wait(120)
        number = send(server.port, reports[index], halfway)
        if number is not None:
            with lock:
                acknowledged[index] = number
                if len(acknowledged) >= UPLOADS // 4:
                    enough.set()

    with concurrent.futures.ThreadPoolExecutor(UPLOADS) as pool:
        futures = [pool.submit(upload, i) for i in range(UPLOADS)]
        started.wait(60)
        assert enough.wait(120), "too few uploads were answered"
        server.kill()
        killed.set()
        concurrent.futures.wait(futures, 120)
    with lock:
        acknowledged = dict(acknowledged)
    assert len(acknowledged) < UPLOADS * 4 // 5

    server.start()
    server.add_account()
    token = server.token()
    for index, number in acknowledged.items():
        status, _, body = http(server.url + "/api/reports/%d/archive" % number, token)
        assert status == 200 and body == reports[index], \
            "acknowledged report %d (upload %d) lost or changed" % (number, index)
    # Everything again: the acknowledged keep their numbers, the rest are numbered once.
    with concurrent.futures.ThreadPoolExecutor(16) as pool:
        again = list(pool.map(lambda i: send(server.port, reports[i]), range(UPLOADS)))
    assert None not in again
    assert all(again[i] == n for i, n in acknowledged.items())
    assert len(set(again)) == UPLOADS
