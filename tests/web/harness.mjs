// The browser tests' harness: the page's folder served on 127.0.0.1 from this process, the
// system's Chromium driven through puppeteer-core, and every page error or console error kept,
// so that each test can fail on them.
import { spawnSync, execFileSync } from "node:child_process";
import { createServer } from "node:http";
import { createHash } from "node:crypto";
import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { extname, join, normalize, resolve } from "node:path";
import { after, before } from "node:test";
import { PNG } from "pngjs";
import puppeteer from "puppeteer-core";

export const Root = resolve(new URL("../..", import.meta.url).pathname);
export const Site = join(Root, "build-web/site");
export const Viewer = join(Root, "build/viewer");
export const Samples = join(Root, "build/samples");

const Types = { ".html": "text/html", ".js": "text/javascript", ".css": "text/css", ".wasm": "application/wasm",
                ".json": "application/json", ".gif": "image/gif" };

// Sends bytes in ten parts over about ms milliseconds, as a slow link does.
function sendSlowly(response, bytes, ms) {
  const part = Math.ceil(bytes.length / 10);
  let at = 0;
  const next = () => {
    if (at >= bytes.length) {
      response.end();
      return;
    }
    response.write(bytes.subarray(at, at + part));
    at += part;
    setTimeout(next, ms / 10);
  };
  next();
}

// A static server of the site on a free port of 127.0.0.1; with slowModuleMs the module's .wasm
// takes that long to arrive.
export async function serveSite({ slowModuleMs = 0 } = {}) {
  const server = createServer((request, response) => {
    const path = normalize(decodeURIComponent(new URL(request.url, "http://x").pathname));
    const file = join(Site, path === "/" ? "index.html" : path);
    if (!file.startsWith(Site) || !existsSync(file)) {
      response.writeHead(404);
      response.end();
      return;
    }
    const bytes = readFileSync(file);
    response.writeHead(200, { "Content-Type": Types[extname(file)] || "application/octet-stream",
                              "Content-Length": bytes.length });
    if (slowModuleMs && extname(file) === ".wasm") sendSlowly(response, bytes, slowModuleMs);
    else response.end(bytes);
  });
  await new Promise((done) => server.listen(0, "127.0.0.1", done));
  return { server, base: `http://127.0.0.1:${server.address().port}/` };
}

function chromiumPath() {
  return execFileSync("sh", ["-c", "command -v chromium"], { encoding: "utf8" }).trim();
}

export async function launchBrowser() {
  const profile = mkdtempSync(join(tmpdir(), "viewer-chromium-"));
  const args = ["--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                "--disable-component-update", "--disable-sync", `--user-data-dir=${profile}`];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  const browser = await puppeteer.launch({ executablePath: chromiumPath(), headless: true, args,
                                           ignoreDefaultArgs: ["--headless=new"] });
  const close = async () => {
    await browser.close();
    rmSync(profile, { recursive: true, force: true });
  };
  return { browser, close };
}

// The site served and Chromium started before a test file's tests, both stopped after them; the
// record's site and browser are set once the tests run.
export function siteAndBrowserForTests() {
  const shared = { site: null, browser: null };
  before(async () => {
    shared.site = await serveSite();
    shared.browser = await launchBrowser();
  });
  after(async () => {
    await shared.browser.close();
    shared.site.server.close();
  });
  return shared;
}

// Opens the page at the address's query (in a viewport of the given size and kind when one is
// given); errors collects page errors and console errors.
export async function openPage(browser, base, query = "", viewport = null) {
  const page = await browser.newPage();
  if (viewport) await page.setViewport(viewport);
  const errors = [];
  page.on("pageerror", (error) => errors.push("pageerror: " + error.message));
  page.on("console", (message) => {
    if (message.type() === "error") errors.push("console error: " + message.text());
  });
  await page.goto(base + query);
  return { page, errors };
}

// Waits until window.viewer satisfies the condition (a function source over v).
export async function waitViewer(page, condition, timeout = 60000) {
  await page.waitForFunction(`window.viewer && (${condition})(window.viewer)`, { timeout, polling: 50 });
}

// The native viewer's headless run in the folder of pictures cwd; gives the exit status, standard
// error, the trace lines and the snapshot folder.
export function runNative(cwd, hostArgs, programArgs) {
  const out = mkdtempSync(join(tmpdir(), "viewer-native-"));
  const result = spawnSync(Viewer, ["--headless", `--snapshots=${out}/snapshots`, `--trace=${out}/trace.txt`,
                                    ...hostArgs, ...programArgs], { cwd, encoding: "utf8" });
  const trace = readFileSync(`${out}/trace.txt`, "utf8").split("\n").filter((line) => line !== "");
  return { status: result.status, stderr: result.stderr, trace, snapshots: `${out}/snapshots`,
           cleanup: () => rmSync(out, { recursive: true, force: true }) };
}

// A fresh folder holding the given files ({name, bytes}); removed by the returned function.
export function makeFolder(files) {
  // a short name, so that its DOS form is the name itself
  const dir = mkdtempSync(join(tmpdir(), "vw"));
  for (const file of files) writeFileSync(join(dir, file.name), file.bytes);
  return { dir, cleanup: () => rmSync(dir, { recursive: true, force: true }) };
}

export function sampleFiles() {
  return readdirSync(Samples).filter((name) => name.endsWith(".gif")).sort()
    .map((name) => ({ name, bytes: readFileSync(join(Samples, name)) }));
}

// Every file of a folder with a checksum of its bytes, sorted by name.
export function listing(dir) {
  const sum = (name) => createHash("sha256").update(readFileSync(join(dir, name))).digest("hex");
  return readdirSync(dir).sort().map((name) => name + " " + sum(name));
}

// The same listing of the page's drive (the regular files at the root of the module's file system).
export async function pageListing(page) {
  const files = await page.evaluate(() => {
    const FS = Module.FS;
    return FS.readdir("/").filter((name) => FS.isFile(FS.stat("/" + name).mode)).sort()
      .map((name) => [name, Array.from(FS.readFile("/" + name))]);
  });
  return files.map(([name, bytes]) => name + " " + createHash("sha256").update(Buffer.from(bytes)).digest("hex"));
}

// Gives the page these files through window.viewer.load, as File objects made in the page.
export async function loadFiles(page, files) {
  const encoded = files.map((file) => [file.name, Buffer.from(file.bytes).toString("base64")]);
  await page.evaluate(async (list) => {
    const made = list.map(([name, data]) => new File([Uint8Array.from(atob(data), (c) => c.charCodeAt(0))], name));
    await window.viewer.load(made);
  }, encoded);
}

// The canvas's pixels as RGBA bytes.
export async function canvasImage(page) {
  const { width, height, data } = await page.evaluate(() => {
    const canvas = document.getElementById("screen");
    const pixels = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
    let text = "";
    for (let i = 0; i < pixels.length; i += 0x8000) text += String.fromCharCode(...pixels.subarray(i, i + 0x8000));
    return { width: canvas.width, height: canvas.height, data: btoa(text) };
  });
  return { width, height, data: Buffer.from(data, "base64") };
}

// A PNG file's pixels as RGBA bytes.
export function pngImage(path) {
  const png = PNG.sync.read(readFileSync(path));
  return { width: png.width, height: png.height, data: png.data };
}

// Where two images first differ, or null when they are the same size and pixel for pixel equal;
// pixels inside the rectangle skip ({x, y, width, height}) are left out.
export function firstDifference(a, b, skip = null) {
  if (a.width !== b.width || a.height !== b.height) return `size ${a.width}x${a.height} against ${b.width}x${b.height}`;
  const skipped = (x, y) => skip && x >= skip.x && x < skip.x + skip.width && y >= skip.y && y < skip.y + skip.height;
  for (let i = 0; i < a.data.length; i += 4) {
    if (skipped((i / 4) % a.width, Math.floor(i / 4 / a.width))) continue;
    for (let c = 0; c < 3; ++c) {
      if (a.data[i + c] !== b.data[i + c]) {
        const pixel = i / 4;
        return `pixel (${pixel % a.width}, ${Math.floor(pixel / a.width)}) differs`;
      }
    }
  }
  return null;
}

// A GIF of width x height pixels, each pixel's colour index (0 to 3) given by pixel(x, y), the
// palette four RGB triples. Coded without compression: every third code is a clear code, so that
// the codes stay three bits wide.
export function makeGif(width, height, palette, pixel) {
  const header = Buffer.alloc(13);
  header.write("GIF89a", 0, "latin1");
  header.writeUInt16LE(width, 6);
  header.writeUInt16LE(height, 8);
  header[10] = 0x81;   // a global colour table of 4 entries
  const table = Buffer.from(palette.flat());
  const descriptor = Buffer.alloc(10);
  descriptor[0] = 0x2c;
  descriptor.writeUInt16LE(width, 5);
  descriptor.writeUInt16LE(height, 7);
  const codes = [];
  for (let y = 0, n = 0; y < height; ++y)
    for (let x = 0; x < width; ++x, ++n) {
      if (n % 2 === 0) codes.push(4);
      codes.push(pixel(x, y));
    }
  codes.push(5);
  const data = [];
  let bits = 0, count = 0;
  for (const code of codes) {
    bits |= code << count;
    count += 3;
    while (count >= 8) {
      data.push(bits & 0xff);
      bits >>= 8;
      count -= 8;
    }
  }
  if (count > 0) data.push(bits & 0xff);
  const blocks = [2];
  for (let at = 0; at < data.length; at += 255) {
    const block = data.slice(at, at + 255);
    blocks.push(block.length, ...block);
  }
  blocks.push(0, 0x3b);
  return Buffer.concat([header, table, descriptor.subarray(0, 10), Buffer.from(blocks)]);
}
