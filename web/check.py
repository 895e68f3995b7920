#!/usr/bin/python3
"""The browser build's checks, run by .ci/run after the tests (and by
`make web-check`): the game built for the browser must be the game.

  check.py BUILD            every check; exit 0 when all pass
  check.py BUILD --bench    the figures instead: CPU of a paced flight in
                            headless Chromium against the native window,
                            load to first frame, what a player downloads

(a) node plays the winning flight headless: trace, WAV and screenshots as
    the native build's; (b) Chromium's page plays it headless: the same
    hashes, from the page's DOM; (c) the canvas read back at the title, the
    INFO screen and a tick in a flight, played at the page's real pace,
    equals pixel for pixel the native game's screenshots of the same ticks
    in a headless replay of the page's recorded session; (d) key and mouse
    events through the page open the menu and start a flight, which pauses
    without the window's focus, and F12's screenshot is offered; (e) a
    setting saved in the page is there after a reload and the game uses it.

Chromium is driven through its DevTools protocol over a websocket (Debian's
python3-websocket): Debian has no Playwright, and chromedriver would add a
second program and a protocol for what a dozen protocol calls do here.
"""
import base64
import functools
import hashlib
import http.server
import json
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time

import websocket
from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(HERE)
WINNING = os.path.join(REPO, "tests", "assets", "winning.txt")
REPLAY = ["--headless", "--no-mouse", "--fps", "0", "--seed", "1"]
SCREENS = ["--no-mouse", "--no-audio", "--seed", "1"]


def sha256(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def node_command():
    """Debian's node with emscripten 3.1.6's output: its loader mistakes
    node 18's global fetch for a browser's."""
    probe = subprocess.run(["node", "--no-experimental-fetch", "-e", "0"], capture_output=True)
    return ["node", "--no-experimental-fetch"] if probe.returncode == 0 else ["node"]


# ------------------------------------------------------------------ serving

class Quiet(http.server.SimpleHTTPRequestHandler):
    extensions_map = dict(http.server.SimpleHTTPRequestHandler.extensions_map,
                          **{".wasm": "application/wasm", ".js": "text/javascript"})

    def log_message(self, *args):
        pass


def serve(folder):
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0),
                                             functools.partial(Quiet, directory=folder))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server, "http://127.0.0.1:%d" % server.server_address[1]


# ------------------------------------------------------------------ Chromium

class Browser:
    """Debian's headless Chromium with a fresh profile, on a DevTools socket."""

    def __init__(self, profile, size=(800, 600)):
        chromium = shutil.which("chromium")
        if not chromium:
            raise SystemExit("check: chromium is not installed (scripts/install-deps web)")
        args = [chromium, "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                "--disable-background-networking", "--disable-component-update", "--disable-sync",
                "--disable-default-apps", "--disable-extensions", "--mute-audio",
                # containers give /dev/shm a few MB; Chromium then writes to /tmp
                "--disable-dev-shm-usage",
                "--autoplay-policy=no-user-gesture-required",
                "--user-data-dir=" + profile, "--remote-debugging-port=0",
                "--window-size=%d,%d" % size, "about:blank"]
        # Chromium's sandbox refuses to run as root; as anyone else it stays.
        if os.geteuid() == 0:
            args.insert(1, "--no-sandbox")
        self.proc = subprocess.Popen(args, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.PIPE, text=True)
        url = None
        deadline = time.time() + 60
        while time.time() < deadline:
            line = self.proc.stderr.readline()
            if not line:
                break
            if "DevTools listening on " in line:
                url = line.split("DevTools listening on ", 1)[1].strip()
                break
        if not url:
            self.proc.kill()
            raise SystemExit("check: chromium did not open its DevTools socket")
        # The rest of its chatter is read and dropped, so it never blocks.
        threading.Thread(target=lambda: [None for _ in self.proc.stderr], daemon=True).start()
        self.ws = websocket.create_connection(url, timeout=120, suppress_origin=True)
        self.next = 0
        self.console = []  # what the pages said, for a failure's report

    def send(self, method, params=None, session=None):
        self.next += 1
        message = {"id": self.next, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = session
        self.ws.send(json.dumps(message))
        while True:
            reply = json.loads(self.ws.recv())
            if reply.get("method") == "Runtime.consoleAPICalled":
                self.console.append(" ".join(str(a.get("value", "")) for a in reply["params"]["args"]))
            if reply.get("id") == self.next:
                if "error" in reply:
                    raise RuntimeError("%s: %s" % (method, reply["error"]))
                return reply.get("result", {})

    def page(self, url):
        target = self.send("Target.createTarget", {"url": "about:blank"})["targetId"]
        session = self.send("Target.attachToTarget", {"targetId": target, "flatten": True})["sessionId"]
        page = Page(self, session)
        page.send("Runtime.enable")
        page.goto(url)
        return page

    def close(self):
        try:
            self.send("Browser.close")
        except Exception:
            pass
        try:
            self.proc.wait(timeout=20)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()


class Page:
    def __init__(self, browser, session):
        self.browser = browser
        self.session = session

    def send(self, method, params=None):
        return self.browser.send(method, params, self.session)

    def goto(self, url):
        self.send("Page.navigate", {"url": url})

    def reload(self):
        self.send("Page.reload", {"ignoreCache": True})

    def eval(self, expression, wait=False):
        r = self.send("Runtime.evaluate", {"expression": expression, "returnByValue": True,
                                           "awaitPromise": wait})
        if "exceptionDetails" in r:
            raise RuntimeError("page: %s" % r["exceptionDetails"].get("exception", {})
                               .get("description", r["exceptionDetails"].get("text")))
        return r.get("result", {}).get("value")

    def until(self, expression, timeout, what):
        deadline = time.time() + timeout
        while time.time() < deadline:
            try:
                value = self.eval(expression)
                if value:
                    return value
            except RuntimeError:
                pass
            time.sleep(0.05)
        raise AssertionError("%s: not within %d s" % (what, timeout))

    KEYS = {"Escape": 27, "Enter": 13, "F10": 121, "F12": 123, "ArrowRight": 39, "ArrowDown": 40}

    def key(self, code):
        vk = self.KEYS[code]
        for kind in ("rawKeyDown", "keyUp"):
            self.send("Input.dispatchKeyEvent", {"type": kind, "code": code, "key": code,
                                                 "windowsVirtualKeyCode": vk,
                                                 "nativeVirtualKeyCode": vk})
            time.sleep(0.05)

    def click(self, x, y):
        self.send("Input.dispatchMouseEvent", {"type": "mouseMoved", "x": x, "y": y})
        time.sleep(0.1)
        for kind in ("mousePressed", "mouseReleased"):
            self.send("Input.dispatchMouseEvent", {"type": kind, "x": x, "y": y,
                                                   "button": "left", "clickCount": 1})
            time.sleep(0.08)


# The canvas, read back in the page, as the 320 x 200 picture it shows:
# with square pixels and integer scaling each game pixel is a k x k block,
# centred, with black around it. Any block not one colour, or anything
# else outside, is reported.
READBACK = r"""
(function (r) {
  var w = r.width, h = r.height, d = r.data;
  var k = Math.min(Math.floor(w / 320), Math.floor(h / 200));
  var x0 = Math.floor((w - 320 * k) / 2), y0 = Math.floor((h - 200 * k) / 2);
  var out = new Uint8Array(320 * 200 * 3), bad = 0;
  for (var y = 0; y < h; y++) for (var x = 0; x < w; x++) {
    var i = (y * w + x) * 4, gx = Math.floor((x - x0) / k), gy = Math.floor((y - y0) / k);
    if (x < x0 || y < y0 || gx >= 320 || gy >= 200) {
      if (d[i] || d[i + 1] || d[i + 2]) bad++;
      continue;
    }
    var o = (gy * 320 + gx) * 3;
    if ((x - x0) % k == 0 && (y - y0) % k == 0) { out[o] = d[i]; out[o + 1] = d[i + 1]; out[o + 2] = d[i + 2]; }
    else if (out[o] != d[i] || out[o + 1] != d[i + 1] || out[o + 2] != d[i + 2]) bad++;
  }
  var s = ""; for (var j = 0; j < out.length; j++) s += String.fromCharCode(out[j]);
  return { k: k, width: w, height: h, bad: bad, rgb: btoa(s) };
})(@READ@)
"""


def readback(page, expression):
    r = page.eval(READBACK.replace("@READ@", expression))
    if not r:
        raise AssertionError("no canvas read-back (%s)" % expression)
    return r


def same_picture(r, png, what):
    native = Image.open(png).convert("RGB")
    if native.size != (320, 200):
        return "%s: the native screenshot is %dx%d" % (what, *native.size)
    got = base64.b64decode(r["rgb"])
    want = native.tobytes()
    if r["k"] < 1:
        return "%s: the canvas (%dx%d) is smaller than the picture" % (what, r["width"], r["height"])
    if r["bad"]:
        return "%s: %d canvas pixels are not the picture scaled %dx" % (what, r["bad"], r["k"])
    diff = sum(1 for i in range(0, len(want), 3) if got[i:i + 3] != want[i:i + 3])
    if diff:
        keep = os.environ.get("ZUK_WEBCHECK_KEEP")
        if keep:
            Image.frombytes("RGB", (320, 200), got).save(os.path.join(keep, what + "-canvas.png"))
            native.save(os.path.join(keep, what + "-native.png"))
        return "%s: %d of 64000 pixels differ from the native screenshot" % (what, diff)
    return None


# ------------------------------------------------------------------ the checks

class Checks:
    def __init__(self, build):
        self.build = os.path.abspath(build)
        self.bin = os.path.join(self.build, "bin")
        self.web = os.path.join(self.build, "web")
        self.tmp = tempfile.mkdtemp(prefix="zuk-webcheck-")
        self.failures = []
        # The check pages beside the player's page, served from one root.
        root = os.path.join(self.tmp, "root")
        os.makedirs(os.path.join(root, "web-check"))
        os.symlink(self.web, os.path.join(root, "web"))
        for f in ("check.html", "check.js", "check-screens.txt"):
            shutil.copy(os.path.join(HERE, f), os.path.join(root, "web-check", f))
        shutil.copy(WINNING, os.path.join(root, "web-check", "winning.txt"))
        self.server, self.base = serve(root)

    def result(self, name, problem, detail=""):
        if problem:
            self.failures.append(name)
            print("FAIL %s: %s" % (name, problem), flush=True)
        else:
            print("ok   %s%s" % (name, (": " + detail) if detail else ""), flush=True)

    def native_replay(self):
        out = os.path.join(self.tmp, "native")
        os.makedirs(out, exist_ok=True)
        subprocess.run([os.path.join(self.bin, "zuk")] + REPLAY + self.outputs(out, "--data", self.bin, WINNING),
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return {n: sha256(os.path.join(out, n)) for n in sorted(os.listdir(out))}

    @staticmethod
    def outputs(out, *rest):
        data, datadir, script = rest
        return [data, datadir, "--input", script, "--trace", out + "/trace.jsonl",
                "--wav", out + "/audio.wav", "--shot", "3000:" + out + "/flight.png",
                "--shot", "end:" + out + "/end.png"]

    def check_node(self, native):
        out = os.path.join(self.tmp, "node")
        os.makedirs(out, exist_ok=True)
        game = os.path.join(self.build, "web-node", "zuk-node.js")
        r = subprocess.run(node_command() + [game] + REPLAY + self.outputs(out, "--data", self.bin, WINNING),
                           capture_output=True, text=True)
        got = {n: sha256(os.path.join(out, n)) for n in sorted(os.listdir(out))}
        problem = None
        if r.returncode != 0:
            problem = "exit code %d: %s" % (r.returncode, r.stderr.strip()[-300:])
        elif got != native:
            problem = "hashes differ: node %s, native %s" % (got, native)
        self.result("(a) node: the winning replay's trace, WAV and screenshots", problem,
                    ", ".join("%s %s" % (n, h[:12]) for n, h in native.items()))

    def check_page_replay(self, browser, native):
        args = REPLAY + ["--input", "/check/winning.txt",
                         "--trace", "/out/trace.jsonl", "--wav", "/out/audio.wav",
                         "--shot", "3000:/out/flight.png", "--shot", "end:/out/end.png"]
        page = browser.page("%s/web-check/check.html?persist=no&files=winning.txt&args=%s"
                            % (self.base, json.dumps(args)))
        problem = None
        try:
            page.until("document.getElementById('result').textContent", 120, "the replay's hashes")
            got = json.loads(page.eval("document.getElementById('result').textContent"))
            code = got.pop("exit")
            if code != 0:
                problem = "exit code %s: %s" % (code, page.eval("zukcheck.log.join(' | ')"))
            elif got != native:
                problem = "hashes differ: page %s, native %s" % (got, native)
        except AssertionError as e:
            problem = str(e)
        self.result("(b) Chromium: the page's winning replay, the same hashes in its DOM", problem)

    def check_screens(self, browser):
        # The page at its real pace, with square pixels at integer scale so
        # that the canvas holds the picture exactly, recording the session.
        # The native game then replays the script with that recording (its
        # clock as the page's ran, lost ticks and all) headless, and takes
        # its screenshots at the same ticks.
        args = SCREENS + ["--square", "--integer", "--no-vsync",
                          "--input", "/check/check-screens.txt", "--record", "/out/session.txt"]
        page = browser.page("%s/web-check/check.html?persist=no&files=check-screens.txt&args=%s"
                            % (self.base, json.dumps(args)))
        names = ["title", "info", "flight"]
        what = "(c) canvas read-backs at the title, INFO and tick 900 of a flight"
        try:
            page.until("window.zukexit !== undefined", 120, "the screens' run")
            session = page.eval("new TextDecoder().decode(Module.FS.readFile('/out/session.txt'))")
        except (AssertionError, RuntimeError) as e:
            self.result(what, str(e))
            return
        out = os.path.join(self.tmp, "screens")
        os.makedirs(out, exist_ok=True)
        with open(os.path.join(HERE, "check-screens.txt")) as f:
            script = f.read().replace("/check/", out + "/")
        replay = os.path.join(self.tmp, "screens.txt")
        with open(replay, "w") as f:
            f.write(script + "\n" + session)
        r = subprocess.run([os.path.join(self.bin, "zuk"), "--headless", "--data", self.bin, "--input", replay],
                           capture_output=True, text=True)
        if r.returncode != 0:
            self.result(what, "the native replay of the page's session: %s" % r.stderr.strip()[-300:])
            return
        problems = []
        k = 0
        for name in names:
            path = "/check/%s.png" % name
            if not page.eval("!!zukcheck.readbacks['%s']" % path):
                problems.append("%s: no canvas read-back" % name)
                continue
            r = readback(page, "zukcheck.readbacks['%s']" % path)
            p = same_picture(r, os.path.join(out, name + ".png"), name)
            if p:
                problems.append(p)
            k = r["k"]
        self.result(what, "; ".join(problems), "pixel for pixel, the picture at %dx" % k)

    def check_events(self, browser):
        # The real pace and the real input path: keys and clicks from the
        # browser. Esc ends the intro; a click on PLAY opens its menu, a
        # click on its first line starts the game, which writes its trace.
        args = ["--seed", "1", "--no-audio", "--square", "--integer",
                "--trace", "/out/trace.jsonl"]
        page = browser.page("%s/web-check/check.html?persist=no&args=%s" % (self.base, json.dumps(args)))
        problem = None
        try:
            page.until("window.zukfirstframe", 60, "the first frame")
            time.sleep(1.5)
            page.key("Escape")
            time.sleep(1.5)
            box = page.eval("(function(){var c=document.getElementById('canvas').getBoundingClientRect();"
                            "return [c.left,c.top,c.width,c.height,document.getElementById('canvas').width]})()")
            left, top, width, height, pixels = box
            css = width / pixels  # CSS pixels per canvas pixel
            k = min(int(pixels // 320), int((height / css) // 200))
            x0 = (pixels - 320 * k) // 2
            y0 = ((height / css) - 200 * k) // 2

            def at(gx, gy):
                return left + (x0 + gx * k + k / 2) * css, top + (y0 + gy * k + k / 2) * css

            # The part of the picture where PLAY's menu opens, as the page shows it.
            region = ("Array.from(document.getElementById('canvas').getContext('2d').getImageData"
                      "(%d,%d,%d,%d).data).join()" % (x0 + 20 * k, y0 + 8 * k, 80 * k, 22 * k))
            before = page.eval(region)
            page.click(*at(44, 3))      # PLAY on the menu bar
            time.sleep(1.0)
            opened = page.eval(region) != before
            page.click(*at(55, 17))     # Start the game
            frames = page.until("(function(){try{var t=new TextDecoder().decode(Module.FS.readFile("
                                "'/out/trace.jsonl'));return (t.match(/\"frame\"/g)||[]).length>=70}"
                                "catch(e){return false}})()", 30, "a flight's frames in the trace")
            if not opened:
                problem = "the click on PLAY changed nothing on the menu bar"
            elif not frames:
                problem = "no flight"
            else:
                problem = self.focus_and_shot(page)
        except AssertionError as e:
            problem = str(e)
        self.result("(d) key and mouse events through the page: the menu opens, a flight starts"
                    " (and pauses without the focus, F12's screenshot offered)", problem)

    TRACEFRAMES = ("(function(){try{return (new TextDecoder().decode(Module.FS.readFile("
                   "'/out/trace.jsonl')).match(/\"frame\"/g)||[]).length}catch(e){return 0}})()")

    def focus_and_shot(self, page):
        """In the flight: the window losing the focus pauses it as on the
        desktop, getting it back goes on; F12's screenshot is offered."""
        page.eval("window.dispatchEvent(new FocusEvent('blur'))")
        time.sleep(0.5)
        held = page.eval(self.TRACEFRAMES)
        time.sleep(1.0)
        if page.eval(self.TRACEFRAMES) != held:
            return "the flight went on without the focus"
        page.eval("window.dispatchEvent(new FocusEvent('focus'))")
        time.sleep(1.0)
        if page.eval(self.TRACEFRAMES) <= held:
            return "the flight did not go on with the focus back"
        page.key("F12")
        try:
            page.until("!!document.querySelector('#downloads a[download$=\".png\"]')", 10,
                       "F12's screenshot offered")
        except AssertionError as e:
            return str(e)
        return None

    def check_settings(self, browser):
        page = browser.page("%s/web/index.html" % self.base)
        problem = None
        text = "[window]\naspect = square\nscaling = integer\n; kept by the browser check\n"
        try:
            page.until("window.zukfirstframe", 60, "the first frame")
            page.eval("new Promise(function (done) { Module.zuksavesettings(%s, done); })" % json.dumps(text),
                      wait=True)
            page.eval("window.zukold = true")
            page.reload()
            page.until("!window.zukold && window.zukfirstframe", 60, "the first frame after the reload")
            kept = page.eval("new TextDecoder().decode(Module.FS.readFile("
                             "'/home/web_user/.config/zuk/settings.ini'))")
            shown = page.eval("document.getElementById('settingstext').value")
            time.sleep(1)
            # Square pixels at integer scale: the canvas is the picture in
            # whole blocks, which the default 4:3 sharp scaling is not.
            r = readback(page, "(function(){var c=document.getElementById('canvas');"
                         "return {width:c.width,height:c.height,data:c.getContext('2d')"
                         ".getImageData(0,0,c.width,c.height).data}})()")
            if kept != text or shown != text:
                problem = "the settings file after the reload reads %r" % kept
            elif r["bad"]:
                problem = "the saved setting was not used (%d pixels off a %dx picture)" % (r["bad"], r["k"])
        except (AssertionError, RuntimeError) as e:
            problem = str(e)
        self.result("(e) settings saved in the page survive a reload and are used", problem)

    def run(self):
        native = self.native_replay()
        self.check_node(native)
        profile = os.path.join(self.tmp, "profile")
        browser = Browser(profile)
        try:
            self.check_page_replay(browser, native)
            self.check_screens(browser)
            self.check_events(browser)
            self.check_settings(browser)
        finally:
            browser.close()
            self.server.shutdown()
        shutil.rmtree(self.tmp, ignore_errors=True)
        if self.failures:
            print("web check: %d failed" % len(self.failures))
            return 1
        print("web check: all passed")
        return 0


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    if "--bench" in sys.argv[2:]:
        import bench
        return bench.main(sys.argv[1])
    return Checks(sys.argv[1]).run()


if __name__ == "__main__":
    sys.exit(main())
