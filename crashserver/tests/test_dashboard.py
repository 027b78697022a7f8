"""The dashboard in headless Chromium: log in, the grouped list, a signature, a report with its
symbolised stack, search, log out; screenshots go to <build>/crashserver/screenshots-<database>/.
Then the locks: no page without login, no API call without a login or token, cookies HttpOnly and
SameSite, a CSRF token on every form that changes something."""
import os
import re
import urllib.parse
from http.cookies import SimpleCookie

import pytest

from crashserver.tests import tellback
from crashserver.tests.chromium import Chromium
from crashserver.tests.conftest import output_dir
from crashserver.tests.support import (api, debug_file, function_offsets, http, link_time, upload_symbols,
                                       wait_all_processed)

LOBBY = b"C:\\Games\\Orvanta\\VantoGame.bin"
HOSTILE_COMMENT = "<script>alert('x')</script> 玩家的留言".encode("gbk")


def fill(server):
    """Reports of three faults in two versions, symbolised when the build's debug files are
    there; returns (account, password, token, the number of a symbolised report)."""
    name, password = server.add_account()
    token = server.token()
    debug = debug_file()
    offsets, stamp = {"__Z16tSetCPPExceptionPKc": 0x9F60, "__Z13KXU_MD5StringB5cxx11PKc": 0xA200}, 0
    if debug:
        offsets = function_offsets(debug, tuple(offsets))
        stamp = link_time(debug)
        assert upload_symbols(server, token, os.path.dirname(debug)).returncode == 0
    first = [(LOBBY, 0x400000, offsets["__Z16tSetCPPExceptionPKc"] + 0x20, None),
             (LOBBY, 0x400000, offsets["__Z13KXU_MD5StringB5cxx11PKc"] + 0x30, (1, 2, 3, 4, 5))]
    second = [(LOBBY, 0x400000, offsets["__Z13KXU_MD5StringB5cxx11PKc"] + 0x10, None)]
    numbers = []
    for i, (frames, comment, version) in enumerate(
            [(first, HOSTILE_COMMENT, "1.0.4.8")] + [(first, "玩家%d".encode("gbk") % i, "1.0.4.8") for i in range(4)]
            + [(second, b"qq 5555", "1.0.4.7")] * 2):
        status, answer = tellback.upload(server.port, tellback.crash_archive(frames, comment=comment + b" " + bytes([48 + i]),
                                                                             version=version, link_time=stamp))
        numbers.append(int(answer[3:answer.index("|")]))
    wait_all_processed(server, token)
    return name, password, token, numbers[0]


@pytest.fixture(scope="module")
def browser():
    chromium = Chromium()
    yield chromium.driver
    chromium.quit()


def at(browser, path):
    """True once the browser shows `path` (a click's navigation may still be under way)."""
    from selenium.webdriver.support.ui import WebDriverWait
    WebDriverWait(browser, 30).until(lambda b: urllib.parse.urlsplit(b.current_url).path == path)
    return True


def test_dashboard_in_chromium(server, database, browser):
    from selenium.webdriver.common.by import By
    shots = output_dir("screenshots-" + ("postgresql" if database else "sqlite"))
    name, password, _, number = fill(server)
    browser.delete_all_cookies()

    browser.get(server.url + "/")
    assert at(browser, "/login")
    browser.find_element(By.NAME, "name").send_keys(name)
    browser.find_element(By.NAME, "password").send_keys(password)
    browser.save_screenshot(os.path.join(shots, "login.png"))
    browser.find_element(By.CSS_SELECTOR, "section.login button").click()
    assert at(browser, "/")
    assert browser.find_element(By.TAG_NAME, "h1").text == "崩溃分组"
    rows = browser.find_elements(By.CSS_SELECTOR, "main table.list tbody tr")
    assert [r.find_element(By.CSS_SELECTOR, "td.count").text for r in rows] == ["5", "2"]
    assert [p.get_attribute("d").count("M") for p in browser.find_elements(By.CSS_SELECTOR, "svg.chart path")] == [1, 1]
    browser.save_screenshot(os.path.join(shots, "signatures.png"))
    if debug_file():
        assert rows[0].find_element(By.CSS_SELECTOR, "td.signature a").text == "tSetCPPException(char const*)"

    link = rows[0].find_element(By.CSS_SELECTOR, "td.signature a")
    target = urllib.parse.urlsplit(link.get_attribute("href")).path
    link.click()
    assert at(browser, target)
    assert browser.find_element(By.TAG_NAME, "h1").text.startswith("崩溃分组 #")
    assert "1.0.4.8" in browser.find_element(By.CSS_SELECTOR, "main").text
    browser.save_screenshot(os.path.join(shots, "signature.png"))

    browser.get(server.url + "/reports/%d" % number)
    page = browser.find_element(By.TAG_NAME, "main").text
    assert "报告 #%d" % number in page and "调用堆栈" in page
    # The player's text is shown as text, never run.
    assert "<script>alert('x')</script> 玩家的留言" in browser.find_element(By.CSS_SELECTOR, "pre.text").text
    if debug_file():
        stack = browser.find_element(By.CSS_SELECTOR, "table.stack").text
        assert "tSetCPPException(char const*)" in stack and "crashcapture/crash_capture.cpp:" in stack
    browser.save_screenshot(os.path.join(shots, "report.png"))

    # Search: a bug number leads to its report; a module and a text list theirs.
    browser.get(server.url + "/reports")
    browser.find_element(By.NAME, "number").send_keys(str(number))
    browser.find_element(By.CSS_SELECTOR, "form.filters button").click()
    assert at(browser, "/reports/%d" % number)
    browser.get(server.url + "/reports?module=VantoGame.exe&q=qq+5555")
    assert len(browser.find_elements(By.CSS_SELECTOR, "main table.list tbody tr")) == 2
    browser.save_screenshot(os.path.join(shots, "search.png"))

    browser.find_element(By.CSS_SELECTOR, "form.logout button").click()
    assert at(browser, "/login")
    browser.get(server.url + "/reports")
    assert at(browser, "/login")


def cookie(headers, name):
    for value in headers.get_all("Set-Cookie") or []:
        if value.startswith(name + "="):
            return value
    return None


def form_token(body):
    return re.search(rb'name="csrf_token" value="([^"]+)"', body).group(1).decode()


def test_locks(server):
    name, password, token, number = fill(server)
    url = server.url
    pages = ["/", "/reports", "/reports/%d" % number, "/reports/%d/archive" % number,
             "/reports/%d/minidump" % number, "/signatures/1", "/symbols"]
    for page in pages:
        status, headers, _ = http(url + page)
        assert status == 302 and headers["Location"].startswith("/login?next="), page
    for path in ("/api/reports", "/api/reports/%d" % number, "/api/signatures", "/api/reports/%d/archive" % number):
        for auth in ({}, {"Authorization": "Bearer wrong"}, {"Authorization": "Basic " + token}):
            status, headers, _ = http(url + path, headers=auth)
            assert status == 401, (path, auth)
        assert http(url + path, token)[0] == 200
    assert http(url + "/api/symbols", data=b"", method="POST")[0] == 401

    # Logging in: the form's token must match its cookie; the session cookie is locked down.
    status, headers, body = http(url + "/login")
    login_cookie = cookie(headers, "vanto_login")
    assert "HttpOnly" in login_cookie and "SameSite=Lax" in login_cookie
    jar = "vanto_login=" + SimpleCookie(login_cookie)["vanto_login"].value
    form = {"name": name, "password": password, "csrf_token": form_token(body), "next": "/reports"}
    encoded = urllib.parse.urlencode(form).encode()
    assert http(url + "/login", data=encoded)[0] == 400  # no cookie
    wrong = urllib.parse.urlencode(dict(form, password="wrong password")).encode()
    assert http(url + "/login", data=wrong, headers={"Cookie": jar})[0] == 401
    status, headers, _ = http(url + "/login", data=encoded, headers={"Cookie": jar})
    assert status == 303 and headers["Location"] == "/reports"
    session_cookie = cookie(headers, "vanto_session")
    assert "HttpOnly" in session_cookie and "SameSite=Lax" in session_cookie and "Path=/" in session_cookie
    session = {"Cookie": "vanto_session=" + SimpleCookie(session_cookie)["vanto_session"].value}

    status, headers, body = http(url + "/reports/%d" % number, headers=session)
    assert status == 200
    assert b"&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;" in body and b"<script>" not in body
    assert "default-src 'none'" in headers["Content-Security-Policy"] and headers["X-Frame-Options"] == "DENY"
    csrf = form_token(body)
    # Every form that changes something wants the session's token.
    for path in ("/logout", "/reports/%d/reprocess" % number, "/symbols"):
        assert http(url + path, data=b"csrf_token=forged", headers=session)[0] == 400, path
    assert http(url + "/api/symbols", data=b"", headers=session, method="POST")[0] == 401
    status, headers, _ = http(url + "/reports/%d/reprocess" % number, data=("csrf_token=" + csrf).encode(),
                              headers=session)
    assert status == 303
    assert http(url + "/api/reports", headers=session)[0] == 200
    assert http(url + "/logout", data=("csrf_token=" + csrf).encode(), headers=session)[0] == 303
    assert http(url + "/", headers=session)[0] == 302
    assert api(server, token, "/api/reports/%d" % number)["id"] == number
