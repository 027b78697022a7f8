"""The application factory: create_app(config) builds the WSGI application with its three
areas (the public upload path, the dashboard and the JSON API) over one storage."""
import functools
import os
import threading
import urllib.parse

from flask import Flask, Response, g, jsonify, redirect, request

from crashserver import accounts
from crashserver.storage import Storage
from crashserver.symbols import Symbolizer

MAX_REQUEST_BYTES = 64 * 1024 * 1024
SESSION_COOKIE = "vanto_session"
LOGIN_COOKIE = "vanto_login"


class Config:
    def __init__(self, data_dir, database_url=None, **options):
        self.data_dir = os.path.abspath(data_dir)
        self.database_url = database_url
        self.max_upload_bytes = options.pop("max_upload_bytes", 32 * 1024 * 1024)
        self.addr2line = options.pop("addr2line", "i686-w64-mingw32-addr2line")
        self.cxxfilt = options.pop("cxxfilt", "i686-w64-mingw32-c++filt")
        # Cookies marked Secure although the request came in plain (a TLS terminator in front
        # that is not a trusted proxy telling us so).
        self.secure_cookies = options.pop("secure_cookies", False)
        if options:
            raise TypeError("unknown options: %s" % ", ".join(options))


class Services:
    """What the request handlers and the processor threads share: configuration, storage,
    symbolizer and the events that wake and stop the processors."""

    def __init__(self, config):
        self.config = config
        os.makedirs(config.data_dir, exist_ok=True)
        self.storage = Storage(config.database_url, config.data_dir)
        self.symbolizer = Symbolizer(self.storage, config.data_dir, config.addr2line, config.cxxfilt)
        self.wake = threading.Event()
        self.stop = threading.Event()

    def wake_processors(self):
        self.wake.set()


def create_app(config, services=None):
    services = services or Services(config)
    services.storage.migrate()
    app = Flask(__name__)
    # The largest request of all: a debug file upload (crash uploads have their own, lower limit).
    app.config["MAX_CONTENT_LENGTH"] = MAX_REQUEST_BYTES
    app.extensions["crashserver"] = services
    app.jinja_env.autoescape = True

    from crashserver import api, collector, dashboard
    app.register_blueprint(collector.blueprint)
    app.register_blueprint(dashboard.blueprint)
    app.register_blueprint(api.blueprint)

    @app.after_request
    def security_headers(response):
        response.headers.setdefault("X-Content-Type-Options", "nosniff")
        response.headers.setdefault("X-Frame-Options", "DENY")
        response.headers.setdefault("Referrer-Policy", "same-origin")
        response.headers.setdefault("Content-Security-Policy",
                                    "default-src 'none'; style-src 'self'; img-src 'self'; form-action 'self';"
                                    " frame-ancestors 'none'; base-uri 'none'")
        if request.path.startswith(("/api/", "/login", "/reports", "/signatures", "/symbols")) or request.path == "/":
            response.headers.setdefault("Cache-Control", "no-store")
        return response

    return app


# ---- helpers for the dashboard and the API


def services():
    from flask import current_app
    return current_app.extensions["crashserver"]


def current_session():
    if "session" not in g:
        g.session = accounts.session_of(services().storage, request.cookies.get(SESSION_COOKIE))
    return g.session


def secure_request():
    return request.is_secure or services().config.secure_cookies


def set_cookie(response, name, value, max_age=None):
    response.set_cookie(name, value, max_age=max_age, httponly=True, samesite="Lax",
                        secure=secure_request(), path="/")


def login_required(view):
    @functools.wraps(view)
    def wrapper(*args, **kwargs):
        if current_session() is None:
            target = request.full_path if request.query_string else request.path
            return redirect("/login?next=" + urllib.parse.quote(target, safe="/"))
        return view(*args, **kwargs)
    return wrapper


def csrf_ok(value):
    session = current_session()
    return session is not None and accounts.same_token(value, session["csrf"])


def api_account():
    """The account of an API request: its bearer token, or its session (whose writes then
    need the CSRF token in X-CSRF-Token)."""
    header = request.headers.get("Authorization", "")
    if header:
        scheme, _, token = header.partition(" ")
        if scheme.lower() != "bearer":
            return None
        return accounts.account_of_token(services().storage, token.strip())
    session = current_session()
    if session is None:
        return None
    if request.method not in ("GET", "HEAD") and not csrf_ok(request.headers.get("X-CSRF-Token", "")):
        return None
    return session["name"]


def api_auth(view):
    @functools.wraps(view)
    def wrapper(*args, **kwargs):
        account = api_account()
        if account is None:
            response = jsonify(error="unauthorized")
            response.status_code = 401
            response.headers["WWW-Authenticate"] = 'Bearer realm="crashserver"'
            return response
        g.account = account
        return view(*args, **kwargs)
    return wrapper


def plain(status, text):
    return Response(text, status=status, mimetype="text/plain")
