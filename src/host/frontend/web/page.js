// The page around the viewer's module: loading it, the address's parameters, the pictures put on
// the PC's drive, the program's runs, and window.viewer, the state a test reads. The screen is in
// page_screen.js, what the page says in page_status.js, input in page_input.js.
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
  // The module fetched with the progress bar moving.
  instantiateWasm(imports, receive) {
    instantiateModule("viewer.wasm", imports).then((result) => receive(result.instance, result.module), (error) => {
      setStatus("The viewer could not be loaded: " + error.message);
      setLive($("status").textContent);
    });
    return {};
  },
  onRuntimeInitialized() {
    page.ready = true;
    $("progress").hidden = true;
    layout();
    let samples = false;
    try {
      samples = readAddress();
    } catch (error) {
      showUsageError(error.message);
      return;
    }
    giveArguments();
    if (callModule("viewer_check") !== 0) {
      showUsageError("");
      return;
    }
    viewer.state = "waiting";
    setStatus("waiting for pictures");
    setLive("Ready: choose GIF pictures with Pictures…, drop them on the page, or press Samples.");
    const queued = page.queued;
    page.queued = null;
    if (queued) loadFiles(queued);
    else if (samples) loadSamples();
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
  files: [],          // [{name, bytes}] on the drive for the current run
  gifCount: 0,        // how many of them are GIF files
  queued: null,       // files given while the module loads, for when it is ready
  restartWith: null,  // {files, started} given while a run was going: the next run's
  keyWaiter: null,    // resolves the program's wait for a key
  keyWaiting: false,  // a key arrived while the program was not waiting
  deleteTold: false,
  hasScreen: false,   // the run has shown a screen
  keyTables: null,    // the key legend's tables, from the module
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

// ---- What the program says ----

Module.viewerTrace = (line) => {
  viewer.trace.push(line);
  noteTrace(line);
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

function toggleFullscreen() {
  if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
  else $("stage").requestFullscreen().catch(() => {});
}

// ---- Runs ----

function clearDrive() {
  const FS = Module.FS;
  for (const name of FS.readdir(Drive)) {
    if (FS.isFile(FS.stat(Drive + name).mode)) FS.unlink(Drive + name);
  }
}

// Files given while the module loads wait for it (the last given win); during a run they end it
// with Break and start the next.
async function loadFiles(files) {
  if (viewer.state === "loading") {
    page.queued = files;
    showProgress(0, 0);
    return;
  }
  const read = [];
  for (const file of files) read.push({ name: file.name, bytes: new Uint8Array(await file.arrayBuffer()) });
  if (viewer.state === "running") {
    const started = new Promise((resolve) => { page.restartWith = { files: read, started: resolve }; });
    viewer.press("Break");
    return started;
  }
  page.files = read;
  start();
}

function resetRun() {
  viewer.state = "running";
  viewer.exitCode = null;
  viewer.trace = [];
  viewer.stderr = "";
  viewer.screens = 0;
  page.keyWaiter = null;
  page.keyWaiting = false;
  page.hasScreen = false;
  Object.assign(shown, { cells: null, seen: "none", lastKey: "", name: "", prompt: "" });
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
  resetRun();
  const gifs = page.files.filter((file) => /\.gif$/i.test(file.name));
  page.gifCount = gifs.length;
  $("ended").hidden = true;
  $("intro").hidden = true;
  setStatus(countText(gifs));
  noteSkipped(page.files);
  setLive("Starting the viewer with " + countText(gifs) + ".");
  $("view").focus();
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
  const outcome = code === 64 ? "The page's parameters are not right:" : "The program ended (exit status " + code + ").";
  $("outcome").textContent = outcome;
  $("ended").hidden = false;
  $("again").hidden = code === 64 || page.files.length === 0;
  $("legend").hidden = true;
  shown.seen = "none";
  setStatus("ended");
  setLive(outcome + (code === 64 ? "" : " Run again to view the same pictures once more."));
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
  $("intro").hidden = true;
  setStatus("ended");
  setLive("The page's parameters are not right: " + $("message").textContent);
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

// The module compiled as its bytes arrive, the progress bar following them (it stays a bar that
// only says "busy" when the server does not give the size).
async function instantiateModule(url, imports) {
  const response = await fetch(url);
  const total = Number(response.headers.get("Content-Length")) || 0;
  let loaded = 0;
  const counted = response.body.pipeThrough(new TransformStream({
    transform(chunk, controller) {
      loaded += chunk.length;
      showProgress(loaded, total);
      controller.enqueue(chunk);
    },
  }));
  return WebAssembly.instantiateStreaming(new Response(counted, { headers: { "Content-Type": "application/wasm" } }),
                                          imports);
}

// Dragging files over the page shows where they go; dropping them starts a run with them.
function wireDrop() {
  const zone = $("dropzone");
  let depth = 0;
  const carriesFiles = (event) => Array.from(event.dataTransfer?.types ?? []).includes("Files");
  document.addEventListener("dragenter", (event) => {
    if (!carriesFiles(event)) return;
    ++depth;
    zone.hidden = false;
  });
  document.addEventListener("dragleave", () => {
    if (depth > 0 && --depth === 0) zone.hidden = true;
  });
  document.addEventListener("dragover", (event) => event.preventDefault());
  document.addEventListener("drop", (event) => {
    event.preventDefault();
    depth = 0;
    zone.hidden = true;
    if (event.dataTransfer.files.length) loadFiles(Array.from(event.dataTransfer.files));
  });
}

// The page's controls work from the start: what they give while the module loads waits for it.
function wirePage() {
  $("choose").addEventListener("click", () => $("pictures").click());
  $("pictures").addEventListener("change", (event) => {
    loadFiles(Array.from(event.target.files));
    event.target.value = "";
  });
  $("samples").addEventListener("click", () => loadSamples());
  $("break").addEventListener("click", () => viewer.press("Break"));
  $("fullscreen").addEventListener("click", toggleFullscreen);
  $("again").addEventListener("click", () => start());
  wireInput();
  wireDrop();
  // the stage changes size with the window, full screen, and the legend and notes around it
  new ResizeObserver(layout).observe($("stage"));
  document.addEventListener("fullscreenchange", layout);
}

document.addEventListener("DOMContentLoaded", wirePage);
