#!/usr/bin/python3
"""The publisher's command as a publisher runs it: keygen, sign (with --package and its
refusals), verify, public-key.

    publisher_tool_test.py VANTO_PUBLISHER WORK_DIR
"""
import hashlib
import os
import shutil
import stat
import subprocess
import sys
import unittest

TOOL = WORK = None

CATALOGUE = (b"[PARAM]\r\nGameCount=0\r\n\r\n[Version]\r\nNewVTZoru=1.0.4.9\r\n"
             b"NewVTZoruUrl1=https://update.example/VantoGame.zip\r\nCatalogueSerial=3\r\n"
             b"\r\n[URL]\r\nVTHALL=https://www.example/\xba\xc3.html\r\n")


def run(*args):
    return subprocess.run([TOOL] + list(args), cwd=WORK, capture_output=True, text=True)


def write(name, data):
    with open(os.path.join(WORK, name), "wb") as f:
        f.write(data)


def read(name):
    with open(os.path.join(WORK, name), "rb") as f:
        return f.read()


class PublisherTool(unittest.TestCase):
    def setUp(self):
        shutil.rmtree(WORK, ignore_errors=True)
        os.makedirs(WORK)
        self.assertEqual(run("keygen", "my.key", "my.pub").returncode, 0)

    def test_keygen_keeps_the_private_key_private_and_never_overwrites(self):
        mode = stat.S_IMODE(os.stat(os.path.join(WORK, "my.key")).st_mode)
        self.assertEqual(mode, 0o600)
        key = read("my.key")
        self.assertEqual(len(key.strip()), 44)
        refused = run("keygen", "my.key", "other.pub")
        self.assertNotEqual(refused.returncode, 0)
        self.assertEqual(read("my.key"), key)
        self.assertFalse(os.path.exists(os.path.join(WORK, "other.pub")))
        shown = run("public-key", "my.key")
        self.assertEqual(shown.stdout.strip().encode(), read("my.pub").strip())

    def test_sign_fills_the_digest_and_verify_accepts(self):
        write("VantoGame.zip", b"PK" + bytes(range(256)) * 200)
        write("VTConfig.ini", CATALOGUE)
        signed = run("sign", "my.key", "VTConfig.ini", "--package", "VantoGame.zip")
        self.assertEqual(signed.returncode, 0, signed.stderr)
        digest = hashlib.sha256(read("VantoGame.zip")).hexdigest().encode()
        # The digest is added after the section's last entry; every other byte stays.
        self.assertEqual(read("VTConfig.ini"),
                         CATALOGUE.replace(b"CatalogueSerial=3\r\n",
                                           b"CatalogueSerial=3\r\nNewVTZoruSha256=" + digest + b"\r\n"))
        self.assertEqual(len(read("VTConfig.ini.sig").strip()), 88)
        verified = run("verify", "my.pub", "VTConfig.ini")
        self.assertEqual(verified.returncode, 0, verified.stderr)
        self.assertIn("serial 3", verified.stdout)

        # A changed byte, another key, a missing signature.
        write("changed.ini", read("VTConfig.ini").replace(b"1.0.4.9", b"1.0.5.9"))
        self.assertNotEqual(run("verify", "my.pub", "changed.ini", "VTConfig.ini.sig").returncode, 0)
        run("keygen", "other.key", "other.pub")
        self.assertNotEqual(run("verify", "other.pub", "VTConfig.ini").returncode, 0)
        self.assertNotEqual(run("verify", "my.pub", "changed.ini").returncode, 0)

    def test_refusals_leave_the_files_alone(self):
        cases = [
            (CATALOGUE.replace(b"NewVTZoru=1.0.4.9\r\n", b""), "NewVTZoru"),
            (CATALOGUE.replace(b"CatalogueSerial=3\r\n", b""), "CatalogueSerial"),
            (CATALOGUE, "NewVTZoruSha256"),  # package mirrors, no digest, no --package
            (CATALOGUE.replace(b"CatalogueSerial=3\r\n", b"CatalogueSerial=3\r\nCatalogueExpires=2001-01-01\r\n"),
             "has passed"),
        ]
        for data, reason in cases:
            write("VTConfig.ini", data)
            refused = run("sign", "my.key", "VTConfig.ini")
            self.assertNotEqual(refused.returncode, 0, reason)
            self.assertIn(reason, refused.stderr)
            self.assertEqual(read("VTConfig.ini"), data)
            self.assertFalse(os.path.exists(os.path.join(WORK, "VTConfig.ini.sig")), reason)
        write("VTConfig.ini", CATALOGUE)
        self.assertNotEqual(run("sign", "my.pub", "VTConfig.ini", "--package", "x").returncode, 0)
        write("bad.key", b"not a key\n")
        self.assertNotEqual(run("sign", "bad.key", "VTConfig.ini").returncode, 0)


if __name__ == "__main__":
    TOOL, WORK = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    unittest.main(argv=sys.argv[:1])
