// The preview page. Every choice is a row of CONTROLS: its field, its key
// in the page's address, how its value is read (or why it is wrong), and
// which views it changes. A change redraws only those views, once per
// animation frame: the text, the sheet, or just their zoom. Drawing goes
// through the C functions of web_preview.cpp, which load at their own pace:
// a file picked or dropped before then is read once they are there.
//
// For tests, #status says "ready" once the first view is drawn; its
// data-draws counts the views drawn, data-settings holds what the last
// one was drawn with, data-pending is "1" while a drawing is asked for
// and not yet made, and data-first-view the milliseconds from the
// page's start to its first view.
"use strict";

var $ = function (id) { return document.getElementById(id); };
var readyResolve, isReady = false;
var ready = new Promise(function (resolve) { readyResolve = resolve; });
// main() calls this once the built-in font is loaded.
var Module = { previewReady: function () { isReady = true; readyResolve(); } };

// --- Reading the controls ------------------------------------------------

function whole(name, low, high) {
  return function (text) {
    var t = text.trim();
    if (!/^[0-9]+$/.test(t) || +t < low || +t > high)
      return { error: name + " takes a whole number from " + low + " to " + high + ", not '" + text + "'" };
    return { value: +t };
  };
}

// RRGGBB or RGB in hex, with or without '#'.
function colour(name) {
  return function (text) {
    var t = text.trim().replace(/^#/, "");
    if (/^[0-9A-Fa-f]{3}$/.test(t)) t = t.replace(/./g, "$&$&");
    if (!/^[0-9A-Fa-f]{6}$/.test(t))
      return { error: name + " takes RRGGBB or RGB in hex (FF8000, #F80), not '" + text + "'" };
    return { value: t.toUpperCase() };
  };
}

// A whole number that may be negative.
function integer(name, low, high) {
  return function (text) {
    var t = text.trim();
    if (!/^-?[0-9]+$/.test(t) || +t < low || +t > high)
      return { error: name + " takes a whole number from " + low + " to " + high + ", not '" + text + "'" };
    return { value: String(+t) };
  };
}

function asIs(text) { return { value: text }; }
function oneOf(values) {
  return function (text) { return values.indexOf(text) >= 0 ? { value: text } : { error: "'" + text + "' is not a choice" }; };
}

// What the sheet shows: "glyphs" (the 128 glyphs) or a page of the font,
// by the hex digits of its first code point ("0400").
function pageChoice(text) {
  for (var option of $("sheet-page").options) if (option.value === text) return { value: text };
  return { error: "The font has no page " + text };
}

var scaled = function (s) { return s.size === "scaled"; };
var face = function (s) { return s.layout === "face"; };
var lineBackground = function (s) { return face(s) && s.linebg === "1"; };
var checked = oneOf(["0", "1"]);
// What a character the font lacks draws as, by its SDL_REPLACE_ value:
// U+FFFD's glyph (else a box), nothing, or the box.
var REPLACEMENTS = ["glyph", "none", "box"];
// key: the address's name; views: what a change redraws; when: the row
// counts only then (its field is disabled otherwise). The rows of the
// face's layout are its style: SDL_TEXT_ flags and the record's fields.
var CONTROLS = [
  { key: "text", id: "text", read: asIs, views: ["text"] },
  { key: "size", id: "size-mode", read: oneOf(["font", "scaled"]), views: ["text"] },
  { key: "w", id: "glyph-w", read: whole("W", 1, 512), views: ["text"], when: scaled },
  { key: "h", id: "glyph-h", read: whole("H", 1, 512), views: ["text"], when: scaled },
  { key: "color", id: "color", read: colour("Colour"), views: ["text", "sheet"], picker: "color-picker" },
  { key: "bg", id: "background", read: colour("Background"), views: ["text", "sheet"], picker: "background-picker" },
  { key: "bits", id: "bits", read: oneOf(["8", "16", "24", "32"]), views: ["text", "sheet"] },
  { key: "replace", id: "replacement", read: oneOf(REPLACEMENTS), views: ["text"] },
  { key: "zoom", id: "zoom", read: oneOf(["1", "2", "3", "4", "6", "8", "12", "16"]), views: ["zoom"] },
  { key: "grid", id: "grid", read: oneOf(["0", "1"]), views: ["zoom"], checkbox: true },
  { key: "cells", id: "cells", read: oneOf(["0", "1"]), views: ["text"], checkbox: true },
  { key: "layout", id: "layout", read: oneOf(["cells", "face"]), views: ["text"] },
  { key: "align", id: "align", read: oneOf(["left", "center", "right"]), views: ["text"], when: face },
  { key: "width", id: "layout-width", read: whole("Width", 0, 100000), views: ["text"], when: face },
  { key: "wrap", id: "wrap", read: checked, views: ["text"], checkbox: true, when: face, flag: 0x40 },
  { key: "spacing", id: "letter-spacing", read: integer("Letter spacing", -1000, 1000), views: ["text"], when: face },
  { key: "tab", id: "tab-width", read: whole("Tab width", 0, 100000), views: ["text"], when: face },
  { key: "bold", id: "bold", read: checked, views: ["text"], checkbox: true, when: face, flag: 0x01 },
  { key: "italic", id: "italic", read: checked, views: ["text"], checkbox: true, when: face, flag: 0x02 },
  { key: "underline", id: "underline", read: checked, views: ["text"], checkbox: true, when: face, flag: 0x04 },
  { key: "strike", id: "strikethrough", read: checked, views: ["text"], checkbox: true, when: face, flag: 0x08 },
  { key: "mono", id: "monospaced", read: checked, views: ["text"], checkbox: true, when: face, flag: 0x20 },
  { key: "linebg", id: "line-background", read: checked, views: ["text"], checkbox: true, when: face, flag: 0x10 },
  { key: "page", id: "sheet-page", read: pageChoice, views: ["sheet"] },
  { key: "linecolor", id: "line-color", read: colour("Line background"), views: ["text"], picker: "line-color-picker",
    when: lineBackground },
];

// The SDL_TEXT_ flags the face's layout is drawn with.
function styleFlags(s) {
  var flags = 0;
  for (var row of CONTROLS) if (row.flag && s[row.key] === "1") flags |= row.flag;
  return flags;
}

function fieldValue(row) {
  var field = $(row.id);
  return row.checkbox ? (field.checked ? "1" : "0") : field.value;
}

function setField(row, value) {
  var field = $(row.id);
  if (row.checkbox) field.checked = value === "1";
  else field.value = value;
}

// Every control's value, and the messages of those that are wrong, each
// with the views it keeps from being drawn.
function readSettings() {
  var s = { errors: [] };
  for (var row of CONTROLS) {
    var got = row.read(fieldValue(row));
    s[row.key] = got.value;
    var counts = !row.when || row.when(s);
    $(row.id).setAttribute("aria-invalid", got.error && counts ? "true" : "false");
    if (got.error && counts) s.errors.push({ message: got.error, views: row.views });
  }
  for (var row of CONTROLS) {
    if (!row.when) continue;
    $(row.id).disabled = !row.when(s);
    if (row.picker) $(row.picker).disabled = !row.when(s);
  }
  return s;
}

// The messages of the wrong settings that view needs.
function errorsFor(s, view) {
  return s.errors.filter(function (e) { return e.views.indexOf(view) >= 0; })
                 .map(function (e) { return e.message; });
}

// --- The page's address --------------------------------------------------

function address() {
  var q = new URLSearchParams();
  for (var row of CONTROLS) q.set(row.key, fieldValue(row));
  return "#" + q.toString();
}

// The settings an address holds; a value its field would refuse (an
// address typed or cut short) leaves the field as it was.
function takeAddress() {
  var q = new URLSearchParams(location.hash.slice(1) || location.search.slice(1));
  for (var row of CONTROLS) {
    if (!q.has(row.key)) continue;
    var before = fieldValue(row);
    setField(row, q.get(row.key));
    if (row.read(fieldValue(row)).error || fieldValue(row) !== q.get(row.key)) setField(row, before);
  }
  syncPickers();
}

function syncPickers() {
  for (var row of CONTROLS) {
    if (!row.picker) continue;
    var got = row.read(fieldValue(row));
    if (got.value) $(row.picker).value = "#" + got.value.toLowerCase();
  }
}

// --- Drawing -------------------------------------------------------------

var font = { name: "built-in", bytes: null };
var inkTable = [];
var dirty = { text: true, sheet: true, zoom: true };
var frameAsked = false;
// After a font was picked: whether it failed, and a hint to add to the
// library's message; shown after the next drawing.
var fontOutcome = null;

function redraw(views) {
  for (var v of views) dirty[v] = true;
  if (frameAsked) return;
  frameAsked = true;
  $("status").dataset.pending = "1";
  if (isReady) requestAnimationFrame(render);
  else ready.then(function () { requestAnimationFrame(render); });
}

// The picture view v (0: the text, 1: the sheet) shows now, on its canvas,
// or none (hidden). Only the part that changed is put on the canvas. The
// canvas only grows (by half at least, to grow seldom: a new size clears
// it), unless the picture has become far smaller; its frame shows as much
// of it as the picture covers.
function showPicture(v, canvas) {
  var w = Module._preview_width(v), h = Module._preview_height(v);
  var frame = canvas.parentNode;
  frame.hidden = w === 0;
  canvas.dataset.w = w;
  canvas.dataset.h = h;
  if (w === 0) return;
  var x = Module._preview_changed_x(v), y = Module._preview_changed_y(v);
  var cw = Module._preview_changed_w(v), ch = Module._preview_changed_h(v);
  if (canvas.width < w || canvas.height < h || canvas.width * canvas.height > 4 * w * h) {
    canvas.width = Math.min(Math.max(w, Math.ceil(canvas.width * 1.5)), 32767);
    canvas.height = Math.min(Math.max(h, Math.ceil(canvas.height * 1.5)), 32767);
    if (canvas.width * canvas.height > 4 * w * h) canvas.width = w, canvas.height = h;
    x = y = 0, cw = w, ch = h;
  }
  if (cw === 0) return;
  var pixels = new Uint8ClampedArray(Module.HEAPU8.buffer, Module._preview_pixels(v), w * h * 4);
  canvas.getContext("2d").putImageData(new ImageData(pixels, w, h), 0, 0, x, y, cw, ch);
}

function hex(text) { return parseInt(text, 16); }

function drawText(s) {
  var note = "", box = "-", errors = errorsFor(s, "text"), outcome = -1;
  // Set on every drawing: a font just read has the library's default.
  if (errors.length === 0 && !Module._preview_replacement(REPLACEMENTS.indexOf(s.replace)))
    errors.push(Module.UTF8ToString(Module._preview_error()));
  if (errors.length === 0) {
    Module._preview_style(face(s), ["left", "center", "right"].indexOf(s.align), +s.width, +s.spacing, +s.tab,
                          styleFlags(s), hex(s.linecolor || "000000"));
    outcome = Module.ccall("preview_text", "number", ["string", "number", "number", "number", "number", "number"],
                               [s.text, scaled(s) ? s.w : 0, scaled(s) ? s.h : 0, hex(s.color), hex(s.bg), +s.bits]);
    var size = Module._preview_box_w() + " x " + Module._preview_box_h();
    box = outcome === 0 ? size : outcome === 1 ? "nothing drawn" : size + ", too large";
    if (outcome === 1) note = "The text draws nothing with this font.";
    if (outcome === 2)
      note = "The picture would be " + size + " pixels, too large to show (at most " +
             Module._preview_max_pixels() + " pixels, and 32767 a side).";
  } else {
    Module._preview_forget(0);
    note = "Not drawn: " + errors.join("; ") + ".";
  }
  showPicture(0, $("text-canvas"));
  drawOverlay(s, errors.length === 0 && outcome === 0);
  $("box").textContent = box;
  $("text-note").textContent = note;
  $("text-note").hidden = note === "";
  markMissing(s, errors.length === 0 ? Module._preview_replaced() : null);
}

// Each glyph's cell and the font's baseline in it, and the measured box,
// over the text: lines of one screen pixel, in the picture's coordinates.
var SVG = "http://www.w3.org/2000/svg";
function drawOverlay(s, drawn) {
  var overlay = $("text-overlay");
  overlay.replaceChildren();
  overlay.toggleAttribute("hidden", !(drawn && s.cells === "1"));  // an SVG element has no .hidden
  if (overlay.hasAttribute("hidden")) return;
  var w = Module._preview_width(0), h = Module._preview_height(0);
  overlay.setAttribute("viewBox", "0 0 " + w + " " + h);
  if (face(s)) return drawFaceOverlay(add);
  var cw = scaled(s) ? s.w : Module._preview_font_w(), ch = scaled(s) ? s.h : Module._preview_font_h();
  // The first drawn row that shows the font's baseline row.
  var base = Math.ceil(Module._preview_baseline() * ch / Math.max(Module._preview_font_h(), 1));
  var count = Module.ccall("preview_cells", "number", ["string", "number", "number"],
                           [s.text, scaled(s) ? s.w : 0, scaled(s) ? s.h : 0]);
  var at = Module._preview_cells_data() / 4;
  function add(kind, attributes) {
    var e = document.createElementNS(SVG, kind);
    for (var name in attributes) e.setAttribute(name, attributes[name]);
    overlay.append(e);
  }
  for (var i = 0; i < Math.min(count, 5000); ++i) {
    var x = Module.HEAP32[at + 3 * i], y = Module.HEAP32[at + 3 * i + 1];
    add("rect", { x: x, y: y, width: cw, height: ch, class: "cell" });
    add("line", { x1: x, y1: y + base, x2: x + cw, y2: y + base, class: "baseline" });
  }
  add("rect", { x: 0, y: 0, width: w, height: h, class: "box" });
}

// Laid out by the face: each line's advance box, its baseline, and the
// box of every pixel drawn, dashed.
function drawFaceOverlay(add) {
  var skip = Module._preview_face_line_skip(), ascent = Module._preview_face_ascent();
  for (var i = 0; i < Module._preview_face_lines(); ++i) {
    var x = Module._preview_face_line_x(i), top = Module._preview_face_top() + i * skip;
    var lw = Module._preview_face_line_w(i);
    add("rect", { x: x, y: top, width: lw, height: skip, class: "cell" });
    add("line", { x1: x, y1: top + ascent, x2: x + lw, y2: top + ascent, class: "baseline" });
  }
  add("rect", { x: Module._preview_face_ink_x(), y: Module._preview_face_ink_y(), width: Module._preview_face_ink_w(),
                height: Module._preview_face_ink_h(), class: "box" });
}

function drawSheet(s) {
  var bad = errorsFor(s, "sheet");
  if (bad.length === 0) Module._preview_sheet(hex(s.color), hex(s.bg), +s.bits, s.page === "glyphs" ? -1 : hex(s.page));
  else Module._preview_forget(1);
  showPicture(1, $("sheet-canvas"));
  $("sheet-note").textContent = bad.length ? "Not drawn: " + bad.join("; ") + "." : "";
  $("sheet-note").hidden = bad.length === 0;
  $("font-name").textContent = font.name;
  $("font-size").textContent = "(" + Module._preview_font_w() + " x " + Module._preview_font_h() + " cells)";
}

function zoomViews(s) {
  var z = +s.zoom;
  for (var id of ["text-canvas", "sheet-canvas"]) {
    var canvas = $(id), frame = canvas.parentNode;
    canvas.style.width = canvas.width * z + "px";
    canvas.style.height = canvas.height * z + "px";
    frame.style.width = canvas.dataset.w * z + "px";
    frame.style.height = canvas.dataset.h * z + "px";
    var grid = canvas.parentNode.querySelector(".grid");
    var line = "rgba(128, 128, 128, 0.7) 1px, transparent 1px";
    grid.style.backgroundImage = s.grid === "1" && z >= 4
      ? "linear-gradient(to right, " + line + "), linear-gradient(to bottom, " + line + ")" : "";
    grid.style.backgroundSize = z + "px " + z + "px";
  }
  showPick();
}

function render() {
  var began = performance.now();
  frameAsked = false;
  var s = readSettings();
  if (dirty.text) drawText(s);
  if (dirty.sheet) drawSheet(s);
  zoomViews(s);
  dirty = { text: false, sheet: false, zoom: false };
  // Read after the drawings above: the message must outlive them.
  if (fontOutcome !== null) {
    $("error").textContent = fontOutcome.failed ? Module.UTF8ToString(Module._preview_error()) + fontOutcome.hint : "";
    fontOutcome = null;
  }
  $("input-error").textContent = s.errors.map(function (e) { return e.message; }).join("; ");
  history.replaceState(null, "", address());
  $("share").href = address();
  var status = $("status");
  status.dataset.renderMs = (performance.now() - began).toFixed(2);
  status.dataset.pending = frameAsked ? "1" : "0";
  status.dataset.draws = String(+status.dataset.draws + 1);
  status.dataset.settings = JSON.stringify([font.name, s.text, scaled(s) ? s.w : 0, scaled(s) ? s.h : 0, s.color,
                                            +s.bits, s.bg, +s.zoom, s.grid, s.cells]);
  if (status.textContent !== "ready") {
    status.dataset.firstView = performance.now().toFixed(1);
    status.textContent = "ready";
  }
}

// --- Characters the font cannot draw ------------------------------------

// Whether the font has a glyph for each code point asked about
// (SDL_get_font_char), kept until the font changes.
var charTable = new Map();
function inFont(code) {
  if (!charTable.has(code)) charTable.set(code, Module._preview_has_char(code) === 1);
  return charTable.get(code);
}

function codeName(code) {
  return "U+" + code.toString(16).toUpperCase().padStart(4, "0");
}

// How a character is named in the note: itself, or its code when it does
// not show (a control character).
function shownAs(ch) {
  var code = ch.codePointAt(0);
  return code < 32 || (code >= 127 && code < 160) ? codeName(code) : ch;
}

// "lacking": not in the font, drawn as its replacement; "blank": one of
// the 128 glyphs that has no ink (a newline and a space need none, nor a
// tab in the face's layout, where it moves to a tab stop).
function kindOf(ch, s) {
  var code = ch.codePointAt(0);
  if (code === 10 || code === 32 || (code === 9 && face(s))) return "";
  if (!inFont(code)) return "lacking";
  return code < 128 && !inkTable[code] ? "blank" : "";
}

function characters(n) { return n + (n === 1 ? " character" : " characters"); }

// The note under the text: how many characters the font lacks (the
// count the library's measuring gave, when the text was measured) and
// which, the glyphs without ink, and a copy of the text with them marked.
function markMissing(s, replaced) {
  var out = $("missing"), found = { lacking: [], blank: [] }, counted = { lacking: 0, blank: 0 };
  for (var ch of s.text) {
    var kind = kindOf(ch, s);
    if (kind === "") continue;
    ++counted[kind];
    if (found[kind].indexOf(shownAs(ch)) < 0) found[kind].push(shownAs(ch));
  }
  if (replaced !== null && counted.lacking > 0) counted.lacking = replaced;
  var parts = [];
  if (found.lacking.length) parts.push(characters(counted.lacking) + " not in this font: " + found.lacking.join(" "));
  if (found.blank.length) parts.push(characters(counted.blank) + " without ink: " + found.blank.join(" "));
  out.hidden = parts.length === 0;
  out.textContent = "";
  if (parts.length === 0) return;
  out.append(parts.join("; ") + ". Marked: ");
  for (var ch of s.text) {
    if (kindOf(ch, s) === "") { out.append(ch === "\n" ? " / " : ch); continue; }
    var mark = document.createElement("mark");
    mark.textContent = shownAs(ch);
    out.append(mark);
  }
}

// What the page keeps of a font it has just taken: which of the 128
// glyphs have ink, and its pages for the sheet's choice (the page shown
// stays when the new font has it too).
function readFont() {
  inkTable = [];
  charTable = new Map();
  for (var c = 0; c < 128; ++c) inkTable.push(Module._preview_has_ink(c));
  var select = $("sheet-page"), shown = select.value;
  select.replaceChildren(new Option("the 128 glyphs", "glyphs"));
  for (var i = 0, n = Module._preview_pages(); i < n; ++i) {
    var first = Module._preview_page(i);
    select.append(new Option("page " + codeName(first) + "-" + codeName(first + 255), codeName(first).slice(2)));
  }
  select.value = shown;
  if (select.value !== shown) select.value = "glyphs";
}

// --- Fonts ---------------------------------------------------------------

// The first bytes of the font files FreeType reads that people pick most.
function otherFontKind(bytes) {
  var head = String.fromCharCode.apply(null, bytes.subarray(0, 4));
  if (head === "\x00\x01\x00\x00" || head === "true") return "a TrueType font";
  if (head === "OTTO") return "an OpenType font";
  if (head === "ttcf") return "a TrueType collection";
  if (head === "wOFF" || head === "wOF2") return "a web font (WOFF)";
  if (head === "STAR") return "a BDF font";
  if (head === "\x01fcp") return "a PCF font";
  return "";
}

var loads = Promise.resolve();

// Reads a picked or dropped file, in the order they came, once the
// library is there. The file is written under its own name, so that the
// library's message names it.
function takeFile(file) {
  loads = loads.then(function () { return Promise.all([file.arrayBuffer(), ready]); }).then(function (got) {
    var bytes = new Uint8Array(got[0]);
    var FS = Module.FS;
    if (!FS.analyzePath("/picked").exists) FS.mkdir("/picked");
    FS.chdir("/picked");
    FS.writeFile(file.name, bytes);
    var loaded = Module.ccall("preview_load", "boolean", ["string"], [file.name]);
    FS.unlink(file.name);
    FS.chdir("/");
    if (loaded) {
      font = { name: file.name, bytes: bytes };
      readFont();
      fontOutcome = { failed: false };
    } else {
      var kind = otherFontKind(bytes);
      fontOutcome = { failed: true, hint: kind === "" ? "" :
        ". This looks like " + kind + ": make an mxfont font of it with mxfont convert " + file.name + " " +
        file.name.replace(/\.[^.]*$/, "") + ".mxf --cell WxH" };
    }
    redraw(["text", "sheet"]);
  });
}

function useBuiltin() {
  ready.then(function () {
    Module._preview_use_builtin();
    font = { name: "built-in", bytes: null };
    readFont();
    fontOutcome = { failed: false };
    redraw(["text", "sheet"]);
  });
}

// --- Downloads -----------------------------------------------------------

function save(blob, name) {
  var a = document.createElement("a");
  a.href = URL.createObjectURL(blob);
  a.download = name;
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(function () { URL.revokeObjectURL(a.href); }, 60000);
}

function baseName() { return font.name === "built-in" ? "builtin" : font.name.replace(/\.[^.]*$/, ""); }

// The picture, cut from its canvas (which may be larger).
function saveCanvas(id, name) {
  var canvas = $(id), picture = document.createElement("canvas");
  if (canvas.parentNode.hidden) return;
  picture.width = +canvas.dataset.w;
  picture.height = +canvas.dataset.h;
  picture.getContext("2d").drawImage(canvas, 0, 0);
  picture.toBlob(function (blob) { save(blob, name); }, "image/png");
}

function saveFont() {
  ready.then(function () {
    var bytes = font.bytes;
    if (bytes === null) {
      var error = Module.ccall("preview_save", "string", ["string"], ["/builtin.mxf"]);
      if (error !== "") { $("error").textContent = error; return; }
      bytes = Module.FS.readFile("/builtin.mxf");
    }
    save(new Blob([bytes], { type: "application/octet-stream" }), baseName() + ".mxf");
  });
}

// --- The glyph under the pointer ----------------------------------------

var picked = -1;

// The sheet's first code point: 0 for the 128 glyphs, or the page's.
function sheetFirst() {
  var page = $("sheet-page").value;
  return page === "glyphs" ? 0 : hex(page);
}

// What the glyph-info line says of code: on the sheet of the 128 glyphs
// its code in hex and decimal, on a page its code point; then the
// character, or that it is a control one; and whether the font lacks it
// or its glyph has no ink.
function glyphInfo(code, paged) {
  var control = code < 32 || (code >= 127 && code < 160);
  var name = paged ? codeName(code) : "0x" + code.toString(16).toUpperCase().padStart(2, "0") + " (" + code + ")";
  var what = control ? " control" : " '" + String.fromCodePoint(code) + "'";
  if (code >= 128 && !inFont(code)) return name + what + ", not in this font";
  return name + what + (Module._preview_has_ink(code) ? "" : ", no ink");
}

function showPick() {
  var box = document.querySelector("#sheet-view .pick");
  if (picked < 0 || !Module._preview_sheet_cell_w || $("sheet-canvas").parentNode.hidden) {
    box.hidden = true;
    return;
  }
  var z = +$("zoom").value, cw = Module._preview_sheet_cell_w(), ch = Module._preview_sheet_cell_h();
  picked = Math.min(picked, 16 * Module._preview_sheet_rows() - 1);
  box.hidden = false;
  box.style.left = (picked % 16) * cw * z + "px";
  box.style.top = (Module._preview_sheet_top() + Math.floor(picked / 16) * ch) * z + "px";
  box.style.width = (cw + 1) * z + "px";
  box.style.height = (ch + 1) * z + "px";
  $("glyph-info").textContent = glyphInfo(sheetFirst() + picked, $("sheet-page").value !== "glyphs");
}

function pickAt(event) {
  if (!Module._preview_sheet_cell_w) return;
  var z = +$("zoom").value, rows = Module._preview_sheet_rows();
  var col = Math.floor(event.offsetX / z / Module._preview_sheet_cell_w());
  var row = Math.floor((event.offsetY / z - Module._preview_sheet_top()) / Module._preview_sheet_cell_h());
  picked = Math.min(Math.max(row, 0), rows - 1) * 16 + Math.min(Math.max(col, 0), 15);
  showPick();
}

function pickByKey(event) {
  var last = 16 * Module._preview_sheet_rows() - 1;
  var step = { ArrowLeft: -1, ArrowRight: 1, ArrowUp: -16, ArrowDown: 16, Home: -picked, End: last - picked }[event.key];
  if (step === undefined) return;
  event.preventDefault();
  picked = Math.min(Math.max((picked < 0 ? 0 : picked + step), 0), last);
  showPick();
}

// --- Wiring --------------------------------------------------------------

function start() {
  takeAddress();
  $("font-file").addEventListener("change", function () {
    if (this.files[0]) takeFile(this.files[0]);
    this.value = "";  // picking the same file again is a change too
  });
  // A file picked before this script ran.
  if ($("font-file").files[0]) { takeFile($("font-file").files[0]); $("font-file").value = ""; }
  $("builtin").addEventListener("click", useBuiltin);
  for (var row of CONTROLS) {
    (function (row) {
      $(row.id).addEventListener(row.checkbox || $(row.id).tagName === "SELECT" ? "change" : "input", function () {
        syncPickers();
        redraw(row.views);
      });
      if (row.picker) {
        $(row.picker).addEventListener("input", function () {
          $(row.id).value = this.value.slice(1).toUpperCase();
          redraw(row.views);
        });
      }
    })(row);
  }
  window.addEventListener("hashchange", function () {
    if (location.hash === address()) return;
    takeAddress();
    redraw(["text", "sheet", "zoom"]);
  });
  $("save-text").addEventListener("click", function () { saveCanvas("text-canvas", baseName() + "-text.png"); });
  $("save-sheet").addEventListener("click", function () { saveCanvas("sheet-canvas", baseName() + "-sheet" +
                                                               ($("sheet-page").value === "glyphs" ? "" : "-" + $("sheet-page").value) + ".png"); });
  $("save-font").addEventListener("click", saveFont);
  $("sheet-canvas").addEventListener("mousemove", pickAt);
  $("sheet-canvas").addEventListener("click", pickAt);
  $("sheet-canvas").addEventListener("keydown", pickByKey);
  document.addEventListener("dragover", function (event) {
    event.preventDefault();
    document.body.classList.add("dragging");
  });
  document.addEventListener("dragleave", function (event) {
    if (event.relatedTarget === null) document.body.classList.remove("dragging");
  });
  document.addEventListener("drop", function (event) {
    event.preventDefault();
    document.body.classList.remove("dragging");
    var file = event.dataTransfer.files[0];
    if (file) takeFile(file);
  });
  ready.then(readFont);
  redraw(["text", "sheet", "zoom"]);
}

start();
