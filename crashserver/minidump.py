"""What the server reads from a minidump: the loaded modules (base, size, link time, path,
file version) and the exception record. Bounded: a dump is untrusted input."""
import struct

MODULE_LIST_STREAM = 4
EXCEPTION_STREAM = 6
MAX_STREAMS = 256
MAX_MODULES = 4096
MAX_NAME_BYTES = 2048
VERSION_SIGNATURE = 0xFEEF04BD


class DumpError(Exception):
    pass


class Module:
    def __init__(self, base, size, link_time, path, version):
        self.base, self.size, self.link_time = base, size, link_time
        self.path, self.version = path, version

    def to_json(self):
        return {"base": self.base, "size": self.size, "link_time": self.link_time,
                "path": self.path, "version": self.version}


class Dump:
    def __init__(self):
        self.modules = []
        self.exception_code = None
        self.exception_address = None


def unpack(fmt, data, offset):
    if offset < 0 or offset + struct.calcsize(fmt) > len(data):
        raise DumpError("record outside the dump")
    return struct.unpack_from(fmt, data, offset)


def read_name(data, rva):
    (length,) = unpack("<I", data, rva)
    if length > MAX_NAME_BYTES or rva + 4 + length > len(data):
        raise DumpError("module name outside the dump")
    return data[rva + 4:rva + 4 + length].decode("utf-16-le", errors="replace")


def parse(data):
    if data[:4] != b"MDMP":
        raise DumpError("not a minidump")
    _, _, streams, directory = unpack("<4sIII", data, 0)
    if streams > MAX_STREAMS:
        raise DumpError("too many streams")
    dump = Dump()
    for index in range(streams):
        kind, size, rva = unpack("<III", data, directory + 12 * index)
        if kind == MODULE_LIST_STREAM:
            (count,) = unpack("<I", data, rva)
            if count > MAX_MODULES or 4 + 108 * count > size:
                raise DumpError("broken module list")
            for m in range(count):
                at = rva + 4 + 108 * m
                base, image_size, _, link_time, name_rva = unpack("<QIIII", data, at)
                signature, _, version_ms, version_ls = unpack("<IIII", data, at + 24)
                version = None
                if signature == VERSION_SIGNATURE:
                    version = "%d.%d.%d.%d" % (version_ms >> 16, version_ms & 0xFFFF,
                                               version_ls >> 16, version_ls & 0xFFFF)
                dump.modules.append(Module(base, image_size, link_time, read_name(data, name_rva), version))
        elif kind == EXCEPTION_STREAM:
            _, _, code, _, _, address = unpack("<IIIIQQ", data, rva)
            dump.exception_code, dump.exception_address = code, address
    return dump
