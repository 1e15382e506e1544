// The screen on the page: the mode's own pixels on #screen, the enlarged view on #view (drawn by
// the window's sharp scaler), and what the screen says: which of the program's screens is in view,
// its highlighted name, picks, question or information line, and the picture shown.
"use strict";

// The picker's names run down the screen in columns this many cells wide.
const PickerColumnCells = 12;

const shown = {
  image: { width: 640, height: 400 },
  frame: null,     // #screen's pixels, kept for the next frame of the same size
  view: null,      // #view's pixels
  cells: null,     // {columns, rows, characters, colours} of a text screen; null in a graphics mode
  changed: false,  // a new screen or key since the last description
  seen: "none",    // the screen in view: "none", "picker", "picture", "preview", "question", "info", "letter"
  lastKey: "",     // the last key the program took, by its trace name
  name: "",        // the module's name of the file the screen shows: the picture, or the name highlighted
  prompt: "",      // the prompt line over the screen (a question, the information line); "" when none
};

// ---- Drawing ----

function copyRgb(target, source) {
  for (let from = 0, to = 0; to < target.length; from += 3, to += 4) {
    target[to] = source[from];
    target[to + 1] = source[from + 1];
    target[to + 2] = source[from + 2];
    target[to + 3] = 255;
  }
}

// #view at its device-pixel size, drawn from the module's sharp enlargement of the screen.
function drawView() {
  const view = $("view");
  if (!page.ready || view.width <= 0 || view.height <= 0) return;
  const context = view.getContext("2d");
  if (!shown.view || shown.view.width !== view.width || shown.view.height !== view.height) {
    shown.view = context.createImageData(view.width, view.height);
  }
  const rgb = callModule("viewer_view", view.width, view.height);
  copyRgb(shown.view.data, Module.HEAPU8.subarray(rgb, rgb + view.width * view.height * 3));
  context.putImageData(shown.view, 0, 0);
}

// #view as large as fits the stage at the mode's shape (4:3 unless pixels are square; at a whole
// scale in full screen), worked out by the window's own geometry, in device pixels.
function layout() {
  const view = $("view");
  const stage = $("stage");
  const ratio = window.devicePixelRatio || 1;
  const areaWidth = Math.floor(stage.clientWidth * ratio), areaHeight = Math.floor(stage.clientHeight * ratio);
  if (!page.ready || areaWidth <= 0 || areaHeight <= 0) return;
  const rect = callModule("viewer_layout", shown.image.width, shown.image.height, page.squarePixels ? 1 : 0,
                          areaWidth, areaHeight, document.fullscreenElement ? 1 : 0) >> 2;
  const width = Module.HEAP32[rect + 2], height = Module.HEAP32[rect + 3];
  if (view.width !== width || view.height !== height) {
    view.width = width;
    view.height = height;
  }
  view.style.width = width / ratio + "px";
  view.style.height = height / ratio + "px";
  drawView();
}

// The module draws a changed screen: RGB bytes of the mode's own size.
Module.viewerShow = (rgb, width, height) => {
  page.hasScreen = true;
  const canvas = $("screen");
  if (canvas.width !== width || canvas.height !== height) {
    canvas.width = width;
    canvas.height = height;
  }
  const context = canvas.getContext("2d");
  if (!shown.frame || shown.frame.width !== width || shown.frame.height !== height) {
    shown.frame = context.createImageData(width, height);
  }
  copyRgb(shown.frame.data, Module.HEAPU8.subarray(rgb, rgb + width * height * 3));
  context.putImageData(shown.frame, 0, 0);
  if (shown.image.width !== width || shown.image.height !== height) {
    shown.image = { width, height };
    layout();
  } else {
    drawView();
  }
};

// ---- What the screen says ----

Module.viewerText = (characters, colours, columns, rows) => {
  shown.changed = true;
  if (!columns) {
    shown.cells = null;
    return;
  }
  const count = columns * rows;
  shown.cells = {
    columns, rows,
    characters: String.fromCharCode(...Module.HEAPU8.subarray(characters, characters + count)),
    colours: Module.HEAPU8.slice(colours, colours + count),
  };
};

// What the screen shows, in the module's words: the host's name of the file on the screen (the
// picture, or the name under the file list's highlight) and the prompt line.
Module.viewerShown = (name, prompt) => {
  shown.name = name;
  shown.prompt = prompt;
  shown.changed = true;
};

// The keys the program took, by their trace names.
function noteTrace(line) {
  if (!line.startsWith("key ")) return;
  shown.lastKey = line.slice(4);
  shown.changed = true;
}

// The last part of a DOS path, without a .GIF ending.
function dosBase(path) {
  return path.slice(path.lastIndexOf("\\") + 1).replace(/\.gif$/i, "").toUpperCase();
}

// The page's own name of a file the PC names by its DOS name: itself when the name is short, else
// the long name its alias stands for (BASE~N: the N-th long name of that stem in name order).
function longName(dosName) {
  const wanted = dosBase(dosName).trim();
  const upper = (name) => name.replace(/\.gif$/i, "").toUpperCase();
  const own = page.files.find((file) => upper(file.name) === wanted);
  if (own) return own.name;
  const alias = /^(.*)~(\d+)$/.exec(wanted);
  if (!alias) return wanted;
  const clean = (name) => upper(name).replace(/[ .]/g, "").replace(/[^A-Z0-9!#$%&'()\-@^_`{}~]/g, "_");
  const stem = page.files.filter((file) => clean(file.name).startsWith(alias[1])).map((file) => file.name);
  stem.sort();
  return stem[Number(alias[2]) - 1] ?? wanted;
}

// The cell's background and foreground colours.
const background = (cells, at) => cells.colours[at] >> 4;
const foreground = (cells, at) => cells.colours[at] & 15;

// The picker's names in screen order: {name, column, row, picked, highlighted}.
function pickerNames(cells) {
  const names = [];
  for (let column = 0; (column + 1) * PickerColumnCells <= cells.columns; ++column) {
    for (let row = 0; row < cells.rows; ++row) {
      const at = row * cells.columns + column * PickerColumnCells;
      const name = cells.characters.slice(at, at + PickerColumnCells).trim();
      if (!name) continue;
      const highlighted = background(cells, at) !== 0;
      const picked = (highlighted ? background(cells, at) : foreground(cells, at)) === 1;
      names.push({ name, column, row, picked, highlighted });
    }
  }
  return names;
}

// Which screen is in view, from the screen and the key that led to it.
function screenInView() {
  const key = shown.lastKey;
  if (viewer.state !== "running") return "none";
  if (shown.prompt) return shown.prompt.startsWith("Delete ") ? "question" : "info";
  if (shown.cells) return key === "f" || key === "F" ? "letter" : "picker";
  if (!page.hasScreen) return "none";
  if ((key === "p" || key === "P") && (shown.seen === "picker" || shown.seen === "preview")) return "preview";
  return "picture";
}

// What the screen in view says, as one line for the live status.
function describeScreen(seen) {
  const picture = shown.cells ? "" : shown.name;
  switch (seen) {
    case "picker": {
      const names = pickerNames(shown.cells);
      const highlighted = names.find((entry) => entry.highlighted);
      const picked = names.filter((entry) => entry.picked).map((entry) => longName(entry.name));
      let text = highlighted ? (shown.name || longName(highlighted.name)) + " highlighted" : "File list";
      text += picked.length ? "; picked: " + picked.join(", ") : "; nothing picked";
      return text + ".";
    }
    case "letter": return "Jump to the first name starting with the letter typed next.";
    case "question":
      return (shown.cells ? shown.prompt : "Delete " + (picture || "this picture") + "?") +
             " y deletes, any other key keeps it.";
    case "info":
      if (shown.cells) return "Information: " + shown.prompt + ".";
      return "Information" + (picture ? " about " + picture : "") + ": " + shown.prompt + "; any key goes on.";
    case "preview": return "Preview of " + (picture || "the picture") + "; any key goes back to the file list.";
    case "picture": return (picture ? "Picture " + picture : "A picture") + ` shown (${shown.image.width} × ` +
                           `${shown.image.height}).`;
    default: return "";
  }
}

// Once a screen or key has arrived and the program's outputs are in: what is in view, said.
Module.viewerScreens = (count) => {
  viewer.screens = count;
  if (!shown.changed) return;
  shown.changed = false;
  const seen = screenInView();
  const text = describeScreen(seen);
  const changedView = seen !== shown.seen;
  shown.seen = seen;
  if (text) setLive(text);
  if (changedView) showLegend(seen);
  if (seen === "picker") notePickerCount(pickerNames(shown.cells).length);
};
