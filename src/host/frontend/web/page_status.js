// What the page tells its user besides the screen: the live status a screen reader reads out, the
// key legend of the screen in view (its keys also as buttons), the count of pictures given and
// listed, the files not read, the loading progress.
"use strict";

// The legend's table for each screen in view, and its heading.
const Legends = {
  picker: ["picker", "Keys in the file list"],
  letter: ["picker", "Keys in the file list"],
  picture: ["picture", "Keys while viewing"],
  preview: ["picture", "Any key goes back to the file list"],
  info: ["picture", "Any key goes on"],
  question: ["question", "The question's answers"],
};

function setStatus(text) {
  $("status").textContent = text;
}

// The live region: read out whenever its text changes.
function setLive(text) {
  const live = $("live");
  if (live.textContent !== text) live.textContent = text;
}

function keyTables() {
  if (!page.keyTables) page.keyTables = JSON.parse(Module.UTF8ToString(callModule("viewer_key_help")));
  return page.keyTables;
}

// One button for each key of a row, a letter's capital left out when the small one is there.
function keyButtons(press, action) {
  const names = press.split(" ");
  const cell = document.createElement("td");
  for (const name of names) {
    if (name.length === 1 && name !== name.toLowerCase() && names.includes(name.toLowerCase())) continue;
    const button = document.createElement("button");
    button.type = "button";
    button.className = "key";
    button.textContent = name;
    button.title = action;
    button.dataset.key = name;
    cell.append(button);
  }
  return cell;
}

// The legend of the screen in view: its table of keys, each with buttons that press them.
function showLegend(seen) {
  const legend = $("legend");
  const chosen = Legends[seen];
  legend.hidden = !chosen;
  if (!chosen) return;
  const [table, heading] = chosen;
  $("legend-title").textContent = heading;
  const body = $("legend-keys");
  const focused = document.activeElement?.dataset?.key;
  body.replaceChildren();
  for (const row of keyTables()[table]) {
    const line = document.createElement("tr");
    const keys = document.createElement("th");
    keys.scope = "row";
    keys.textContent = row.keys;
    const action = document.createElement("td");
    action.textContent = row.action;
    line.append(keys, action, keyButtons(row.press, row.action));
    body.append(line);
  }
  // a keyboard user who pressed a legend button keeps the focus on the key of the same name
  if (focused) body.querySelector(`button[data-key="${CSS.escape(focused)}"]`)?.focus();
}

// "10 pictures", or "1000 given, the first 484 listed" when the file list holds fewer.
function notePickerCount(listed) {
  const given = page.gifCount;
  if (given > listed) setStatus(`${given} given, the first ${listed} listed`);
}

function countText(files) {
  return files.length + " picture" + (files.length === 1 ? "" : "s");
}

// Files given that the program does not read (it lists GIF files only), named under the screen.
function noteSkipped(files) {
  const skipped = files.filter((file) => !/\.gif$/i.test(file.name)).map((file) => file.name);
  const note = $("skipped");
  note.hidden = skipped.length === 0;
  note.textContent = skipped.length ? "Not read (only GIF pictures are): " + skipped.join(", ") + "." : "";
}

function showProgress(loaded, total) {
  const bar = $("progress");
  if (total > 0) {
    bar.max = total;
    bar.value = loaded;
  }
  if (page.queued) setStatus("Loading… your pictures start when it is ready");
}
