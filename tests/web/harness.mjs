// The browser tests' harness: the page's folder served on 127.0.0.1 from this process, the
// system's Chromium driven through puppeteer-core, and every page error or console error kept,
// so that each test can fail on them.
import { spawnSync, execFileSync } from "node:child_process";
import { createServer } from "node:http";
import { mkdtempSync, readFileSync, rmSync, existsSync } from "node:fs";
import { tmpdir } from "node:os";
import { extname, join, normalize, resolve } from "node:path";
import puppeteer from "puppeteer-core";

export const Root = resolve(new URL("../..", import.meta.url).pathname);
export const Site = join(Root, "build-web/site");
export const Viewer = join(Root, "build/viewer");
export const Samples = join(Root, "build/samples");

const Types = { ".html": "text/html", ".js": "text/javascript", ".css": "text/css", ".wasm": "application/wasm",
                ".json": "application/json", ".gif": "image/gif" };

// A static server of the site on a free port of 127.0.0.1.
export async function serveSite() {
  const server = createServer((request, response) => {
    const path = normalize(decodeURIComponent(new URL(request.url, "http://x").pathname));
    const file = join(Site, path === "/" ? "index.html" : path);
    if (!file.startsWith(Site) || !existsSync(file)) {
      response.writeHead(404);
      response.end();
      return;
    }
    response.writeHead(200, { "Content-Type": Types[extname(file)] || "application/octet-stream" });
    response.end(readFileSync(file));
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

// Opens the page at the address's query; errors collects page errors and console errors.
export async function openPage(browser, base, query = "") {
  const page = await browser.newPage();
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

// The native viewer's headless run in a copy-free way: cwd is the folder of pictures; returns
// the exit status, the trace lines and the snapshot folder.
export function runNative(cwd, hostArgs, programArgs) {
  const out = mkdtempSync(join(tmpdir(), "viewer-native-"));
  const result = spawnSync(Viewer, ["--headless", `--snapshots=${out}/snapshots`, `--trace=${out}/trace.txt`,
                                    ...hostArgs, ...programArgs], { cwd, encoding: "utf8" });
  const trace = readFileSync(`${out}/trace.txt`, "utf8").split("\n").filter((line) => line !== "");
  return { status: result.status, stderr: result.stderr, trace, snapshots: `${out}/snapshots`,
           cleanup: () => rmSync(out, { recursive: true, force: true }) };
}
