#!/usr/bin/python3
"""The browser lane, checked in headless Chromium as a person sees it.

    browser_test.py WEB_DIR MXFONT_TOOL FONT.mxf BUILTIN_SOURCE

WEB_DIR holds the built pages (demo.html, preview.html and their programs),
served here on 127.0.0.1 on a free port. Every picture check takes a
screenshot of the page as shown (not the canvas's memory) and compares it
with what `mxfont render` and `mxfont sheet` draw for the same font, text,
size, colours and pixel size, each pixel widened to the page's zoom. The
built-in font's pixels come from BUILTIN_SOURCE (the X font it is made of)
converted by the tool. After each path the browser's log must hold no
error. Every wait is for a condition, with a time-out by the clock.

The paths, one row each (the function that checks it):
  demo shows the message in a fixed colour   demo_checks
  demo animates, every frame the message     demo_checks
  demo frame timings (printed)               demo_checks
  preview as first opened (text, sheet)      first_view
  a file picked before the page is ready     picked_early
  each control: size, colour forms, bits,
    background, zoom, colour picker          controls
  pixel grid                                 grid
  cells, baseline and box over the text      overlay
  W or H 0, negative, empty, 513; 1 and 512  bad_sizes
  colour typed wrong                         bad_colours
  "nothing drawn" after a wide picture       nothing_drawn
  "too large"; 32767 a side and one past    too_large
  a keystroke leaves the sheet alone         sheet_kept
  characters the font cannot draw            missing_characters
  UTF-8 text, and the characters a font lacks
    counted and named                         utf8_text
  the face's layout: align, width, wrap,
    spacing, styles, line background          layout_choices
  tab width in the face's layout; its bounds tab_width
  what a lacking character draws as, each
    choice in both layouts, and a refusal      replacement
  re-picking the same file                   re_pick
  a file that is not a font; a TrueType file bad_files
  drag and drop                              dropped
  downloads (picture, sheet, font)           downloads
  the address holds the settings             address
  the glyph under the pointer, and by keys   glyph_under_pointer
  the font's pages beyond the 128 glyphs,
    and the glyph under the pointer on them  sheet_pages
  keyboard: Tab order, Enter, Space          keyboard
  a 420 px wide window                       narrow_window
  speed: first view, keystroke, 250 px font  speed
"""
import base64
import functools
import http.server
import io
import json
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time

from PIL import Image, ImageChops
from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import Select

MESSAGE = "This is a test of the font \n function!\n =)"
FIRST_TEXT = "The quick brown fox\njumps over the lazy dog"
failures = []


def check(ok, what):
    print(("ok   " if ok else "FAIL ") + what, flush=True)
    if not ok:
        failures.append(what)


def wait_until(what, condition, seconds=60):
    deadline = time.monotonic() + seconds
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise TimeoutError("waited %d s for %s (the last value: %r)" % (seconds, what, value))
        time.sleep(0.03)


class Tool:
    """The native tool, run in a scratch folder, its pictures read back."""

    def __init__(self, path, scratch):
        self.path, self.scratch, self.count = path, scratch, 0

    def run(self, *args, **kwargs):
        return subprocess.run([self.path, *args], cwd=self.scratch, capture_output=True, text=True, **kwargs)

    def picture(self, command, font, *args):
        self.count += 1
        out = os.path.join(self.scratch, "want%d.png" % self.count)
        self.run(command, font, out, *args, check=True)
        return Image.open(out).convert("RGB")

    def render(self, font, text, color="FFFFFF", bits=32, size=None, bg=None, layout=()):
        args = ["--text", text, "--color", color, "--bpp", str(bits), *layout]
        if size:
            args += ["--glyph-size", "%dx%d" % size]
        return on_background(self.picture("render", font, *args), bg)

    def replaced(self, font, text):
        """How many characters of text `mxfont render` draws as the font's
        replacement (0 when it says nothing of them)."""
        out = self.run("render", font, "count.png", "--text", text, check=True).stderr
        found = re.search(r"no glyph for (\d+) character", out)
        return int(found.group(1)) if found else 0

    def sheet(self, font, color="FFFFFF", bits=32, bg=None, page=None):
        paged = ("--page", page) if page else ()
        return on_background(self.picture("sheet", font, "--color", color, "--bpp", str(bits), *paged), bg)


def on_background(picture, bg):
    """The tool draws on black: the page's background (32 bits) in its place."""
    if not bg:
        return picture
    colour = tuple(int(bg[i:i + 2], 16) for i in (0, 2, 4))
    mask = picture.convert("L").point(lambda v: 255 if v == 0 else 0)
    out = picture.copy()
    out.paste(Image.new("RGB", picture.size, colour), mask=mask)
    return out


def zoomed(picture, zoom):
    return picture.resize((picture.width * zoom, picture.height * zoom), Image.NEAREST)


def shot(driver, element):
    """What the window shows of the element: a screenshot of the window, cut
    where the element is, as far as its scrolled view and the window show
    it (both scrolled to its top left corner); and where that part starts
    in the element."""
    box = driver.execute_script(
        """var e = arguments[0], view = e.closest('.view');
           e.scrollIntoView({block: 'start', inline: 'start'});
           if (view) view.scrollLeft = view.scrollTop = 0;
           var r = e.getBoundingClientRect(), v = view ? view.getBoundingClientRect() : r;
           var shown = view ? [v.left + view.clientLeft, v.top + view.clientTop, v.left + view.clientLeft + view.clientWidth,
                               v.top + view.clientTop + view.clientHeight] : [r.left, r.top, r.right, r.bottom];
           return [r.left, r.top, r.right, r.bottom].concat(shown);""", element)
    # The element is drawn on whole pixels, a half pixel rounded up (as the
    # browser snaps it; Python's round() would take 312.5 to 312); the
    # view's right and bottom edges (its left and top ones are the
    # element's, scrolled as it is) may fall inside one, which is then left
    # out.
    left, top, right, bottom = [math.floor(v + 0.5) for v in box[0:4]]
    width, height = driver.execute_script("return [innerWidth, innerHeight]")
    if box[6] < box[2] - 0.01:
        right = math.floor(box[6])
    if box[7] < box[3] - 0.01:
        bottom = math.floor(box[7])
    cut = [max(left, 0), max(top, 0), min(right, width), min(bottom, height)]
    window = Image.open(io.BytesIO(driver.get_screenshot_as_png())).convert("RGB")
    return window.crop(cut), (cut[0] - left, cut[1] - top)


def differing(got, want):
    """How many pixels differ, or a note when the sizes do."""
    if got.size != want.size:
        return "size %dx%d, not %dx%d" % (got.size + want.size)
    diff = ImageChops.difference(got, want).convert("L").point(lambda v: 255 if v else 0)
    count = sum(1 for v in diff.getdata() if v)
    return "%d, within %s," % (count, diff.getbbox()) if count else 0


def shows(driver, element_id, want, what):
    """The element shows the picture want (as far as the window shows it)."""
    element = driver.find_element(By.ID, element_id)
    size = (element.size["width"], element.size["height"])
    got, at = shot(driver, element)
    d = "shown %dx%d, not %dx%d" % (size + want.size) if size != want.size else differing(
        got, want.crop((at[0], at[1], at[0] + got.width, at[1] + got.height)))
    check(d == 0, "%s (%s pixels differ)" % (what, d))


def console_errors(driver, what):
    errors = [e["message"] for e in driver.get_log("browser") if e["level"] == "SEVERE"]
    check(not errors, "%s: no error in the browser's log %s" % (what, errors or ""))


class Page:
    """The preview page, driven as a user would."""

    def __init__(self, driver, base, screenshots):
        self.driver, self.base, self.screenshots = driver, base, screenshots

    def open(self, suffix=""):
        self.driver.get("about:blank")  # a new page, even when only the address's hash differs
        self.driver.get(self.base + "/preview.html" + suffix)
        self.wait_ready()

    def wait_ready(self):
        wait_until("the preview page", lambda: self.el("status").text == "ready")

    def el(self, element_id):
        return self.driver.find_element(By.ID, element_id)

    def draws(self):
        return int(self.el("status").get_attribute("data-draws"))

    def settings(self):
        return json.loads(self.el("status").get_attribute("data-settings") or "null")

    def changed(self, act):
        before = self.draws()
        act()
        wait_until("a new drawing", lambda: self.draws() > before and self.el("status").get_attribute("data-pending") == "0")

    def replace(self, field_id, value):  # select all, then type over it
        field = self.el(field_id)
        self.changed(lambda: field.send_keys(Keys.CONTROL, "a", Keys.CONTROL, Keys.DELETE, value))

    def choose(self, select_id, value):
        select = Select(self.el(select_id))
        if select.first_selected_option.get_attribute("value") != value:
            self.changed(lambda: select.select_by_value(value))

    def pick(self, path):
        self.changed(lambda: self.el("font-file").send_keys(os.path.abspath(path)))

    def type_text(self, text):
        """The whole text at once, as a paste gives it (chromedriver cannot
        type characters beyond the Basic Multilingual Plane)."""
        self.changed(lambda: self.driver.execute_script(
            "var t = document.getElementById('text'); t.value = arguments[0]; t.dispatchEvent(new Event('input'))",
            text))
        wait_until("the text", lambda: self.settings()[1] == text)

    def tick(self, box_id, on):
        if self.el(box_id).is_selected() != on:
            self.changed(lambda: self.el(box_id).click())

    def text(self, element_id):
        return self.el(element_id).text

    def shown(self, element_id):
        return self.el(element_id).is_displayed()


def demo_checks(driver, base, tool, font):
    rows = tool.render(font, MESSAGE, "C86432")
    frame = Image.new("RGB", (640, 480))
    frame.paste(rows, (0, 0))
    # Locked once around the print (stored directly), and not locked (each
    # pixel locked on its own): the same picture.
    for query, how in (("", "locked once"), ("&lock=none", "each pixel locked")):
        driver.get(base + "/demo.html?color=C86432" + query)
        wait_until("the demo's first frame", lambda: driver.execute_script("return Module.framesDrawn >= 1"))
        shows(driver, "canvas", frame, "demo, %s: the window shows the message in C86432 as the native "
              "library draws it" % how)

    # Animated: two pictures that differ, each the message in one colour
    # (not black) on black.
    driver.get(base + "/demo.html")
    wait_until("the demo's first frame", lambda: driver.execute_script("return Module.framesDrawn >= 1"))
    ink = rows.convert("L").point(lambda v: 255 if v else 0)
    mask = Image.new("L", (640, 480))
    mask.paste(ink, (0, 0))
    canvas = driver.find_element(By.ID, "canvas")
    first = shot(driver, canvas)[0]
    second = wait_until("a second, different frame", lambda: (lambda s: s if differing(s, first) else None)(
        shot(driver, canvas)[0]))
    for picture, which in ((first, "first"), (second, "second")):
        lit = picture.convert("L").point(lambda v: 255 if v else 0)
        inked = [picture.getpixel((x, y)) for y in range(rows.height) for x in range(rows.width)
                 if ink.getpixel((x, y))]
        check(ImageChops.difference(lit, mask).getbbox() is None and len(set(inked)) == 1,
              "demo animates: the %s screenshot is the message in one colour %s on black" % (which, inked[:1]))
    check(differing(first, second) != 0, "demo animates: two screenshots differ")
    console_errors(driver, "demo")

    driver.get(base + "/demo.html?bench=200")
    report = wait_until("the demo's timings", lambda: driver.execute_script("return Module.benchReport"), 300)
    print("frame times in Chromium (ms per frame): " + report, flush=True)
    check(json.loads(report)["pixels"] > 1000, "bench: the message's pixels were found")


def first_view(page, tool, builtin):
    page.open()
    check(page.text("font-size") == "(8 x 13 cells)", "first view: the built-in font, 8 x 13 cells (%r)"
          % page.text("font-size"))
    shows(page.driver, "text-frame", zoomed(tool.render(builtin, FIRST_TEXT), 2),
          "first view: the text in the built-in font, at 2x")
    shows(page.driver, "sheet-frame", zoomed(tool.sheet(builtin), 2), "first view: the built-in font's sheet, at 2x")
    # The README's picture of the page.
    page.driver.set_window_size(760, 900)
    try:
        page.open()
        page.driver.save_screenshot(os.path.join(page.screenshots, "preview-page.png"))
    finally:
        page.driver.set_window_size(1400, 1000)
    box = tool.render(builtin, FIRST_TEXT).size
    check(page.text("box") == "%d x %d" % box, "first view: its measured box is shown")
    console_errors(page.driver, "first view")


def picked_early(page, gate, tool, font):
    gate.clear()  # the library's program waits
    try:
        page.driver.get(page.base + "/preview.html")
        page.el("font-file").send_keys(os.path.abspath(font))
        check(page.text("status") == "loading", "picked early: the file was picked before the page was ready")
    finally:
        gate.set()
    page.wait_ready()
    wait_until("the picked font", lambda: page.text("font-name") == os.path.basename(font))
    shows(page.driver, "text-frame", zoomed(tool.render(font, FIRST_TEXT), 2), "picked early: the text in the picked font")
    console_errors(page.driver, "picked early")


def controls(page, tool, font):
    page.open()
    page.pick(font)
    check(page.text("error") == "", "controls: the font file is read without an error")
    text = "Hello, web!\n 0123 =)"
    page.replace("text", text)
    cases = [  # glyph size (None: the font's), colour as typed, as drawn, bits, background, zoom
        (None, "FFCC00", "FFCC00", 32, None, 2), (None, "80ff40", "80FF40", 8, None, 1),
        ((30, 40), "#33AAFF", "33AAFF", 16, None, 1), ((9, 11), "F0F", "FF00FF", 24, None, 3),
        ((20, 25), "#fff", "FFFFFF", 32, "203040", 2), (None, "#FF0000", "FF0000", 32, "FFFFFF", 16)]
    for size, typed, color, bits, bg, zoom in cases:
        page.choose("size-mode", "scaled" if size else "font")
        if size:
            page.replace("glyph-w", str(size[0]))
            page.replace("glyph-h", str(size[1]))
        page.replace("color", typed)
        page.replace("background", bg or "000000")
        page.choose("bits", str(bits))
        page.choose("zoom", str(zoom))
        drawn_with = [os.path.basename(font), text, size[0] if size else 0, size[1] if size else 0, color, bits,
                      bg or "000000", zoom, "0", "0"]
        wait_until("the drawing of %r (drawn: %r)" % (drawn_with, page.settings()), lambda: page.settings() == drawn_with, 10)
        name = "controls: %s, colour typed %s, %d bits, background %s, %dx" % (
            "%dx%d" % size if size else "font size", typed, bits, bg or "black", zoom)
        want = tool.render(font, text, color, bits, size, bg)
        shows(page.driver, "text-frame", zoomed(want, zoom), name + ": the text as mxfont render draws it")
        check(page.text("box") == "%d x %d" % want.size, name + ": its box is shown")
        shows(page.driver, "sheet-frame", zoomed(tool.sheet(font, color, bits, bg), zoom),
              name + ": the sheet as mxfont sheet draws it")
        check(page.text("input-error") == "", name + ": no complaint")
    # The colour picker sets the colour field.
    page.changed(lambda: page.driver.execute_script(
        "var p = document.getElementById('color-picker'); p.value = '#12ab34';"
        "p.dispatchEvent(new Event('input', {bubbles: true}));"))
    check(page.el("color").get_attribute("value") == "12AB34", "controls: the colour picker fills the colour field")
    wait_until("the picked colour", lambda: page.settings()[4] == "12AB34")
    shows(page.driver, "text-frame", zoomed(tool.render(font, text, "12AB34", 32, None, "FFFFFF"), 16),
          "controls: the picker's colour drawn")
    page.changed(lambda: page.driver.execute_script(
        "var p = document.getElementById('background-picker'); p.value = '#402010';"
        "p.dispatchEvent(new Event('input', {bubbles: true}));"))
    check(page.el("background").get_attribute("value") == "402010",
          "controls: the background picker fills the background field")
    shows(page.driver, "text-frame", zoomed(tool.render(font, text, "12AB34", 32, None, "402010"), 16),
          "controls: the picker's background drawn")
    console_errors(page.driver, "controls")


def grid(page, tool, builtin):
    page.open("#text=Hi&zoom=6&grid=1")
    want = zoomed(tool.render(builtin, "Hi"), 6)
    got = shot(page.driver, page.el("text-frame"))[0]
    inside = lines = 0
    check(got.size == want.size, "grid: the picture is %dx%d (%dx%d)" % (want.size + got.size))
    for y in range(min(got.height, want.height)):
        for x in range(min(got.width, want.width)):
            on_line = x % 6 == 0 or y % 6 == 0
            if not on_line and got.getpixel((x, y)) != want.getpixel((x, y)):
                inside += 1
            if on_line and want.getpixel((x, y)) == (0, 0, 0) and got.getpixel((x, y)) != (0, 0, 0):
                lines += 1
    check(inside == 0, "grid: inside the grid's lines, the text's pixels (%d differ)" % inside)
    check(lines > got.width * 2, "grid: lines between the pixels (%d line pixels lit)" % lines)
    console_errors(page.driver, "grid")


def ink_boxes(tool, font):
    """Each inked glyph's box (x, y, w, h) as `mxfont info` lists it."""
    lines = tool.run("info", font, check=True).stdout.splitlines()
    boxes = {}
    header = next(l for l in lines if l.startswith("code"))
    with_metrics = header.endswith("advance  left")
    for line in lines[lines.index(header) + 1:]:
        fields = line.split()
        # With metrics, each line ends in the glyph's advance and left, and a
        # glyph without ink ("-") is listed for its advance.
        ink = fields[-6:-2] if with_metrics else fields[-4:]
        if "-" in ink:
            continue
        boxes[int(fields[0])] = tuple(int(v) for v in ink)
    return boxes


def cells_of(text, boxes):
    """Where SDL_PrintStringUTF8 puts each glyph that draws (its documented
    layout, from the glyphs' ink): the pen moves by the rightmost drawn
    column, a newline down by the deepest row drawn so far."""
    x = y = advance = step = 0
    cells = []
    for ch in text:
        if ch == "\n":
            x, y = 0, y + step
            continue
        if ord(ch) in boxes:
            bx, by, bw, bh = boxes[ord(ch)]
            cells.append((x, y))
            advance, step = bx + bw - 1, max(step, by + bh - 1)
        x += advance
    return cells


def overlay(page, tool, builtin):
    text = "Ab\ncd j\u00e9_"
    page.open("#zoom=8&cells=1")
    page.type_text(text)
    boxes = ink_boxes(tool, builtin)
    # The font has no glyph for U+00E9: the replacement box, the outline
    # of cell columns 1 to 7 and of every row.
    boxes[0xE9] = (1, 0, 7, 13)
    want = cells_of(text, boxes)
    got = page.driver.execute_script(
        "return Array.from(document.querySelectorAll('#text-overlay .cell'), function (r) {"
        "  return [+r.getAttribute('x'), +r.getAttribute('y'), +r.getAttribute('width'), +r.getAttribute('height')]; })")
    check(got == [[x, y, 8, 13] for x, y in want], "overlay: each glyph's 8 x 13 cell where the layout puts it (%r)" % got)
    baseline = boxes[ord("x")][1] + boxes[ord("x")][3]  # one row below the deepest of 'x'
    lines = page.driver.execute_script(
        "return Array.from(document.querySelectorAll('#text-overlay .baseline'), function (l) {"
        "  return +l.getAttribute('y1'); })")
    check(lines == [y + baseline for _, y in want], "overlay: the baseline in each cell, row %d (%r)" % (baseline, lines))
    plain = zoomed(tool.render(builtin, text), 8)
    shown, at = shot(page.driver, page.el("text-frame"))
    check(differing(shown, plain.crop((at[0], at[1], at[0] + shown.width, at[1] + shown.height))) != 0,
          "overlay: shown over the text")
    page.changed(lambda: page.el("cells").click())
    shows(page.driver, "text-frame", plain, "overlay: turned off, the text alone")
    console_errors(page.driver, "overlay")


def bad_sizes(page, tool, builtin):
    page.open("#text=Hi&size=scaled&w=16&h=26")
    # A number field gives "" for what is not a number: typed as letters.
    for field, value, shown in (("glyph-w", "0", "0"), ("glyph-w", "-3", "-3"), ("glyph-h", "x", ""),
                                ("glyph-h", "513", "513")):
        page.replace(field, value)
        name = "W" if field == "glyph-w" else "H"
        message = "%s takes a whole number from 1 to 512, not '%s'" % (name, shown)
        check(page.text("input-error") == message, "bad size %s = %r: says %r (says %r)"
              % (name, value, message, page.text("input-error")))
        check(page.el(field).get_attribute("aria-invalid") == "true", "bad size %s = %r: the field is marked" % (name, value))
        check(not page.shown("text-canvas") and page.text("text-note").startswith("Not drawn: "),
              "bad size %s = %r: no picture, and why" % (name, value))
        page.replace(field, "16" if field == "glyph-w" else "26")
    for w, h in ((1, 1), (512, 512)):
        page.replace("glyph-w", str(w))
        page.replace("glyph-h", str(h))
        out = tool.run("render", builtin, "size.png", "--text", "Hi", "--glyph-size", "%dx%d" % (w, h))
        want = out.stdout.strip().rsplit(" ", 1)[1].replace("x", " x ") if out.returncode == 0 else "nothing drawn"
        check(page.text("box") == want and page.text("input-error") == "",
              "size %dx%d is taken: box %r, as mxfont render says (%r)" % (w, h, want, page.text("box")))
    console_errors(page.driver, "bad sizes")


def bad_colours(page):
    page.open("#text=Hi")
    for field, value in (("color", "#GG0000"), ("color", "FFFF"), ("background", "12345"), ("color", "")):
        page.replace(field, value)
        name = "Colour" if field == "color" else "Background"
        message = "%s takes RRGGBB or RGB in hex (FF8000, #F80), not '%s'" % (name, value)
        check(page.text("input-error") == message and not page.shown("text-canvas") and not page.shown("sheet-canvas"),
              "bad colour %r: says %r, and neither picture is shown (says %r)"
              % (value, message, page.text("input-error")))
        page.replace(field, "FFFFFF" if field == "color" else "000000")
    check(page.shown("text-canvas") and page.shown("sheet-canvas"), "bad colour mended: both pictures are back")
    console_errors(page.driver, "bad colours")


def no_black(picture):
    return all(p != (0, 0, 0) for p in picture.getdata())


def nothing_drawn(page, tool, builtin):
    page.open()
    page.replace("text", "W" * 300)
    check(page.shown("text-canvas"), "nothing drawn: first a wide picture")
    for text in ("", "   "):
        page.replace("text", text)
        check(page.text("box") == "nothing drawn" and page.text("text-note") == "The text draws nothing with this font.",
              "nothing drawn (%r): says so" % text)
        view = shot(page.driver, page.el("text-view"))[0] if page.el("text-view").size["height"] else None
        check(not page.shown("text-canvas") and (view is None or no_black(view)),
              "nothing drawn (%r): no black square where the picture was" % text)
    page.replace("text", "ok")
    shows(page.driver, "text-frame", zoomed(tool.render(builtin, "ok"), 2), "nothing drawn, then a text: it is shown")
    console_errors(page.driver, "nothing drawn")


def too_large(page, tool, builtin):
    page.open("#size=scaled&w=512&h=512")
    # Over 32767 pixels wide; over 16 M pixels in all.
    for text in ("W" * 80, ("W" * 40 + "\n") * 3):
        page.replace("text", text)
        # The tool's size, whether it makes the picture or finds it too big
        # for an SDL surface.
        out = tool.run("render", builtin, "big.png", "--text", text, "--glyph-size", "512x512", "--bpp", "8")
        size = " x ".join(re.search(r"(\d+)x(\d+)", out.stdout + out.stderr).groups())
        note = ("The picture would be %s pixels, too large to show (at most 16777216 pixels, and 32767 a side)."
                % size)
        check(page.text("box") == size + ", too large" and not page.shown("text-canvas") and
              page.text("text-note") == note,
              "too large (%d characters): says %r, not \"nothing drawn\" (%r)" % (len(text), note, page.text("text-note")))
    # At the side's limit and one past it: 258 glyphs 146 wide, each moving
    # the pen 127 pixels (the last one 128 wide), and 217 glyphs 173 wide
    # (151 and 152).
    for count, w, drawn in ((258, 146, True), (217, 173, False)):
        page.replace("glyph-w", str(w))
        page.replace("glyph-h", "26")
        page.replace("text", "W" * count)
        out = tool.run("render", builtin, "side.png", "--text", "W" * count, "--glyph-size", "%dx26" % w, "--bpp", "8")
        size = " x ".join(re.search(r"(\d+)x(\d+)", out.stdout + out.stderr).groups())
        want = size if drawn else size + ", too large"
        check(page.text("box") == want and page.shown("text-canvas") == drawn,
              "%s pixels wide: %s (%r)" % (size.split(" ")[0], "drawn" if drawn else "too large", page.text("box")))
    console_errors(page.driver, "too large")


def sheet_kept(page):
    page.open()
    # A mark of the test's own in the sheet's memory: a sheet put on the
    # canvas again loses it. And the library's sheet drawings, counted.
    page.driver.execute_script(
        """document.getElementById('sheet-canvas').getContext('2d').fillRect(0, 0, 1, 1);
           var draw = Module._preview_sheet;
           window.sheetsDrawn = 0;
           Module._preview_sheet = function () { ++window.sheetsDrawn; return draw.apply(null, arguments); };""")
    page.changed(lambda: page.el("text").send_keys("!"))
    kept = page.driver.execute_script("var c = document.getElementById('sheet-canvas').getContext('2d');"
                                      "return Array.from(c.getImageData(0, 0, 1, 1).data)")
    drawn = page.driver.execute_script("return window.sheetsDrawn")
    check(kept == [0, 0, 0, 255] and drawn == 0,
          "a keystroke in the text leaves the sheet alone (%r, drawn %d times)" % (kept, drawn))
    page.changed(lambda: page.driver.execute_script(  # one change, as a paste is
        "var c = document.getElementById('color'); c.value = 'FFFF00'; c.dispatchEvent(new Event('input'))"))
    drawn = page.driver.execute_script("return window.sheetsDrawn")
    check(drawn == 1, "a new colour draws the sheet, once (%d times)" % drawn)


def missing_characters(page, tool, builtin):
    page.open()
    text = "caf\u00e9 \U0001F600 ok\t"
    page.type_text(text)
    want = "2 characters not in this font: \u00e9 \U0001F600; 1 character without ink: U+0009. " \
           "Marked: caf\u00e9 \U0001F600 okU+0009"
    check(page.text("missing") == want, "missing characters: counted and named (%r)" % page.text("missing"))
    marks = [m.text for m in page.el("missing").find_elements(By.TAG_NAME, "mark")]
    check(marks == ["\u00e9", "\U0001F600", "U+0009"], "missing characters: marked in the text (%r)" % marks)
    # Printed as UTF-8, as mxfont render prints it: a character the font
    # lacks is its replacement.
    shows(page.driver, "text-frame", zoomed(tool.render(builtin, text), 2), "missing characters: the text as drawn")
    page.replace("text", "all there")
    check(not page.shown("missing"), "missing characters: none, no note")
    console_errors(page.driver, "missing characters")


def utf8_text(page, tool, builtin, latin1):
    """UTF-8 text in a font that holds its characters and in fonts that lack
    some or all: drawn as mxfont render draws it, and the note says how many
    characters the font lacks (as many as the tool counts) and which."""
    accented = "caf\u00e9 na\u00efve \u00e9t\u00e9\n\u00c0 bient\u00f4t"
    cases = [  # font, text, the note ("" for none)
        (latin1, accented, ""),
        (builtin, accented, "6 characters not in this font: \u00e9 \u00ef \u00c0 \u00f4"),
        (latin1, "\u03a9\u03bc\u03ad\u03b3\u03b1 ok \u2500", "6 characters not in this font: "
         "\u03a9 \u03bc \u03ad \u03b3 \u03b1 \u2500"),
        (builtin, "\u00e9\u00e9", "2 characters not in this font: \u00e9"),  # none of the text's
    ]
    for font, text, note in cases:
        page.open()
        if font != builtin:
            page.pick(font)
        page.type_text(text)
        name = "UTF-8 text %r in %s" % (text, os.path.basename(font))
        shows(page.driver, "text-frame", zoomed(tool.render(font, text), 2), name + ": drawn as mxfont render draws it")
        shown = page.text("missing") if page.shown("missing") else ""
        check(shown.split(". Marked: ")[0] == note, name + ": the note is %r (%r)" % (note, shown))
        lacking = int(note.split(" ")[0]) if note else 0
        check(tool.replaced(font, text) == lacking, name + ": mxfont render counts %d replaced too" % lacking)
    console_errors(page.driver, "UTF-8 text")


def ink_box(picture, background=(0, 0, 0)):
    """The box (x, y, w, h) of the picture's pixels that are not background."""
    mask = ImageChops.difference(picture, Image.new("RGB", picture.size, background)).convert("L")
    box = mask.point(lambda v: 255 if v else 0).getbbox()
    return [box[0], box[1], box[2] - box[0], box[3] - box[1]]


def layout_choices(page, tool, builtin, latin1):
    """The face's layout, chosen with the page's controls, draws as mxfont
    render --layout face with the same choices."""
    # font, text, the page's choices (field: value, a box: True), the tool's
    # options, the lines laid out (6 pixels a character: 'caf\u00e9 na\u00efve'
    # is the most that fits in 70)
    cases = [
        (latin1, "caf\u00e9 na\u00efve \u00e9t\u00e9 ok", {"align": "center", "layout-width": "70", "wrap": True,
                                                               "underline": True, "line-background": True,
                                                               "line-color": "603030"},
         ["--align", "center", "--width", "70", "--wrap", "--underline", "--background", "603030"], 2),
        (builtin, "Bold, slanted\nand\nstruck", {"bold": True, "italic": True, "strikethrough": True,
                                                   "letter-spacing": "2"},
         ["--bold", "--italic", "--strikethrough", "--letter-spacing", "2"], 3),
        (builtin, "Right\nside up", {"align": "right", "line-background": True, "line-color": "305070",
                                      "letter-spacing": "-1", "size-mode": "scaled", "glyph-w": "12", "glyph-h": "20"},
         ["--align", "right", "--background", "305070", "--letter-spacing", "-1", "--glyph-size", "12x20"], 2),
    ]
    for font, text, choices, options, lines in cases:
        page.open("#cells=1")
        if font != builtin:
            page.pick(font)
        page.type_text(text)
        page.choose("layout", "face")
        for field, value in choices.items():
            if value is True:
                page.tick(field, True)
            elif page.el(field).tag_name == "select":
                page.choose(field, value)
            else:
                page.replace(field, value)
        name = "layout %s: %r in %s" % (" ".join(options), text, os.path.basename(font))
        want = tool.render(font, text, layout=["--layout", "face", *options])
        page.tick("cells", False)
        shows(page.driver, "text-frame", zoomed(want, 2), name + ": drawn as mxfont render draws it")
        check(page.text("box") == "%d x %d" % want.size, name + ": its box is shown")
        page.tick("cells", True)
        got = page.driver.execute_script(
            "var r = document.querySelector('#text-overlay .box');"
            "return ['x', 'y', 'width', 'height'].map(function (a) { return +r.getAttribute(a); })")
        check(got == ink_box(want), name + ": the overlay's dashed box is the ink's %r (%r)" % (ink_box(want), got))
        boxes = page.driver.execute_script(
            "return Array.from(document.querySelectorAll('#text-overlay .cell'), function (r) {"
            "  return ['x', 'y', 'width', 'height'].map(function (a) { return +r.getAttribute(a); }); })")
        check(len(boxes) == lines, name + ": the overlay has a box for each of its %d lines (%r)" % (lines, boxes))
        if "--background" in options:
            # Each line's box filled (the text drawn over it), nothing beside.
            inside = lambda x, y: any(bx <= x < bx + bw and by <= y < by + bh for bx, by, bw, bh in boxes)
            wrong = sum(1 for y in range(want.height) for x in range(want.width)
                        if inside(x, y) != (want.getpixel((x, y)) != (0, 0, 0)))
            check(wrong == 0, name + ": the overlay's line boxes are where the lines' background is (%d pixels "
                  "differ)" % wrong)
    # Back to the cells' layout, the face's choices are disabled and left
    # out of the drawing.
    page.tick("cells", False)
    page.choose("layout", "cells")
    check(page.el("bold").get_attribute("disabled") is not None, "layout by the cells: the face's choices are disabled")
    shows(page.driver, "text-frame", zoomed(tool.render(builtin, text, size=(12, 20)), 2),
          "layout by the cells again (the last case's, scaled to 12x20): as mxfont render draws it")
    console_errors(page.driver, "layout choices")


def tab_width(page, tool, builtin):
    """Tab stops every so many pixels in the face's layout: drawn as mxfont
    render --tab draws them, the text after a tab moved to the next stop."""
    text = "A\tB"
    page.open("#zoom=1&layout=face")
    page.type_text(text)
    ink_left = {}
    for tab in ("0", "40", "64", "1"):
        page.replace("tab-width", tab)
        name = "tab width %s: %r" % (tab, text)
        want = tool.render(builtin, text, layout=["--layout", "face"] + (["--tab", tab] if tab != "0" else []))
        shows(page.driver, "text-frame", want, name + ": drawn as mxfont render --tab draws it")
        check(page.text("input-error") == "", name + ": no complaint")
        got = shot(page.driver, page.el("text-frame"))[0]
        # Where the ink after the tab starts: the first lit column past the 'A'.
        a_end = ink_box(tool.render(builtin, "A", layout=["--layout", "face"]))
        lit = [x for x in range(a_end[0] + a_end[2], got.width)
               if any(got.getpixel((x, y)) != (0, 0, 0) for y in range(got.height))]
        ink_left[tab] = lit[0] if lit else None
    # The default stop is 8 spaces' advance (a lone space's picture is its advance box).
    default = 8 * tool.render(builtin, " ", layout=["--layout", "face"]).width
    check(ink_left["40"] is not None and ink_left["64"] == ink_left["40"] + 24 and
          ink_left["0"] == ink_left["40"] + default - 40,
          "tab width: the 'B' moves with the stop, 40 to 64 and to %d by default (its ink at %r)" % (default, ink_left))
    for typed, shown in (("-1", "-1"), ("100001", "100001"), ("x", "")):
        page.replace("tab-width", typed)
        message = "Tab width takes a whole number from 0 to 100000, not '%s'" % shown
        check(page.text("input-error") == message and page.el("tab-width").get_attribute("aria-invalid") == "true" and
              not page.shown("text-canvas"), "tab width %r: says %r (%r)" % (typed, message, page.text("input-error")))
    page.replace("tab-width", "100000")
    check(page.text("input-error") == "" and page.text("box").endswith(", too large"),
          "tab width 100000 is taken: the picture is too large to show (%r)" % page.text("box"))
    page.open("#zoom=1&layout=face&tab=40&text=" + "A%09B")
    shows(page.driver, "text-frame", tool.render(builtin, text, layout=["--layout", "face", "--tab", "40"]),
          "tab width: the address's tab stops are drawn")
    page.choose("layout", "cells")
    check(page.el("tab-width").get_attribute("disabled") is not None, "tab width: disabled in the cells' layout")
    console_errors(page.driver, "tab width")


def replacement(page, tool, builtin, fffd):
    """A character the font lacks draws as the choice says, in both layouts,
    as mxfont render --replacement draws it, in a font that has a glyph for
    U+FFFD (so that each choice draws its own picture); the note's count
    stays the library's, and the cells over the text stay where the glyphs
    are."""
    text = "A\u0416B"
    boxes = ink_boxes(tool, builtin)
    for layout in ("cells", "face"):
        pictures = {}
        page.open("#zoom=2")
        page.pick(fffd)
        page.type_text(text)
        page.choose("layout", layout)
        for choice in ("glyph", "none", "box"):
            page.choose("replacement", choice)
            name = "replacement %s, by the %s: %r" % (choice, layout, text)
            want = tool.render(fffd, text, layout=["--layout", layout, "--replacement", choice])
            pictures[choice] = want
            shows(page.driver, "text-frame", zoomed(want, 2), name + ": drawn as mxfont render draws it")
            check(page.text("missing").split(". Marked: ")[0] == "1 character not in this font: \u0416",
                  name + ": the note counts it (%r)" % page.text("missing"))
        check(all(differing(pictures[a], pictures[b]) != 0 for a, b in (("glyph", "none"), ("glyph", "box"),
                                                                        ("none", "box"))),
              "replacement, by the %s: each choice draws its own picture" % layout)
    # Replaced by nothing, the lacking character moves nothing: the cells
    # are those of the text without it.
    page.open("#zoom=2&cells=1&replace=none")
    page.pick(fffd)
    page.type_text(text)
    got = page.driver.execute_script(
        "return Array.from(document.querySelectorAll('#text-overlay .cell'), function (r) {"
        "  return [+r.getAttribute('x'), +r.getAttribute('y')]; })")
    check(got == [list(c) for c in cells_of("AB", boxes)], "replacement none: the cells of 'AB' (%r)" % got)
    # A choice the library refuses is shown, and nothing is drawn.
    page.changed(lambda: page.driver.execute_script(
        """var set = Module._preview_replacement;
           Module._preview_replacement = function () { return set(7); };
           document.getElementById('text').dispatchEvent(new Event('input'));"""))
    note = "Not drawn: SDL_set_font_replacement: not SDL_REPLACE_GLYPH, _NONE or _BOX."
    check(page.text("text-note") == note and not page.shown("text-canvas"),
          "replacement refused: says %r (%r)" % (note, page.text("text-note")))
    console_errors(page.driver, "replacement")


def re_pick(page, tool, font, builtin):
    page.open()
    page.pick(font)
    page.changed(lambda: page.el("builtin").click())
    check(page.text("font-name") == "built-in", "re-pick: the built-in font again")
    page.pick(font)
    check(page.text("font-name") == os.path.basename(font), "re-pick: the same file picked again is read")
    shows(page.driver, "text-frame", zoomed(tool.render(font, FIRST_TEXT), 2), "re-pick: its text is shown")
    console_errors(page.driver, "re-pick")


def bad_files(page, tool, font, scratch):
    page.open()
    page.pick(font)
    bad = os.path.join(scratch, "not a font.mxf")
    with open(bad, "wb") as out:
        out.write(b"not a font at all")
    native = tool.run("info", os.path.basename(bad)).stderr.strip().split(": ", 1)[1]
    for attempt in ("first", "again"):
        page.pick(bad)
        # Drawn again (allocating) before the message is shown: a message
        # kept in freed memory would show as garbage.
        page.changed(lambda: page.el("text").send_keys("."))
        check(page.text("error") == native, "bad file (%s): shows %r, naming the user's file (shown: %r)"
              % (attempt, native, page.text("error")))
        check(page.text("font-name") == os.path.basename(font), "bad file (%s): the font before it stays" % attempt)
    shutil.copy("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", os.path.join(scratch, "DejaVuSans.ttf"))
    page.pick(os.path.join(scratch, "DejaVuSans.ttf"))
    shown = page.text("error")
    check(shown.startswith("'DejaVuSans.ttf': not an mxfont font file") and
          "mxfont convert DejaVuSans.ttf DejaVuSans.mxf --cell WxH" in shown,
          "TrueType file: the library's message and how to convert it (%r)" % shown)
    page.pick(font)
    check(page.text("error") == "", "after an error, a good file clears it")
    console_errors(page.driver, "bad files")


def dropped(page, tool, font):
    page.open()
    data = base64.b64encode(open(font, "rb").read()).decode()
    page.changed(lambda: page.driver.execute_script(
        """var bytes = Uint8Array.from(atob(arguments[0]), function (c) { return c.charCodeAt(0); });
           var moved = new DataTransfer();
           moved.items.add(new File([bytes], arguments[1]));
           var target = document.getElementById('sheet-canvas');
           for (var kind of ['dragenter', 'dragover', 'drop'])
             target.dispatchEvent(new DragEvent(kind, {bubbles: true, cancelable: true, dataTransfer: moved}));""",
        data, os.path.basename(font)))
    wait_until("the dropped font", lambda: page.text("font-name") == os.path.basename(font))
    shows(page.driver, "text-frame", zoomed(tool.render(font, FIRST_TEXT), 2), "dropped: the text in the dropped font")
    console_errors(page.driver, "dropped")


def downloads(page, tool, font, builtin, folder):
    page.driver.execute_cdp_cmd("Browser.setDownloadBehavior", {"behavior": "allow", "downloadPath": folder})
    page.open("#text=Save%20me&color=FF8000")

    def saved(button, name):
        page.el(button).click()
        path = os.path.join(folder, name)
        wait_until(name, lambda: os.path.exists(path) and not os.path.exists(path + ".crdownload"))
        return path

    got = Image.open(saved("save-text", "builtin-text.png")).convert("RGB")
    check(differing(got, tool.render(builtin, "Save me", "FF8000")) == 0, "download: the picture, at 1x")
    got = Image.open(saved("save-sheet", "builtin-sheet.png")).convert("RGB")
    check(differing(got, tool.sheet(builtin, "FF8000")) == 0, "download: the sheet, at 1x")
    shown = tool.render(saved("save-font", "builtin.mxf"), "Save me")
    check(differing(shown, tool.render(builtin, "Save me")) == 0, "download: the built-in font as an .mxf file")
    page.pick(font)
    check(open(saved("save-font", os.path.basename(font)), "rb").read() == open(font, "rb").read(),
          "download: a picked font, byte for byte")
    console_errors(page.driver, "downloads")


def address(page, tool, builtin):
    # 420000 is a colour a 16-bit surface keeps as it is.
    page.open("#text=Linked%0Atext&size=scaled&w=12&h=20&color=00FF80&bg=420000&bits=16&zoom=3")
    shows(page.driver, "text-frame", zoomed(tool.render(builtin, "Linked\ntext", "00FF80", 16, (12, 20), "420000"), 3),
          "address: the view it names is drawn")
    page.replace("color", "ABCDEF")
    link = page.driver.current_url
    check("color=ABCDEF" in link and "bits=16" in link, "address: a change is in the page's address")
    page.driver.get("about:blank")
    page.driver.get(link)
    page.wait_ready()
    check(page.settings()[1:7] == ["Linked\ntext", 12, 20, "ABCDEF", 16, "420000"],
          "address: opened again, the same settings (%r)" % page.settings())
    # The face's layout and its style, as named in the address.
    page.open("#text=Hi%20there&layout=face&align=right&width=90&bold=1&spacing=1")
    shows(page.driver, "text-frame", zoomed(tool.render(builtin, "Hi there", layout=[
        "--layout", "face", "--align", "right", "--width", "90", "--bold", "--letter-spacing", "1"]), 2),
          "address: the face's layout it names is drawn")
    page.open("#text=ok&bits=7&zoom=99&color=nope&layout=sideways")
    check(page.settings()[1:8] == ["ok", 0, 0, "FFFFFF", 32, "000000", 2] and page.text("input-error") == "" and
          page.el("layout").get_attribute("value") == "cells",
          "address: values the page does not take leave its defaults (%r)" % page.settings())
    console_errors(page.driver, "address")


def in_view(page, element_id):
    """The element, scrolled wholly into the window: the pointer's offsets
    are taken from the centre of its part in view."""
    element = page.el(element_id)
    page.driver.execute_script("arguments[0].scrollIntoView({block: 'center', inline: 'center'})", element)
    return element


def glyph_under_pointer(page):
    page.open("#zoom=2")
    sheet = in_view(page, "sheet-canvas")
    cell_w, cell_h = 2 * (max(8, 9) + 2), 2 * (13 + 7 + 2)  # the built-in font's sheet, at 2x
    size = sheet.size
    for code in (0x41, 0x00, 0x7F):
        x, y = (code % 16) * cell_w + cell_w // 2, (code // 16) * cell_h + cell_h // 2
        ActionChains(page.driver).move_to_element_with_offset(sheet, x - size["width"] // 2,
                                                              y - size["height"] // 2).perform()
        want = {0x41: "0x41 (65) 'A'", 0x00: "0x00 (0) control, no ink", 0x7F: "0x7F (127) control, no ink"}[code]
        wait_until("the glyph's code", lambda: page.text("glyph-info") == want, 10)
        check(page.text("glyph-info") == want, "glyph under the pointer: %r" % want)
    sheet.send_keys(Keys.ARROW_LEFT)
    check(page.text("glyph-info") == "0x7E (126) '~'", "glyph by keys: left of 0x7F is '~' (%r)" % page.text("glyph-info"))
    sheet.send_keys(Keys.ARROW_UP)
    check(page.text("glyph-info") == "0x6E (110) 'n'", "glyph by keys: up is 'n' (%r)" % page.text("glyph-info"))
    console_errors(page.driver, "glyph under the pointer")


def sheet_pages(page, tool, paged, builtin):
    """A font with glyphs beyond 127 offers its pages of 256 code points:
    each drawn as `mxfont sheet --page` draws it, its glyphs named by
    their code points under the pointer; the choice goes with a font that
    lacks the page."""
    page.open("#zoom=1")
    page.pick(paged)
    options = [o.get_attribute("value") for o in Select(page.el("sheet-page")).options]
    check(options == ["glyphs", "0000", "0400"], "pages: the 128 glyphs and the font's two pages (%r)" % options)
    page.choose("sheet-page", "0400")
    page.changed(lambda: page.el("builtin").click())
    check(Select(page.el("sheet-page")).first_selected_option.get_attribute("value") == "glyphs",
          "pages: a font without the page shows the 128 glyphs")
    shows(page.driver, "sheet-frame", tool.sheet(builtin), "pages: the built-in font's sheet, after a page")
    page.pick(paged)
    for first in ("0400", "0000"):
        page.choose("sheet-page", first)
        shows(page.driver, "sheet-frame", tool.sheet(paged, page="U+" + first),
              "page %s: drawn as mxfont sheet --page draws it" % first)
    cell_w, cell_h, top = max(8, 9) + 2, 13 + 7 + 2, 9  # below the page's heading
    cases = [  # page, cell, what the line says
        ("0400", 0x16, "U+0416 '\u0416'"),
        ("0000", 0xE9, "U+00E9 '\u00e9'"),
        ("0000", 0x41, "U+0041 'A'"),
        ("0000", 0x20, "U+0020 ' ', no ink"),
        ("0000", 0x85, "U+0085 control, not in this font"),
    ]
    for first, cell, want in cases:
        page.choose("sheet-page", first)
        # The frame shows the picture (the canvas may be larger).
        frame = in_view(page, "sheet-frame")
        size = frame.size
        # Low in the cell, where a grid taken from the picture's top and not
        # from below the heading is already a row further.
        x, y = (cell % 16) * cell_w + cell_w // 2, top + (cell // 16) * cell_h + cell_h - 3
        ActionChains(page.driver).move_to_element_with_offset(frame, x - size["width"] // 2,
                                                              y - size["height"] // 2).perform()
        try:
            wait_until("the glyph's code point", lambda: page.text("glyph-info") == want, 10)
        except TimeoutError:
            pass  # the check below says what the line says instead
        check(page.text("glyph-info") == want, "page %s, cell %02X: %r (%r)" % (first, cell, want,
                                                                               page.text("glyph-info")))
    page.el("sheet-canvas").send_keys(Keys.END)
    check(page.text("glyph-info") == "U+00FF '\u00ff'", "pages: End is the page's last cell (%r)" %
          page.text("glyph-info"))
    console_errors(page.driver, "sheet pages")


def keyboard(page, font):
    page.open()
    page.pick(font)
    page.driver.execute_script("document.activeElement.blur(); window.focus()")
    visited = []
    for _ in range(30):
        ActionChains(page.driver).send_keys(Keys.TAB).perform()
        focused = page.driver.execute_script("return document.activeElement.id")
        if focused in visited or not focused:
            break
        visited.append(focused)
    want = ["font-file", "builtin", "text", "size-mode", "color", "color-picker", "background", "background-picker",
            "bits", "replacement", "zoom", "grid", "cells", "layout", "save-text", "save-sheet", "save-font", "share", "sheet-page", "sheet-canvas"]
    check(visited == want, "keyboard: Tab reaches every control in order (%r)" % visited)
    page.el("builtin").send_keys(Keys.ENTER)
    wait_until("the built-in font", lambda: page.text("font-name") == "built-in", 10)
    check(page.text("font-name") == "built-in", "keyboard: Enter on \"Built-in font\" takes it")
    page.el("grid").send_keys(Keys.SPACE)
    wait_until("the grid", lambda: page.settings()[8] == "1", 10)
    check(page.settings()[8] == "1", "keyboard: Space on the grid's box turns it on")
    console_errors(page.driver, "keyboard")


def narrow_window(page, tool, builtin):
    page.driver.set_window_size(420, 900)
    try:
        page.open()
        width = page.driver.execute_script("return document.documentElement.clientWidth")
        scroll = page.driver.execute_script("return document.documentElement.scrollWidth")
        check(scroll <= width, "420 px window: the page does not scroll sideways (%d of %d px)" % (scroll, width))
        outside = page.driver.execute_script(
            """var out = [];
               for (var e of document.querySelectorAll('input, select, textarea, button, a')) {
                 var r = e.getBoundingClientRect();
                 if (r.right > document.documentElement.clientWidth || r.width === 0) out.push(e.id || e.tagName);
               }
               return out;""")
        check(outside == [], "420 px window: every control is within the window %r" % outside)
        labelled = page.driver.execute_script(
            """var out = [];
               for (var e of document.querySelectorAll('input, select, textarea, canvas'))
                 if (!e.labels || e.labels.length === 0) if (!e.getAttribute('aria-label')) out.push(e.id);
               return out;""")
        check(labelled == [], "every control has a label %r" % labelled)
        page.replace("text", "Hi")
        shows(page.driver, "text-frame", zoomed(tool.render(builtin, "Hi"), 2), "420 px window: the text is shown")
        page.driver.save_screenshot(os.path.join(page.screenshots, "preview-narrow.png"))
    finally:
        page.driver.set_window_size(1400, 1000)
    console_errors(page.driver, "420 px window")


def speed(page, tool, scratch):
    first = []
    for _ in range(5):
        page.open()
        first.append(float(page.el("status").get_attribute("data-first-view")))
    print("page load to first view over 127.0.0.1 (ms, 5 loads): %s" % first, flush=True)
    big = os.path.join(scratch, "big.mxf")
    tool.run("convert", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", big, "--cell", "250x250", check=True)
    page.pick(big)
    timings = []
    for key in "abcdefghij":
        timings.append(page.driver.execute_async_script(
            """var done = arguments[arguments.length - 1], text = document.getElementById('text');
               var status = document.getElementById('status'), before = +status.dataset.draws;
               var start = performance.now();
               text.value += arguments[0];
               text.dispatchEvent(new Event('input'));
               function frame() {
                 if (+status.dataset.draws === before) { requestAnimationFrame(frame); return; }
                 var drawn = performance.now();
                 requestAnimationFrame(function () {
                   done([+status.dataset.renderMs, drawn - start, performance.now() - start]);
                 });
               }
               requestAnimationFrame(frame);""", key))
    print("250x250 font, one keystroke (ms): drawing, keystroke to drawn, keystroke to the next frame: %s"
          % json.dumps(timings), flush=True)


def main():
    web_dir, tool_path, font, builtin_source = sys.argv[1:5]
    gate = threading.Event()
    gate.set()

    class Handler(http.server.SimpleHTTPRequestHandler):
        extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, ".wasm": "application/wasm",
                          ".js": "text/javascript"}

        def do_GET(self):
            if self.path.endswith(".wasm"):
                gate.wait(120)
            super().do_GET()

        def end_headers(self):
            self.send_header("Cache-Control", "no-store")
            super().end_headers()

        def log_message(self, *args):
            pass

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(Handler, directory=web_dir))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    base = "http://127.0.0.1:%d" % server.server_address[1]
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for flag in ("--headless=new", "--no-sandbox", "--disable-dev-shm-usage", "--window-size=1400,1000",
                 "--force-device-scale-factor=1", "--hide-scrollbars"):
        options.add_argument(flag)
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
    try:
        with tempfile.TemporaryDirectory() as scratch:
            tool = Tool(os.path.abspath(tool_path), scratch)
            font = os.path.abspath(font)
            builtin = os.path.join(scratch, "builtin.mxf")
            tool.run("convert", os.path.abspath(builtin_source), builtin, "--cell", "8x13", check=True)
            # The same X font with the Latin-1 characters too.
            latin1 = os.path.join(scratch, "latin1.mxf")
            tool.run("convert", os.path.abspath(builtin_source), latin1, "--cell", "8x13", "--chars", "latin1",
                     check=True)
            # With Cyrillic as well: two pages beyond the 128 glyphs.
            paged = os.path.join(scratch, "paged.mxf")
            tool.run("convert", os.path.abspath(builtin_source), paged, "--cell", "8x13", "--chars", "latin1,cyrillic",
                     check=True)
            # With a glyph for U+FFFD, which the replacement draws.
            fffd = os.path.join(scratch, "fffd.mxf")
            tool.run("convert", os.path.abspath(builtin_source), fffd, "--cell", "8x13", "--chars", "U+FFFD", check=True)
            page = Page(driver, base, web_dir)
            paths = [
                ("demo", lambda: demo_checks(driver, base, tool, font)),
                ("first_view", lambda: first_view(page, tool, builtin)),
                ("picked_early", lambda: picked_early(page, gate, tool, font)),
                ("controls", lambda: controls(page, tool, font)),
                ("grid", lambda: grid(page, tool, builtin)),
                ("overlay", lambda: overlay(page, tool, builtin)),
                ("bad_sizes", lambda: bad_sizes(page, tool, builtin)),
                ("bad_colours", lambda: bad_colours(page)),
                ("nothing_drawn", lambda: nothing_drawn(page, tool, builtin)),
                ("too_large", lambda: too_large(page, tool, builtin)),
                ("sheet_kept", lambda: sheet_kept(page)),
                ("missing_characters", lambda: missing_characters(page, tool, builtin)),
                ("utf8_text", lambda: utf8_text(page, tool, builtin, latin1)),
                ("layout_choices", lambda: layout_choices(page, tool, builtin, latin1)),
                ("tab_width", lambda: tab_width(page, tool, builtin)),
                ("replacement", lambda: replacement(page, tool, builtin, fffd)),
                ("re_pick", lambda: re_pick(page, tool, font, builtin)),
                ("bad_files", lambda: bad_files(page, tool, font, scratch)),
                ("dropped", lambda: dropped(page, tool, font)),
                ("downloads", lambda: downloads(page, tool, font, builtin, os.path.join(scratch, "downloads"))),
                ("address", lambda: address(page, tool, builtin)),
                ("glyph_under_pointer", lambda: glyph_under_pointer(page)),
                ("sheet_pages", lambda: sheet_pages(page, tool, paged, builtin)),
                ("keyboard", lambda: keyboard(page, font)),
                ("narrow_window", lambda: narrow_window(page, tool, builtin)),
                ("speed", lambda: speed(page, tool, scratch)),
            ]
            # BROWSER_CHECKS=name,name runs only those paths (while working on them).
            only = [n for n in os.environ.get("BROWSER_CHECKS", "").split(",") if n]
            for name, run in paths:
                if not only or name in only:
                    run()
    finally:
        driver.quit()
        server.shutdown()
    if failures:
        print("%d browser check(s) failed" % len(failures))
        return 1
    print("all browser checks passed")
    return 0


sys.exit(main())
