"""Fixtures of the crash server's tests: the real server process (crashserver/serve) on a
fresh data folder, on SQLite or on a database of a PostgreSQL 15 cluster made for the run."""
import os
import shutil
import signal
import subprocess
import tempfile
import time

import pytest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
SERVE = os.path.join(ROOT, "crashserver", "serve")
PG_BIN = "/usr/lib/postgresql/15/bin"


def build_dir():
    return os.environ.get("VANTO_BUILD_DIR") or os.path.join(ROOT, "build", "win")


def output_dir(name):
    """A folder for what a test leaves to be looked at (screenshots), beside the build."""
    folder = os.path.join(build_dir(), "crashserver", name)
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    return folder


class Server:
    """One crashserver/serve process on a loopback port chosen at start."""

    count = 0

    def __init__(self, data, database=None, args=()):
        self.data = data
        self.database = database
        self.args = list(args)
        self.process = None
        self.port = None
        os.makedirs(data, exist_ok=True)
        Server.count += 1
        # Beside the data folder, which several servers may share.
        self.log_path = "%s.server%d.log" % (data, Server.count)
        self.port_file = "%s.server%d.port" % (data, Server.count)

    def command(self, *words):
        extra = ["--database", self.database] if self.database else []
        return [SERVE] + list(words) + ["--data", self.data] + extra

    def start(self, timeout=60):
        port_file = self.port_file
        if os.path.exists(port_file):
            os.remove(port_file)
        self.log = open(self.log_path, "ab")
        self.process = subprocess.Popen(self.command("--listen", "127.0.0.1:0") + ["--port-file", port_file] + self.args,
                                        stdout=self.log, stderr=self.log)
        deadline = time.monotonic() + timeout
        while not os.path.exists(port_file):
            if self.process.poll() is not None:
                raise RuntimeError("the server ended at start: %s" % self.output())
            if time.monotonic() > deadline:
                raise RuntimeError("the server did not start")
            time.sleep(0.05)
        self.port = int(open(port_file).read())
        return self

    @property
    def url(self):
        return "http://127.0.0.1:%d" % self.port

    def stop(self, timeout=30):
        if self.process and self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(timeout)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        if self.process:
            self.log.close()
        return self.process.returncode if self.process else None

    def kill(self):
        self.process.kill()
        self.process.wait()
        self.log.close()

    def output(self):
        with open(self.log_path, "rb") as f:
            return f.read().decode("utf-8", errors="replace")

    def run(self, *words, input_text=None):
        return subprocess.run(self.command(*words), input=input_text, capture_output=True, text=True, timeout=120)

    def add_account(self, name="publisher", password="correct horse battery"):
        result = self.run("adduser", name, input_text=password + "\n")
        assert result.returncode == 0, result.stderr
        return name, password

    def token(self, name="publisher"):
        result = self.run("token", name)
        assert result.returncode == 0, result.stderr
        return result.stdout.strip()


class Cluster:
    """A PostgreSQL 15 cluster in a temporary folder, reached only through its own socket
    folder. initdb refuses to run as root: as root the cluster belongs to "postgres"."""

    def __init__(self, fsync=False):
        self.root = tempfile.mkdtemp(prefix="crashserver-pg-")
        os.chmod(self.root, 0o755)
        self.data = os.path.join(self.root, "data")
        self.socket = os.path.join(self.root, "socket")
        os.makedirs(self.socket)
        self.as_owner = []
        if os.geteuid() == 0:
            self.as_owner = ["runuser", "-u", "postgres", "--"]
            shutil.chown(self.root, "postgres")
            shutil.chown(self.socket, "postgres")
        self.count = 0
        subprocess.run(self.as_owner + [os.path.join(PG_BIN, "initdb"), "-D", self.data, "-A", "trust", "-U", "postgres",
                                        "-E", "UTF8", "--locale=C", "--no-sync"],
                       check=True, capture_output=True)
        options = "-k %s -c listen_addresses='' -p 5432 -c max_connections=300" % self.socket
        if not fsync:
            options += " -c fsync=off -c synchronous_commit=off -c full_page_writes=off"
        subprocess.run(self.as_owner + [os.path.join(PG_BIN, "pg_ctl"), "-D", self.data, "-o", options,
                                        "-l", os.path.join(self.root, "log"), "-w", "start"],
                       check=True, capture_output=True)

    def new_database(self):
        import psycopg2
        self.count += 1
        name = "crash%d" % self.count
        connection = psycopg2.connect(self.url("postgres"))
        connection.autocommit = True
        connection.cursor().execute("CREATE DATABASE %s" % name)
        connection.close()
        return self.url(name)

    def url(self, name):
        return "postgresql://postgres@/%s?host=%s&port=5432" % (name, self.socket)

    def stop(self):
        subprocess.run(self.as_owner + [os.path.join(PG_BIN, "pg_ctl"), "-D", self.data, "-m", "immediate", "-w",
                                        "stop"], capture_output=True)
        shutil.rmtree(self.root, ignore_errors=True)


@pytest.fixture(scope="session")
def cluster():
    made = Cluster()
    yield made
    made.stop()


@pytest.fixture(params=["sqlite", "postgresql"])
def database(request):
    """None (SQLite in the data folder) or the URL of a fresh PostgreSQL database."""
    if request.param == "sqlite":
        return None
    return request.getfixturevalue("cluster").new_database()


@pytest.fixture
def servers(tmp_path):
    """Starts servers on demand: servers(database, name="data") -> a running Server."""
    started = []

    def start(database=None, name="data", args=()):
        server = Server(str(tmp_path / name), database, args).start()
        started.append(server)
        return server
    yield start
    for server in started:
        server.stop()


@pytest.fixture
def server(servers, database):
    return servers(database)
