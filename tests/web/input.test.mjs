// People who use the page by touch, by mouse or by keyboard alone, each through a whole session
// with the bundled samples, the live status read after every step, and the screens checked
// against the native viewer's snapshots; the browser's own keys left to the browser; input given
// while the module is still loading kept.
import assert from "node:assert/strict";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";

import {
  canvasImage, firstDifference, loadFiles, makeFolder, openPage, pngImage, runNative, sampleFiles, Samples,
  serveSite, siteAndBrowserForTests, waitViewer,
} from "./harness.mjs";

const shared = siteAndBrowserForTests();


// The samples in the file list, one column of names: draw320 is the 3rd, photo320 the 8th.
const Draw320 = 2, Photo320 = 7;

async function liveText(page) {
  return page.$eval("#live", (element) => element.textContent);
}

// Waits for the live status to say text (a string it must equal, or a pattern).
async function waitLive(page, text) {
  const source = typeof text === "string" ? JSON.stringify(text) : text.toString();
  try {
    await page.waitForFunction(`(() => { const t = document.getElementById("live").textContent; const w = ${source};
      return typeof w === "string" ? t === w : w.test(t); })()`, { timeout: 20000, polling: 50 });
  } catch (error) {
    assert.fail(`the live status says "${await liveText(page)}", not ${source}`);
  }
}

// The middle of the file list's name at row (in its first column of names), in page coordinates.
async function namePoint(page, row) {
  return page.$eval("#view", (view, row) => {
    const box = view.getBoundingClientRect();
    return { x: box.left + box.width * 4 / 80, y: box.top + box.height * (row + 0.5) / 25 };
  }, row);
}

async function viewCentre(page) {
  return page.$eval("#view", (view) => {
    const box = view.getBoundingClientRect();
    return { x: box.left + box.width / 2, y: box.top + box.height / 2 };
  });
}

// Counts the keyboard events the page sees, to show a session used none.
async function countKeys(page) {
  await page.evaluate(() => {
    window.keyEvents = 0;
    document.addEventListener("keydown", () => ++window.keyEvents, true);
  });
}

// The native run showing draw320 and then photo320: the two screens the sessions must reach.
function nativePictures() {
  const folder = makeFolder(sampleFiles());
  const run = runNative(folder.dir, ["--keys=Space"], ["draw320.gif", "photo320.gif"]);
  const shots = [1, 2].map((n) => pngImage(join(run.snapshots, `000${n}.png`)));
  run.cleanup();
  folder.cleanup();
  return shots;
}

async function assertShows(page, snapshot) {
  assert.equal(firstDifference(await canvasImage(page), snapshot), null);
}

// What the live status says at each step of picking draw320 and photo320 and showing both.
const Said = {
  start: "colour16.gif highlighted; nothing picked.",
  onDraw: "draw320.gif highlighted; nothing picked.",
  drawPicked: "draw640.gif highlighted; picked: draw320.gif.",
  onPhoto: "photo320.gif highlighted; picked: draw320.gif.",
  bothPicked: "photo640.gif highlighted; picked: draw320.gif, photo320.gif.",
  draw: "Picture draw320.gif shown (640 × 480).",
  photo: "Picture photo320.gif shown (640 × 480).",
};

describe("a session by touch alone", () => {
  it("picks two pictures by tapping their names, shows them with the legend's Enter and a tap, swipes back", async () => {
    const [drawShot, photoShot] = nativePictures();
    const viewport = { width: 375, height: 667, hasTouch: true, isMobile: true };
    const { page, errors } = await openPage(shared.browser.browser, shared.site.base, "", viewport);
    try {
      await waitViewer(page, `(v) => v.state === "waiting"`);
      await countKeys(page);
      await page.tap("#samples");
      await waitLive(page, Said.start);
      const tapName = async (row) => {
        const point = await namePoint(page, row);
        await page.touchscreen.tap(point.x, point.y);
      };
      await tapName(Draw320);
      await waitLive(page, Said.onDraw);
      await tapName(Draw320);
      await waitLive(page, Said.drawPicked);
      await tapName(Photo320);
      await waitLive(page, Said.onPhoto);
      await tapName(Photo320);
      await waitLive(page, Said.bothPicked);
      await page.tap('#legend button[data-key="Enter"]');
      await waitLive(page, Said.draw);
      await assertShows(page, drawShot);
      const centre = await viewCentre(page);
      await page.touchscreen.tap(centre.x, centre.y);
      await waitLive(page, Said.photo);
      await assertShows(page, photoShot);
      // a swipe to the right goes back
      await page.touchscreen.touchStart(centre.x - 60, centre.y);
      for (let step = 1; step <= 4; ++step) await page.touchscreen.touchMove(centre.x - 60 + step * 30, centre.y + step);
      await page.touchscreen.touchEnd();
      await waitLive(page, Said.draw);
      await assertShows(page, drawShot);
      assert.equal(await page.evaluate(() => window.keyEvents), 0);
      assert.deepEqual(errors, []);
    } finally {
      await page.close();
    }
  });
});

describe("a session by mouse alone", () => {
  it("moves with the wheel, picks by clicking names, shows the pictures and goes back with the wheel", async () => {
    const [drawShot, photoShot] = nativePictures();
    const { page, errors } = await openPage(shared.browser.browser, shared.site.base, "");
    try {
      await waitViewer(page, `(v) => v.state === "waiting"`);
      await countKeys(page);
      await page.click("#samples");
      await waitLive(page, Said.start);
      const start = await namePoint(page, 0);
      await page.mouse.move(start.x, start.y);
      await page.mouse.wheel({ deltaY: 100 });
      await waitLive(page, "draw1k.gif highlighted; nothing picked.");
      const clickName = async (row) => {
        const point = await namePoint(page, row);
        await page.mouse.click(point.x, point.y);
      };
      await clickName(Draw320);
      await waitLive(page, Said.onDraw);
      await clickName(Draw320);
      await waitLive(page, Said.drawPicked);
      await clickName(Photo320);
      await clickName(Photo320);
      await waitLive(page, Said.bothPicked);
      await page.click('#legend button[data-key="Enter"]');
      await waitLive(page, Said.draw);
      await assertShows(page, drawShot);
      const centre = await viewCentre(page);
      await page.mouse.move(centre.x, centre.y);
      await page.mouse.wheel({ deltaY: 100 });
      await waitLive(page, Said.photo);
      await assertShows(page, photoShot);
      await page.mouse.wheel({ deltaY: -100 });
      await waitLive(page, Said.draw);
      await assertShows(page, drawShot);
      assert.equal(await page.evaluate(() => window.keyEvents), 0);
      assert.deepEqual(errors, []);
    } finally {
      await page.close();
    }
  });
});

describe("a session by keyboard alone", () => {
  it("loads files through the Pictures… button, picks and shows two, ends and runs again", async () => {
    const [drawShot, photoShot] = nativePictures();
    const { page, errors } = await openPage(shared.browser.browser, shared.site.base, "");
    try {
      await waitViewer(page, `(v) => v.state === "waiting"`);
      // the chooser awaited from before the first key, so that the page is set to report it by then
      const chooser = page.waitForFileChooser({ timeout: 20000 });
      await page.bringToFront();
      await page.keyboard.press("Tab");
      assert.equal(await page.evaluate(() => document.activeElement.id), "choose");
      await page.keyboard.press("Enter");
      await (await chooser).accept(sampleFiles().map((file) => join(Samples, file.name)));
      await waitLive(page, Said.start);
      const steps = [
        [["ArrowDown", "ArrowDown"], Said.onDraw], [["Space"], Said.drawPicked],
        [["ArrowDown", "ArrowDown", "ArrowDown", "ArrowDown"], Said.onPhoto], [["Space"], Said.bothPicked],
        [["Enter"], Said.draw], [["Space"], Said.photo], [["KeyI"], "Information about photo320.gif: PHOTO320 320x200x256 53K; any key goes on."],
        [["Space"], Said.photo], [["Escape"], "photo640.gif highlighted; nothing picked."],
        [["Escape"], "The program ended (exit status 0). Run again to view the same pictures once more."],
      ];
      for (const [keys, said] of steps) {
        for (const key of keys) await page.keyboard.press(key);
        await waitLive(page, said);
        if (said === Said.draw) await assertShows(page, drawShot);
        if (said === Said.photo) await assertShows(page, photoShot);
      }
      for (let i = 0; i < 12 && (await page.evaluate(() => document.activeElement.id)) !== "again"; ++i) {
        await page.keyboard.press("Tab");
      }
      assert.equal(await page.evaluate(() => document.activeElement.id), "again");
      await page.keyboard.press("Enter");
      await waitLive(page, Said.start);
      assert.equal(await page.evaluate(() => viewer.state), "running");
      assert.deepEqual(errors, []);
    } finally {
      await page.close();
    }
  });
});

describe("the browser's keys and the program's", () => {
  // Keys the browser acts on, as KeyboardEvent options: sent to the focused screen, none may be
  // prevented or reach the program, neither in the file list nor at the delete question, where
  // the program takes any character.
  const browserKeys = [
    { code: "F5", key: "F5" }, { code: "KeyR", key: "r", ctrlKey: true }, { code: "KeyL", key: "l", ctrlKey: true },
    { code: "F11", key: "F11" }, { code: "F12", key: "F12" }, { code: "KeyF", key: "f", ctrlKey: true },
    { code: "KeyP", key: "p", ctrlKey: true }, { code: "KeyS", key: "s", ctrlKey: true },
    { code: "KeyO", key: "o", ctrlKey: true }, { code: "Tab", key: "Tab" }, { code: "KeyW", key: "w", ctrlKey: true },
  ];

  async function sendBrowserKeys(page) {
    return page.evaluate((keys) => keys.map((options) => {
      const event = new KeyboardEvent("keydown", { ...options, bubbles: true, cancelable: true });
      document.getElementById("view").dispatchEvent(event);
      return [options.code, event.defaultPrevented];
    }), browserKeys);
  }

  const keyLines = (page) => page.evaluate(() => viewer.trace.filter((line) => line.startsWith("key ")));

  it("leaves the browser its keys while the program's keys reach the program", async () => {
    const { page, errors } = await openPage(shared.browser.browser, shared.site.base, "?samples=1");
    try {
      await waitViewer(page, `(v) => v.screens >= 1`);
      await page.focus("#view");
      const none = browserKeys.map((options) => [options.code, false]);
      assert.deepEqual(await sendBrowserKeys(page), none);
      await page.keyboard.press("ArrowDown");
      await page.keyboard.down("Control");
      await page.keyboard.press("KeyD");
      await page.keyboard.up("Control");
      await waitLive(page, /^Delete C:\\DRAW1K\.GIF\?/);
      assert.deepEqual(await sendBrowserKeys(page), none);
      await page.keyboard.press("KeyN");
      await waitLive(page, "draw1k.gif highlighted; nothing picked.");
      assert.deepEqual(await keyLines(page), ["key Down", "key Ctrl-D", "key n"]);
      assert.deepEqual(errors, []);
    } finally {
      await page.close();
    }
  });

  it("moves on with Tab, and a focused button takes Enter and Space itself", async () => {
    const { page, errors } = await openPage(shared.browser.browser, shared.site.base, "?samples=1");
    try {
      await waitViewer(page, `(v) => v.screens >= 1`);
      await page.focus("#view");
      await page.keyboard.press("Tab");
      assert.notEqual(await page.evaluate(() => document.activeElement.id), "view");
      await page.focus('#legend button[data-key="Down"]');
      await page.keyboard.press("Space");
      await waitLive(page, "draw1k.gif highlighted; nothing picked.");
      await page.keyboard.press("Enter");
      await waitLive(page, "draw320.gif highlighted; nothing picked.");
      await page.focus("#break");
      await page.keyboard.press("Enter");
      await waitViewer(page, `(v) => v.state === "ended"`);
      assert.deepEqual(await keyLines(page), ["key Down", "key Down", "key Break"]);
      assert.deepEqual(errors, []);
    } finally {
      await page.close();
    }
  });
});

describe("input while the module loads", () => {
  let slow;
  before(async () => {
    slow = await serveSite({ slowModuleMs: 3000 });
  });
  after(() => slow.server.close());

  const givers = [
    { what: "the Samples button clicked", give: (page) => page.click("#samples") },
    { what: "files dropped on the page", give: (page) => page.evaluate(async () => {
      const dropped = new DataTransfer();
      for (const name of ["draw320.gif", "photo320.gif"]) {
        const bytes = await (await fetch("samples/" + name)).arrayBuffer();
        dropped.items.add(new File([bytes], name));
      }
      document.getElementById("stage").dispatchEvent(new DragEvent("drop", { dataTransfer: dropped, bubbles: true,
                                                                             cancelable: true }));
    }), files: ["draw320.gif", "photo320.gif"] },
  ];
  for (const g of givers) {
    it(`keeps ${g.what} and starts with them when ready, a progress bar moving meanwhile`, async () => {
      const files = sampleFiles().filter((file) => !g.files || g.files.includes(file.name));
      const folder = makeFolder(files);
      const native = runNative(folder.dir, ["--keys="], []);
      const { page, errors } = await openPage(shared.browser.browser, slow.base, "");
      try {
        assert.equal(await page.evaluate(() => viewer.state), "loading");
        await g.give(page);
        await page.waitForFunction(() => document.getElementById("progress").value > 0, { timeout: 20000 });
        assert.equal(await page.evaluate(() => viewer.state), "loading");
        assert.equal(await page.$eval("#progress", (bar) => bar.hidden), false);
        await waitViewer(page, `(v) => v.screens >= 1`);
        assert.equal(await page.$eval("#progress", (bar) => bar.hidden), true);
        await assertShows(page, pngImage(join(native.snapshots, "0001.png")));
        assert.deepEqual(errors, []);
      } finally {
        native.cleanup();
        folder.cleanup();
        await page.close();
      }
    });
  }
});

describe("the live status", () => {
  it("names files by the names they were given, not by their DOS aliases; the legend follows the screen", async () => {
    const bytes = sampleFiles().find((file) => file.name === "draw640.gif").bytes;
    const names = ["animation two.gif", "animation one.gif", "Sunset at the beach.gif"];
    const { page, errors } = await openPage(shared.browser.browser, shared.site.base, "");
    try {
      await waitViewer(page, `(v) => v.state === "waiting"`);
      await loadFiles(page, names.map((name) => ({ name, bytes })));
      await waitLive(page, "animation one.gif highlighted; nothing picked.");
      const both = "picked: animation two.gif, Sunset at the beach.gif.";
      // each step: the keys, what the live status says, the legend's heading and its first buttons
      const list = ["Keys in the file list", "Up Down Left Right Home End PgUp PgDn"];
      const viewing = ["Keys while viewing", "Space Enter Backspace"];
      const steps = [
        [["ArrowDown"], "animation two.gif highlighted; nothing picked.", list],
        [["Space"], "Sunset at the beach.gif highlighted; picked: animation two.gif.", list],
        [["Space"], "Sunset at the beach.gif highlighted; " + both, list],
        [["Enter"], "Picture animation two.gif shown (640 × 480).", viewing],
        [["Space"], "Picture Sunset at the beach.gif shown (640 × 480).", viewing],
        [["Control", "KeyD"], "Delete Sunset at the beach.gif? y deletes, any other key keeps it.",
         ["The question's answers", "y n"]],
        [["KeyN"], "Picture Sunset at the beach.gif shown (640 × 480).", viewing],
        [["Backspace"], "Picture animation two.gif shown (640 × 480).", viewing],
        // the information line's own text, then the next picture, whose pixels are the same
        [["KeyI"], "Information about animation two.gif: ANIMAT~2 640x480x32 3K; any key goes on.",
         ["Any key goes on", "Space Enter Backspace"]],
        [["KeyN"], "Picture animation two.gif shown (640 × 480).", viewing],
        [["Space"], "Picture Sunset at the beach.gif shown (640 × 480).", viewing],
      ];
      for (const [keys, said, [heading, buttons]] of steps) {
        for (const key of keys.slice(0, -1)) await page.keyboard.down(key);
        await page.keyboard.press(keys.at(-1));
        for (const key of keys.slice(0, -1)) await page.keyboard.up(key);
        await waitLive(page, said);
        const legend = await page.evaluate(() => [document.getElementById("legend-title").textContent,
          [...document.querySelectorAll("#legend button")].map((button) => button.textContent).join(" ")]);
        assert.equal(legend[0], heading, said);
        assert.ok(legend[1].startsWith(buttons), `${said}: ${legend[1]}`);
      }
      assert.deepEqual(errors, []);
    } finally {
      await page.close();
    }
  });
});

describe("what a screen reader finds", () => {
  // Every node of the accessibility tree, flattened.
  function nodes(tree) {
    return tree ? [tree, ...(tree.children ?? []).flatMap(nodes)] : [];
  }

  it("names the buttons and the screen, says the screen's status, and shows where the focus is", async () => {
    const { page, errors } = await openPage(shared.browser.browser, shared.site.base, "?samples=1");
    try {
      await waitViewer(page, `(v) => v.screens >= 1`);
      await waitLive(page, Said.start);
      const tree = nodes(await page.accessibility.snapshot({ interestingOnly: true }));
      const named = (role, name) => tree.some((node) => node.role === role && node.name === name);
      for (const name of ["Pictures…", "Samples", "Break", "Full screen", "Enter", "Space", "Esc"]) {
        assert.ok(named("button", name), `a button ${name}`);
      }
      assert.ok(named("image", "The viewer's screen") || named("img", "The viewer's screen"),
                tree.map((node) => `${node.role} ${node.name}`).join("\n"));
      assert.ok(tree.some((node) => node.name === Said.start), "the live status in the tree");
      assert.equal(await page.$eval("#live", (live) => live.getAttribute("aria-live")), "polite");
      // the focus outline of the buttons and the screen, reached with the keyboard
      await page.bringToFront();
      await page.focus("#choose");
      for (const id of ["samples", "break"]) {
        await page.keyboard.press("Tab");
        const outline = await page.evaluate(() => {
          const style = getComputedStyle(document.activeElement);
          return [document.activeElement.id, style.outlineStyle, parseFloat(style.outlineWidth)];
        });
        assert.equal(outline[0], id);
        assert.notEqual(outline[1], "none", id);
        assert.ok(outline[2] >= 2, `${id}: an outline ${outline[2]} px wide`);
      }
      assert.deepEqual(errors, []);
    } finally {
      await page.close();
    }
  });
});
