#!/usr/bin/python3
"""The page as a player sees it, for the README: docs/screenshots/web-*.png
(the title, the menu, the INFO screen, a flight) from headless Chromium
with keys sent through the page. `page-shots.py BUILD [FOLDER]`, after
`make web`."""
import base64
import os
import sys
import time

import check


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    folder = sys.argv[2] if len(sys.argv) > 2 else os.path.join(check.REPO, "docs", "screenshots")
    checks = check.Checks(build)
    browser = check.Browser(os.path.join(checks.tmp, "profile"), size=(960, 760))

    def shot(page, name):
        data = page.send("Page.captureScreenshot", {"format": "png"})["data"]
        with open(os.path.join(folder, "web-%s.png" % name), "wb") as f:
            f.write(base64.b64decode(data))

    try:
        page = browser.page("%s/web/index.html?seed=1&no-mouse" % checks.base)
        page.until("window.zukfirstframe", 60, "the first frame")
        time.sleep(3)
        shot(page, "title")
        page.key("Escape")
        time.sleep(1)
        page.key("F10")
        time.sleep(0.3)
        page.key("ArrowRight")
        time.sleep(0.3)
        page.key("ArrowDown")
        time.sleep(0.5)
        shot(page, "menu")
        for key in ["ArrowRight", "ArrowRight", "ArrowRight", "ArrowDown", "Enter"]:
            page.key(key)
            time.sleep(0.3)
        time.sleep(1.5)
        shot(page, "info")
        page.key("Escape")
        time.sleep(1)
        for key in ["F10", "ArrowRight", "ArrowDown", "Enter"]:
            page.key(key)
            time.sleep(0.3)
        time.sleep(4)
        shot(page, "flight")
    finally:
        browser.close()
        checks.server.shutdown()


if __name__ == "__main__":
    main()
