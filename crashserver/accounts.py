"""Accounts of the dashboard: passwords kept as scrypt hashes, sessions and API tokens kept
only as SHA-256 of their random values, CSRF tokens bound to the session. Everything lives in
the database, so any server process can check what another one issued."""
import base64
import hashlib
import hmac
import secrets
import time

SCRYPT_N, SCRYPT_R, SCRYPT_P = 2 ** 14, 8, 1
SESSION_SECONDS = 12 * 3600
MIN_PASSWORD = 8
MAX_PASSWORD = 1024
LOCK_AFTER_FAILURES = 10
LOCK_SECONDS = 300


def b64(data):
    return base64.urlsafe_b64encode(data).decode("ascii").rstrip("=")


def unb64(text):
    return base64.urlsafe_b64decode(text + "=" * (-len(text) % 4))


def hash_password(password):
    salt = secrets.token_bytes(16)
    digest = hashlib.scrypt(password.encode("utf-8"), salt=salt, n=SCRYPT_N, r=SCRYPT_R, p=SCRYPT_P,
                            maxmem=64 * 1024 * 1024, dklen=32)
    return "scrypt$%d$%d$%d$%s$%s" % (SCRYPT_N, SCRYPT_R, SCRYPT_P, b64(salt), b64(digest))


def check_password(password, stored):
    try:
        kind, n, r, p, salt, digest = stored.split("$")
        if kind != "scrypt":
            return False
        computed = hashlib.scrypt(password.encode("utf-8"), salt=unb64(salt), n=int(n), r=int(r), p=int(p),
                                  maxmem=64 * 1024 * 1024, dklen=len(unb64(digest)))
        return hmac.compare_digest(computed, unb64(digest))
    except (ValueError, TypeError):
        return False


# Checked against for unknown names, so that they take as long as known ones.
_NOBODY = hash_password(secrets.token_urlsafe(16))


def token_hash(token):
    return hashlib.sha256(token.encode("utf-8")).hexdigest()


class AccountError(Exception):
    pass


def set_password(storage, name, password):
    """Creates the account, or gives an existing one a new password (its sessions end)."""
    if not name or len(name) > 64 or not name.isprintable():
        raise AccountError("the account name must be 1 to 64 printable characters")
    if not (MIN_PASSWORD <= len(password) <= MAX_PASSWORD):
        raise AccountError("the password must have %d to %d characters" % (MIN_PASSWORD, MAX_PASSWORD))
    stored = hash_password(password)
    now = int(time.time())

    def work(tx):
        row = tx.one("SELECT id FROM accounts WHERE name = ?", (name,))
        if row is None:
            tx.execute("INSERT INTO accounts (name, password_hash, created_at) VALUES (?, ?, ?)", (name, stored, now))
            return True
        tx.execute("UPDATE accounts SET password_hash = ?, failed_logins = 0, locked_until = 0 WHERE id = ?",
                   (stored, row["id"]))
        tx.execute("DELETE FROM sessions WHERE account_id = ?", (row["id"],))
        return False
    return storage.run(work)


def new_token(storage, name):
    token = "vct_" + secrets.token_urlsafe(32)

    def work(tx):
        row = tx.one("SELECT id FROM accounts WHERE name = ?", (name,))
        if row is None:
            raise AccountError("no account named %s" % name)
        tx.execute("INSERT INTO api_tokens (token_hash, account_id, created_at) VALUES (?, ?, ?)",
                   (token_hash(token), row["id"], int(time.time())))
    storage.run(work)
    return token


def log_in(storage, name, password):
    """(session token, csrf token) for a right name and password, else None."""
    now = int(time.time())
    row = storage.run(lambda tx: tx.one("SELECT * FROM accounts WHERE name = ?", (name,)), write=False)
    good = check_password(password, row["password_hash"] if row else _NOBODY) and row is not None
    if row is None:
        return None
    if row["locked_until"] > now:
        return None
    if not good:
        def failed(tx):
            tx.execute("UPDATE accounts SET failed_logins = failed_logins + 1 WHERE id = ?", (row["id"],))
            tx.execute("UPDATE accounts SET locked_until = ?, failed_logins = 0 WHERE id = ? AND failed_logins >= ?",
                       (now + LOCK_SECONDS, row["id"], LOCK_AFTER_FAILURES))
        storage.run(failed)
        return None
    token, csrf = secrets.token_urlsafe(32), secrets.token_urlsafe(32)

    def opened(tx):
        tx.execute("UPDATE accounts SET failed_logins = 0 WHERE id = ?", (row["id"],))
        tx.execute("DELETE FROM sessions WHERE expires_at < ?", (now,))
        tx.execute("INSERT INTO sessions (token_hash, account_id, csrf_token, created_at, expires_at)"
                   " VALUES (?, ?, ?, ?, ?)", (token_hash(token), row["id"], csrf, now, now + SESSION_SECONDS))
    storage.run(opened)
    return token, csrf


def session_of(storage, token):
    """{account, name, csrf} of a live session, or None."""
    if not token or len(token) > 200:
        return None
    return storage.run(lambda tx: tx.one(
        "SELECT s.account_id AS account, a.name AS name, s.csrf_token AS csrf FROM sessions s"
        " JOIN accounts a ON a.id = s.account_id WHERE s.token_hash = ? AND s.expires_at > ?",
        (token_hash(token), int(time.time()))), write=False)


def log_out(storage, token):
    storage.run(lambda tx: tx.execute("DELETE FROM sessions WHERE token_hash = ?", (token_hash(token or ""),)))


def account_of_token(storage, token):
    """The account name an API token belongs to, or None."""
    if not token or len(token) > 200:
        return None
    return storage.run(lambda tx: tx.value(
        "SELECT a.name FROM api_tokens t JOIN accounts a ON a.id = t.account_id WHERE t.token_hash = ?",
        (token_hash(token),)), write=False)


def same_token(a, b):
    return bool(a) and bool(b) and hmac.compare_digest(a.encode("utf-8"), b.encode("utf-8"))
