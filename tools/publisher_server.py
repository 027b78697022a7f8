#!/usr/bin/env python3
"""Local stand-in for the publisher's servers, for tests and the demo (standard library only).

Listens on 127.0.0.1 only and stops by itself after --max-seconds.

    publisher_server.py --root DIR [--clean] [--mirrors 3] [--max-seconds 600]
                        [--port-file FILE] [--fault [PORT:]PATH=MODE ...] [--tls-dir DIR]
                        [-- COMMAND ...]

--clean empties DIR first. Tests that need the server are declared in CMake with
vanto_add_test(... PUBLISHER), which runs the test executable as COMMAND of this server.

Ports: one "main" port plus one port per catalogue mirror (mirror1, mirror2, mirror3), all
ephemeral. The first line on stdout is
    PORTS main=<p> mirror1=<p> mirror2=<p> mirror3=<p>
and --port-file receives the same line. In Servers.ini every server key (CatalogueMirror1..3,
WebSite, Statistics, CrashServer1/2) is then "http://127.0.0.1:<port>".

HTTPS: with --tls-dir (default: $VANTO_TEST_CA when that folder is ready, see tools/test-ca.sh)
every port has an HTTPS twin serving the same files and faults under the same name, listed
after the others as https-main=<p> https-mirror1=<p> ...; its address is
"https://127.0.0.1:<port>". Each connection gets the certificate localhost.pem of the folder
unless a fault switch "PORT:tls=MODE" (or "tls=MODE" for every port) names another:
    wrongname     a certificate of the same CA for another host name
    expired       a certificate of the same CA, expired
    unknownca     a certificate from a CA the client does not trust
A refused certificate is logged in requests.log as "<port-name> TLS handshake failed (<mode>)"
(or "... TLS closed without a request (<mode>)" when the client refuses it after the handshake).
With a COMMAND after "--", the server runs it with these variables added to its environment,
stops when it ends and exits with its exit code:
    VANTO_PUBLISHER_ROOT       DIR as given (absolute Unix path)
    VANTO_PUBLISHER_ROOT_WIN   the same as Wine sees it ("Z:\\...")
    VANTO_PUBLISHER_PORT       the main port
    VANTO_PUBLISHER_MIRRORS    mirror ports, comma separated
    VANTO_PUBLISHER_TLS_PORT, VANTO_PUBLISHER_TLS_MIRRORS   the same for HTTPS (with TLS)

Files under DIR (read at every request, so a test may change them while the server runs):
    www/...                   served on every port (pages, update packages, anything)
    mirrorN/...               served on mirror N before www/ (its own
                              plmtest/VantoGame/VTConfig.ini)
    faults.txt                fault switches, one "[PORT:]PATH=MODE" a line ("#" comments);
                              PORT is main, mirror1, mirror2 or mirror3; PATH is the request
                              path without query, or "*" for every path
Written by the server:
    stat.log                  one line per statistics request "/stat.html?...": the raw query
    requests.log              one line per request: "<port-name> <method> <raw path>"
    crash/<n>/                one folder per crash upload: the "f[]" file part saved under the
                              base name of its filename, query.txt with the decoded query
                              arguments ("name=value" a line, bytes as sent), filename.txt with
                              the part's filename as sent

Generated content: GET /gen/<bytes>[.ext] answers <bytes> bytes of a fixed pattern.

Fault modes:
    404, 401, 407, <any 3-digit status>   answer that status with a short body
    nolength      no Content-Length; the end of the body is the end of the connection
    cut           Content-Length of the whole file, half of the body sent, connection closed
    slow:<ms>     wait <ms> before answering
    slowbody:<ms> send the body in 10240-byte pieces, waiting <ms> before each
    invalid       answer 200 with an HTML error page instead of the file
    refuse        close the connection without any answer
    garbage       (crash upload) answer 200 "<html>garbage</html>"
    nobar         (crash upload) answer "SN=<n>" without the "|OK"
    hold[:<s>]    read the request, then keep the connection open without answering (<s>
                  seconds, default 30, bounded by the server's life)
"""

import argparse
import http.server
import os
import re
import shutil
import signal
import socket
import ssl
import subprocess
import sys
import threading
import time
import urllib.parse

HOST = "127.0.0.1"
BLOCK = 10240


class State:
    def __init__(self, root, fixed_faults, deadline):
        self.root = os.path.abspath(root)
        self.fixed_faults = fixed_faults
        self.deadline = deadline
        self.lock = threading.Lock()
        self.next_bug = 1000

    def faults(self):
        table = dict(self.fixed_faults)
        path = os.path.join(self.root, "faults.txt")
        try:
            with open(path, encoding="utf-8") as f:
                for line in f:
                    line = line.strip()
                    if not line or line.startswith("#") or "=" not in line:
                        continue
                    key, mode = line.rsplit("=", 1)
                    table[key.strip()] = mode.strip()
        except OSError:
            pass
        return table

    def tls_mode(self, port_name):
        table = self.faults()
        return table.get(port_name + ":tls", table.get("tls", ""))

    def fault_for(self, port_name, path):
        table = self.faults()
        for key in (port_name + ":" + path, path, port_name + ":*", "*"):
            if key in table:
                return table[key]
        return ""

    def log(self, name, line):
        with self.lock:
            with open(os.path.join(self.root, name), "ab") as f:
                f.write(line + b"\n")

    def new_bug(self):
        with self.lock:
            self.next_bug += 1
            return self.next_bug


def multipart_parts(content_type, body):
    """(headers, content) of each part of a multipart/form-data body. Parsed by hand: the
    crash reporter sends Windows paths with bare backslashes in filename="...", which a
    MIME parser would read as escapes."""
    match = re.search(r'boundary="?([^";]+)"?', content_type)
    if not match:
        return []
    delimiter = b"--" + match.group(1).encode("latin-1")
    parts = []
    for chunk in body.split(delimiter)[1:]:
        if chunk.startswith(b"--"):
            break
        if chunk.startswith(b"\r\n"):
            chunk = chunk[2:]
        headers, sep, content = chunk.partition(b"\r\n\r\n")
        if not sep:
            continue
        if content.endswith(b"\r\n"):
            content = content[:-2]
        parts.append((headers, content))
    return parts


def parse_fault(mode):
    name, _, arg = mode.partition(":")
    return name, arg


def pattern_bytes(offset, length):
    # Position-dependent bytes, so a test can tell a shifted or cut body from a whole one.
    return bytes(((offset + i) * 7 + ((offset + i) >> 8)) & 0xFF for i in range(length))


class Handler(http.server.BaseHTTPRequestHandler):
    server_version = "PublisherTest/1.0"
    protocol_version = "HTTP/1.0"

    def log_message(self, fmt, *args):
        pass

    # The port this request came in on tells the mirror.
    @property
    def state(self):
        return self.server.state

    @property
    def port_name(self):
        return self.server.port_name

    def remaining_life(self):
        return max(0.0, self.state.deadline - time.monotonic())

    # On HTTPS ports the handshake runs here, on the request's thread, so that a client that
    # stalls it holds up no one else.
    def setup(self):
        self.tls_failed = False
        if isinstance(self.request, ssl.SSLSocket):
            try:
                self.request.do_handshake()
            except (ssl.SSLError, OSError):
                self.tls_failed = True
                self.state.log("requests.log", ("%s TLS handshake failed (%s)" % (
                    self.port_name, self.request.tls_mode or "localhost")).encode())
        super().setup()

    def handle(self):
        if self.tls_failed:
            return
        self.raw_requestline = b""
        try:
            super().handle()
        finally:
            # A client that refuses the certificate after the handshake sends no request.
            if isinstance(self.request, ssl.SSLSocket) and not self.raw_requestline:
                self.state.log("requests.log", ("%s TLS closed without a request (%s)" % (
                    self.port_name, self.request.tls_mode or "localhost")).encode())

    def do_GET(self):
        self.handle_request(b"")

    def do_HEAD(self):
        self.handle_request(b"", head=True)

    def do_POST(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = b""
        while len(body) < length:
            piece = self.rfile.read(min(65536, length - len(body)))
            if not piece:
                break
            body += piece
        self.handle_request(body)

    def handle_request(self, body, head=False):
        url = urllib.parse.urlsplit(self.path)
        path = url.path
        self.state.log("requests.log", ("%s %s %s" % (self.port_name, self.command, self.path))
                       .encode("latin-1", "replace"))
        fault = self.state.fault_for(self.port_name, path)
        name, arg = parse_fault(fault)
        if name == "slow":
            time.sleep(min(int(arg or 1000) / 1000.0, self.remaining_life()))
        if name == "refuse":
            self.close_now()
            return
        if name == "hold":
            time.sleep(min(float(arg or 30), self.remaining_life()))
            self.close_now()
            return
        if name.isdigit() and len(name) == 3:
            self.send_text(int(name), "<html><body>status %s</body></html>" % name)
            return
        if name == "invalid":
            self.send_text(200, "<html><head><title>Error</title></head>"
                                "<body>The page cannot be found</body></html>")
            return

        if path == "/stat.html":
            self.state.log("stat.log", url.query.encode("latin-1", "replace"))
            self.send_text(200, "OK")
            return
        if path.endswith("/crash_upload.asp") and self.command == "POST":
            self.crash_upload(url, body, name)
            return
        if path.startswith("/gen/"):
            size_text = path[5:].split(".", 1)[0]
            if size_text.isdigit():
                self.send_body(int(size_text), None, name, arg, head)
                return
        file_path = self.find_file(path)
        if file_path is None:
            self.send_text(404, "<html><body>not found</body></html>")
            return
        self.send_body(os.path.getsize(file_path), file_path, name, arg, head)

    def find_file(self, path):
        rel = urllib.parse.unquote(path).lstrip("/")
        parts = [p for p in rel.split("/") if p not in ("", ".")]
        if ".." in parts or not parts:
            return None
        folders = ["www"]
        if self.port_name.startswith("mirror"):
            folders.insert(0, self.port_name)
        for folder in folders:
            candidate = os.path.join(self.state.root, folder, *parts)
            if os.path.isfile(candidate):
                return candidate
        return None

    def close_now(self):
        self.close_connection = True
        try:
            self.connection.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass

    def send_text(self, status, text):
        data = text.encode("latin-1", "replace")
        self.send_response(status)
        if status == 401:
            self.send_header("WWW-Authenticate", 'Basic realm="publisher"')
        if status == 407:
            self.send_header("Proxy-Authenticate", 'Basic realm="publisher"')
        self.send_header("Content-Type", "text/html")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def send_body(self, size, file_path, fault, arg, head):
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        if fault != "nolength":
            self.send_header("Content-Length", str(size))
        self.end_headers()
        if head:
            return
        limit = size // 2 if fault == "cut" else size
        delay = int(arg or 100) / 1000.0 if fault == "slowbody" else 0.0
        sent = 0
        source = open(file_path, "rb") if file_path else None
        try:
            while sent < limit:
                step = min(BLOCK if delay else 1 << 20, limit - sent)
                if delay:
                    if self.remaining_life() <= 0:
                        break
                    time.sleep(delay)
                data = source.read(step) if source else pattern_bytes(sent, step)
                if not data:
                    break
                self.wfile.write(data)
                self.wfile.flush()
                sent += len(data)
        except OSError:
            pass
        finally:
            if source:
                source.close()
        if fault == "cut":
            self.close_now()

    def crash_upload(self, url, body, fault):
        bug = self.state.new_bug()
        folder = os.path.join(self.state.root, "crash", str(bug))
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "query.txt"), "wb") as f:
            for pair in url.query.split("&"):
                name, _, value = pair.partition("=")
                f.write(urllib.parse.unquote_to_bytes(name) + b"=" +
                        urllib.parse.unquote_to_bytes(value) + b"\n")
        with open(os.path.join(folder, "request.bin"), "wb") as f:
            f.write(body)
        for headers, content in multipart_parts(self.headers.get("Content-Type", ""), body):
            fields = dict(re.findall(rb'(\w+)="([^"]*)"', headers))
            if fields.get(b"name") != b"f[]":
                continue
            name_bytes = fields.get(b"filename", b"")
            with open(os.path.join(folder, "filename.txt"), "wb") as f:
                f.write(name_bytes)
            base = name_bytes.replace(b"\\", b"/").rsplit(b"/", 1)[-1].decode("latin-1")
            base = base.replace("..", "_") or "archive.zip"
            with open(os.path.join(folder, base), "wb") as f:
                f.write(content)
        if fault == "garbage":
            self.send_text(200, "<html>garbage</html>")
        elif fault == "nobar":
            self.send_text(200, "SN=%d" % bug)
        else:
            self.send_text(200, "SN=%d|OK" % bug)


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True

    def handle_error(self, request, client_address):
        # Clients that refuse a certificate or go away mid-answer are part of the tests.
        if not isinstance(sys.exc_info()[1], (ConnectionError, ssl.SSLError, socket.timeout)):
            super().handle_error(request, client_address)


class TlsContexts:
    """One server context per certificate of the CA folder (tools/test-ca.sh)."""
    MODES = ("localhost", "wrongname", "expired", "unknownca")

    def __init__(self, folder):
        self.contexts = {}
        for mode in self.MODES:
            context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
            context.load_cert_chain(os.path.join(folder, mode + ".pem"),
                                    os.path.join(folder, mode + ".key"))
            self.contexts[mode] = context

    @staticmethod
    def usable(folder):
        return bool(folder) and os.path.exists(os.path.join(folder, "ready"))


class TlsServer(Server):
    """An HTTPS port: the certificate is chosen for each connection from the fault switches."""

    def get_request(self):
        sock, address = self.socket.accept()
        mode = self.state.tls_mode(self.port_name)
        context = self.tls.contexts.get(mode, self.tls.contexts["localhost"])
        sock.settimeout(min(60.0, max(1.0, self.state.deadline - time.monotonic())))
        tls = context.wrap_socket(sock, server_side=True, do_handshake_on_connect=False)
        tls.tls_mode = mode
        return tls, address


def wine_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def main():
    parser = argparse.ArgumentParser(description="Local publisher server for tests and the demo")
    parser.add_argument("--root", required=True)
    parser.add_argument("--clean", action="store_true", help="empty --root first")
    parser.add_argument("--mirrors", type=int, default=3)
    parser.add_argument("--max-seconds", type=float, default=600)
    parser.add_argument("--port-file")
    parser.add_argument("--port", type=int, default=0, help="main port (0: ephemeral)")
    parser.add_argument("--fault", action="append", default=[])
    parser.add_argument("--tls-dir", default=os.environ.get("VANTO_TEST_CA", ""),
                        help="certificates for the HTTPS ports (tools/test-ca.sh)")
    parser.add_argument("command", nargs=argparse.REMAINDER)
    args = parser.parse_args()

    fixed = {}
    for item in args.fault:
        key, _, mode = item.rpartition("=")
        fixed[key] = mode
    if args.clean and os.path.isdir(args.root):
        shutil.rmtree(args.root)
    os.makedirs(os.path.join(args.root, "www"), exist_ok=True)
    deadline = time.monotonic() + args.max_seconds
    state = State(args.root, fixed, deadline)

    servers = []
    names = ["main"] + ["mirror%d" % (i + 1) for i in range(args.mirrors)]
    tls = TlsContexts(args.tls_dir) if TlsContexts.usable(args.tls_dir) else None
    listeners = [(name, False) for name in names] + [(name, True) for name in names if tls]
    for index, (name, secure) in enumerate(listeners):
        server = (TlsServer if secure else Server)((HOST, args.port if index == 0 else 0), Handler)
        server.state = state
        server.port_name = name
        server.tls = tls
        servers.append(server)
        threading.Thread(target=server.serve_forever, kwargs={"poll_interval": 0.1},
                         daemon=True).start()
    ports = [s.server_address[1] for s in servers]
    labels = [("https-" if secure else "") + name for name, secure in listeners]
    line = "PORTS " + " ".join("%s=%d" % (n, p) for n, p in zip(labels, ports))
    print(line, flush=True)
    if args.port_file:
        tmp = args.port_file + ".tmp"
        with open(tmp, "w") as f:
            f.write(line + "\n")
        os.replace(tmp, args.port_file)

    command = args.command[1:] if args.command[:1] == ["--"] else args.command
    exit_code = 0
    try:
        if command:
            env = dict(os.environ)
            env["VANTO_PUBLISHER_ROOT"] = state.root
            env["VANTO_PUBLISHER_ROOT_WIN"] = wine_path(state.root)
            env["VANTO_PUBLISHER_PORT"] = str(ports[0])
            env["VANTO_PUBLISHER_MIRRORS"] = ",".join(str(p) for p in ports[1:len(names)])
            if tls:
                env["VANTO_PUBLISHER_TLS_PORT"] = str(ports[len(names)])
                env["VANTO_PUBLISHER_TLS_MIRRORS"] = ",".join(str(p) for p in ports[len(names) + 1:])
            child = subprocess.Popen(command, env=env)
            try:
                exit_code = child.wait(timeout=max(0.0, deadline - time.monotonic()))
            except subprocess.TimeoutExpired:
                print("publisher_server: command outlived --max-seconds, stopped", file=sys.stderr)
                child.kill()
                child.wait()
                exit_code = 124
        else:
            signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
            while time.monotonic() < deadline:
                time.sleep(min(0.5, max(0.0, deadline - time.monotonic())))
    except KeyboardInterrupt:
        exit_code = 130
    finally:
        for server in servers:
            server.shutdown()
            server.server_close()
    sys.exit(exit_code)


if __name__ == "__main__":
    main()
