// The page in the system's Chromium against the native viewer's headless runs of the same key
// scripts: canvas pixels against snapshots, traces line for line, the drive against the folder.
// Every test also fails on any page error or console error.
import assert from "node:assert/strict";
import { readdirSync } from "node:fs";
import { join } from "node:path";
import { describe, it } from "node:test";

import {
  canvasImage, firstDifference, listing, loadFiles, makeFolder, openPage, pageListing, pngImage,
  runNative, sampleFiles, siteAndBrowserForTests, waitViewer,
} from "./harness.mjs";

const shared = siteAndBrowserForTests();

// The DOS prompt the program leaves on the text screen names the current directory: the native
// run's folder, the page's C:\. Its row after "C:\" is left out of comparisons of final screens.
const PromptDirectory = { x: 3 * 8, y: 0, width: 640 - 3 * 8, height: 16 };


async function open(query) {
  return openPage(shared.browser.browser, shared.site.base, query);
}

function query(keys, args) {
  let text = "?";
  if (keys !== undefined) text += "keys=" + encodeURIComponent(keys) + "&";
  if (args) text += "args=" + encodeURIComponent(args) + "&";
  return text;
}

// The native trace with its folder's DOS path shown as the page's drive, C:\.
function asOnDrive(trace, dir) {
  const form = "C:" + dir.toUpperCase().replaceAll("/", "\\");
  return trace.map((line) => line.split(form).join("C:\\"));
}

// The native run of the same files, keys and arguments, in a folder of its own.
function nativeRun(files, keys, args = "") {
  const folder = makeFolder(files);
  const run = runNative(folder.dir, [`--keys=${keys}`], args ? args.split(" ") : []);
  run.trace = asOnDrive(run.trace, folder.dir);
  run.listing = listing(folder.dir);
  const cleanup = run.cleanup;
  run.cleanup = () => {
    cleanup();
    folder.cleanup();
  };
  return run;
}

describe("the screen", () => {
  // Without a key script the page waits at each key wait for the page's keys, so the screen it
  // waits at is the native run's snapshot of that wait.
  const cases = [
    { what: "the picker's text screen", args: "", mode: [640, 400] },
    { what: "a 256-colour mode", args: "photo640.gif", mode: [640, 480] },
    { what: "a 16-colour mode", args: "-v m colour16.gif", mode: [640, 480] },
    { what: "320 x 200 at the monitor's shape", args: "-v l draw320.gif", mode: [320, 200], shape: 4 / 3 },
    { what: "320 x 200 with square pixels", args: "-v l draw320.gif", query: "aspect=square&", mode: [320, 200],
      shape: 16 / 10 },
  ];
  for (const c of cases) {
    it(`shows ${c.what} pixel for pixel as the native snapshot`, async () => {
      const native = nativeRun(sampleFiles(), "", c.args);
      const { page, errors } = await open("?samples=1&" + (c.query ?? "") + query(undefined, c.args).slice(1));
      try {
        await waitViewer(page, `(v) => v.screens >= 1`);
        const shown = await canvasImage(page);
        assert.equal(firstDifference(shown, pngImage(join(native.snapshots, "0001.png"))), null);
        assert.deepEqual([shown.width, shown.height], c.mode);
        if (c.shape) {
          const [width, height] = await page.$eval("#view", (canvas) => [canvas.clientWidth, canvas.clientHeight]);
          assert.ok(Math.abs(width / height - c.shape) < 0.01, `shown at ${width} x ${height}`);
        }
        assert.deepEqual(errors, []);
      } finally {
        native.cleanup();
        await page.close();
      }
    });
  }

  it("shows the last screen of a key script's run as the native final snapshot", async () => {
    const keys = "Down Enter Esc Esc";
    const native = nativeRun(sampleFiles(), keys);
    const { page, errors } = await open("?samples=1&" + query(keys).slice(1));
    try {
      await waitViewer(page, `(v) => v.state === "ended"`);
      const final = pngImage(join(native.snapshots, "final.png"));
      assert.equal(firstDifference(await canvasImage(page), final, PromptDirectory), null);
      const numbered = readdirSync(native.snapshots).filter((name) => /^\d{4}\.png$/.test(name));
      assert.equal(await page.evaluate(() => viewer.screens), numbered.length);
      assert.deepEqual(errors, []);
    } finally {
      native.cleanup();
      await page.close();
    }
  });
});

describe("the trace", () => {
  const cases = [
    { what: "a picture shown and the picker left", keys: "Enter Esc Esc", args: "" },
    { what: "a slide show on the virtual clock", keys: "", args: "-k -w150 -r draw320.gif interlac.gif photo320.gif" },
    { what: "the script used up in the picker", keys: "Down Down", args: "" },
    { what: "stepping through pictures given by name", keys: "Space Space Esc",
      args: "draw320.gif interlac.gif photo1k.gif" },
  ];
  for (const c of cases) {
    it(`equals the native trace line for line: ${c.what}`, async () => {
      const native = nativeRun(sampleFiles(), c.keys, c.args);
      const { page, errors } = await open("?samples=1&" + query(c.keys, c.args).slice(1));
      try {
        await waitViewer(page, `(v) => v.state === "ended"`);
        const shown = await page.evaluate(() => ({ trace: viewer.trace, code: viewer.exitCode, stderr: viewer.stderr }));
        assert.deepEqual(shown.trace, native.trace);
        assert.equal(shown.code, native.status);
        assert.equal(shown.stderr, native.stderr);
        assert.deepEqual(errors, []);
      } finally {
        native.cleanup();
        await page.close();
      }
    });
  }
});

describe("pictures given to the page", () => {
  it("reach the picker through the file input sorted as the native program sorts them", async () => {
    const source = sampleFiles();
    // names in no order, in both cases, with digits and marks DOS allows
    const names = ["zebra.gif", "Alpha.GIF", "b_2.gif", "B-1.gif", "10.gif", "9.gif", "mid.gif", "$cash.gif"];
    const files = names.map((name, i) => ({ name, bytes: source[i % source.length].bytes }));
    const native = nativeRun(files, "");
    const folder = makeFolder(files);
    const { page, errors } = await open("");
    try {
      await waitViewer(page, `(v) => v.state === "waiting"`);
      const input = await page.$("#pictures");
      await input.uploadFile(...names.map((name) => join(folder.dir, name)));
      await waitViewer(page, `(v) => v.screens >= 1`);
      assert.equal(firstDifference(await canvasImage(page), pngImage(join(native.snapshots, "0001.png"))), null);
      assert.deepEqual(await pageListing(page), native.listing);
      assert.deepEqual(errors, []);
    } finally {
      native.cleanup();
      folder.cleanup();
      await page.close();
    }
  });

  it("reach the picker when dropped on the page", async () => {
    const files = sampleFiles().slice(3, 6);
    const native = nativeRun(files, "");
    const { page, errors } = await open("");
    try {
      await waitViewer(page, `(v) => v.state === "waiting"`);
      const encoded = files.map((file) => [file.name, Buffer.from(file.bytes).toString("base64")]);
      await page.evaluate((list) => {
        const dropped = new DataTransfer();
        for (const [name, data] of list) {
          dropped.items.add(new File([Uint8Array.from(atob(data), (c) => c.charCodeAt(0))], name));
        }
        const drop = new DragEvent("drop", { dataTransfer: dropped, bubbles: true, cancelable: true });
        document.getElementById("stage").dispatchEvent(drop);
      }, encoded);
      await waitViewer(page, `(v) => v.screens >= 1`);
      assert.equal(firstDifference(await canvasImage(page), pngImage(join(native.snapshots, "0001.png"))), null);
      assert.deepEqual(await pageListing(page), native.listing);
      assert.deepEqual(errors, []);
    } finally {
      native.cleanup();
      await page.close();
    }
  });

  it("show a drop zone while dragged over the page, and the files not read are named", async () => {
    const gifs = sampleFiles().slice(0, 2);
    const others = [{ name: "notes.png", bytes: Buffer.from("\x89PNG") }, { name: "pictures.zip", bytes: Buffer.from("PK") }];
    const native = nativeRun(gifs, "");
    const { page, errors } = await open("");
    try {
      await waitViewer(page, `(v) => v.state === "waiting"`);
      const zoneHidden = () => page.$eval("#dropzone", (zone) => zone.hidden || getComputedStyle(zone).display === "none");
      const drag = (type) => page.evaluate((type) => {
        const carried = new DataTransfer();
        carried.items.add(new File(["GIF89a"], "a.gif"));
        document.getElementById("stage").dispatchEvent(new DragEvent(type, { dataTransfer: carried, bubbles: true,
                                                                             cancelable: true }));
      }, type);
      assert.equal(await zoneHidden(), true);
      await drag("dragenter");
      assert.equal(await zoneHidden(), false);
      await drag("dragleave");
      assert.equal(await zoneHidden(), true);
      await loadFiles(page, [...others, ...gifs]);
      await waitViewer(page, `(v) => v.screens >= 1`);
      assert.equal(firstDifference(await canvasImage(page), pngImage(join(native.snapshots, "0001.png"))), null);
      const skipped = await page.$eval("#skipped", (element) => [element.hidden, element.textContent]);
      assert.deepEqual(skipped, [false, "Not read (only GIF pictures are): notes.png, pictures.zip."]);
      assert.deepEqual(errors, []);
    } finally {
      native.cleanup();
      await page.close();
    }
  });

  it("start a new run on a fresh PC when given again", async () => {
    const samples = sampleFiles();
    const { page, errors } = await open("?samples=1");
    try {
      await waitViewer(page, `(v) => v.screens >= 1`);
      const second = samples.slice(0, 2);
      await loadFiles(page, second);
      await waitViewer(page, `(v) => v.state === "running" && v.screens >= 1`);
      const native = nativeRun(second, "");
      assert.equal(firstDifference(await canvasImage(page), pngImage(join(native.snapshots, "0001.png"))), null);
      assert.deepEqual(await pageListing(page), native.listing);
      native.cleanup();
      assert.deepEqual(errors, []);
    } finally {
      await page.close();
    }
  });
});

describe("bad input", () => {
  const good = () => sampleFiles().find((f) => f.name === "draw320.gif").bytes;
  const cases = [
    { what: "a damaged picture", files: () => [{ name: "broken.gif", bytes: good().subarray(0, 700) }],
      args: "-k -w100 -r broken.gif draw.gif", extra: () => [{ name: "draw.gif", bytes: good() }] },
    { what: "an empty file and one that is not a GIF", args: "-k -w100 -r",
      files: () => [{ name: "empty.gif", bytes: Buffer.alloc(0) },
                    { name: "text.gif", bytes: Buffer.from("not a picture\n") }] },
    { what: "names that differ only in case", args: "", keys: "Down Enter Esc Esc",
      files: () => [{ name: "same.gif", bytes: good() }, { name: "SAME.GIF", bytes: good().subarray(0, 900) }] },
    { what: "a file named like a DOS device", args: "", keys: "Enter Esc Esc",
      files: () => [{ name: "con.gif", bytes: good() }, { name: "nul.gif", bytes: good() },
                    { name: "aux", bytes: good() }] },
    { what: "a huge picture's header", args: "-r huge.gif",
      files: () => {
        const bytes = Buffer.from(good());
        bytes.writeUInt16LE(65535, 6);
        bytes.writeUInt16LE(65535, 8);
        return [{ name: "huge.gif", bytes }];
      } },
  ];
  for (const c of cases) {
    it(`is handled as natively: ${c.what}`, async () => {
      const files = c.files().concat(c.extra ? c.extra() : []);
      const keys = c.keys ?? "";
      const native = nativeRun(files, keys, c.args);
      const { page, errors } = await open(query(keys, c.args));
      try {
        await waitViewer(page, `(v) => v.state === "waiting"`);
        await loadFiles(page, files);
        await waitViewer(page, `(v) => v.state === "ended"`);
        const shown = await page.evaluate(() => ({ trace: viewer.trace, code: viewer.exitCode, stderr: viewer.stderr }));
        assert.deepEqual(shown.trace, native.trace);
        assert.equal(shown.code, native.status);
        assert.equal(shown.stderr, native.stderr);
        assert.deepEqual(await pageListing(page), native.listing);
        assert.deepEqual(errors, []);
      } finally {
        native.cleanup();
        await page.close();
      }
    });
  }

  it("takes the first 484 of a thousand files dropped at once, as natively", async () => {
    const bytes = good();
    const files = [];
    for (let i = 0; i < 1000; ++i) files.push({ name: `P${String(i).padStart(4, "0")}.GIF`, bytes });
    const native = nativeRun(files, "End");
    const { page, errors } = await open("");
    try {
      await waitViewer(page, `(v) => v.state === "waiting"`);
      await loadFiles(page, files);
      await waitViewer(page, `(v) => v.screens >= 1`);
      await page.keyboard.press("End");
      await waitViewer(page, `(v) => v.screens >= 2`);
      assert.equal(firstDifference(await canvasImage(page), pngImage(join(native.snapshots, "0002.png"))), null);
      const trace = await page.evaluate(() => viewer.trace);
      assert.deepEqual(trace, native.trace.slice(0, trace.length));
      assert.equal(await page.$eval("#status", (element) => element.textContent), "1000 given, the first 484 listed");
      assert.deepEqual(errors, []);
    } finally {
      native.cleanup();
      await page.close();
    }
  });
});

describe("keys on the page", () => {
  it("a DOM key event moves the picker's cursor", async () => {
    const native = nativeRun(sampleFiles(), "Down");
    const { page, errors } = await open("?samples=1");
    try {
      await waitViewer(page, `(v) => v.screens >= 1`);
      const before = await canvasImage(page);
      await page.keyboard.press("ArrowDown");
      await waitViewer(page, `(v) => v.screens >= 2`);
      const moved = await canvasImage(page);
      assert.notEqual(firstDifference(before, moved), null);
      assert.equal(firstDifference(moved, pngImage(join(native.snapshots, "0002.png"))), null);
      assert.deepEqual(await page.evaluate(() => viewer.trace), native.trace.slice(0, 2));
      assert.deepEqual(errors, []);
    } finally {
      native.cleanup();
      await page.close();
    }
  });

  it("Ctrl-D y removes the picture from the page's drive only, and the page says so once", async () => {
    const keys = "Enter Ctrl-D y Esc Esc";
    const files = sampleFiles();
    const native = nativeRun(files, keys);
    const { page, errors } = await open("?samples=1");
    try {
      await waitViewer(page, `(v) => v.screens >= 1`);
      const before = await pageListing(page);
      const expected = makeFolder(files);
      assert.deepEqual(before, listing(expected.dir));
      expected.cleanup();
      await page.keyboard.press("Enter");
      await waitViewer(page, `(v) => v.screens >= 2`);
      await page.keyboard.down("Control");
      await page.keyboard.press("KeyD");
      await page.keyboard.up("Control");
      await waitViewer(page, `(v) => v.screens >= 3`);
      await page.keyboard.press("KeyY");
      await waitViewer(page, `(v) => v.trace.some((line) => line.startsWith("delete "))`);
      await page.keyboard.press("Escape");
      await waitViewer(page, `(v) => v.screens >= 5`);
      await page.keyboard.press("Escape");
      await waitViewer(page, `(v) => v.state === "ended"`);
      assert.deepEqual(await page.evaluate(() => viewer.trace), native.trace);
      assert.deepEqual(await pageListing(page), native.listing);
      assert.equal(native.listing.length, before.length - 1);
      const note = await page.$eval("#note", (element) => [element.hidden, element.textContent]);
      assert.equal(note[0], false);
      assert.match(note[1], /this page's drive only/);
      assert.deepEqual(errors, []);
    } finally {
      native.cleanup();
      await page.close();
    }
  });

  const endings = [
    { what: "Esc in the picker", press: async (page) => page.keyboard.press("Escape"), keys: "Esc" },
    { what: "the Break button", press: async (page) => page.click("#break"), keys: "Break" },
  ];
  for (const e of endings) {
    it(`${e.what} ends the run with the native status; the page shows the last screen and runs again`, async () => {
      const native = nativeRun(sampleFiles(), e.keys);
      const { page, errors } = await open("?samples=1");
      try {
        await waitViewer(page, `(v) => v.screens >= 1`);
        await e.press(page);
        await waitViewer(page, `(v) => v.state === "ended"`);
        assert.equal(await page.evaluate(() => viewer.exitCode), native.status);
        assert.equal(native.status, 0);
        const final = pngImage(join(native.snapshots, "final.png"));
        assert.equal(firstDifference(await canvasImage(page), final, PromptDirectory), null);
        assert.equal(await page.$eval("#ended", (element) => element.hidden), false);
        await page.click("#again");
        await waitViewer(page, `(v) => v.state === "running" && v.screens >= 1`);
        assert.equal(firstDifference(await canvasImage(page), pngImage(join(native.snapshots, "0001.png"))), null);
        assert.deepEqual(errors, []);
      } finally {
        native.cleanup();
        await page.close();
      }
    });
  }
});

describe("a slide show's delay", () => {
  // The program waits out a delay in ten slices with a look at the keyboard before each: five
  // minutes a picture makes 30 s slices, which only a wait the page ends early cuts short.
  const show = (delay) => "?samples=1&args=" + encodeURIComponent(`-k -w${delay} photo640.gif draw640.gif`);
  const inDelay = `(v) => v.trace.some((line) => line.startsWith("mode"))`;

  it("ends at once on Break", async () => {
    const { page, errors } = await open(show(30000));
    try {
      await waitViewer(page, inDelay);
      await page.click("#break");
      await waitViewer(page, `(v) => v.state === "ended"`, 20000);
      const trace = await page.evaluate(() => viewer.trace);
      assert.ok(trace.includes("key Break"), trace.join("\n"));
      assert.deepEqual(errors, []);
    } finally {
      await page.close();
    }
  });

  it("takes a key typed during it at the next slice", async () => {
    const { page, errors } = await open(show(3000));
    try {
      await waitViewer(page, inDelay);
      await page.keyboard.press("Space");
      await waitViewer(page, `(v) => v.trace.includes("key Space")`, 20000);
      assert.deepEqual(errors, []);
    } finally {
      await page.close();
    }
  });
});

describe("the window's key table on the page", () => {
  // DOM keys (puppeteer's names, with modifiers held) and the key the program reads, by its trace
  // name; each is pressed in the picker, which reads every key. After f the picker takes any
  // character as the letter to jump to, so "!" reaches it then.
  const keys = [
    [["ArrowDown"], "Down"], [["ArrowUp"], "Up"], [["End"], "End"], [["Home"], "Home"], [["PageDown"], "PgDn"],
    [["PageUp"], "PgUp"], [["Control", "End"], "Ctrl-End"], [["Control", "Home"], "Ctrl-Home"],
    [["Control", "PageDown"], "Ctrl-PgDn"], [["Numpad2"], "Down"], [["KeyA"], "a"], [["Shift", "KeyA"], "A"],
    [["Shift", "KeyK"], "K"], [["KeyK"], "k"], [["Digit1"], "1"], [["KeyF"], "f"], [["Shift", "Digit1"], "!"],
  ];

  it("delivers each key as the window does", async () => {
    const { page, errors } = await open("?samples=1");
    try {
      await waitViewer(page, `(v) => v.screens >= 1`);
      for (const [held, name] of keys) {
        const count = await page.evaluate(() => viewer.trace.filter((line) => line.startsWith("key ")).length);
        const key = held[held.length - 1];
        for (const modifier of held.slice(0, -1)) await page.keyboard.down(modifier);
        await page.keyboard.press(key);
        for (const modifier of held.slice(0, -1)) await page.keyboard.up(modifier);
        await waitViewer(page, `(v) => v.trace.filter((line) => line.startsWith("key ")).length > ${count}`);
        const last = await page.evaluate(() => viewer.trace.filter((line) => line.startsWith("key ")).at(-1));
        assert.equal(last, "key " + name, held.join("+"));
      }
      assert.equal(await page.evaluate(() => viewer.state), "running");
      await page.keyboard.down("Control");
      await page.keyboard.press("KeyC");
      await page.keyboard.up("Control");
      await waitViewer(page, `(v) => v.state === "ended"`);
      assert.ok((await page.evaluate(() => viewer.trace)).includes("key Break"));
      assert.deepEqual(errors, []);
    } finally {
      await page.close();
    }
  });

  it("Alt+Enter goes full screen at a whole scale and back, and is not the program's", async () => {
    const { page, errors } = await open("?samples=1");
    try {
      await waitViewer(page, `(v) => v.screens >= 1`);
      const toggle = async () => {
        await page.keyboard.down("Alt");
        await page.keyboard.press("Enter");
        await page.keyboard.up("Alt");
      };
      await toggle();
      await page.waitForFunction(() => document.fullscreenElement?.id === "stage");
      await page.waitForFunction(() => {
        const canvas = document.getElementById("view");
        const width = canvas.clientWidth * devicePixelRatio;
        return width % 640 === 0 && (canvas.clientHeight * devicePixelRatio) % 480 === 0;
      });
      await toggle();
      await page.waitForFunction(() => document.fullscreenElement === null);
      assert.deepEqual((await page.evaluate(() => viewer.trace)).filter((line) => line.startsWith("key ")), []);
      assert.deepEqual(errors, []);
    } finally {
      await page.close();
    }
  });

  it("leaves keys the table does not use to the browser", async () => {
    const { page, errors } = await open("?samples=1");
    try {
      await waitViewer(page, `(v) => v.screens >= 1`);
      await page.evaluate(() => {
        const seen = [];
        document.addEventListener("keydown", (event) => seen.push([event.code, event.defaultPrevented]));
        window.seenKeys = seen;
      });
      await page.keyboard.press("ArrowDown");
      await page.keyboard.down("Alt");
      await page.keyboard.press("KeyF");
      await page.keyboard.up("Alt");
      await page.keyboard.press("ScrollLock");
      const seen = await page.evaluate(() => window.seenKeys);
      assert.deepEqual(seen, [["ArrowDown", true], ["AltLeft", false], ["KeyF", false], ["ScrollLock", false]]);
      assert.deepEqual(errors, []);
    } finally {
      await page.close();
    }
  });
});

describe("the address", () => {
  const cases = [
    { query: "?card=nonesuch", message: "viewer: bad value 'nonesuch' for --card: expected one of et4000" },
    { query: "?samples=1&aspect=wide", message: "viewer: bad value 'wide' for --aspect" },
    { query: "?keys=Sapce", message: "viewer: bad value 'Sapce' for --keys: expected a key script" },
    { query: "?samples=yes", message: "viewer: bad value 'yes' for samples: expected 1" },
    { query: "?colour=1", message: "viewer: unknown parameter colour" },
    { query: "?trace=out.txt", message: "viewer: unknown parameter trace" },
    { query: "?samples=1&args=%22open", message: "viewer: args: the quote \" is not closed" },
  ];
  for (const c of cases) {
    it(`shows the usage error and starts nothing: ${c.query}`, async () => {
      const { page, errors } = await open(c.query);
      try {
        await waitViewer(page, `(v) => v.state === "ended"`);
        const shown = await page.evaluate(() => ({
          code: viewer.exitCode, trace: viewer.trace, screens: viewer.screens,
          message: document.getElementById("message").textContent,
          visible: !document.getElementById("ended").hidden,
        }));
        assert.equal(shown.code, 64);
        assert.ok(shown.message.startsWith(c.message), shown.message);
        assert.ok(shown.visible);
        assert.deepEqual(shown.trace, []);
        assert.equal(shown.screens, 0);
        assert.deepEqual(errors, []);
      } finally {
        await page.close();
      }
    });
  }
});
