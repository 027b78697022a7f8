#!/usr/bin/env python3
"""Writes the demo publisher's files: a catalogue on the three mirrors and the web pages.

Usage: make_demo.py SERVER_ROOT WEB_BASE [--package ZIP --announce VERSION]
                    [--sign TOOL KEY] [--serial N]
SERVER_ROOT is the --root folder of tools/publisher_server.py; WEB_BASE the address of its main
port ("https://127.0.0.1:<port>"), used in the catalogue's page addresses. Texts are written in
GBK, as the publisher's files are.

The catalogue announces the lobby's own version (common/version.h), so nothing is updated.
With --package and --announce it announces VERSION instead and serves ZIP as the update
package (www/update/VantoGame.zip), its SHA-256 in NewVTZoruSha256. Run it again while the
server runs to change what the next start of the lobby finds.

With --sign the publisher's tool TOOL (vanto-publisher) signs the catalogue with the key file
KEY, filling in the package's digest, as a publisher does; VTConfig.ini.sig lies beside the
catalogue on every mirror. The catalogue's CatalogueSerial is N (default: the current Unix
time, so that every run raises it) and it expires in 30 days.
"""
import argparse
import datetime
import hashlib
import os
import re
import shutil
import subprocess
import time

# (section, group, name, grade, code, launcher)
GAMES = [
    ("Orvanta", "MMORPG", "Orvanta", "OPERATING", "PLM", "Launch.exe"),
    ("StarSea", "MMORPG", "星海传说", "OPERATING", "RWTS", "StarSea.exe"),
    ("IronBlade", "MMORPG", "铁血战刃", "OPERATING", "KSKS", "Blade.exe"),
    ("CloudRealm", "MMORPG", "云中仙境", "OPERATING", "NFPA", "Cloud.exe"),
    ("DragonCourt", "MMORPG", "龙庭争霸", "TESTING", "MVRT", "Dragon.exe"),
    ("FrostPeak", "MMORPG", "冰峰要塞", "TESTING", "QH", "Frost.exe"),
    ("MoonRiver", "MMORPG", "月河奇缘", "TESTING", "WB", "MoonRiver.exe"),
    ("Harvest", "WEBGAME", "丰收农场", "OPERATING", "HRV", ""),
    ("SkyCity", "WEBGAME", "天空之城", "OPERATING", "TKC", ""),
    ("TeaHouse", "WEBGAME", "茶馆三国", "OPERATING", "CGS", ""),
    ("PetIsland", "WEBGAME", "萌宠岛", "TESTING", "MCD", ""),
    ("SailAway", "WEBGAME", "扬帆远航", "TESTING", "YFY", ""),
]

SITE = ["VTGAME", "VTHOME", "VTCS", "VTHALL", "VTACCOUNT", "VTHALLDOWNLOAD"]

PAGE = """<html><head><meta http-equiv="Content-Type" content="text/html; charset=gb2312">
<title>{title}</title></head>
<body style="margin:0;font-family:宋体;background:#10182a;color:#e8ecf4">
<div style="padding:24px 32px;background:linear-gradient(#24406e,#10182a)">
<h1 style="margin:0 0 8px 0">{title}</h1><p>{text}</p>
<p><a id="startgame" href="#" style="color:#ffd76a">开始游戏</a></p></div></body></html>
"""


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(text.replace("\n", "\r\n").encode("gbk"))


def current_version():
    header = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common", "version.h")
    with open(header, encoding="utf-8") as f:
        return re.search(r'define VANTO_VERSION_TEXT "([0-9.]+)"', f.read()).group(1)


def catalogue(web, newest, serial, package, sha256=None):
    lines = ["[PARAM]", "GameCount=%d" % len(GAMES)]
    lines += ["Game%d=%s" % (i + 1, g[0]) for i, g in enumerate(GAMES)]
    for section, group, name, grade, code, launcher in GAMES:
        base = "%s/games/%s" % (web, code.lower())
        lines += ["", "[%s]" % section, "GameGroup=" + group, "GameName=" + name,
                  "GameGrade=" + grade, "GameType=" + code,
                  "GameURLDownLoad=%s/download.html" % base,
                  "GameURLDownLoad_MAX=%s/download_max.html" % base,
                  "GameURLHome=%s/home.html" % base, "GameURLHome_MAX=%s/home_max.html" % base,
                  "GameLaunchName=" + launcher]
    lines += ["", "[URL]"]
    for key in SITE:
        lines.append("%s=%s/site/%s.html" % (key, web, key.lower()))
        lines.append("%s_MAX=%s/site/%s_max.html" % (key, web, key.lower()))
    expires = datetime.datetime.now(datetime.timezone.utc).date() + datetime.timedelta(days=30)
    lines += ["", "[Version]", "NewVTZoru=" + newest,
              "CatalogueSerial=%d" % serial, "CatalogueExpires=" + expires.isoformat()]
    if package:
        lines += ["NewVTZoruUrl%d=%s/update/VantoGame.zip" % (n, web) for n in (1, 2, 3)]
    if sha256:
        lines.append("NewVTZoruSha256=" + sha256)
    return "\n".join(lines) + "\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("root")
    parser.add_argument("web")
    parser.add_argument("--package", help="update package to serve")
    parser.add_argument("--announce", help="version the catalogue announces with --package")
    parser.add_argument("--sign", nargs=2, metavar=("TOOL", "KEY"),
                        help="sign the catalogue with the publisher's tool and key file")
    parser.add_argument("--serial", type=int, default=int(time.time()))
    args = parser.parse_args()
    root, web = args.root, args.web.rstrip("/")
    if bool(args.package) != bool(args.announce):
        parser.error("--package and --announce go together")
    sha256 = None
    target = None
    if args.package:
        target = os.path.join(root, "www", "update", "VantoGame.zip")
        os.makedirs(os.path.dirname(target), exist_ok=True)
        shutil.copyfile(args.package, target)
        if not args.sign:
            with open(target, "rb") as f:
                sha256 = hashlib.sha256(f.read()).hexdigest()
    text = catalogue(web, args.announce or current_version(), args.serial, bool(target), sha256)
    first = os.path.join(root, "mirror1", "plmtest", "VantoGame", "VTConfig.ini")
    write(first, text)
    files = [first]
    if args.sign:
        tool, key = args.sign
        subprocess.run([tool, "sign", key, first] + (["--package", target] if target else []),
                       check=True, stdout=subprocess.DEVNULL)
        files.append(first + ".sig")
    for n in (2, 3):
        for path in files:
            copy = path.replace(os.sep + "mirror1" + os.sep, os.sep + "mirror%d" % n + os.sep)
            os.makedirs(os.path.dirname(copy), exist_ok=True)
            shutil.copyfile(path, copy)
    www = os.path.join(root, "www")
    for section, group, name, grade, code, launcher in GAMES:
        for page in ("home", "home_max", "download", "download_max"):
            write(os.path.join(www, "games", code.lower(), page + ".html"),
                  PAGE.format(title=name, text="%s · %s" % (
                      "客户端游戏" if group == "MMORPG" else "网页游戏",
                      "测试中" if grade == "TESTING" else "运营中")))
    for key in SITE:
        for suffix in ("", "_max"):
            write(os.path.join(www, "site", key.lower() + suffix + ".html"),
                  PAGE.format(title="Halvex大厅", text=key))


if __name__ == "__main__":
    main()
