"""The browser build's figures (`make web-bench`, check.py BUILD --bench);
not a test: they depend on the machine and its load, printed beside them.

  - what a player downloads, as it is and gzipped (the page, its script,
    the game's wasm and data, the still of the title);
  - the time from the page's load to its first frame on localhost, over
    five fresh loads;
  - the CPU of a paced flight (the winning route, 25 s from 10 s in) in
    headless Chromium, beside the native game in a window under Xvfb in the
    same run, both with SDL's software renderer and no sound card, as
    shares of a core and their ratio; and, as the browser's own floor, a
    bare page putting a picture of the same size into a canvas 60 times a
    second.
"""
import gzip
import json
import os
import shutil
import subprocess
import tempfile
import time

import check

PLAYER_FILES = ["index.html", "page.js", "page.css", "zuk.js", "zuk.wasm", "zuk.data", "title.png"]


def sizes(web):
    total = packed = 0
    for name in PLAYER_FILES:
        with open(os.path.join(web, name), "rb") as f:
            data = f.read()
        z = len(gzip.compress(data, 9))
        total += len(data)
        packed += z
        print("  %-11s %9d bytes, %8d gzipped" % (name, len(data), z))
    print("what a player downloads: %d bytes, %d gzipped (%.2f MB)" % (total, packed, packed / 1e6))


def tree(pid):
    """The process and all its descendants."""
    children = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open("/proc/%s/stat" % entry) as f:
                    fields = f.read().rsplit(")", 1)[1].split()
                children.setdefault(int(fields[1]), []).append(int(entry))
            except OSError:
                pass
    found, todo = [], [pid]
    while todo:
        p = todo.pop()
        found.append(p)
        todo.extend(children.get(p, []))
    return found


def cputicks(pid):
    total = 0
    for p in tree(pid):
        try:
            with open("/proc/%d/stat" % p) as f:
                fields = f.read().rsplit(")", 1)[1].split()
            total += int(fields[11]) + int(fields[12])
        except OSError:
            pass
    return total


def firstframes(checks, browser):
    times = []
    for _ in range(5):
        page = browser.page("%s/web/index.html?seed=1" % checks.base)
        times.append(page.until("window.zukfirstframe", 60, "the first frame"))
        page.send("Page.close")
    times.sort()
    print("load to first frame on localhost: %.0f ms median (%s ms)"
          % (times[2], ", ".join("%.0f" % t for t in times)))


def xvfb():
    """An Xvfb of our own on a number no other server holds (a lock file, a
    socket, or an abstract socket of another namespace)."""
    if not shutil.which("Xvfb"):
        return None, None
    import random
    with open("/proc/net/unix") as f:
        sockets = f.read()
    for n in random.sample(range(100, 900), 40):
        if (os.path.exists("/tmp/.X%d-lock" % n) or os.path.exists("/tmp/.X11-unix/X%d" % n)
                or "/tmp/.X11-unix/X%d\n" % n in sockets):
            continue
        proc = subprocess.Popen(["Xvfb", ":%d" % n, "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                                 "-noreset"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for _ in range(100):
            if proc.poll() is not None or os.path.exists("/tmp/.X11-unix/X%d" % n):
                break
            time.sleep(0.1)
        if proc.poll() is None and os.path.exists("/tmp/.X11-unix/X%d" % n):
            time.sleep(1)  # the socket is there a little before the server answers
            return proc, ":%d" % n
        proc.kill()
        proc.wait()
    return None, None


def flights(checks, browser, seconds=25):
    hz = os.sysconf("SC_CLK_TCK")
    work = tempfile.mkdtemp(prefix="zuk-webbench-")
    options = ["--no-mouse", "--no-audio", "--seed", "1"]
    server, display = xvfb()
    native = None
    if display:
        env = dict(os.environ, DISPLAY=display, SDL_VIDEODRIVER="x11", SDL_AUDIODRIVER="dummy",
                   SDL_RENDER_DRIVER="software", SDL_FRAMEBUFFER_ACCELERATION="0")
        native = subprocess.Popen([os.path.join(checks.bin, "zuk"), "--data", checks.bin] + options +
                                  ["--input", check.WINNING, "--trace", work + "/trace.jsonl"],
                                  env=env, stdout=subprocess.DEVNULL,
                                  stderr=open(work + "/native.txt", "w"))
    args = options + ["--input", "/check/winning.txt", "--trace", "/out/trace.jsonl"]
    page = browser.page("%s/web-check/check.html?persist=no&files=winning.txt&args=%s"
                        % (checks.base, json.dumps(args)))
    # The play starts at tick 551, about 8 s in.
    time.sleep(10)
    load = open("/proc/loadavg").read().split()[:3]
    b0 = cputicks(browser.proc.pid)
    n0 = cputicks(native.pid) if native else 0
    time.sleep(seconds)
    b1 = cputicks(browser.proc.pid)
    n1 = cputicks(native.pid) if native else 0
    size = page.eval("[document.getElementById('canvas').width, document.getElementById('canvas').height]")
    frames = page.eval("(function(){try{return (new TextDecoder().decode(Module.FS.readFile("
                       "'/out/trace.jsonl')).match(/\"frame\"/g)||[]).length}catch(e){return 0}})()")
    page.send("Page.close")
    pageshare = (b1 - b0) * 100.0 / hz / seconds
    print("paced flight, %d s from 10 s in (load %s):" % (seconds, " ".join(load)))
    print("  headless Chromium, all its processes: %5.1f %% of a core (%d frames played by then)"
          % (pageshare, frames))
    if native:
        native.terminate()
        native.wait()
        server.terminate()
        server.wait()
        try:
            nframes = sum(1 for line in open(work + "/trace.jsonl") if '"frame"' in line)
        except OSError:
            nframes = 0
            print("  the native window did not fly: " + open(work + "/native.txt").read().strip())
        nativeshare = (n1 - n0) * 100.0 / hz / seconds
        print("  the native window under Xvfb:         %5.1f %% of a core (%d frames)"
              % (nativeshare, nframes))
        if nativeshare > 0:
            print("  ratio: %.2f x the native game" % (pageshare / nativeshare))
    else:
        print("  the native window: not measured (no Xvfb)")
    shutil.rmtree(work, ignore_errors=True)
    floor(checks, browser, *size)


# The floor: what headless Chromium spends on a canvas that a script fills
# with a changed picture of the game's canvas size 60 times a second.
FLOOR = """<!doctype html><html><body style="margin:0;background:#000">
<canvas id="c" width="%d" height="%d"></canvas><script>
var c = document.getElementById("c"), x = c.getContext("2d"), im = x.createImageData(c.width, c.height), n = 0;
function f() { n++; for (var i = 0; i < im.data.length; i += 4096) im.data[i] = n & 255;
  x.putImageData(im, 0, 0); setTimeout(f, 16); }
f();
</script></body></html>"""


def floor(checks, browser, width, height, seconds=15):
    root = checks.server.RequestHandlerClass.keywords["directory"]
    with open(os.path.join(root, "web-check", "floor.html"), "w") as f:
        f.write(FLOOR % (width, height))
    page = browser.page("%s/web-check/floor.html" % checks.base)
    time.sleep(3)
    hz = os.sysconf("SC_CLK_TCK")
    t0 = cputicks(browser.proc.pid)
    time.sleep(seconds)
    t1 = cputicks(browser.proc.pid)
    page.send("Page.close")
    print("  the browser's floor, a bare %dx%d canvas changed 60 times a second: %5.1f %% of a core"
          % (width, height, (t1 - t0) * 100.0 / hz / seconds))


def main(build):
    checks = check.Checks(build)
    sizes(checks.web)
    browser = check.Browser(os.path.join(checks.tmp, "profile"))
    try:
        firstframes(checks, browser)
        flights(checks, browser)
    finally:
        browser.close()
        checks.server.shutdown()
        shutil.rmtree(checks.tmp, ignore_errors=True)
    return 0
