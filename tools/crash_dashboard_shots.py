#!/usr/bin/python3
"""The demo's pictures of the crash server's dashboard: logs in with headless Chromium and
saves the crash groups and the newest report (waiting until it has been processed).

    crash_dashboard_shots.py URL ACCOUNT PASSWORD OUT_DIR
"""
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

from crashserver.tests.chromium import Chromium  # noqa: E402


def main():
    url, name, password, out = sys.argv[1:5]
    from selenium.webdriver.common.by import By
    chromium = Chromium()
    browser = chromium.driver
    try:
        chromium.log_in(url, name, password)
        browser.get(url + "/reports")
        links = browser.find_elements(By.CSS_SELECTOR, "main table.list tbody td a")
        if not links:
            print("crash_dashboard_shots: no report on the server", file=sys.stderr)
            return 1
        report = links[0].get_attribute("href")
        for _ in range(60):
            browser.get(report)
            if "已处理" in browser.find_element(By.CSS_SELECTOR, "dl.facts").text:
                break
            time.sleep(0.5)
        browser.save_screenshot(os.path.join(out, "crash-report.png"))
        browser.get(url + "/")
        browser.save_screenshot(os.path.join(out, "crash-groups.png"))
        print("demo: screenshots %s and %s" % (os.path.join(out, "crash-groups.png"), os.path.join(out, "crash-report.png")))
    finally:
        chromium.quit()
    return 0


if __name__ == "__main__":
    sys.exit(main())
