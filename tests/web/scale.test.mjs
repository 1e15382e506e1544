// The enlarged screen as the browser shows it: a checkerboard of single pixels in the 320 x 200
// mode, its columns measured on a screenshot of the view. At a whole scale every column is the
// same whole number of pixels and nothing is blended; at any other size the columns are all as
// wide within a fraction of a pixel (plain nearest-neighbour would make them a pixel apart).
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { PNG } from "pngjs";

import { loadFiles, makeGif, openPage, siteAndBrowserForTests, waitViewer } from "./harness.mjs";

const shared = siteAndBrowserForTests();


const Board = makeGif(320, 200, [[0, 0, 0], [255, 255, 255], [0, 0, 0], [0, 0, 0]], (x, y) => (x + y) & 1);

// The red values of the screenshot's row through the middle of source row 100.
async function middleRow(page) {
  const box = await page.$eval("#view", (view) => {
    const b = view.getBoundingClientRect();
    return { x: b.left, y: b.top, width: b.width, height: b.height };
  });
  const png = PNG.sync.read(Buffer.from(await page.screenshot({ clip: box, type: "png" })));
  const y = Math.floor(100.5 * png.height / 200);
  const row = [];
  for (let x = 0; x < png.width; ++x) row.push(png.data[(y * png.width + x) * 4]);
  return { row, width: png.width };
}

// The widths between the row's crossings of half brightness, each placed between its two pixels
// by linear interpolation; the partial columns at both ends are left out.
function columnWidths(row) {
  const crossings = [];
  for (let i = 0; i + 1 < row.length; ++i) {
    if ((row[i] < 127.5) !== (row[i + 1] < 127.5)) crossings.push(i + 0.5 + (127.5 - row[i]) / (row[i + 1] - row[i]));
  }
  return crossings.slice(1).map((at, i) => at - crossings[i]).slice(1, -1);
}

describe("the sharp enlargement", () => {
  const cases = [
    { what: "a size between whole scales", fullscreen: false },
    { what: "a whole scale in full screen", fullscreen: true },
  ];
  for (const c of cases) {
    it(`shows a checkerboard's columns evenly at ${c.what}`, async () => {
      const { page, errors } = await openPage(shared.browser.browser, shared.site.base, "?args=" + encodeURIComponent("-v l board.gif"),
                                              { width: 1600, height: 1300 });
      try {
        await waitViewer(page, `(v) => v.state === "waiting"`);
        await loadFiles(page, [{ name: "board.gif", bytes: Board }]);
        await waitViewer(page, `(v) => v.screens >= 1`);
        if (c.fullscreen) {
          await page.keyboard.down("Alt");
          await page.keyboard.press("Enter");
          await page.keyboard.up("Alt");
          await page.waitForFunction(() => document.fullscreenElement !== null);
        }
        // the view laid out for the stage as it now is, full screen or not
        await page.waitForFunction((whole) => {
          const view = document.getElementById("view"), stage = document.getElementById("stage");
          const filled = !whole || stage.clientWidth === window.innerWidth;
          return filled && view.width === view.clientWidth * devicePixelRatio && view.width > 640;
        }, {}, c.fullscreen);
        await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
        const { row, width } = await middleRow(page);
        const scale = width / 320;
        const widths = columnWidths(row);
        assert.ok(widths.length > 250, `${widths.length} columns measured`);
        const narrowest = Math.min(...widths), widest = Math.max(...widths);
        if (c.fullscreen) {
          assert.ok(Number.isInteger(scale), `shown ${width} pixels wide`);
          assert.deepEqual([narrowest, widest], [scale, scale]);
          assert.deepEqual([...new Set(row)].sort((a, b) => a - b), [0, 255]);
        } else {
          assert.ok(!Number.isInteger(scale) && scale > 2, `shown ${width} pixels wide`);
          assert.ok(widest - narrowest < 0.5, `columns from ${narrowest} to ${widest} pixels wide`);
          assert.ok(Math.abs((narrowest + widest) / 2 - scale) < 0.25, `columns about ${scale} pixels wide`);
        }
        assert.deepEqual(errors, []);
      } finally {
        await page.close();
      }
    });
  }
});
