"""The processor: reads stored reports and writes what is derived from them (descriptions,
inventory, modules, symbolised frames, signature and the counts per signature, version and
day). It can run again over old reports: a report whose state is set back to "new" is simply
processed again, and its old counts are taken back in the same transaction.

Every server process runs processor threads; they share the work through the database
(a report is claimed for a lease), so any number of processes may run them."""
import hashlib
import json
import logging
import re
import threading
import time

from crashserver import archives, minidump
from crashserver.report_text import parse_description, parse_long_description
from crashserver.symbols import image_key
from crashserver.texts import decode_gbk, storable

log = logging.getLogger("crashserver")

# Our own programs: frames in them make the signature.
OWN_IMAGES = frozenset({"vantogame.exe", "tellback.exe"})
SIGNATURE_FRAMES = 3
LEASE_SECONDS = 120
INFO_LIMIT = 4 * 1024 * 1024
DUMP_LIMIT = 64 * 1024 * 1024
MAX_SEARCH_TEXT = 2000
MAX_MODULES = 512
MAX_DETAIL_TEXT = 256 * 1024


def display_image(module_path):
    name = re.split(r"[\\/]", module_path or "")[-1]
    return name[:-4] + ".exe" if name.lower().endswith(".bin") else name


def chosen_entry(chain):
    """The entry of an inline chain to name a frame by: the innermost one in our own sources
    (their paths are relative), else the function that holds the code."""
    for entry in chain:
        if entry[0] and entry[1] and not entry[1].startswith("/"):
            return entry
    return chain[-1] if chain else [None, None, None]


def main_module(dump, process_path):
    if not dump or not dump.modules:
        return None
    for module in dump.modules:
        if process_path and module.path.lower() == process_path.lower():
            return module
    return dump.modules[0]


class Derived:
    """What processing one report produces."""

    def __init__(self):
        self.problems = []
        self.frames = []
        self.details = {}
        self.version = ""
        self.exception_code = ""
        self.crash_kind = ""
        self.location = ""
        self.comment = ""
        self.signature = ""
        self.title = ""
        self.search_text = ""
        self.modules = []


def derive(report, data_dir, symbolizer, symbol_files_for):
    result = Derived()
    path = archives.archive_path(data_dir, report["archive_sha256"])
    info, dump, long_text = None, None, ""
    try:
        raw = archives.read_entry(path, "info.txt", INFO_LIMIT)
        if raw is None:
            result.problems.append("info.txt: missing")
        else:
            long_text, clean = decode_gbk(raw)
            if not clean:
                result.problems.append("info.txt: bytes that are not GBK")
            info, problems = parse_long_description(long_text)
            result.problems += problems
    except archives.ArchiveError as error:
        result.problems.append(str(error))
    try:
        raw = archives.read_entry(path, "dump.dmp", DUMP_LIMIT)
        if raw is None:
            result.problems.append("dump.dmp: missing")
        else:
            dump = minidump.parse(raw)
    except archives.ArchiveError as error:
        result.problems.append(str(error))
    except minidump.DumpError as error:
        result.problems.append("dump.dmp: %s" % error)
    info = info or {"process": "", "module": "", "description": "", "frames": [], "title": "",
                    "attach": None, "inventory": [], "exception_address": None, "module_date": ""}

    facts = parse_description(info["description"] or report["short_desc"])
    if facts["kind"] == "unknown":
        result.problems.append("description: not one of the crash forms")
    main = main_module(dump, info["process"])
    result.version = report["query_version"] or (main.version if main and main.version else "")
    code = facts["code"]
    if code is None and dump and dump.exception_code is not None:
        code = dump.exception_code
    result.exception_code = "0x%08X" % code if code is not None else ("C++" if facts["kind"] == "cpp" else "")
    result.crash_kind = facts["kind"]
    result.location = facts.get("location", "")
    result.comment = (info["attach"] if info["attach"] is not None else report["attach_text"]).rstrip()

    modules_by_base = {m.base: m for m in dump.modules} if dump else {}
    symbolise(result, info["frames"], modules_by_base, symbolizer, symbol_files_for)
    make_signature(result, facts)
    result.details = {
        "description": info["description"] or report["short_desc"],
        "long_description": long_text[:MAX_DETAIL_TEXT],
        "title": info["title"],
        "process": info["process"],
        "fault_module": info["module"],
        "fault_module_date": info["module_date"],
        "exception": {k: v for k, v in facts.items() if k not in ("code", "kind", "location")},
        "exception_address": dump.exception_address if dump else info["exception_address"],
        "inventory": info["inventory"],
        "modules": [m.to_json() for m in dump.modules] if dump else [],
    }
    words = [result.comment, report["short_desc"], info["description"], info["process"], result.version,
             result.signature] + [f.get("module") or "" for f in result.frames] + \
            [f.get("function") or "" for f in result.frames]
    result.search_text = " ".join(w for w in words if w).lower()[:MAX_SEARCH_TEXT]
    result.modules = sorted({f["module_name"] for f in result.frames if f["module_name"]} |
                            {image_key(m.path) for m in (dump.modules if dump else [])[:MAX_MODULES] if m.path})
    return result


def symbolise(result, frames, modules_by_base, symbolizer, symbol_files_for):
    wanted = {}  # file sha256 -> addresses
    for position, frame in enumerate(frames):
        out = {"position": position, "module": frame.get("module"), "module_base": frame.get("module_base"),
               "offset": frame.get("offset"), "address": frame.get("address"),
               "arguments": frame.get("arguments", ""), "exception": frame.get("exception", False),
               "function": None, "file": None, "line": None, "inline_chain": None}
        name = image_key(out["module"]) if out["module"] else None
        out["module_name"] = name
        out["own"] = bool(name and (name in OWN_IMAGES or name in symbol_files_for(result.version)))
        dump_module = modules_by_base.get(out["module_base"]) if out["module"] else None
        version = (dump_module.version if dump_module and dump_module.version else result.version)
        symbols = symbol_files_for(version).get(name) if name else None
        if symbols and dump_module and dump_module.link_time and dump_module.link_time != symbols["link_time"]:
            result.problems.append("%s: the debug file of %s is of another build" % (display_image(out["module"]), version))
            symbols = None
        if symbols:
            # A return address points after its call; the faulting address is the instruction.
            out["lookup"] = (symbols["file_sha256"],
                             symbols["image_base"] + out["offset"] - (0 if out["exception"] else 1))
            wanted.setdefault(out["lookup"][0], []).append(out["lookup"][1])
        result.frames.append(out)
    if not wanted:
        return
    resolved = {}
    for sha256, addresses in wanted.items():
        try:
            for address, chain in symbolizer.resolve(sha256, addresses).items():
                resolved[(sha256, address)] = chain
        except Exception as error:  # addr2line missing or failing: frames stay unsymbolised
            result.problems.append("symbolisation failed: %s" % error)
    for out in result.frames:
        lookup = out.pop("lookup", None)
        chain = resolved.get(lookup) if lookup else None
        if chain:
            function, source, line = chosen_entry(chain)
            out.update(function=function, file=source, line=line, inline_chain=chain)


def make_signature(result, facts):
    parts = []
    for frame in result.frames:
        if not frame["own"]:
            continue
        parts.append(frame["function"] or "%s+0x%X" % (display_image(frame["module"]), frame["offset"]))
        if len(parts) == SIGNATURE_FRAMES:
            break
    if not parts:
        # Faults outside our programs group by the module they hit (addresses would split them).
        location = facts.get("location", "")
        parts = ["无本程序帧，位于 %s" % display_image(location) if "\\" in location else "无本程序帧，不在任何模块中"]
    result.title = parts[0]
    result.signature = " | ".join([result.exception_code or "?"] + parts)


# ---- the database side


def claim(storage, now):
    """A report to process, claimed for a lease, or None."""
    def work(tx):
        for row in tx.all("SELECT id FROM reports WHERE state = 'new' OR (state = 'working' AND lease_until < ?)"
                          " ORDER BY id LIMIT 8", (now,)):
            tx.execute("UPDATE reports SET state = 'working', lease_until = ? WHERE id = ?"
                       " AND (state = 'new' OR (state = 'working' AND lease_until < ?))",
                       (now + LEASE_SECONDS, row["id"], now))
            if tx.rowcount == 1:
                return row["id"], now + LEASE_SECONDS
        return None
    # A claim lost with the machine is claimed again when its lease ends.
    return storage.run(work, durable=False)


def add_count(tx, signature_id, day, version, received_at, step):
    tx.execute("INSERT INTO signature_days (signature_id, day, version, reports) VALUES (?, ?, ?, ?)"
               " ON CONFLICT (signature_id, day, version) DO UPDATE SET reports = signature_days.reports + ?",
               (signature_id, day, version, step, step))
    tx.execute("UPDATE signatures SET report_count = report_count + ?,"
               " first_seen = (SELECT MIN(received_at) FROM reports WHERE signature_id = ?),"
               " last_seen = (SELECT MAX(received_at) FROM reports WHERE signature_id = ?) WHERE id = ?",
               (step, signature_id, signature_id, signature_id))


def save(storage, report_id, lease, result):
    signature_hash = hashlib.sha256(result.signature.encode("utf-8")).hexdigest()
    lock = " FOR UPDATE" if storage.dialect == "postgresql" else ""

    def work(tx):
        old = tx.one("SELECT signature_id, version, received_day, received_at, state, lease_until FROM reports"
                     " WHERE id = ?" + lock, (report_id,))
        if old is None:
            return
        tx.execute("INSERT INTO signatures (signature_hash, signature, title, exception_code) VALUES (?, ?, ?, ?)"
                   " ON CONFLICT (signature_hash) DO NOTHING",
                   (signature_hash, storable(result.signature), storable(result.title), result.exception_code))
        signature_id = tx.value("SELECT id FROM signatures WHERE signature_hash = ?", (signature_hash,))
        if old["signature_id"] is not None:
            tx.execute("UPDATE reports SET signature_id = NULL WHERE id = ?", (report_id,))
            add_count(tx, old["signature_id"], old["received_day"], old["version"], old["received_at"], -1)
        # Set back to "new" while this ran (a debug file came): keep the result, run again.
        done = old["state"] == "working" and old["lease_until"] == lease
        tx.execute("UPDATE reports SET state = ?, processed_at = ?, version = ?, exception_code = ?, crash_kind = ?,"
                   " location = ?, comment = ?, signature_id = ?, details = ?, problems = ? WHERE id = ?",
                   ("done" if done else old["state"], int(time.time()), storable(result.version),
                    result.exception_code, result.crash_kind, storable(result.location), storable(result.comment),
                    signature_id, storable(json.dumps(result.details, ensure_ascii=False)),
                    storable("\n".join(result.problems)), report_id))
        tx.execute("DELETE FROM report_search WHERE report_id = ?", (report_id,))
        tx.execute("INSERT INTO report_search (report_id, words) VALUES (?, ?)", (report_id, storable(result.search_text)))
        tx.execute("DELETE FROM report_modules WHERE report_id = ?", (report_id,))
        tx.executemany("INSERT INTO report_modules (module_name, report_id) VALUES (?, ?)",
                       [(storable(name), report_id) for name in result.modules])
        add_count(tx, signature_id, old["received_day"], storable(result.version), old["received_at"], 1)
        tx.execute("DELETE FROM frames WHERE report_id = ?", (report_id,))
        tx.executemany(
            "INSERT INTO frames (report_id, position, module, module_name, module_base, frame_offset, address,"
            " arguments, own, function, source_file, source_line, inline_chain) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            [(report_id, f["position"], storable(f["module"]) if f["module"] else None, f["module_name"],
              f["module_base"], f["offset"], f["address"], f["arguments"], 1 if f["own"] else 0,
              storable(f["function"]) if f["function"] else None, f["file"], f["line"],
              json.dumps(f["inline_chain"], ensure_ascii=False) if f["inline_chain"] else None)
             for f in result.frames])
    # What is derived can be derived again: no need to wait for the disk.
    storage.run(work, durable=False)


class Processor:
    """Claims and processes reports until told to stop."""

    def __init__(self, services):
        self.services = services

    def symbol_files(self):
        """{version: {image: debug file row}}, read as the report's processing needs it: a
        debug file registered a moment ago already counts."""
        known = {}

        def lookup(version):
            if version not in known:
                known[version] = self.services.storage.run(lambda tx: {
                    r["image"]: r for r in tx.all("SELECT * FROM symbol_files WHERE version = ?", (version,))},
                    write=False)
            return known[version]
        return lookup

    def process(self, report_id, lease):
        storage = self.services.storage
        report = storage.run(lambda tx: tx.one("SELECT * FROM reports WHERE id = ?", (report_id,)), write=False)
        if report is None:
            return
        try:
            result = derive(report, self.services.config.data_dir, self.services.symbolizer, self.symbol_files())
        except Exception as error:
            log.exception("report %d could not be processed", report_id)
            result = Derived()
            result.problems.append("processing failed: %s" % error)
            result.signature = result.title = "processing failed"
        save(storage, report_id, lease, result)

    def run_once(self):
        """Processes one report; False when there was none to process."""
        claimed = claim(self.services.storage, int(time.time()))
        if claimed is None:
            return False
        self.process(*claimed)
        return True

    def run(self, stop, wake, idle_seconds=2.0):
        while not stop.is_set():
            try:
                busy = self.run_once()
            except Exception as error:
                log.error("processing paused: %s", error)
                busy = False
                stop.wait(idle_seconds)
            if not busy:
                wake.wait(idle_seconds)
                wake.clear()


def start_threads(services, count):
    threads = []
    for index in range(count):
        thread = threading.Thread(target=Processor(services).run, args=(services.stop, services.wake),
                                  name="processor-%d" % index, daemon=True)
        thread.start()
        threads.append(thread)
    return threads
