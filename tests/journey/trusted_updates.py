#!/usr/bin/env python3
"""What the real lobby believes, on real servers with real certificates, driven from outside.

    trusted_updates.py --build BUILD_DIR --out OUT_DIR

The set-up of the journey (journey.py): the release's programs in a fresh program folder, the
local publisher server over HTTPS with the demo catalogue signed by the demo publisher. Then:

 1. the signed catalogue over HTTPS is accepted: the list shows, the signature is kept beside
    the catalogue and the serial in the lobby's registry key;
 2. catalogues the lobby must not believe, three mirrors at a time (a certificate for another
    name, one from an unknown CA, a byte changed after signing; a signature from another key,
    none, an older serial; an expired catalogue on every mirror): the notice shows, the list
    comes from the catalogue already there, and the program folder is byte for byte as it was;
 3. a refused first mirror and a good second one: the second one's catalogue is taken;
 4. updates the lobby must not install (a package whose digest differs, a package whose lobby
    carries another version): the update-failed notice, and again the program folder as it was.

Signatures of catalogues the publisher's tool refuses to sign (an expired one) are made with
openssl, from the demo key, independently of the lobby's own code. Screenshots go to
OUT_DIR/screenshots/. Exits non-zero at the first failure.
"""
import base64
import hashlib
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import journey  # noqa: E402
from journey import Journey, JourneyFailed, WINE_RUN, check  # noqa: E402

CATALOGUE = os.path.join("plmtest", "VantoGame", "VTConfig.ini")
# An Ed25519 seed as a PKCS#8 private key for openssl: this DER prefix, then the 32 bytes.
PKCS8_PREFIX = bytes.fromhex("302e020100300506032b657004220420")


def listing(folder):
    """Relative path -> SHA-256 (or "<folder>") of everything below `folder`."""
    result = {}
    for base, folders, files in os.walk(folder):
        for name in folders:
            result[os.path.relpath(os.path.join(base, name), folder)] = "<folder>"
        for name in files:
            path = os.path.join(base, name)
            with open(path, "rb") as f:
                result[os.path.relpath(path, folder)] = hashlib.sha256(f.read()).hexdigest()
    return result


def openssl_signature(seed, data):
    with tempfile.TemporaryDirectory() as work:
        key, message = os.path.join(work, "key.der"), os.path.join(work, "message")
        with open(key, "wb") as f:
            f.write(PKCS8_PREFIX + seed)
        with open(message, "wb") as f:
            f.write(data)
        signature = subprocess.run(["openssl", "pkeyutl", "-sign", "-rawin", "-keyform", "DER",
                                    "-inkey", key, "-in", message],
                                   check=True, capture_output=True).stdout
    return base64.b64encode(signature) + b"\n"


class TrustedUpdates(Journey):
    def __init__(self, build, out):
        super().__init__(build, out)
        with open(self.demo_key, "rb") as f:
            self.demo_seed = base64.b64decode(f.read().strip())

    # ---- the publisher's files

    def mirror_file(self, n, name=CATALOGUE):
        return os.path.join(self.server_root, "mirror%d" % n, name)

    def serve(self, n, catalogue, signature):
        """Catalogue bytes and signature bytes (None: no signature) on mirror n."""
        with open(self.mirror_file(n), "wb") as f:
            f.write(catalogue)
        sig = self.mirror_file(n) + ".sig"
        if signature is None:
            if os.path.exists(sig):
                os.remove(sig)
        else:
            with open(sig, "wb") as f:
                f.write(signature)

    def signed_demo(self, *args):
        """The demo catalogue as the demo publisher signs it: (bytes, signature)."""
        self.make_demo(*args)
        with open(self.mirror_file(1), "rb") as f:
            catalogue = f.read()
        with open(self.mirror_file(1) + ".sig", "rb") as f:
            return catalogue, f.read()

    def variant(self, catalogue, old, new):
        """The catalogue with one text replaced, signed with the demo key."""
        changed = re.sub(old, new, catalogue, count=1)
        if changed == catalogue:
            raise JourneyFailed("no %r in the catalogue" % old)
        return changed, openssl_signature(self.demo_seed, changed)

    def serial(self, catalogue):
        return int(re.search(rb"CatalogueSerial=(\d+)", catalogue).group(1))

    def accepted_serial(self):
        query = subprocess.run([WINE_RUN, "reg", "query", "HKLM\\Software\\Halvex\\VantoLobby", "/v",
                                "CatalogueSerial"], capture_output=True, text=True, errors="replace")
        match = re.search(r"CatalogueSerial\s+REG_SZ\s+(\d+)", query.stdout)
        return int(match.group(1)) if match else None

    # ---- the steps

    def accepted(self):
        print("1. a signed catalogue over HTTPS", flush=True)
        self.catalogue, self.signature = self.signed_demo()
        self.start_lobby()
        lobby = self.drive("lobby", 90)
        self.shot("accepted")
        check(len(self.rows(lobby)) > 10, "the list shows the catalogue's games")
        with open(os.path.join(self.program, "VTConfig.ini.sig"), "rb") as f:
            check(f.read() == self.signature, "the signature is kept beside the catalogue")
        check(self.accepted_serial() == self.serial(self.catalogue),
              "the registry holds the accepted serial %d" % self.serial(self.catalogue))
        self.drive("close-lobby")

    def refused(self, what, mirrors, tls=None):
        """Three mirrors serving what must not be believed: the notice, nothing changed."""
        print("2. refused: " + ", ".join(what), flush=True)
        for n, (catalogue, signature) in enumerate(mirrors, 1):
            self.serve(n, catalogue, signature)
        self.faults(tls or [])
        before = listing(self.program)
        requests = len(self.requests())
        self.start_lobby()
        self.drive("notice", 90)
        self.shot("refused")
        self.drive("press-notice")
        lobby = self.drive("lobby", 30)
        check(len(self.rows(lobby)) > 10, "after the notice the list comes from the catalogue there")
        self.drive("close-lobby")
        check(listing(self.program) == before, "the program folder is byte for byte as it was")
        asked = self.requests()[requests:]
        for n in (1, 2, 3):
            check(any(line.startswith("mirror%d " % n) for line in asked), "mirror %d was tried" % n)
        self.faults([])

    def catalogue_refusals(self):
        other_seed = os.urandom(32)
        serial = self.serial(self.catalogue)
        changed = re.sub(rb"NewVTZoru=[0-9.]+", b"NewVTZoru=9.9.9.9", self.catalogue)
        self.refused(["certificate for another name", "certificate from an unknown CA",
                      "a byte changed after signing"],
                     [(self.catalogue, self.signature)] * 2 + [(changed, self.signature)],
                     ["mirror1:tls=wrongname", "mirror2:tls=unknownca"])
        self.refused(["signature from another key", "no signature", "an older serial"],
                     [(self.catalogue, openssl_signature(other_seed, self.catalogue)),
                      (self.catalogue, None),
                      self.variant(self.catalogue, rb"CatalogueSerial=\d+",
                                   b"CatalogueSerial=%d" % (serial - 1))])
        expired = self.variant(self.catalogue, rb"CatalogueExpires=[0-9-]+", b"CatalogueExpires=2020-01-01")
        self.refused(["an expired catalogue"], [expired] * 3)
        check(self.accepted_serial() == serial, "the accepted serial stayed %d" % serial)

    def next_mirror(self):
        print("3. a refused first mirror, a good second one", flush=True)
        newer = self.variant(self.catalogue, rb"CatalogueSerial=\d+",
                             b"CatalogueSerial=%d" % (self.serial(self.catalogue) + 1))
        self.serve(1, *newer)
        self.serve(2, *newer)
        self.faults(["mirror1:tls=unknownca"])
        requests = len(self.requests())
        self.start_lobby()
        self.drive("lobby", 90)
        asked = self.requests()[requests:]
        check(any(line.startswith("mirror1 TLS") for line in asked) and
              "mirror2 GET /plmtest/VantoGame/VTConfig.ini" in asked,
              "the first mirror's certificate was refused, the second mirror asked")
        with open(os.path.join(self.program, "VTConfig.ini"), "rb") as f:
            check(f.read() == newer[0], "and its catalogue installed")
        self.drive("close-lobby")
        self.faults([])
        self.catalogue, self.signature = newer

    def update_refused(self, what, package, announce):
        """An update the lobby must not install: the failed notice, nothing changed."""
        print("4. update refused: " + what, flush=True)
        catalogue, signature = self.signed_demo("--package", package, "--announce", announce)
        # As if this catalogue had been accepted before: the download then rewrites the same bytes.
        for name, data in (("VTConfig.ini", catalogue), ("VTConfig.ini.sig", signature)):
            with open(os.path.join(self.program, name), "wb") as f:
                f.write(data)
        return catalogue

    def expect_update_refused(self):
        before = listing(self.program)
        requests = len(self.requests())
        self.start_lobby()
        self.drive("update-failed", 90)
        self.shot("update-refused")
        self.drive("decline-update")
        self.drive("lobby", 30)
        self.drive("close-lobby")
        check("main GET /update/VantoGame.zip" in self.requests()[requests:],
              "the package was downloaded and refused")
        check(listing(self.program) == before, "the program folder is byte for byte as it was")

    def update_refusals(self):
        next_dir = os.path.join(self.build, "next")
        version = open(os.path.join(next_dir, "version.txt")).read().strip()
        self.update_refused("a package whose digest differs", os.path.join(next_dir, "VantoGame.zip"), version)
        served = os.path.join(self.server_root, "www", "update", "VantoGame.zip")
        with open(served, "r+b") as f:  # one byte of the served package changed
            f.seek(100)
            byte = f.read(1)
            f.seek(100)
            f.write(bytes([byte[0] ^ 1]))
        self.expect_update_refused()
        # The release's package holds this version's lobby, announced as the next one.
        self.update_refused("a package whose lobby carries another version",
                            os.path.join(self.build, "release", "VantoGame.zip"), version)
        self.expect_update_refused()

    NAME = "trusted updates"

    def steps(self):
        return (self.accepted, self.catalogue_refusals, self.next_mirror, self.update_refusals)


if __name__ == "__main__":
    sys.exit(journey.main(TrustedUpdates, __doc__))
