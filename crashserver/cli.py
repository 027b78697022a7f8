"""The command line of crashserver/serve."""
import argparse
import logging
import os
import signal
import sys
import threading

from crashserver import accounts
from crashserver.app import Config, Services, create_app
from crashserver.processor import Processor, start_threads
from crashserver.storage import StorageError

COMMANDS = ("adduser", "token", "process")


def common_options(parser):
    parser.add_argument("--data", required=True, help="data folder (archives, debug files, SQLite database)")
    parser.add_argument("--database", help="postgresql://user@host/name (default: SQLite in the data folder)")


def run_parser():
    parser = argparse.ArgumentParser(prog="serve", description="Runs the crash server.")
    parser.add_argument("--listen", required=True, help="HOST:PORT to listen on (port 0: any free port)")
    common_options(parser)
    parser.add_argument("--threads", type=int, default=16, help="request threads (default 16)")
    parser.add_argument("--processors", type=int, default=1, help="report processing threads (default 1)")
    parser.add_argument("--max-upload-mb", type=int, default=32, help="largest crash upload (default 32 MB)")
    parser.add_argument("--trusted-proxy", help="address of the load balancer or TLS terminator whose"
                        " X-Forwarded-For and X-Forwarded-Proto are believed")
    parser.add_argument("--secure-cookies", action="store_true",
                        help="mark cookies Secure although requests arrive as plain HTTP")
    parser.add_argument("--port-file", help="write the port here once listening")
    return parser


def make_config(args, **options):
    return Config(args.data, args.database, **options)


def run(argv):
    args = run_parser().parse_args(argv)
    host, _, port = args.listen.rpartition(":")
    if not host or not port.isdigit():
        print("serve: --listen must be HOST:PORT", file=sys.stderr)
        return 2
    import waitress
    config = make_config(args, max_upload_bytes=args.max_upload_mb * 1024 * 1024,
                         secure_cookies=args.secure_cookies)
    services = Services(config)
    app = create_app(config, services)
    options = {}
    if args.trusted_proxy:
        options.update(trusted_proxy=args.trusted_proxy,
                       trusted_proxy_headers={"x-forwarded-for", "x-forwarded-proto"})
    server = waitress.create_server(
        app, host=host.strip("[]"), port=int(port), threads=args.threads, ident="crashserver",
        # Bodies beyond this are refused from their Content-Length, before they are read.
        max_request_body_size=max(config.max_upload_bytes, app.config["MAX_CONTENT_LENGTH"]),
        connection_limit=512, channel_timeout=120, asyncore_use_poll=True, **options)
    threads = start_threads(services, args.processors)
    if args.port_file:
        temporary = args.port_file + ".tmp"
        with open(temporary, "w") as f:
            f.write("%s\n" % server.effective_port)
        os.replace(temporary, args.port_file)

    def stop(*_):
        raise KeyboardInterrupt
    signal.signal(signal.SIGTERM, stop)
    try:
        server.run()
    except KeyboardInterrupt:
        pass
    finally:
        services.stop.set()
        services.wake.set()
        server.close()
        # Requests in flight finish (their reports are stored and answered) before the end.
        server.task_dispatcher.shutdown(cancel_pending=False, timeout=10)
        for thread in threads:
            thread.join(10)
        services.storage.close()
    return 0


def account_command(command, argv):
    parser = argparse.ArgumentParser(prog="serve " + command)
    parser.add_argument("name")
    common_options(parser)
    args = parser.parse_args(argv)
    services = Services(make_config(args))
    services.storage.migrate()
    try:
        if command == "adduser":
            password = sys.stdin.readline().rstrip("\r\n")
            created = accounts.set_password(services.storage, args.name, password)
            print("serve: account %s %s" % (args.name, "created" if created else "given a new password"),
                  file=sys.stderr)
        else:
            print(accounts.new_token(services.storage, args.name))
    except accounts.AccountError as error:
        print("serve: %s" % error, file=sys.stderr)
        return 1
    return 0


def process_command(argv):
    parser = argparse.ArgumentParser(prog="serve process")
    common_options(parser)
    parser.add_argument("--all", action="store_true", help="process every report again (new rules)")
    args = parser.parse_args(argv)
    services = Services(make_config(args))
    services.storage.migrate()
    if args.all:
        services.storage.run(lambda tx: tx.execute("UPDATE reports SET state = 'new', lease_until = 0"))
    processor = Processor(services)
    count = 0
    while processor.run_once():
        count += 1
    print("serve: %d reports processed" % count, file=sys.stderr)
    return 0


def main(argv):
    logging.basicConfig(level=logging.WARNING, format="%(asctime)s %(name)s: %(message)s", stream=sys.stderr)
    # Its queue warnings under load are no errors.
    logging.getLogger("waitress.queue").setLevel(logging.ERROR)
    try:
        if argv and argv[0] in ("adduser", "token"):
            return account_command(argv[0], argv[1:])
        if argv and argv[0] == "process":
            return process_command(argv[1:])
        if argv and argv[0] == "run":
            argv = argv[1:]
        return run(argv)
    except StorageError as error:
        print("serve: %s" % error, file=sys.stderr)
        return 1
