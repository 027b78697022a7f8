"""Several server processes on one database and one data folder, as behind a load balancer:
an archive sent to both is one report under one number, reports taken by either are processed
once and counted once, a login made on one is good on the other."""
import concurrent.futures

from crashserver.tests import tellback
from crashserver.tests.support import api, http, wait_all_processed

LOBBY = b"C:\\Games\\Orvanta\\VantoGame.bin"


def test_two_processes_share_everything(servers, database, tmp_path):
    first = servers(database, name="data", args=["--processors", "2"])
    second = servers(database or "sqlite:///" + str(tmp_path / "data" / "crashserver.sqlite3"), name="data",
                     args=["--processors", "2"])
    assert first.data == second.data
    frames = [(LOBBY, 0x400000, 0x1234, None)]
    reports = [tellback.crash_archive(frames, comment=b"player %d" % i) for i in range(40)]

    def send(index):
        # Every report goes to both processes at once: a client retrying through the balancer.
        with concurrent.futures.ThreadPoolExecutor(2) as pool:
            answers = list(pool.map(lambda s: tellback.upload(s.port, reports[index]), (first, second)))
        assert answers[0] == answers[1] and answers[0][1].startswith("SN="), answers
        return int(answers[0][1][3:answers[0][1].index("|")])

    with concurrent.futures.ThreadPoolExecutor(8) as pool:
        numbers = list(pool.map(send, range(len(reports))))
    assert len(set(numbers)) == len(reports)

    first.add_account()
    token = first.token()
    assert len(wait_all_processed(second, token)) == len(reports)
    signatures = api(first, token, "/api/signatures")["signatures"]
    assert [s["reports"] for s in signatures] == [len(reports)]
    # The account and its token live in the shared database.
    assert http(second.url + "/api/reports", token)[0] == 200
