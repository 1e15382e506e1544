// Input for the program from the keyboard, touch and the mouse. Keys go to the program only when
// its key tables use them; the browser keeps the rest (reload, address bar, find, print, Tab).
// Taps and clicks on the screen press the keys a keyboard user would: in the file list a tap on
// a name moves the highlight there and a tap on the highlighted name picks it; on a picture a tap
// goes on. A horizontal swipe on a picture goes on or back; the wheel moves or pages.
"use strict";

const SwipeDistance = 40;   // CSS pixels: less is a tap, more across is a swipe
const WheelStep = 100;      // wheel distance (pixels) per key

// Screens where the program waits for any key.
const AnyKeyScreens = ["question", "info", "preview", "letter"];

const pointer = { id: null, x: 0, y: 0, wheel: 0 };

function press(name) {
  viewer.press(name);
}

function pressAll(names) {
  for (const name of names) press(name);
}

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

// A control of the page takes its own keys: a button Enter and Space, a field everything.
function controlKeeps(event) {
  const tag = event.target.tagName;
  if (tag === "INPUT" || tag === "TEXTAREA" || tag === "SELECT") return true;
  return (tag === "BUTTON" || tag === "A") && (event.key === "Enter" || event.key === " ");
}

function onKeyDown(event) {
  if (event.altKey && event.key === "Enter") {
    event.preventDefault();
    toggleFullscreen();
    return;
  }
  if (viewer.state !== "running" || event.key === "Tab" || controlKeeps(event)) return;
  const anyKey = AnyKeyScreens.includes(shown.seen) ? 1 : 0;
  const taken = callModule("viewer_key_down", event.code, modifierBits(event), anyKey);
  if (!taken) return;
  event.preventDefault();
  wakeProgram();
}

// The text cell under a point of #view, or null outside it.
function cellAt(clientX, clientY) {
  const cells = shown.cells;
  const box = $("view").getBoundingClientRect();
  if (!cells || box.width <= 0 || box.height <= 0) return null;
  const column = Math.floor((clientX - box.left) / box.width * cells.columns);
  const row = Math.floor((clientY - box.top) / box.height * cells.rows);
  if (column < 0 || row < 0 || column >= cells.columns || row >= cells.rows) return null;
  return { column, row };
}

// In the file list: a tap on the highlighted name picks it (or unpicks it); on another name the
// highlight goes there, from the first name across and then down.
function tapPicker(clientX, clientY) {
  const cell = cellAt(clientX, clientY);
  if (!cell) return;
  const column = Math.floor(cell.column / PickerColumnCells);
  const entry = pickerNames(shown.cells).find((name) => name.column === column && name.row === cell.row);
  if (!entry) return;
  if (entry.highlighted) {
    press("Space");
    return;
  }
  pressAll(["Ctrl-Home", ...Array(column).fill("Right"), ...Array(cell.row).fill("Down")]);
}

function onTap(clientX, clientY) {
  if (viewer.state !== "running") return;
  switch (shown.seen) {
    case "picker": tapPicker(clientX, clientY); break;
    case "picture": case "preview": case "info": press("Space"); break;
    default: break;
  }
}

function onSwipe(dx) {
  if (viewer.state === "running" && shown.seen === "picture") press(dx < 0 ? "Space" : "Backspace");
}

function onPointerDown(event) {
  if (event.pointerType === "mouse" && event.button !== 0) return;
  pointer.id = event.pointerId;
  pointer.x = event.clientX;
  pointer.y = event.clientY;
}

function onPointerUp(event) {
  if (event.pointerId !== pointer.id) return;
  pointer.id = null;
  const dx = event.clientX - pointer.x, dy = event.clientY - pointer.y;
  if (Math.abs(dx) > SwipeDistance && Math.abs(dx) > 2 * Math.abs(dy)) onSwipe(dx);
  else if (Math.hypot(dx, dy) < SwipeDistance / 2) onTap(event.clientX, event.clientY);
}

// The wheel: in the file list up and down a name, on a picture the next or the previous one.
function onWheel(event) {
  if (viewer.state !== "running") return;
  event.preventDefault();
  const scale = event.deltaMode === 1 ? 33 : event.deltaMode === 2 ? 400 : 1;
  pointer.wheel += event.deltaY * scale;
  while (Math.abs(pointer.wheel) >= WheelStep) {
    const down = pointer.wheel > 0;
    pointer.wheel -= down ? WheelStep : -WheelStep;
    if (shown.seen === "picker") press(down ? "Down" : "Up");
    else if (shown.seen === "picture") press(down ? "Space" : "Backspace");
  }
}

// The legend's key buttons press their key.
function onLegendClick(event) {
  const button = event.target.closest("button[data-key]");
  if (button) press(button.dataset.key);
}

function wireInput() {
  const view = $("view");
  document.addEventListener("keydown", onKeyDown);
  view.addEventListener("pointerdown", onPointerDown);
  view.addEventListener("pointerup", onPointerUp);
  view.addEventListener("pointercancel", () => { pointer.id = null; });
  view.addEventListener("wheel", onWheel, { passive: false });
  $("legend").addEventListener("click", onLegendClick);
}
