// The preview page: every change of font, text, size, colour or pixel size
// draws the text and the sheet again with the library, through the C
// functions of web_preview.cpp. #status says "ready" once the library is
// loaded; its data-draws counts the drawings made and its data-settings
// holds what the last one was made with, for tests to wait on.
"use strict";

var Module = { onRuntimeInitialized: start };
var $ = function (id) { return document.getElementById(id); };
var fontName = "built-in";

function show(canvas) {
  var w = Module._preview_width(), h = Module._preview_height();
  canvas.width = Math.max(w, 1);
  canvas.height = Math.max(h, 1);
  var context = canvas.getContext("2d");
  context.clearRect(0, 0, canvas.width, canvas.height);
  if (w === 0) return;
  var bytes = Module.HEAPU8.subarray(Module._preview_pixels(), Module._preview_pixels() + w * h * 4);
  context.putImageData(new ImageData(new Uint8ClampedArray(bytes), w, h), 0, 0);
  canvas.style.width = w * 2 + "px";
}

function colour() {
  var text = $("color").value.trim();
  return /^[0-9A-Fa-f]{6}$/.test(text) ? parseInt(text, 16) : 0xFFFFFF;
}

function draw() {
  var bits = parseInt($("bits").value, 10), rgb = colour();
  var scaled = $("size-mode").value === "scaled";
  var w = scaled ? parseInt($("glyph-w").value, 10) || 0 : 0, h = scaled ? parseInt($("glyph-h").value, 10) || 0 : 0;
  var drawn = Module.ccall("preview_text", "boolean", ["string", "number", "number", "number", "number"],
                           [$("text").value, w, h, rgb, bits]);
  $("box").textContent = drawn ? Module._preview_box_w() + " x " + Module._preview_box_h() : "nothing drawn";
  show($("text-canvas"));
  Module._preview_sheet(rgb, bits);
  show($("sheet-canvas"));
  $("font-name").textContent = fontName;
  $("font-size").textContent = "(" + Module._preview_font_w() + " x " + Module._preview_font_h() + " cells)";
  var status = $("status");
  status.dataset.draws = String(parseInt(status.dataset.draws, 10) + 1);
  status.dataset.settings = JSON.stringify([fontName, $("text").value, w, h, $("color").value.trim(), bits]);
}

function load(path, name) {
  var error = Module.ccall("preview_load", "string", ["string"], [path]);
  $("error").textContent = error;
  fontName = error === "" ? name : name + " (not loaded)";
  draw();
}

function start() {
  $("font-file").addEventListener("change", function () {
    var file = this.files[0];
    if (!file) return;
    file.arrayBuffer().then(function (buffer) {
      Module.FS.writeFile("/picked.mxf", new Uint8Array(buffer));
      load("/picked.mxf", file.name);
    });
  });
  $("builtin").addEventListener("click", function () { load("", "built-in"); });
  for (var id of ["text", "glyph-w", "glyph-h", "color"]) $(id).addEventListener("input", draw);
  for (var id of ["size-mode", "bits"]) $(id).addEventListener("change", draw);
  draw();
  $("status").textContent = "ready";
}
