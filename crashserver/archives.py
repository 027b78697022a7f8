"""Crash archives: the structural check made before one is stored, the durable store in the
data folder (named by content, so the same bytes are kept once), and bounded reading of its
entries. Entry names are compared with the names Tellback writes and never used as paths."""
import binascii
import contextlib
import os
import struct
import tempfile
import zipfile

# What Tellback puts into an archive, in its order.
ENTRY_NAMES = ("dump.dmp", "info.txt", "Zorvel.log", "CEGUI.log", "Game.log", "DovuDave.log",
               "System.cfg", "CrashUser.cfg", "ExtraInfo.ini")
MAX_ENTRIES = len(ENTRY_NAMES)
MAX_DIRECTORY_BYTES = 64 * 1024
MAX_ENTRY_BYTES = 256 * 1024 * 1024       # unpacked, as declared
MAX_TOTAL_BYTES = 512 * 1024 * 1024
# Logs and dumps pack well, but not a thousand to one: beyond this an entry is a bomb.
MAX_RATIO = 200
RATIO_FREE_BYTES = 4 * 1024 * 1024        # small entries may pack as well as they like

END_RECORD = b"PK\x05\x06"
CENTRAL_HEADER = b"PK\x01\x02"


class ArchiveError(Exception):
    """The archive is refused; the message says why."""


class Entry:
    def __init__(self, name, method, flags, packed, size, crc, offset):
        self.name, self.method, self.flags = name, method, flags
        self.packed, self.size, self.crc, self.offset = packed, size, crc, offset


def check_archive(data):
    """The entries of a zip archive in memory, after checking its structure against every
    limit without unpacking anything. Raises ArchiveError."""
    size = len(data)
    if size < 22:
        raise ArchiveError("not a zip archive (too short)")
    end = data.rfind(END_RECORD, max(0, size - 22 - 65535))
    if end < 0 or end + 22 > size:
        raise ArchiveError("not a zip archive (no end record)")
    (_, disk, directory_disk, count_here, count, directory_size, directory_offset,
     comment_length) = struct.unpack_from("<IHHHHIIH", data, end)
    if disk != 0 or directory_disk != 0 or count_here != count:
        raise ArchiveError("archives on several disks are not taken")
    if count == 0xFFFF or directory_offset == 0xFFFFFFFF:
        raise ArchiveError("zip64 archives are not taken")
    if count > MAX_ENTRIES:
        raise ArchiveError("too many entries (%d, at most %d)" % (count, MAX_ENTRIES))
    if directory_size > MAX_DIRECTORY_BYTES or directory_offset + directory_size > end:
        raise ArchiveError("broken central directory")
    entries, names = [], set()
    at, total = directory_offset, 0
    for _ in range(count):
        if at + 46 > end or data[at:at + 4] != CENTRAL_HEADER:
            raise ArchiveError("broken central directory")
        (flags, method, crc, packed, unpacked, name_length, extra_length, comment,
         offset) = struct.unpack_from("<4xHH4xIIIHHH8xI", data, at + 4)
        raw_name = bytes(data[at + 46:at + 46 + name_length])
        at += 46 + name_length + extra_length + comment
        if at > directory_offset + directory_size:
            raise ArchiveError("broken central directory")
        try:
            name = raw_name.decode("ascii")
        except UnicodeDecodeError:
            raise ArchiveError("an entry name that Tellback does not write") from None
        if name not in ENTRY_NAMES:
            raise ArchiveError("an entry name that Tellback does not write: %r" % name[:80])
        if name in names:
            raise ArchiveError("entry %s twice" % name)
        names.add(name)
        if flags & 0x41:
            raise ArchiveError("encrypted entry %s" % name)
        if method not in (0, 8):
            raise ArchiveError("entry %s packed with method %d" % (name, method))
        if method == 0 and packed != unpacked:
            raise ArchiveError("stored entry %s with two sizes" % name)
        if unpacked > MAX_ENTRY_BYTES:
            raise ArchiveError("entry %s too large (%d bytes)" % (name, unpacked))
        if unpacked > RATIO_FREE_BYTES and unpacked > MAX_RATIO * max(packed, 1):
            raise ArchiveError("entry %s unpacks %d times its size" % (name, unpacked // max(packed, 1)))
        total += unpacked
        if total > MAX_TOTAL_BYTES:
            raise ArchiveError("entries too large together")
        if offset + 30 + packed > directory_offset:
            raise ArchiveError("entry %s lies outside the archive" % name)
        local_name_length = struct.unpack_from("<H", data, offset + 26)[0]
        if data[offset:offset + 4] != b"PK\x03\x04" or \
                bytes(data[offset + 30:offset + 30 + local_name_length]) != raw_name:
            raise ArchiveError("entry %s: local header does not match" % name)
        entries.append(Entry(name, method, flags, packed, unpacked, crc, offset))
    return entries


def archive_path(data_dir, sha256):
    return os.path.join(data_dir, "archives", sha256[:2], sha256 + ".zip")


def fsync_folder(path):
    descriptor = os.open(path, os.O_RDONLY | os.O_DIRECTORY)
    try:
        os.fsync(descriptor)
    finally:
        os.close(descriptor)


def store_durably(path, data):
    """Writes `data` to `path` so that it survives a crash of the process or the machine:
    written to a temporary file beside it, synced, renamed, and the folder synced. A file
    already at `path` came the same way and holds the same bytes (the name is their hash)."""
    folder = os.path.dirname(path)
    if os.path.exists(path):
        return False
    os.makedirs(folder, exist_ok=True)
    descriptor, temporary = tempfile.mkstemp(dir=folder, prefix=".incoming-")
    try:
        with os.fdopen(descriptor, "wb") as f:
            f.write(data)
            f.flush()
            os.fsync(f.fileno())
        os.replace(temporary, path)
    except BaseException:
        with contextlib.suppress(OSError):
            os.unlink(temporary)
        raise
    fsync_folder(folder)
    return True


def read_entry(path, name, limit):
    """The unpacked bytes of entry `name`, or None when the archive has no such entry. Reads
    at most `limit` bytes whatever the archive declares; raises ArchiveError when the entry is
    larger, broken or fails its checksum."""
    try:
        with zipfile.ZipFile(path) as archive:
            try:
                info = archive.getinfo(name)
            except KeyError:
                return None
            if info.file_size > limit:
                raise ArchiveError("%s is larger than %d bytes" % (name, limit))
            with archive.open(info) as stream:
                data = stream.read(limit + 1)
            if len(data) > limit:
                raise ArchiveError("%s is larger than %d bytes" % (name, limit))
            return data
    except (zipfile.BadZipFile, zipfile.LargeZipFile, EOFError, OSError, ValueError,
            NotImplementedError, RuntimeError, binascii.Error) as error:
        raise ArchiveError("%s cannot be read: %s" % (name, error)) from None
    except Exception as error:  # zlib.error and whatever else a broken stream raises
        raise ArchiveError("%s cannot be read: %s" % (name, error)) from None


def stream_entry(path, name, limit, block=65536):
    """Yields the unpacked bytes of entry `name` in blocks, at most `limit` bytes."""
    with zipfile.ZipFile(path) as archive:
        with archive.open(archive.getinfo(name)) as stream:
            left = limit
            while left > 0:
                data = stream.read(min(block, left))
                if not data:
                    return
                left -= len(data)
                yield data
