"""The dashboard: server-rendered pages in Chinese, every one behind the login, every form
that changes something carrying the session's CSRF token."""
import os
import secrets
import urllib.parse

from flask import Blueprint, Response, abort, redirect, render_template, request, send_file

from crashserver import accounts, archives, queries, symbols
from crashserver.app import (LOGIN_COOKIE, SESSION_COOKIE, csrf_ok, current_session, login_required, services,
                             set_cookie)

blueprint = Blueprint("dashboard", __name__)

KIND_NAMES = {"access_violation": "访问冲突", "other": "其他异常", "cpp": "C++ 异常", "unknown": "未知"}
STATE_NAMES = {"done": "已处理", "new": "等待处理", "working": "处理中"}
INVENTORY_NAMES = {"os": "系统", "cpu": "CPU", "memory": "内存", "graphics": "显卡", "driver": "驱动",
                   "adapter_ids": "设备标识", "directx": "DirectX", "physx": "PhysX", "other": "其他"}


@blueprint.app_template_global()
def csrf_token():
    session = current_session()
    return session["csrf"] if session else ""


@blueprint.app_template_filter("when")
def when(t):
    return queries.time_text(t)


@blueprint.app_template_filter("hex8")
def hex8(value):
    return "%08X" % value if isinstance(value, int) else ""


@blueprint.app_template_filter("size")
def size(value):
    for unit in ("B", "KB", "MB", "GB"):
        if value < 1024 or unit == "GB":
            return ("%d %s" % (value, unit)) if unit == "B" else ("%.1f %s" % (value, unit))
        value /= 1024.0


@blueprint.app_template_global()
def chart_path(days, width=150, height=28):
    """The bars of a day series as one SVG path: cheap to make for a page of fifty."""
    peak = max([n for _, n in days] + [1])
    step = width / float(len(days) or 1)
    bar = max(step - 1, 1)
    path = []
    for i, (_, n) in enumerate(days):
        if n:
            h = max(1.0, height * n / float(peak))
            path.append("M%.1f %.1fh%.1fv%.1fh-%.1fz" % (i * step, height - h, bar, h, bar))
    return "".join(path)


@blueprint.app_template_global()
def chart(days, width=150, height=28):
    """Bars of a day series, as (x, y, w, h, day, count) for an inline SVG."""
    peak = max([n for _, n in days] + [1])
    step = width / float(len(days) or 1)
    bars = []
    for i, (day, n) in enumerate(days):
        h = 0 if n == 0 else max(1.0, height * n / float(peak))
        bars.append(("%.1f" % (i * step), "%.1f" % (height - h), "%.1f" % max(step - 1, 1), "%.1f" % h, day, n))
    return bars


def page(template, **values):
    values.setdefault("session", current_session())
    values.update(kinds=KIND_NAMES, states=STATE_NAMES, inventory_names=INVENTORY_NAMES)
    return render_template(template, **values)


def number_arg(name):
    value = request.args.get(name, "").strip()
    return int(value) if value.isdigit() and len(value) < 12 else None


def safe_next(target):
    # Only a path of this site: never another host.
    if not target or not target.startswith("/") or target.startswith("//") or "\\" in target:
        return "/"
    return target


# ---- login


@blueprint.route("/login", methods=["GET"])
def login_form(error=None, status=200):
    # Before there is a session, the login form's CSRF token is a random value also kept in a
    # cookie; the two must match when the form comes back.
    token = request.cookies.get(LOGIN_COOKIE) or secrets.token_urlsafe(24)
    response = Response(page("login.html", login_token=token, error=error,
                             next=safe_next(request.args.get("next") or request.form.get("next")), session=None),
                        status=status)
    set_cookie(response, LOGIN_COOKIE, token, max_age=3600)
    return response


@blueprint.route("/login", methods=["POST"])
def login():
    if not accounts.same_token(request.form.get("csrf_token", ""), request.cookies.get(LOGIN_COOKIE, "")):
        return login_form(error="表单已过期，请重新登录。", status=400)
    opened = accounts.log_in(services().storage, request.form.get("name", "")[:64],
                             request.form.get("password", "")[:accounts.MAX_PASSWORD])
    if opened is None:
        return login_form(error="用户名或密码错误。", status=401)
    response = redirect(safe_next(request.form.get("next")), code=303)
    set_cookie(response, SESSION_COOKIE, opened[0])
    response.delete_cookie(LOGIN_COOKIE, path="/")
    return response


@blueprint.route("/logout", methods=["POST"])
@login_required
def logout():
    if not csrf_ok(request.form.get("csrf_token", "")):
        abort(400)
    accounts.log_out(services().storage, request.cookies.get(SESSION_COOKIE))
    response = redirect("/login", code=303)
    response.delete_cookie(SESSION_COOKIE, path="/")
    return response


# ---- pages


@blueprint.route("/")
@login_required
def signatures_page():
    offset = min(number_arg("offset") or 0, 100000)
    storage = services().storage

    def read(tx):
        rows, more = queries.signature_rows(tx, offset=offset)
        return rows, more, queries.totals(tx)
    rows, more, totals = storage.run(read, write=False)
    return page("signatures.html", rows=rows, more=more, offset=offset, totals=totals, page_size=queries.PAGE)


@blueprint.route("/signatures/<int:signature_id>")
@login_required
def signature_page(signature_id):
    before = number_arg("before")

    def read(tx):
        rows, _ = queries.signature_rows(tx, ids=[signature_id])
        if not rows:
            return None
        reports, next_before = queries.report_rows(tx, signature=signature_id, before=before)
        return rows[0], queries.signature_versions(tx, signature_id), reports, next_before
    found = services().storage.run(read, write=False)
    if found is None:
        abort(404)
    signature, versions, reports, next_before = found
    return page("signature.html", signature=signature, versions=versions, reports=reports, next_before=next_before)


@blueprint.route("/reports")
@login_required
def reports_page():
    number = number_arg("number")
    filters = {"version": request.args.get("version", "").strip()[:64],
               "module": request.args.get("module", "").strip()[:260],
               "text": request.args.get("q", "").strip()[:200]}
    if number is not None and not any(filters.values()):
        exists = services().storage.run(lambda tx: tx.value("SELECT id FROM reports WHERE id = ?", (number,)),
                                        write=False)
        if exists is not None:
            return redirect("/reports/%d" % number, code=303)
    rows, next_before = services().storage.run(
        lambda tx: queries.report_rows(tx, number=number, before=number_arg("before"), **filters), write=False)
    query = {k: v for k, v in (("number", request.args.get("number", "")), ("version", filters["version"]),
                                 ("module", filters["module"]), ("q", filters["text"])) if v}
    more = "/reports?" + urllib.parse.urlencode(dict(query, before=next_before)) if next_before else None
    return page("reports.html", rows=rows, more=more, form=query, number=request.args.get("number", ""))


@blueprint.route("/reports/<int:number>")
@login_required
def report_page(number):
    row = services().storage.run(lambda tx: queries.report(tx, number), write=False)
    if row is None:
        abort(404)
    return page("report.html", report=row)


@blueprint.route("/reports/<int:number>/reprocess", methods=["POST"])
@login_required
def reprocess(number):
    if not csrf_ok(request.form.get("csrf_token", "")):
        abort(400)
    services().storage.run(lambda tx: tx.execute(
        "UPDATE reports SET state = 'new', lease_until = 0 WHERE id = ?", (number,)))
    services().wake_processors()
    return redirect("/reports/%d" % number, code=303)


def archive_response(number, entry=None):
    sha256 = services().storage.run(
        lambda tx: tx.value("SELECT archive_sha256 FROM reports WHERE id = ?", (number,)), write=False)
    if sha256 is None:
        abort(404)
    path = archives.archive_path(services().config.data_dir, sha256)
    if entry is None:
        if not os.path.exists(path):
            abort(404)
        return send_file(path, mimetype="application/zip", as_attachment=True,
                         download_name="crash-%d.zip" % number, conditional=False, etag=False)
    try:
        data = archives.read_entry(path, entry, 64 * 1024 * 1024)
    except archives.ArchiveError:
        abort(404)
    if data is None:
        abort(404)
    response = Response(data, mimetype="application/octet-stream")
    response.headers["Content-Disposition"] = "attachment; filename=crash-%d.dmp" % number
    return response


@blueprint.route("/reports/<int:number>/archive")
@login_required
def download_archive(number):
    return archive_response(number)


@blueprint.route("/reports/<int:number>/minidump")
@login_required
def download_minidump(number):
    return archive_response(number, "dump.dmp")


@blueprint.route("/symbols", methods=["GET"])
@login_required
def symbols_page(message=None, error=None, status=200):
    rows = services().storage.run(queries.symbol_files, write=False)
    return Response(page("symbols.html", rows=rows, message=message, error=error), status=status)


@blueprint.route("/symbols", methods=["POST"])
@login_required
def upload_symbols():
    if not csrf_ok(request.form.get("csrf_token", "")):
        abort(400)
    upload = request.files.get("file")
    version = request.form.get("version", "").strip()
    image = request.form.get("image", "").strip() or (upload.filename.rsplit(".debug", 1)[0] if upload else "")
    if upload is None:
        return symbols_page(error="请选择调试信息文件。", status=400)
    try:
        queued, _ = symbols.register(services().storage, services().config.data_dir, version, image,
                                     upload.read(symbols.MAX_DEBUG_FILE_BYTES + 1), current_session()["name"])
    except symbols.DebugFileError as error:
        return symbols_page(error="未能接受: %s" % error, status=400)
    services().wake_processors()
    return symbols_page(message="已接受 %s %s 的调试信息，%d 份报告将重新处理。" % (version, image, queued))
