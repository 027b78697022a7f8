"""Texts as Tellback sends them: GBK bytes, percent-encoded in the query."""
import urllib.parse

MAX_QUERY_FIELDS = 16


def decode_gbk(raw):
    """(text, clean): the bytes read as GBK. A last byte that starts a two-byte character was
    cut by the sender's length limit and is dropped. Bytes that are not GBK (a player on
    another code page, or a hostile client) become U+FFFD and `clean` is false; the bytes
    themselves stay in the stored archive and query."""
    try:
        return raw.decode("gbk"), True
    except UnicodeDecodeError:
        pass
    if raw and 0x81 <= raw[-1] <= 0xFE:
        try:
            return raw[:-1].decode("gbk"), True
        except UnicodeDecodeError:
            pass
    return raw.decode("gbk", errors="replace"), False


def storable(text):
    """Text a database column takes: no NUL characters."""
    return text.replace("\x00", "\ufffd")


def query_values(query_string):
    """name -> bytes of the query, each value percent-decoded (first occurrence wins). The
    sender's path limit may cut the last escape; its remains stay as they are."""
    values = {}
    for pair in query_string.split("&")[:MAX_QUERY_FIELDS]:
        name, _, value = pair.partition("=")
        name = urllib.parse.unquote(name, errors="replace")
        if name and name not in values:
            values[name] = urllib.parse.unquote_to_bytes(value)
    return values
