"""The JSON API beside the pages: the same login (with the CSRF token in X-CSRF-Token for
writes) or an API token as "Authorization: Bearer <token>"; anything else gets 401."""
from flask import Blueprint, abort, g, jsonify, request

from crashserver import queries, symbols
from crashserver.app import api_auth, services
from crashserver.dashboard import archive_response

blueprint = Blueprint("api", __name__, url_prefix="/api")


def number_arg(name, default=None, top=10 ** 11):
    value = request.args.get(name, "").strip()
    return min(int(value), top) if value.isdigit() and len(value) < 12 else default


@blueprint.route("/reports")
@api_auth
def reports():
    limit = max(1, number_arg("limit", queries.PAGE, 500))
    rows, next_before = services().storage.run(lambda tx: queries.report_rows(
        tx, version=request.args.get("version", "").strip()[:64] or None,
        module=request.args.get("module", "").strip()[:260] or None,
        text=request.args.get("q", "").strip()[:200] or None, signature=number_arg("signature"),
        before=number_arg("before"), limit=limit), write=False)
    return jsonify(reports=[queries.report_summary_json(r) for r in rows], next_before=next_before)


@blueprint.route("/reports/<int:number>")
@api_auth
def report(number):
    row = services().storage.run(lambda tx: queries.report(tx, number), write=False)
    if row is None:
        return jsonify(error="no such report"), 404
    return jsonify(queries.report_json(row))


@blueprint.route("/reports/<int:number>/archive")
@api_auth
def archive(number):
    return archive_response(number)


@blueprint.route("/signatures")
@api_auth
def signatures():
    limit = max(1, number_arg("limit", queries.PAGE, 500))
    rows, more = services().storage.run(
        lambda tx: queries.signature_rows(tx, limit=limit, offset=number_arg("offset", 0, 10 ** 6)), write=False)
    return jsonify(signatures=[queries.signature_json(r) for r in rows], more=more)


@blueprint.route("/symbols", methods=["POST"])
@api_auth
def upload_symbols():
    upload = request.files.get("file")
    if upload is None:
        return jsonify(error="no file part"), 400
    try:
        queued, sha256 = symbols.register(services().storage, services().config.data_dir,
                                          request.form.get("version", "").strip(), request.form.get("image", "").strip(),
                                          upload.read(symbols.MAX_DEBUG_FILE_BYTES + 1), g.account)
    except symbols.DebugFileError as error:
        return jsonify(error=str(error)), 400
    services().wake_processors()
    return jsonify(version=request.form.get("version"), image=request.form.get("image"), sha256=sha256,
                   reprocessing=queued)


@blueprint.errorhandler(404)
def not_found(_):
    return jsonify(error="not found"), 404
