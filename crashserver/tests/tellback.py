"""The crash upload as Tellback makes it, and crash reports shaped as the lobby and Tellback
write them, for tests and the benchmark."""
import io
import socket
import struct
import zipfile

BOUNDARY = b"--MULTI-PARTS-FORM-DATA-BOUNDARY"
SEPARATOR = b"-" * 78


def percent_encode(value):
    """Letters and digits stay, every other byte becomes %XX, as Tellback encodes."""
    return "".join(chr(b) if chr(b).isascii() and chr(b).isalnum() else "%%%02X" % b for b in value)


def upload_path(short_desc=b"", attach_text=b"", version=b""):
    path = "/crash/crash_upload.asp?action=upfiles&short_desc=%s&attach_text=%s&version=%s" % (
        percent_encode(short_desc), percent_encode(attach_text), percent_encode(version))
    return path[:2043]


def multipart_body(archive, filename=b"C:\\Games\\Orvanta\\Crash\\crash12_24_20_15.zip", parts=None):
    """Tellback's body: one file part "f[]" (or the given (name, filename, content) parts)."""
    body = b""
    for name, part_filename, content in parts if parts is not None else [(b"f[]", filename, archive)]:
        body += b"--" + BOUNDARY + b'\r\nContent-Disposition: form-data; name="' + name + b'"'
        if part_filename is not None:
            body += b'; filename="' + part_filename + b'"\r\n\r\n' + content + b"\r\n"
        else:
            body += b"\r\n\r\n" + content + b"\r\n"
    return body + b"--" + BOUNDARY + b"--\r\n"


def request_bytes(port, path, body, content_length=None, content_type=None):
    head = ("POST %s HTTP/1.0\r\nAccept: */*\r\nUser-Agent: Mozilla/4.0 (compatible; )\r\nHost: 127.0.0.1:%d\r\n"
            "Content-Type: %s\r\nContent-Length: %d\r\n\r\n"
            % (path, port, content_type or "multipart/form-data; boundary=" + BOUNDARY.decode(),
               len(body) if content_length is None else content_length))
    return head.encode("latin-1") + body


def post(port, path, body, timeout=30, hang_up=False, **options):
    """(status, answer text) of one HTTP/1.0 request, sent as Tellback sends it; with
    `hang_up` the sending side closes after the bytes given (a sender that went away)."""
    with socket.create_connection(("127.0.0.1", port), timeout=timeout) as connection:
        try:
            connection.sendall(request_bytes(port, path, body, **options))
            if hang_up:
                connection.shutdown(socket.SHUT_WR)
        except (BrokenPipeError, ConnectionResetError):
            pass  # refused before the whole body was read: the answer may still be there
        return read_answer(connection)


def read_answer(connection):
    data = b""
    try:
        while True:
            piece = connection.recv(65536)
            if not piece:
                break
            data += piece
    except (ConnectionResetError, socket.timeout):
        pass
    head, _, text = data.partition(b"\r\n\r\n")
    status = int(head.split(b" ", 2)[1]) if head.startswith(b"HTTP/") else 0
    return status, text.decode("latin-1")


def upload(port, archive, short_desc=b"\t\tAccess violation", attach_text=b"", version=b"", timeout=30, **options):
    return post(port, upload_path(short_desc, attach_text, version), multipart_body(archive, **options),
                timeout=timeout)


# ---- crash reports


def description_block(kind="access_violation", location=b"C:\\Games\\Orvanta\\VantoGame.bin", code=0xC0000005,
                      write=True, address=0):
    if kind == "access_violation":
        return (b"\t\tAccess violation\n\n@:         %s\nOperate:   %s\nAddress:   0x%08X\nLastError: 0x00000000\n"
                % (location, b"Write" if write else b"Read", address))
    if kind == "cpp":
        return b"C++ Exception\n\nExpr:      " + location + b"\n"
    return b"\t\tOTHER\n\n@:         %s\nCode:      0x%08X\nLastError: 0x00000000\n" % (location, code)


def call_stack(frames):
    """frames: (module path or None, base, offset or address, arguments or None)."""
    text, previous = b"", None
    for index, (module, base, offset, arguments) in enumerate(frames):
        if module is None:
            text += b"%08X\n" % offset
            continue
        if base != previous:
            text += b"%08X  %s\n" % (base, module)
        previous = base
        text += b"  +%08X" % offset
        if index == 0:
            text += b"  Exception Offset\n"
        elif arguments is not None:
            text += b"  (%s)\n" % b", ".join(b"%X" % a for a in arguments)
        else:
            text += b"\n"
    return text


def info_text(description, frames, process=b"C:\\Games\\Orvanta\\VantoGame.bin", attach=b"player@example.com",
              inventory=None):
    """info.txt as the crash capture writes it (text mode: CRLF) with Tellback's sections."""
    big = (SEPARATOR + b"\n" + b"Process:  " + process + b"\n" + b"Module:   " + process + b"\n"
           + b"Date Modified:  12/24/2026\n" + SEPARATOR + b"\n" + description + SEPARATOR + b"\n"
           + b"Call Stack:\n" + call_stack(frames))
    text = big.replace(b"\n", b"\r\n")
    text += b"\r\n--------------------TITLE-------------------------\r\nRazeDozo exception\r\n"
    if attach:
        text += b"\r\n--------------------ATTACH INFO-------------------------\r\n" + attach
    text += b"\r\n--------------------SYSTEM INFO-------------------------\r\n" + (inventory or INVENTORY)
    return text


INVENTORY = ("\r\n系统: Windows XP Service Pack 3\r\nCPU: Intel(R) Core(TM)2 Duo CPU\r\n"
             "内存: 2047.0 MB，虚拟内存: 2047.9 MB，空闲内存: 1022.4 MB\r\n"
             "显卡: NVIDIA GeForce 9600 GT\r\n显卡显存: 512.0 MB, 空闲显卡显存: 480.0 MB\r\n"
             "AGP显存: 0.0 MB, 空闲AGP显存: 0.0 MB\r\n驱动: nv4_disp.dll, Version: 6.14\r\n"
             "DeviceId: 0x00000622, VendorId: 0x000010DE\r\nDirectX: 4.09.00.0904\r\n").encode("gbk")


def minidump(modules, exception_code=0xC0000005, exception_address=0):
    """A small minidump with a module list (base, size, link time, path, version) and an
    exception stream, laid out as MiniDumpWriteDump lays them out."""
    streams = 2
    directory = 32
    module_list = directory + 12 * streams
    names = module_list + 4 + 108 * len(modules)
    name_blobs, offsets, at = [], [], names
    for module in modules:
        blob = module[3].encode("utf-16-le")
        offsets.append(at)
        name_blobs.append(struct.pack("<I", len(blob)) + blob + b"\0\0")
        at += len(name_blobs[-1])
    exception = at
    data = struct.pack("<4sIII", b"MDMP", 0xA793, streams, directory) + b"\0" * 16
    data += struct.pack("<III", 4, 4 + 108 * len(modules), module_list)
    data += struct.pack("<III", 6, 168, exception)
    data += struct.pack("<I", len(modules))
    for (base, size, link_time, _, version), offset in zip(modules, offsets):
        record = struct.pack("<QIIII", base, size, 0, link_time, offset)
        if version:
            parts = [int(p) for p in version.split(".")]
            record += struct.pack("<IIII", 0xFEEF04BD, 0x10000, parts[0] << 16 | parts[1], parts[2] << 16 | parts[3])
        else:
            record += b"\0" * 16
        data += record + b"\0" * (108 - len(record))
    data += b"".join(name_blobs)
    data += struct.pack("<IIIIQQ", 1, 0, exception_code, 0, 0, exception_address) + b"\0" * (168 - 32)
    return data


def archive(entries, method=zipfile.ZIP_DEFLATED):
    """A zip of (name, bytes) entries in the given order."""
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", method) as z:
        for name, data in entries:
            z.writestr(name, data)
    return out.getvalue()


def crash_archive(frames, comment=b"player@example.com", kind="access_violation", version="1.0.4.8",
                  link_time=0, extra=b"", dump=True, code=0xC0000005):
    """A whole report of the lobby crashing at the given frames."""
    lobby = b"C:\\Games\\Orvanta\\VantoGame.bin"
    entries = []
    if dump:
        entries.append(("dump.dmp", minidump([(0x400000, 0x149000, link_time, lobby.decode(), version),
                                              (0x7B600000, 0x156000, 0x63F14E2B,
                                               "C:\\windows\\system32\\kernel32.dll", "10.0.18362.1350")],
                                             exception_code=code)))
    entries.append(("info.txt", info_text(description_block(kind, code=code), frames, attach=comment)))
    entries.append(("Game.log", b"game log\r\n" + extra))
    return archive(entries)
