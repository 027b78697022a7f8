"""Debug files of the released programs and the symbolisation of frames with MinGW's
addr2line. A debug file is kept in the data folder under its SHA-256 and registered by version
and image ("VantoGame.exe"); what addr2line said about an address is cached in the database
by file and address, so each address costs one run of addr2line in the life of the server."""
import json
import os
import re
import struct
import subprocess

from crashserver import archives

MAX_DEBUG_FILE_BYTES = 60 * 1024 * 1024
IMAGE_NAME = re.compile(r"^[A-Za-z0-9_.-]{1,64}\.(exe|dll)$", re.I)
VERSION_TEXT = re.compile(r"^\d{1,5}(\.\d{1,5}){0,3}$")
ADDR2LINE_BATCH = 256
MANGLED = re.compile(r"^_?_Z[A-Z0-9]")
TIMEOUT_SECONDS = 60


class DebugFileError(Exception):
    pass


def image_key(module_path):
    """The image a module of a report is: the base name in lower case. The lobby runs from
    its copy VantoGame.bin, which is VantoGame.exe."""
    name = re.split(r"[\\/]", module_path or "")[-1].lower()
    if name.endswith(".bin"):
        name = name[:-4] + ".exe"
    return name


def pe_facts(data):
    """(link time, image base) from the headers of a 32-bit x86 PE file."""
    try:
        if data[:2] != b"MZ":
            raise DebugFileError("not a Windows program file")
        (header,) = struct.unpack_from("<I", data, 60)
        if data[header:header + 4] != b"PE\0\0":
            raise DebugFileError("not a Windows program file")
        machine, _, link_time = struct.unpack_from("<HHI", data, header + 4)
        (magic,) = struct.unpack_from("<H", data, header + 24)
        if machine != 0x14C or magic != 0x10B:
            raise DebugFileError("not a 32-bit x86 program")
        (image_base,) = struct.unpack_from("<I", data, header + 24 + 28)
        return link_time, image_base
    except struct.error:
        raise DebugFileError("not a Windows program file") from None


def debug_path(data_dir, sha256):
    return os.path.join(data_dir, "symbols", sha256[:2], sha256 + ".debug")


def register(storage, data_dir, version, image, data, account):
    """Stores a debug file and registers it for (version, image); the reports of that version
    are processed again. Returns the number of reports queued."""
    import hashlib
    import time
    if not VERSION_TEXT.match(version or ""):
        raise DebugFileError("version must be numbers with dots (1.0.4.8)")
    if not IMAGE_NAME.match(image or ""):
        raise DebugFileError("image must be a program file name (VantoGame.exe)")
    if len(data) > MAX_DEBUG_FILE_BYTES:
        raise DebugFileError("debug file larger than %d bytes" % MAX_DEBUG_FILE_BYTES)
    link_time, image_base = pe_facts(data)
    sha256 = hashlib.sha256(data).hexdigest()
    archives.store_durably(debug_path(data_dir, sha256), data)
    now = int(time.time())

    def work(tx):
        tx.execute("DELETE FROM symbol_files WHERE version = ? AND image = ?", (version, image.lower()))
        tx.execute("INSERT INTO symbol_files (version, image, file_sha256, file_size, link_time, image_base,"
                   " uploaded_at, uploaded_by) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                   (version, image.lower(), sha256, len(data), link_time, image_base, now, account))
        tx.execute("UPDATE reports SET state = 'new', lease_until = 0 WHERE version = ?", (version,))
        return tx.rowcount
    return storage.run(work), sha256


def parse_addr2line(text, addresses):
    """{address: [[function, file, line], ...]} from `addr2line -a -f -i`: each address line
    is followed by pairs of lines, innermost inlined function first."""
    wanted = {"0x%08x" % a: a for a in addresses}
    chains, current = {}, None
    lines = text.splitlines()
    i = 0
    while i < len(lines):
        line = lines[i].strip()
        if line in wanted:
            current = wanted[line]
            chains[current] = []
            i += 1
            continue
        if current is not None and i + 1 < len(lines):
            function, location = line, lines[i + 1].strip()
            location = re.sub(r" \(discriminator \d+\)$", "", location)
            source, _, number = location.rpartition(":")
            number = int(number) if number.isdigit() else None
            if source in ("??", "") or number == 0:
                source, number = None, None
            chains[current].append([None if function == "??" else function, source, number])
            i += 2
            continue
        i += 1
    return chains


class Symbolizer:
    def __init__(self, storage, data_dir, addr2line, cxxfilt):
        self.storage = storage
        self.data_dir = data_dir
        self.addr2line = addr2line
        self.cxxfilt = cxxfilt

    def files_for(self, tx, version):
        return {r["image"]: r for r in tx.all("SELECT * FROM symbol_files WHERE version = ?", (version,))}

    def resolve(self, file_sha256, addresses):
        """{address: chain} for addresses of one debug file, from the cache or addr2line."""
        addresses = sorted(set(addresses))
        found = {}
        if not addresses:
            return found

        def cached(tx):
            marks = ",".join("?" * len(addresses))
            return tx.all("SELECT address, chain FROM symbol_cache WHERE file_sha256 = ? AND address IN (%s)"
                          % marks, [file_sha256] + addresses)
        for row in self.storage.run(cached, write=False):
            found[row["address"]] = json.loads(row["chain"])
        missing = [a for a in addresses if a not in found]
        if not missing:
            return found
        fresh = self.run_addr2line(debug_path(self.data_dir, file_sha256), missing)

        def remember(tx):
            for address in missing:
                tx.execute("INSERT INTO symbol_cache (file_sha256, address, chain) VALUES (?, ?, ?)"
                           " ON CONFLICT (file_sha256, address) DO NOTHING",
                           (file_sha256, address, json.dumps(fresh.get(address, []))))
        self.storage.run(remember, durable=False)
        found.update({a: fresh.get(a, []) for a in missing})
        return found

    def run_addr2line(self, path, addresses):
        chains = {}
        for start in range(0, len(addresses), ADDR2LINE_BATCH):
            batch = addresses[start:start + ADDR2LINE_BATCH]
            result = subprocess.run([self.addr2line, "-a", "-f", "-i", "-e", path] + ["0x%x" % a for a in batch],
                                    stdin=subprocess.DEVNULL, capture_output=True, timeout=TIMEOUT_SECONDS)
            chains.update(parse_addr2line(result.stdout.decode("utf-8", errors="replace"), batch))
        self.demangle(chains)
        return chains

    def demangle(self, chains):
        # addr2line's own demangling (-C) takes the target's leading underscore off first and
        # then misses the names; c++filt is given them whole.
        names = sorted({e[0] for chain in chains.values() for e in chain if e[0] and MANGLED.match(e[0])})
        if not names:
            return
        mangled = [n if n.startswith("_") else "_" + n for n in names]
        result = subprocess.run([self.cxxfilt, "-n"], input="\n".join(mangled).encode() + b"\n",
                                capture_output=True, timeout=TIMEOUT_SECONDS)
        plain = result.stdout.decode("utf-8", errors="replace").splitlines()
        if len(plain) != len(names):
            return
        table = {n: p for n, p, m in zip(names, plain, mangled) if p != m}
        for chain in chains.values():
            for entry in chain:
                if entry[0] in table:
                    entry[0] = table[entry[0]]
