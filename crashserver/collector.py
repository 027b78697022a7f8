"""The upload path, exactly as Tellback speaks it:

    POST /crash/crash_upload.asp?action=upfiles&short_desc=..&attach_text=..&version=..
    Content-Type: multipart/form-data; boundary=--MULTI-PARTS-FORM-DATA-BOUNDARY
    one file part "f[]", its filename the archive's Windows path

The answer "SN=<number>|OK" is given only once the archive is on disk (synced) and its row is
committed; every refusal or failure answers without "SN=", so that Tellback keeps the report.
Nothing else happens here: the processor derives the rest later.
"""
import hashlib
import logging
import time

from flask import Blueprint, Response, current_app, request

from crashserver import archives, multipart
from crashserver.storage import StorageError
from crashserver.texts import decode_gbk, query_values, storable

blueprint = Blueprint("collector", __name__)
log = logging.getLogger("crashserver")
MAX_QUERY_BYTES = 16384


def refuse(status, reason):
    return Response("ERROR %s\n" % reason, status=status, mimetype="text/plain")


def read_body(environ, length):
    stream = environ["wsgi.input"]
    pieces, left = [], length
    while left > 0:
        piece = stream.read(min(left, 1 << 20))
        if not piece:
            break
        pieces.append(piece)
        left -= len(piece)
    return b"".join(pieces), left == 0


def insert_report(tx, sha256, size, upload_name, raw_query, fields, clean, now):
    row = tx.one(
        "INSERT INTO reports (archive_sha256, archive_size, received_at, received_day, upload_name,"
        " raw_query, short_desc, attach_text, query_version, texts_not_gbk)"
        " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT (archive_sha256) DO NOTHING RETURNING id",
        (sha256, size, now, time.strftime("%Y-%m-%d", time.gmtime(now)), upload_name, raw_query,
         fields["short_desc"], fields["attach_text"], fields["version"], 0 if clean else 1))
    if row is not None:
        return row["id"], True
    return tx.value("SELECT id FROM reports WHERE archive_sha256 = ?", (sha256,)), False


@blueprint.route("/crash/crash_upload.asp", methods=["POST"])
@blueprint.route("/crash/crash/crash_upload.asp", methods=["POST"])
def upload():
    services = current_app.extensions["crashserver"]
    config = services.config
    environ = request.environ
    query_string = environ.get("QUERY_STRING", "")
    if len(query_string) > MAX_QUERY_BYTES:
        return refuse(414, "query too long")
    length = request.content_length
    if length is None:
        return refuse(411, "no Content-Length")
    if length > config.max_upload_bytes:
        return refuse(413, "body larger than %d bytes" % config.max_upload_bytes)
    body, whole = read_body(environ, length)
    if not whole:
        return refuse(400, "body shorter than its Content-Length")
    try:
        filename, content = multipart.archive_part(body, request.headers.get("Content-Type"))
    except multipart.FormError as error:
        return refuse(400, str(error))
    try:
        archives.check_archive(content)
    except archives.ArchiveError as error:
        return refuse(422, str(error))
    query = query_values(query_string)
    if query.get("action") != b"upfiles":
        return refuse(400, "action is not upfiles")
    fields, clean = {}, True
    for name in ("short_desc", "attach_text", "version"):
        text, ok = decode_gbk(query.get(name, b""))
        fields[name] = storable(text)
        clean = clean and ok
    upload_name = storable(decode_gbk(filename)[0])

    sha256 = hashlib.sha256(content).hexdigest()
    try:
        archives.store_durably(archives.archive_path(config.data_dir, sha256), content)
        now = int(time.time())
        number, new = services.storage.run(
            lambda tx: insert_report(tx, sha256, len(content), upload_name, query_string, fields, clean, now))
    except (OSError, StorageError) as error:
        log.error("upload not stored: %s", error)
        return refuse(503, "the report could not be stored; send it again later")
    except Exception:
        log.exception("upload not stored")
        return refuse(503, "the report could not be stored; send it again later")
    if new:
        services.wake_processors()
    return Response("SN=%d|OK" % number, mimetype="text/plain")
