#!/usr/bin/env python3
"""A player's journey with the real programs under Wine, driven from outside.

    journey.py --build BUILD_DIR --out OUT_DIR

Runs inside a Wine session (tools/wine-session.sh, or the test command's display and prefix):
starts the local publisher server with the demo catalogue (tools/make_demo.py, signed by the
demo publisher with the publisher's tool), puts the release's program files into a fresh
program folder, and then, step by step, starts the lobby and works it through
tests/journey/journey_driver.exe, checking what the player would see and the files the
programs leave. Every address is HTTPS, with a certificate of the tests' CA (tools/test-ca.sh).

 1. first start: the signed catalogue is downloaded, the list filled, the selected game's page
    shown;
 2. a client game is imported by its launcher (a stand-in in a folder with a Chinese name);
 3. it is renamed;
 4. it is started: the launcher runs with the launch token, the lobby ends and saves the list;
 5. second start with a newer lobby announced while its package cannot be had: the update
    fails, the player declines the official page and goes on with the local version;
    third start, the package is there: the update dialog, the restart as the new version, the
    player's list kept, the old version backed up under Patch, the About box (from the title
    bar's window menu) showing the new version;
 6. the lobby crashes: Tellback opens, the report is sent, the bug number is shown;
 7. a start with all three mirrors down: the notice, then the list from the local catalogue.

Screenshots of every step go to OUT_DIR/screenshots/. Exits non-zero at the first failure.
"""
import argparse
import hashlib
import os
import re
import shutil
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
WINE_RUN = os.path.join(ROOT, "tools", "wine-run.sh")

GAME_ROW = "星海传说"            # the demo's client game the player imports
GAME_FOLDER = "星海传说 客户端"   # where the player installed it
LAUNCHER = "StarSea.exe"         # its launcher, as the catalogue names it
MY_NAME = "我的星海"             # the name the player gives it
WEB_GAME = "丰收农场"            # a web game of the demo catalogue
AVAILABLE, INSTALLED, WEB = 4, 5, 6   # the lobby's kinds of game rows (the tree's item data)


class JourneyFailed(Exception):
    pass


def check(condition, what):
    if not condition:
        raise JourneyFailed(what)
    print("  ok: " + what, flush=True)


def win_path(path):
    """The path as Wine's programs see it (the Unix root is drive Z:)."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def read_gbk(path):
    with open(path, "rb") as f:
        return f.read().decode("gbk", errors="replace")


def sha256(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def ini_values(path, section):
    """key -> value of one section of a GBK profile file (keys as written)."""
    values, current = {}, None
    for line in read_gbk(path).splitlines():
        line = line.strip()
        if line.startswith("[") and line.endswith("]"):
            current = line[1:-1]
        elif current == section and "=" in line:
            key, value = line.split("=", 1)
            values[key] = value
    return values


class Journey:
    def __init__(self, build, out):
        self.build = os.path.abspath(build)
        self.out = os.path.abspath(out)
        self.shots = os.path.join(self.out, "screenshots")
        self.program = os.path.join(self.out, "program")
        self.server_root = os.path.join(self.out, "server")
        self.games = os.path.join(self.out, "games")
        self.driver = os.path.join(self.build, "tests", "journey", "journey_driver.exe")
        self.publisher_tool = os.path.join(self.build, "host-tools", "publisher", "vanto-publisher")
        self.demo_key = os.path.join(ROOT, "tools", "demo-publisher.key")
        self.shot_count = 0
        self.server = None

    # ---- tools

    def shot(self, name):
        self.shot_count += 1
        path = os.path.join(self.shots, "%02d-%s.png" % (self.shot_count, name))
        subprocess.run(["import", "-window", "root", path], check=False,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        print("  screenshot " + os.path.relpath(path, self.out), flush=True)

    def drive(self, *args, timeout=120):
        """Runs one driver command; returns {key: [values]} of its result lines."""
        result = os.path.join(self.out, "driver-result.txt")
        if os.path.exists(result):
            os.remove(result)
        run = subprocess.run([WINE_RUN, self.driver, win_path(result)] + [str(a) for a in args],
                             timeout=timeout, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        values = {}
        if os.path.exists(result):
            for line in read_gbk(result).splitlines():
                key, _, value = line.partition("=")
                values.setdefault(key, []).append(value)
        if run.returncode != 0:
            raise JourneyFailed("driver %s: %s" % (" ".join(map(str, args)),
                                                    "; ".join(values.get("error", ["exit %d" % run.returncode]))))
        return values

    @staticmethod
    def rows(values):
        """(depth, kind, text) of every row the driver listed."""
        rows = []
        for row in values.get("row", []):
            depth, kind, text = row.split("\t", 2)
            rows.append((int(depth), int(kind), text))
        return rows

    def start_lobby(self):
        # The lobby copies itself to VantoGame.bin and relaunches: this first process ends soon.
        subprocess.Popen([WINE_RUN, os.path.join(self.program, "VantoGame.exe")],
                         cwd=self.program, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def faults(self, lines):
        path = os.path.join(self.server_root, "faults.txt")
        with open(path, "w") as f:
            f.write("".join(line + "\n" for line in lines))

    def requests(self):
        path = os.path.join(self.server_root, "requests.log")
        return open(path).read().splitlines() if os.path.exists(path) else []

    # ---- set-up

    def set_up(self):
        shutil.rmtree(self.out, ignore_errors=True)
        os.makedirs(self.shots)
        os.makedirs(self.program)
        source = os.path.join(self.build, "program")
        for name in ("VantoGame.exe", "Tellback.exe"):
            shutil.copy2(os.path.join(source, name), self.program)
        shutil.copytree(os.path.join(source, "Skin"), os.path.join(self.program, "Skin"))

        ports_file = os.path.join(self.out, "ports.txt")
        self.server = subprocess.Popen(
            [sys.executable, os.path.join(ROOT, "tools", "publisher_server.py"), "--root",
             self.server_root, "--clean", "--max-seconds", "900", "--port-file", ports_file],
            stdout=subprocess.DEVNULL, stderr=open(os.path.join(self.out, "server.log"), "w"))
        for _ in range(100):
            if os.path.exists(ports_file) and open(ports_file).read().strip():
                break
            time.sleep(0.1)
        ports = dict(item.split("=") for item in open(ports_file).read().split()[1:])
        if "https-main" not in ports:
            raise JourneyFailed("the publisher server has no HTTPS ports (tools/test-ca.sh)")
        self.web = "https://127.0.0.1:%s" % ports["https-main"]
        self.make_demo()
        servers = ["[Servers]"]
        servers += ["CatalogueMirror%d=https://127.0.0.1:%s" % (n, ports["https-mirror%d" % n])
                    for n in (1, 2, 3)]
        servers += ["%s=%s" % (key, self.web) for key in
                    ("WebSite", "Statistics", "CrashServer1", "CrashServer2")]
        with open(os.path.join(self.program, "Servers.ini"), "w", newline="\r\n") as f:
            f.write("\n".join(servers) + "\n")

        # The game the player has installed: a stand-in launcher that records how it was started.
        game = os.path.join(self.games, GAME_FOLDER)
        os.makedirs(game)
        shutil.copy2(os.path.join(self.build, "lobby", "launch", "tests", "command_recorder.exe"),
                     os.path.join(game, LAUNCHER))
        self.launcher = os.path.join(game, LAUNCHER)

        # A new player: no lobby has run on this machine before (the registry remembers where
        # the last lobby kept its list).
        self.forget_lobby()

    def make_demo(self, *args):
        """The demo catalogue, signed by the demo publisher; args add --package and --announce."""
        subprocess.run([sys.executable, os.path.join(ROOT, "tools", "make_demo.py"), self.server_root,
                        self.web, "--sign", self.publisher_tool, self.demo_key] + list(args),
                       check=True)

    @staticmethod
    def forget_lobby():
        subprocess.run([WINE_RUN, "reg", "delete", "HKLM\\Software\\Halvex\\VantoLobby", "/f"],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def tear_down(self):
        # The machine forgets this journey's lobby again, so that no later run takes over its list.
        self.forget_lobby()
        if self.server:
            self.server.terminate()
            self.server.wait(10)
        # Whatever of this journey's program folder is still running belongs to a failed step.
        for name in ("VantoGame.bin", "VantoGame.exe", "Tellback.exe"):
            pattern = re.escape(win_path(os.path.join(self.program, name)))
            subprocess.run(["pkill", "-f", pattern], check=False)

    # ---- the steps

    def first_start(self):
        print("1. first start", flush=True)
        self.start_lobby()
        lobby = self.drive("lobby", 90)
        rows = self.rows(lobby)
        texts = [text for _, _, text in rows]
        self.shot("first-start")
        check(os.path.exists(os.path.join(self.program, "VTConfig.ini")),
              "the catalogue was downloaded into the program folder")
        check("mirror1 GET /plmtest/VantoGame/VTConfig.ini" in self.requests(), "from the first mirror")
        check(open(os.path.join(self.program, "VTConfig.ini.sig"), "rb").read() ==
              open(os.path.join(self.server_root, "mirror1", "plmtest", "VantoGame", "VTConfig.ini.sig"),
                   "rb").read(), "with its signature, kept beside it")
        check(GAME_ROW in texts and WEB_GAME in texts, "the list shows the demo's client and web games")
        check(len([r for r in rows if r[1] in (AVAILABLE, INSTALLED, WEB)]) >= 12, "all twelve demo games are listed")
        check("selected" not in lobby and lobby.get("page") == [self.web + "/site/vthall.html"],
              "no game selected yet: the pane shows the lobby page")
        self.select(GAME_ROW)

    def select(self, text):
        values = self.drive("select", text)
        check(values.get("selected") == [text], "row %s selected" % text)
        page = values.get("page", [""])[0]
        check(page.startswith(self.web + "/games/") and page.endswith("home.html"),
              "its home page is shown in the pane (%s)" % page)
        self.shot("selected")
        return values

    def import_game(self):
        print("2. import a game by its launcher", flush=True)
        self.drive("import")
        time.sleep(1)
        self.shot("import-dialog")
        self.drive("file-dialog", "导入游戏", win_path(self.launcher))
        time.sleep(0.5)
        self.shot("name-dialog")
        values = self.drive("name-dialog", GAME_ROW)
        check(values.get("offered") == [GAME_ROW], "the name offered is the game's")
        rows = self.rows(values)
        check(any(kind == INSTALLED and text == GAME_ROW for _, kind, text in rows),
              "the game is listed as installed")
        check(values.get("selected") == [GAME_ROW], "and selected")
        self.shot("imported")

    def rename_game(self):
        print("3. rename it", flush=True)
        self.drive("rename")
        time.sleep(0.5)
        self.drive("name-dialog", MY_NAME)
        values = self.drive("lobby", 10)
        rows = self.rows(values)
        check(any(kind == INSTALLED and text == MY_NAME for _, kind, text in rows), "the row has the new name")
        # The rebuilt list selects nothing and shows the lobby page again; the player selects
        # the game anew.
        check(values.get("page") == [self.web + "/site/vthall.html"], "the pane shows the lobby page")
        self.select(MY_NAME)
        self.shot("renamed")

    def start_game(self):
        print("4. start it", flush=True)
        values = self.drive("start-game")
        check(int(values["ended_after_ms"][0]) >= 450, "the lobby ended half a second after the start")
        log = self.launcher[:-4] + ".log"
        for _ in range(50):
            if os.path.exists(log):
                break
            time.sleep(0.1)
        check(os.path.exists(log), "the launcher ran")
        values = self.drive("launcher-log", win_path(log))
        check(values.get("token") == ["1"], "with today's launch token")
        check(values["folder"][0].rstrip("\\").endswith(GAME_FOLDER), "in its own folder")
        self.check_saved_list()
        self.shot("game-started")

    def check_saved_list(self):
        local = os.path.join(self.program, "LocalConfig.ini")
        check(os.path.exists(local), "the lobby saved the player's list")
        param = ini_values(local, "PARAM")
        game = ini_values(local, "Game1")
        check(param.get("LocalGameCount") == "1" and game.get("Name") == MY_NAME,
              "with the renamed game")
        check(game.get("Path", "").lower() == win_path(self.launcher).lower(), "and its launcher")
        check(param.get("LastGame", "").lower() == win_path(self.launcher).lower(),
              "remembered as the last game")

    def update(self):
        print("5. a newer lobby is announced", flush=True)
        next_dir = os.path.join(self.build, "next")
        version = open(os.path.join(next_dir, "version.txt")).read().strip()
        self.make_demo("--package", os.path.join(next_dir, "VantoGame.zip"), "--announce", version)
        old_exe = sha256(os.path.join(self.program, "VantoGame.exe"))
        # First the package is missing on the update server.
        self.faults(["main:/update/VantoGame.zip=404"])
        self.start_lobby()
        self.drive("update-failed", 60)
        self.shot("update-failed")
        self.drive("decline-update")
        lobby = self.drive("lobby", 30)
        check(any(text == MY_NAME for _, _, text in self.rows(lobby)),
              "after a failed update the lobby goes on with the local version")
        check(sha256(os.path.join(self.program, "VantoGame.exe")) == old_exe, "which is unchanged")
        self.drive("close-lobby")
        # Then the package is there, served slowly so that the dialog can be seen working.
        self.faults(["main:/update/VantoGame.zip=slowbody:25"])
        self.start_lobby()
        values = self.drive("update-dialog", 60)
        self.shot("update-dialog")
        updating_pid = int(values["pid"][0])
        lobby = self.drive("lobby", 120, updating_pid)
        self.shot("updated")
        self.faults([])
        check(sha256(os.path.join(self.program, "VantoGame.exe")) == sha256(os.path.join(next_dir, "VantoGame.exe")),
              "VantoGame.exe is now the %s lobby" % version)
        backup = os.path.join(self.program, "Patch", self.current_version)
        check(os.path.exists(os.path.join(backup, "VantoGame.exe.bak")) and
              sha256(os.path.join(backup, "VantoGame.exe.bak")) == old_exe,
              "the old lobby is backed up under Patch\\%s" % self.current_version)
        rows = self.rows(lobby)
        check(any(kind == INSTALLED and text == MY_NAME for _, kind, text in rows), "the player's game is still listed")
        check(lobby.get("selected") == [MY_NAME], "and selected as the last game")
        self.drive("about")
        self.shot("about-new-version")
        self.drive("close-about")
        # A third start finds nothing newer: the lobby stays.
        self.drive("close-lobby")
        self.start_lobby()
        lobby = self.drive("lobby", 90)
        check(any(text == MY_NAME for _, _, text in self.rows(lobby)), "the next start needs no update")

    def crash(self):
        print("6. the lobby crashes", flush=True)
        crash_folder = os.path.join(self.server_root, "crash")
        before = set(os.listdir(crash_folder)) if os.path.exists(crash_folder) else set()
        values = self.drive("crash")
        check(values.get("lobby_exit") == ["0"], "the lobby ended")
        check(values.get("title") == ["《Orvanta》出现了错误"], "Tellback shows its dialog")
        self.shot("tellback")
        values = self.drive("report-send", "player@example.com")
        answer = values.get("answer", [""])[0]
        uploads = sorted(set(os.listdir(crash_folder)) - before) if os.path.exists(crash_folder) else []
        check(len(uploads) == 1, "one report reached the crash server")
        check("发送成功" in answer and uploads[0] in answer,
              "the bug number %s is shown (%s)" % (uploads[0], answer.replace("\n", " ")))
        self.shot("report-sent")
        archive = [n for n in os.listdir(os.path.join(crash_folder, uploads[0])) if n.endswith(".zip")]
        check(len(archive) == 1, "the upload holds the crash archive %s" % archive)
        self.drive("press-box")

    def mirrors_down(self):
        print("7. a start with all mirrors down", flush=True)
        self.faults(["mirror%d:*=refuse" % n for n in (1, 2, 3)])
        self.start_lobby()
        self.drive("notice", 90)
        self.shot("mirrors-down-notice")
        self.drive("press-notice")
        lobby = self.drive("lobby", 30)
        texts = [text for _, _, text in self.rows(lobby)]
        check(WEB_GAME in texts and MY_NAME in texts, "the list comes from the local catalogue")
        self.shot("local-catalogue")
        self.drive("close-lobby")
        self.faults([])

    NAME = "journey"

    def steps(self):
        return (self.first_start, self.import_game, self.rename_game, self.start_game,
                self.update, self.crash, self.mirrors_down)

    def run(self):
        self.current_version = None
        with open(os.path.join(ROOT, "common", "version.h"), encoding="utf-8") as f:
            for line in f:
                if line.startswith("#define VANTO_VERSION_TEXT \""):
                    self.current_version = line.split('"')[1]
        self.set_up()
        try:
            for step in self.steps():
                step()
        except (JourneyFailed, subprocess.TimeoutExpired, subprocess.CalledProcessError) as failure:
            self.shot("failed")
            print("FAILED: %s" % failure, flush=True)
            return 1
        finally:
            self.tear_down()
        print("%s passed; screenshots in %s" % (self.NAME, self.shots), flush=True)
        return 0


def main(kind=Journey, description=__doc__):
    parser = argparse.ArgumentParser(description=description.splitlines()[0])
    parser.add_argument("--build", required=True, help="the Windows build folder")
    parser.add_argument("--out", required=True)
    args = parser.parse_args()
    return kind(args.build, args.out).run()


if __name__ == "__main__":
    sys.exit(main())
