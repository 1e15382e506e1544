// The page around the viewer's module: the address's parameters, the pictures put on the PC's
// drive, keys, the canvas, and window.viewer, the state a test reads.
"use strict";

// The PC's C:\ is the root of the module's file system: the pictures go there, beside the
// module's own folders (dev, tmp, ...), which the program does not list.
const Drive = "/";
// Address parameters that are host options, by the command line's names.
const HostParameters = ["card", "vram", "xms", "ems", "switchar", "aspect", "keys"];
const PageParameters = ["args", "samples"];

var Module = {
  noInitialRun: true,
  print: (text) => showOutput(text + "\n"),
  printErr: (text) => showOutput(text + "\n"),
  onRuntimeInitialized() {
    page.ready = true;
    let samples = false;
    try {
      samples = readAddress();
    } catch (error) {
      wirePage(() => showUsageError(error.message));
      return;
    }
    wirePage(() => {
      giveArguments();
      if (callModule("viewer_check") !== 0) {
        showUsageError("");
        return;
      }
      viewer.state = "waiting";
      setStatus("waiting for pictures");
      if (samples) loadSamples();
    });
  },
};

const viewer = {
  state: "loading",
  exitCode: null,
  trace: [],
  stderr: "",
  screens: 0,
  press(name) {
    if (viewer.state === "loading") return false;
    const taken = callModule("viewer_press", String(name));
    if (taken) wakeProgram();
    return Boolean(taken);
  },
  load(files) {
    return loadFiles(Array.from(files));
  },
};
window.viewer = viewer;

const page = {
  hostArgs: [],
  programArgs: [],
  squarePixels: false,
  usageError: "",
  files: [],          // [{name, bytes}] on the drive for the current run
  restartWith: null,  // {files, started} given while a run was going: the next run's
  keyWaiter: null,    // resolves the program's wait for a key
  keyWaiting: false,  // a key arrived while the program was not waiting
  deleteTold: false,
  image: { width: 640, height: 400 },
  frame: null,        // the canvas's pixels, kept for the next frame of the same size
  ready: false,       // the module is there
};

const $ = (id) => document.getElementById(id);

// Calls one of the module's functions, strings copied in for the call. Not through ccall: while
// the program waits (its run suspended), ccall would take any call for the run's own end.
function callModule(name, ...args) {
  const copies = [];
  const values = args.map((arg) => {
    if (typeof arg !== "string") return arg;
    const copy = Module.allocateUTF8(arg);
    copies.push(copy);
    return copy;
  });
  try {
    return Module["_" + name](...values);
  } finally {
    for (const copy of copies) Module._free(copy);
  }
}

function giveArguments() {
  callModule("viewer_arguments_clear");
  for (const arg of page.hostArgs.concat(page.programArgs)) callModule("viewer_argument", arg);
}

function setStatus(text) {
  $("status").textContent = text;
}

// ---- The address ----

// Splits text into words as a shell does: blanks separate, quotes group, a backslash escapes.
function shellWords(text) {
  const words = [];
  let word = null;
  let quote = null;
  for (let i = 0; i < text.length; ++i) {
    const c = text[i];
    if (quote) {
      if (c === quote) quote = null;
      else if (c === "\\" && quote === '"' && i + 1 < text.length) word += text[++i];
      else word += c;
    } else if (c === "'" || c === '"') {
      quote = c;
      word = word ?? "";
    } else if (c === "\\" && i + 1 < text.length) {
      word = (word ?? "") + text[++i];
    } else if (/\s/.test(c)) {
      if (word !== null) words.push(word);
      word = null;
    } else {
      word = (word ?? "") + c;
    }
  }
  if (quote) throw new Error("viewer: args: the quote " + quote + " is not closed");
  if (word !== null) words.push(word);
  return words;
}

function readAddress() {
  const params = new URLSearchParams(location.search);
  let samples = false;
  for (const [name, value] of params) {
    if (HostParameters.includes(name)) {
      page.hostArgs.push("--" + name + "=" + value);
      if (name === "aspect" && value === "square") page.squarePixels = true;
    } else if (name === "args") {
      page.programArgs.push(...shellWords(value));
    } else if (name === "samples") {
      if (value !== "1" && value !== "0") throw new Error("viewer: bad value '" + value + "' for samples: expected 1");
      samples = value === "1";
    } else {
      throw new Error("viewer: unknown parameter " + name + "; the page takes " +
                      PageParameters.concat(HostParameters).join(", "));
    }
  }
  return samples;
}

// ---- The screen ----

// The canvas as large as fits the stage at the mode's shape (4:3 unless pixels are square; at a
// whole scale in full screen), worked out by the window's own geometry; sharp when enlarged and
// smoothed when made smaller than the mode, as the window draws.
function layout() {
  const canvas = $("screen");
  const stage = $("stage");
  const ratio = window.devicePixelRatio || 1;
  const areaWidth = Math.floor(stage.clientWidth * ratio), areaHeight = Math.floor(stage.clientHeight * ratio);
  if (!page.ready || areaWidth <= 0 || areaHeight <= 0) return;
  const rect = callModule("viewer_layout", page.image.width, page.image.height, page.squarePixels ? 1 : 0, areaWidth,
                          areaHeight, document.fullscreenElement ? 1 : 0) >> 2;
  const width = Module.HEAP32[rect + 2], height = Module.HEAP32[rect + 3];
  canvas.style.width = width / ratio + "px";
  canvas.style.height = height / ratio + "px";
  canvas.classList.toggle("sharp", width >= page.image.width && height >= page.image.height);
}

// The module draws a changed screen: RGB bytes of the mode's own size.
Module.viewerShow = (rgb, width, height) => {
  const canvas = $("screen");
  if (canvas.width !== width || canvas.height !== height) {
    canvas.width = width;
    canvas.height = height;
  }
  if (page.image.width !== width || page.image.height !== height) {
    page.image = { width, height };
    layout();
  }
  const context = canvas.getContext("2d");
  if (!page.frame || page.frame.width !== width || page.frame.height !== height) {
    page.frame = context.createImageData(width, height);
  }
  const frame = page.frame;
  const source = Module.HEAPU8.subarray(rgb, rgb + width * height * 3);
  const target = frame.data;
  for (let from = 0, to = 0; to < target.length; from += 3, to += 4) {
    target[to] = source[from];
    target[to + 1] = source[from + 1];
    target[to + 2] = source[from + 2];
    target[to + 3] = 255;
  }
  context.putImageData(frame, 0, 0);
};

// ---- What the program says ----

Module.viewerTrace = (line) => {
  viewer.trace.push(line);
  if (line.startsWith("delete ") && !page.deleteTold) {
    page.deleteTold = true;
    const note = $("note");
    note.textContent = "The picture was deleted from this page's drive only; your own file is untouched.";
    note.hidden = false;
  }
};

// What the program writes, standard output and error in order, is shown under the screen.
function showOutput(text) {
  $("message").textContent += text;
}

Module.viewerError = (text) => {
  viewer.stderr += text;
  showOutput(text);
};

Module.viewerScreens = (count) => {
  viewer.screens = count;
};

// ---- Keys ----

function wakeProgram() {
  if (page.keyWaiter) {
    const resolve = page.keyWaiter;
    page.keyWaiter = null;
    resolve();
  } else {
    page.keyWaiting = true;
  }
}

// A turn of the browser's event loop without the clamped delay of a timer: a message to itself.
Module.viewerYield = () => new Promise((resolve) => {
  const channel = new MessageChannel();
  channel.port1.onmessage = resolve;
  channel.port2.postMessage(0);
});

// A real-time wait of the program (a slide-show delay) sleeps until its end, or until the page
// has a key or a Break for the program.
Module.clockSleep = (ms) => new Promise((resolve) => {
  if (page.keyWaiting) {
    page.keyWaiting = false;
    resolve();
    return;
  }
  const timer = setTimeout(() => {
    page.keyWaiter = null;
    resolve();
  }, ms);
  page.keyWaiter = () => {
    clearTimeout(timer);
    resolve();
  };
});

Module.viewerKeyWaited = () => {
  if (page.keyWaiting) {
    page.keyWaiting = false;
    return Promise.resolve();
  }
  return new Promise((resolve) => { page.keyWaiter = resolve; });
};

function modifierBits(event) {
  let bits = 0;
  if (event.shiftKey) bits |= 1;
  if (event.ctrlKey) bits |= 2;
  if (event.altKey) bits |= 4;
  if (event.metaKey) bits |= 8;
  if (event.getModifierState("CapsLock")) bits |= 16;
  if (event.getModifierState("NumLock")) bits |= 32;
  if (event.getModifierState("AltGraph")) bits |= 64;
  return bits;
}

function toggleFullscreen() {
  if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
  else $("stage").requestFullscreen().catch(() => {});
}

// A key the window's table delivers goes to the program and not to the browser; any other key
// (F5 reload, Ctrl+L, Ctrl+W where unused) stays with the browser.
function onKeyDown(event) {
  if (event.altKey && event.key === "Enter") {
    event.preventDefault();
    toggleFullscreen();
    return;
  }
  if (viewer.state !== "running" || event.target.tagName === "INPUT") return;
  const taken = callModule("viewer_key_down", event.code, modifierBits(event));
  if (!taken) return;
  event.preventDefault();
  wakeProgram();
}

// ---- Runs ----

function clearDrive() {
  const FS = Module.FS;
  for (const name of FS.readdir(Drive)) {
    if (FS.isFile(FS.stat(Drive + name).mode)) FS.unlink(Drive + name);
  }
}

async function loadFiles(files) {
  const read = [];
  for (const file of files) read.push({ name: file.name, bytes: new Uint8Array(await file.arrayBuffer()) });
  if (viewer.state === "loading") throw new Error("viewer: the page is still loading");
  if (viewer.state === "running") {
    const started = new Promise((resolve) => { page.restartWith = { files: read, started: resolve }; });
    viewer.press("Break");
    return started;
  }
  page.files = read;
  start();
}

function start() {
  $("message").textContent = "";
  clearDrive();
  for (const file of page.files) {
    try {
      Module.FS.writeFile(Drive + file.name, file.bytes);
    } catch {
      showOutput(file.name + ": not put on the drive (the page has a folder of that name)\n");
    }
  }
  viewer.state = "running";
  viewer.exitCode = null;
  viewer.trace = [];
  viewer.stderr = "";
  viewer.screens = 0;
  page.keyWaiter = null;
  page.keyWaiting = false;
  $("ended").hidden = true;
  $("hint").hidden = true;
  setStatus(page.files.length + " picture" + (page.files.length === 1 ? "" : "s"));
  $("screen").focus();
  giveArguments();
  Module.ccall("viewer_run", "number", ["string"], [Drive], { async: true }).then(ended, (error) => {
    ended(-1);
    throw error;
  });
}

function ended(code) {
  viewer.exitCode = code;
  viewer.state = "ended";
  if (page.restartWith) {
    const restart = page.restartWith;
    page.restartWith = null;
    page.files = restart.files;
    start();
    restart.started();
    return;
  }
  $("outcome").textContent =
    code === 64 ? "The page's parameters are not right:" : "The program ended (exit status " + code + ").";
  $("ended").hidden = false;
  $("again").hidden = code === 64;
  setStatus("ended");
}

// The usage error of the address's parameters: the page's own message, or the host's (already
// shown as standard error) when message is empty.
function showUsageError(message) {
  if (message) Module.viewerError(message + "\n");
  viewer.exitCode = 64;
  viewer.state = "ended";
  $("outcome").textContent = "The page's parameters are not right:";
  $("again").hidden = true;
  $("ended").hidden = false;
  $("hint").hidden = true;
  setStatus("ended");
}

async function loadSamples() {
  const response = await fetch("samples/list.json");
  const names = await response.json();
  const files = [];
  for (const name of names) {
    const bytes = await (await fetch("samples/" + encodeURIComponent(name))).arrayBuffer();
    files.push(new File([bytes], name, { type: "image/gif" }));
  }
  await loadFiles(files);
}

function wirePage(onReady) {
  $("pictures").addEventListener("change", (event) => {
    loadFiles(Array.from(event.target.files));
    event.target.value = "";
  });
  $("samples").addEventListener("click", () => loadSamples());
  $("break").addEventListener("click", () => { viewer.press("Break"); $("screen").focus(); });
  $("fullscreen").addEventListener("click", toggleFullscreen);
  $("again").addEventListener("click", () => start());
  document.addEventListener("keydown", onKeyDown);
  document.addEventListener("dragover", (event) => event.preventDefault());
  document.addEventListener("drop", (event) => {
    event.preventDefault();
    if (event.dataTransfer.files.length) loadFiles(Array.from(event.dataTransfer.files));
  });
  window.addEventListener("resize", layout);
  document.addEventListener("fullscreenchange", layout);
  layout();
  onReady();
}

