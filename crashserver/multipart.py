"""The crash upload's form, read as Tellback writes it: multipart/form-data with one file
part "f[]" whose filename is a Windows path. Read by hand and bounded: a MIME parser would
take the bare backslashes of the filename for escapes."""
import re

MAX_PART_HEADER = 8192
MAX_PARTS = 8


class FormError(Exception):
    """The body is not the form Tellback sends; the message says why."""


def boundary_of(content_type):
    kind, _, params = (content_type or "").partition(";")
    if kind.strip().lower() != "multipart/form-data":
        raise FormError("not a multipart/form-data body")
    match = re.search(r'(?:^|;)\s*boundary=("([^"]{1,200})"|[^\s;"]{1,200})', params, re.I)
    if not match:
        raise FormError("no boundary in the content type")
    return (match.group(2) or match.group(1)).encode("latin-1")


class Part:
    def __init__(self, name, filename, content):
        self.name = name          # bytes
        self.filename = filename  # bytes, or None for a text part
        self.content = content    # memoryview into the body


def parse_disposition(headers):
    for line in headers.split(b"\r\n"):
        key, _, value = line.partition(b":")
        if key.strip().lower() != b"content-disposition":
            continue
        if not value.strip().lower().startswith(b"form-data"):
            raise FormError("a part that is not form-data")
        fields = dict((k.lower(), v) for k, v in re.findall(rb';\s*([A-Za-z*]+)="([^"]*)"', value))
        if b"name" not in fields:
            raise FormError("a part without a name")
        return fields[b"name"], fields.get(b"filename")
    raise FormError("a part without Content-Disposition")


def parse_parts(body, boundary):
    """The parts of `body`. A delimiter is CRLF "--" boundary followed by CRLF or "--" (the
    close); the body must begin with the first delimiter line and end after the close."""
    delimiter = b"--" + boundary
    view = memoryview(body)
    if not body.startswith(delimiter + b"\r\n"):
        raise FormError("the body does not start with the boundary")
    parts = []
    position = len(delimiter) + 2
    while True:
        header_end = body.find(b"\r\n\r\n", position, position + MAX_PART_HEADER)
        if header_end < 0:
            raise FormError("a part's headers do not end")
        name, filename = parse_disposition(body[position:header_end])
        content_start = header_end + 4
        search = content_start
        while True:
            end = body.find(b"\r\n" + delimiter, search)
            if end < 0:
                raise FormError("a part does not end (the body was cut)")
            after = body[end + 2 + len(delimiter):end + 4 + len(delimiter)]
            if after in (b"\r\n", b"--"):
                break
            search = end + 1
        parts.append(Part(name, filename, view[content_start:end]))
        if len(parts) > MAX_PARTS:
            raise FormError("too many parts")
        position = end + 4 + len(delimiter)
        if after == b"--":
            return parts


def archive_part(body, content_type):
    """(filename, content) of the one file part "f[]"."""
    parts = parse_parts(body, boundary_of(content_type))
    files = [p for p in parts if p.filename is not None]
    if not files:
        raise FormError("no file part")
    if len(files) > 1:
        raise FormError("more than one file part")
    if files[0].name != b"f[]":
        raise FormError('the file part is not named "f[]"')
    return files[0].filename, bytes(files[0].content)
