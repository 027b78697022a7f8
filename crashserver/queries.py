"""What the dashboard and the API read: processed data only, in pages, each query served by
an index (the counts per signature, version and day are kept by the processor)."""
import datetime
import json
import time

from crashserver.symbols import image_key

CHART_DAYS = 30
PAGE = 50


def day_text(t):
    return time.strftime("%Y-%m-%d", time.gmtime(t))


def time_text(t):
    return time.strftime("%Y-%m-%d %H:%M:%S", time.gmtime(t)) if t else ""


def iso_time(t):
    return datetime.datetime.fromtimestamp(t, datetime.timezone.utc).isoformat().replace("+00:00", "Z") if t else None


def last_days(count=CHART_DAYS, today=None):
    today = today or datetime.datetime.now(datetime.timezone.utc).date()
    return [(today - datetime.timedelta(days=count - 1 - i)).isoformat() for i in range(count)]


def signature_rows(tx, limit=PAGE, offset=0, ids=None):
    if ids is None:
        rows = tx.all("SELECT * FROM signatures WHERE report_count > 0 ORDER BY report_count DESC, id"
                      " LIMIT ? OFFSET ?", (limit + 1, offset))
    else:
        rows = tx.all("SELECT * FROM signatures WHERE id IN (%s)" % ",".join("?" * len(ids)), list(ids)) if ids else []
    more = len(rows) > limit
    rows = rows[:limit]
    if not rows:
        return rows, more
    marks = ",".join("?" * len(rows))
    ids = [r["id"] for r in rows]
    days = last_days()
    versions, daily = {}, {}
    for v in tx.all("SELECT signature_id, version, CAST(SUM(reports) AS BIGINT) AS n FROM signature_days WHERE signature_id IN (%s)"
                    " GROUP BY signature_id, version" % marks, ids):
        if v["n"] > 0:
            versions.setdefault(v["signature_id"], []).append((v["version"], v["n"]))
    for d in tx.all("SELECT signature_id, day, CAST(SUM(reports) AS BIGINT) AS n FROM signature_days WHERE signature_id IN (%s)"
                    " AND day >= ? GROUP BY signature_id, day" % marks, ids + [days[0]]):
        daily.setdefault(d["signature_id"], {})[d["day"]] = d["n"]
    for r in rows:
        r["versions"] = sorted(versions.get(r["id"], []), key=lambda item: version_key(item[0]), reverse=True)
        r["days"] = [(day, daily.get(r["id"], {}).get(day, 0)) for day in days]
    return rows, more


def version_key(text):
    try:
        return tuple(int(p) for p in text.split("."))
    except ValueError:
        return (-1,)


def report_rows(tx, number=None, version=None, module=None, text=None, signature=None, before=None, limit=PAGE):
    """A page of reports, newest first, with every filter given. A module search walks the
    module's index, a text search the narrow table of words, anything else the reports, each
    newest first, stopping at a full page."""
    where, params, source = [], [], "reports r"
    if module:
        source = "report_modules m JOIN reports r ON r.id = m.report_id"
        where.append("m.module_name = ?")
        params.append(image_key(module))
    if number is not None:
        where.append("r.id = ?")
        params.append(number)
    if version:
        where.append("r.version = ?")
        params.append(version)
    if signature is not None:
        where.append("r.signature_id = ?")
        params.append(signature)
    if text:
        escaped = text.lower().replace("\\", "\\\\").replace("%", "\\%").replace("_", "\\_")
        if module:
            source += " JOIN report_search w ON w.report_id = r.id"
        else:
            source = "report_search w JOIN reports r ON r.id = w.report_id"
        where.append("w.words LIKE ? ESCAPE '\\'")
        params.append("%" + escaped + "%")
    if before is not None:
        where.append("r.id < ?")
        params.append(before)
    order = "m.report_id" if module else "w.report_id" if text else "r.id"
    sql = ("SELECT r.id, r.received_at, r.version, r.state, r.comment, r.exception_code, r.signature_id,"
           " r.short_desc, s.title FROM %s LEFT JOIN signatures s ON s.id = r.signature_id" % source)
    if where:
        sql += " WHERE " + " AND ".join(where)
    rows = tx.all(sql + " ORDER BY %s DESC LIMIT ?" % order, params + [limit + 1])
    return rows[:limit], (rows[limit - 1]["id"] if len(rows) > limit else None)


def report(tx, number):
    row = tx.one("SELECT r.*, s.signature AS signature, s.title AS title FROM reports r"
                 " LEFT JOIN signatures s ON s.id = r.signature_id WHERE r.id = ?", (number,))
    if row is None:
        return None
    row["details"] = json.loads(row["details"] or "{}")
    row["problem_list"] = [p for p in (row["problems"] or "").split("\n") if p]
    row["frames"] = tx.all("SELECT * FROM frames WHERE report_id = ? ORDER BY position", (number,))
    for frame in row["frames"]:
        frame["inline_chain"] = json.loads(frame["inline_chain"]) if frame["inline_chain"] else []
    return row


def signature_versions(tx, signature_id):
    rows = tx.all("SELECT version, CAST(SUM(reports) AS BIGINT) AS n, MIN(day) AS first_day, MAX(day) AS last_day FROM signature_days"
                  " WHERE signature_id = ? AND reports > 0 GROUP BY version", (signature_id,))
    return sorted(rows, key=lambda r: version_key(r["version"]), reverse=True)


def symbol_files(tx):
    return tx.all("SELECT * FROM symbol_files ORDER BY uploaded_at DESC, id DESC LIMIT 500")


def totals(tx):
    """Reports in all, and those waiting for processing, without counting every report row:
    the processed ones are counted in their signatures."""
    waiting = tx.value("SELECT COUNT(*) FROM reports WHERE state IN ('new', 'working')")
    processed = tx.value("SELECT CAST(SUM(report_count) AS BIGINT) FROM signatures") or 0
    return {"reports": processed + waiting, "waiting": waiting}


# ---- JSON


def frame_json(frame):
    return {"position": frame["position"], "module": frame["module"], "offset": frame["frame_offset"],
            "address": frame["address"], "arguments": frame["arguments"], "own": bool(frame["own"]),
            "function": frame["function"], "file": frame["source_file"], "line": frame["source_line"],
            "inlined": frame["inline_chain"]}


def report_summary_json(row):
    return {"id": row["id"], "received_at": iso_time(row["received_at"]), "version": row["version"],
            "state": row["state"], "signature_id": row["signature_id"], "signature": row.get("title"),
            "exception_code": row["exception_code"], "comment": row["comment"]}


def report_json(row):
    details = row["details"]
    return {
        "id": row["id"], "received_at": iso_time(row["received_at"]), "state": row["state"],
        "version": row["version"], "signature": row["signature"], "signature_id": row["signature_id"],
        "title": row["title"], "exception_code": row["exception_code"], "crash_kind": row["crash_kind"],
        "location": row["location"], "comment": row["comment"], "short_description": row["short_desc"],
        "query": {"short_desc": row["short_desc"], "attach_text": row["attach_text"], "version": row["query_version"]},
        "texts_not_gbk": bool(row["texts_not_gbk"]), "upload_name": row["upload_name"],
        "archive": {"sha256": row["archive_sha256"], "size": row["archive_size"]},
        "process": details.get("process"), "description": details.get("description"),
        "exception": details.get("exception"), "exception_address": details.get("exception_address"),
        "inventory": details.get("inventory", []), "modules": details.get("modules", []),
        "frames": [frame_json(f) for f in row["frames"]], "problems": row["problem_list"],
    }


def signature_json(row):
    return {"id": row["id"], "signature": row["signature"], "title": row["title"],
            "exception_code": row["exception_code"], "reports": row["report_count"],
            "first_seen": iso_time(row["first_seen"]), "last_seen": iso_time(row["last_seen"]),
            "versions": {v: n for v, n in row.get("versions", [])},
            "last_30_days": {d: n for d, n in row.get("days", [])}}
