#!/usr/bin/python3
"""The browser lane, checked in headless Chromium.

    browser_test.py WEB_DIR MXFONT_TOOL FONT.mxf

WEB_DIR holds the built pages (demo.html, preview.html and their programs),
served here on 127.0.0.1 on a free port. Checks:
- the demo: with a fixed colour, the canvas is the native library's drawing
  of the demo's message in that colour (`mxfont render`, on black), pixel
  for pixel; then the frame timings, printed;
- the preview page: a font picked from the disk, a text typed, each glyph
  size, colour and pixel size drawn on the canvas as `mxfont render` draws
  them, its box shown, the sheet as `mxfont sheet` draws it, the built-in
  font, and a file that is not a font showing the library's message.
Every wait is for a condition, with a time-out by the clock.
"""
import base64
import functools
import http.server
import json
import os
import subprocess
import sys
import tempfile
import threading
import time
import zlib

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import Select

MESSAGE = "This is a test of the font \n function!\n =)"
failures = []


def check(ok, what):
    print(("ok   " if ok else "FAIL ") + what, flush=True)
    if not ok:
        failures.append(what)


def read_png(path):
    """Width, height and RGB rows of an 8-bit RGB or RGBA PNG, not interlaced."""
    data = open(path, "rb").read()
    pos = 8
    width = height = channels = 0
    idat = b""
    while pos < len(data):
        length = int.from_bytes(data[pos:pos + 4], "big")
        kind, body = data[pos + 4:pos + 8], data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width, height = int.from_bytes(body[0:4], "big"), int.from_bytes(body[4:8], "big")
            assert body[8] == 8 and body[12] == 0, "only 8-bit, non-interlaced pictures"
            channels = {2: 3, 6: 4}[body[9]]
        elif kind == b"IDAT":
            idat += body
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, prior = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up, corner = prior[i], prior[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        prior = line
        rows.append(bytes(b for x in range(width) for b in line[x * channels:x * channels + 3]))
    return width, height, rows


def canvas_rgb(driver, canvas_id):
    """Width, height and RGB rows of a canvas."""
    got = driver.execute_script(
        """var c = document.getElementById(arguments[0]);
           var d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data, s = '';
           for (var i = 0; i < d.length; i += 4) s += String.fromCharCode(d[i], d[i + 1], d[i + 2]);
           return [c.width, c.height, btoa(s)];""", canvas_id)
    pixels = base64.b64decode(got[2])
    return got[0], got[1], [pixels[y * got[0] * 3:(y + 1) * got[0] * 3] for y in range(got[1])]


def differences(got, want):
    """How many pixels differ, or None when the sizes differ."""
    if got[0:2] != want[0:2]:
        return None
    return sum(1 for y in range(got[1]) for x in range(got[0])
               if got[2][y][3 * x:3 * x + 3] != want[2][y][3 * x:3 * x + 3])


def wait_until(what, condition, seconds=120):
    deadline = time.monotonic() + seconds
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise TimeoutError("waited %d s for %s" % (seconds, what))
        time.sleep(0.05)


def render(tool, out, *args):
    subprocess.run([tool, "render", *args[:1], out, *args[1:]], check=True, stdout=subprocess.DEVNULL)
    return read_png(out)


def demo_checks(driver, base, tool, font, scratch):
    w, h, rows = render(tool, os.path.join(scratch, "demo.png"), font, "--text", MESSAGE, "--color", "C86432")
    black = bytes(3 * 640)
    frame = (640, 480, [(rows[y] + black)[:3 * 640] if y < h else black for y in range(480)])
    # Locked once around the print (stored directly), and not locked (each
    # pixel locked on its own): the same picture.
    for query, how in (("", "locked once"), ("&lock=none", "each pixel locked")):
        driver.get(base + "/demo.html?color=C86432" + query)
        wait_until("the demo's first frame", lambda: driver.execute_script("return Module.framesDrawn >= 1"))
        screen = canvas_rgb(driver, "canvas")
        check(differences(screen, frame) == 0,
              "demo, %s: the canvas is the message in C86432 as the native library draws it (%s pixels differ)"
              % (how, differences(screen, frame)))

    driver.get(base + "/demo.html?bench=200")
    report = wait_until("the demo's timings", lambda: driver.execute_script("return Module.benchReport"), 300)
    print("frame times in Chromium (ms per frame): " + report, flush=True)
    timings = json.loads(report)
    check(timings["pixels"] > 1000, "bench: the message's pixels were found")


def preview_checks(driver, base, tool, font, scratch):
    driver.get(base + "/preview.html")
    status = driver.find_element(By.ID, "status")
    wait_until("the preview page", lambda: status.text == "ready")
    draws = lambda: int(status.get_attribute("data-draws"))

    def changed(act):
        before = draws()
        act()
        wait_until("a new drawing", lambda: draws() > before)

    def replace(field_id, value):  # select all, then type over it, as a user does
        field = driver.find_element(By.ID, field_id)
        changed(lambda: field.send_keys(Keys.CONTROL, "a", Keys.CONTROL, value))

    settings = lambda: json.loads(status.get_attribute("data-settings") or "null")
    changed(lambda: driver.find_element(By.ID, "font-file").send_keys(os.path.abspath(font)))
    check(driver.find_element(By.ID, "error").text == "", "preview: the font file is read without an error")
    text = "Hello, web!\n 0123 =)"
    replace("text", text)
    cases = [  # glyph size (None: the font's), colour, bits per pixel
        (None, "FFCC00", 32), (None, "80FF40", 8), ((30, 40), "33AAFF", 16), ((9, 11), "FF00FF", 24),
        ((20, 25), "FFFFFF", 32)]
    for size, color, bits in cases:
        mode = Select(driver.find_element(By.ID, "size-mode"))
        mode.select_by_value("scaled" if size else "font")  # no change event when it is already chosen
        if size:
            replace("glyph-w", str(size[0]))
            replace("glyph-h", str(size[1]))
        replace("color", color)
        Select(driver.find_element(By.ID, "bits")).select_by_value(str(bits))
        drawn_with = [os.path.basename(font), text, size[0] if size else 0, size[1] if size else 0, color, bits]
        wait_until("the drawing of %r" % drawn_with, lambda: settings() == drawn_with)
        args = ["--text", text, "--color", color, "--bpp", str(bits)]
        if size:
            args += ["--glyph-size", "%dx%d" % size]
        want = render(tool, os.path.join(scratch, "text.png"), font, *args)
        got = canvas_rgb(driver, "text-canvas")
        name = "preview: %s, %s, %d bits" % ("%dx%d" % size if size else "font size", color, bits)
        check(differences(got, want) == 0, name + " drawn as mxfont render draws it (%s pixels differ)"
              % differences(got, want))
        check(driver.find_element(By.ID, "box").text == "%d x %d" % want[0:2], name + ": its box is shown")
        subprocess.run([tool, "sheet", font, os.path.join(scratch, "sheet.png"), "--color", color, "--bpp",
                        str(bits)], check=True, stdout=subprocess.DEVNULL)
        sheet, want_sheet = canvas_rgb(driver, "sheet-canvas"), read_png(os.path.join(scratch, "sheet.png"))
        check(differences(sheet, want_sheet) == 0, name + ": the sheet as mxfont sheet draws it")

    changed(lambda: driver.find_element(By.ID, "builtin").click())
    check(driver.find_element(By.ID, "font-size").text == "(8 x 13 cells)", "preview: the built-in font is used")

    bad = os.path.join(scratch, "picked.mxf")
    with open(bad, "wb") as out:
        out.write(b"not a font at all")
    native = subprocess.run([tool, "info", bad], capture_output=True, text=True).stderr.strip()
    message = native.split(": ", 1)[1].replace(bad, "/picked.mxf")
    changed(lambda: driver.find_element(By.ID, "font-file").send_keys(bad))
    shown = driver.find_element(By.ID, "error").text
    check(shown == message, "preview: a file that is not a font shows %r (shown: %r)" % (message, shown))


def main():
    web_dir, tool, font = sys.argv[1:4]
    handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory=web_dir)
    handler.func.extensions_map = {**handler.func.extensions_map, ".wasm": "application/wasm",
                                   ".js": "text/javascript"}
    handler.func.log_message = lambda *args: None
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    base = "http://127.0.0.1:%d" % server.server_address[1]
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for flag in ("--headless=new", "--no-sandbox", "--disable-dev-shm-usage", "--window-size=1400,1000"):
        options.add_argument(flag)
    driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
    try:
        with tempfile.TemporaryDirectory() as scratch:
            demo_checks(driver, base, tool, font, scratch)
            preview_checks(driver, base, tool, font, scratch)
    finally:
        driver.quit()
        server.shutdown()
    if failures:
        print("%d browser check(s) failed" % len(failures))
        return 1
    print("all browser checks passed")
    return 0


sys.exit(main())
