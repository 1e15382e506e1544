// The page's figures, in the system's Chromium: the decoder built for the page's module against
// the native build on the same pictures (runs taken in turn, three of each); the renderer's CPU
// time over 10 s while the page waits for a key; the size of the page's files; the time from
// opening the page to the picker shown with the samples. Run after scripts/build-web and a
// native build of build/bench/decode_rate: node bench/web_bench.mjs [size|picker|idle|decode [RUNS [OLD_MODULE_FOLDER]]]
// `code NAME [MODULE_FOLDER]` prints the machine code V8's optimising tier made of the module's
// functions whose names hold NAME, as the decode benchmark runs on the photograph: Chromium has no
// disassembler of its own, so V8 writes its code to a jitdump file and objdump reads it. Names
// need a module linked with them (emcmake cmake ... -DCMAKE_EXE_LINKER_FLAGS=--profiling-funcs in
// a folder of its own); without, they read wasm-function[INDEX].
// Both decoders run the same program (bench/decode_rate.cpp) on the same pictures, five rounds of
// at least 0.4 s each, the median kept: the module's figure is that of V8's optimising tier, which
// takes the decoder over within the first round (Chromium with --js-flags=--no-liftoff gives the
// same medians), as on a page that shows many pictures.
import { execFileSync } from "node:child_process";
import { createRequire } from "node:module";
import { createServer } from "node:http";
import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

import { Root, Site, launchBrowser, openPage, serveSite, waitViewer } from "../tests/web/harness.mjs";

const Pictures = join(Root, "build/bench-pictures");
const Module = join(Root, "build-web/module");
const Native = join(Root, "build/bench/decode_rate");
const Samples = [["bphoto.gif", 1600 * 1200], ["bplasma.gif", 1024 * 768], ["b320.gif", 320 * 200],
                 ["b640x16.gif", 640 * 480], ["bflat16.gif", 1024 * 768]];
const Arguments = Samples.map(([name, pixels]) => `${name}:${pixels}`);

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

function parseRates(lines) {
  const rates = {};
  for (const line of lines) {
    const [name, rate] = line.trim().split(" ");
    if (name) rates[name] = Number(rate);
  }
  return rates;
}

// The decode benchmark's module on a page of its own, the pictures put in its file system.
async function serveBenchmark(module) {
  const page = `<!DOCTYPE html><meta charset="utf-8"><link rel="icon" href="data:,"><script>
var Module = { noInitialRun: true, print: (line) => (window.lines ||= []).push(line),
  async onRuntimeInitialized() {
    Module.FS.mkdir("/pictures");
    for (const name of ${JSON.stringify(Samples.map(([name]) => name))}) {
      const bytes = new Uint8Array(await (await fetch("pictures/" + name)).arrayBuffer());
      Module.FS.writeFile("/pictures/" + name, bytes);
    }
    window.ready = true;
  } };
</script><script src="decode_rate.js"></script>`;
  const server = createServer((request, response) => {
    const path = new URL(request.url, "http://x").pathname;
    if (path === "/") return response.end(page);
    const file = path.startsWith("/pictures/") ? join(Pictures, path.slice(10)) : join(module, path.slice(1));
    if (!existsSync(file)) {
      response.writeHead(404);
      return response.end();
    }
    const type = file.endsWith(".wasm") ? "application/wasm" : file.endsWith(".js") ? "text/javascript" : "image/gif";
    response.writeHead(200, { "Content-Type": type });
    response.end(readFileSync(file));
  });
  await new Promise((done) => server.listen(0, "127.0.0.1", done));
  return { server, base: `http://127.0.0.1:${server.address().port}/` };
}

async function wasmRates(browser, base) {
  const page = await browser.newPage();
  page.on("pageerror", (error) => console.log("decode page error: " + error.message));
  page.on("console", (message) => message.type() === "error" && console.log("decode page: " + message.text()));
  await page.goto(base);
  await page.waitForFunction("window.ready === true", { timeout: 60000 });
  await page.evaluate((args) => Module.callMain(["/pictures", ...args]), Arguments);
  const lines = await page.evaluate(() => window.lines);
  await page.close();
  return parseRates(lines);
}

function nativeRates() {
  return parseRates(execFileSync(Native, [Pictures, ...Arguments], { encoding: "utf8" }).split("\n"));
}

// With another build's module folder (old), its decoder runs in turn with this one's: before and
// after a change, both against the same native runs.
async function decodeBenchmark(browser, count, old) {
  const servers = [await serveBenchmark(Module)];
  if (old) servers.push(await serveBenchmark(old));
  const runs = { native: [], wasm: [], old: [] };
  for (let i = 0; i < count; ++i) {
    runs.native.push(nativeRates());
    runs.wasm.push(await wasmRates(browser, servers[0].base));
    if (old) runs.old.push(await wasmRates(browser, servers[1].base));
  }
  for (const { server } of servers) server.close();
  console.log(`decode, megapixels per second (median of ${count} runs, each the median of 5 rounds; min-max of the runs)`);
  console.log("picture           native                wasm                  wasm/native" +
              (old ? "  old wasm              old/native" : ""));
  for (const [name] of Samples) {
    const n = runs.native.map((r) => r[name]), w = runs.wasm.map((r) => r[name]), o = runs.old.map((r) => r[name]);
    const cell = (v) => `${median(v).toFixed(1)} (${Math.min(...v).toFixed(1)}-${Math.max(...v).toFixed(1)})`.padEnd(22);
    const before = old ? `  ${cell(o)}${(median(o) / median(n)).toFixed(2)}x` : "";
    console.log(`${name.padEnd(18)}${cell(n)}${cell(w)}${(median(w) / median(n)).toFixed(2)}x${before}`);
  }
}

async function rendererCpu(session) {
  const { processInfo } = await session.send("SystemInfo.getProcessInfo");
  return processInfo.filter((p) => p.type === "renderer").reduce((sum, p) => sum + p.cpuTime, 0);
}

// The page's CPU over 10 s once the run is waiting: at the picker for a key, or in a slide show's
// 30 s delay.
async function idleCpu(browser, base, what, query, ready) {
  const { page, errors } = await openPage(browser, base, query);
  await waitViewer(page, ready);
  await new Promise((done) => setTimeout(done, 500));
  const client = await page.createCDPSession();
  await client.send("Performance.enable");
  const browserSession = await browser.target().createCDPSession();
  const metrics = async () => (await client.send("Performance.getMetrics")).metrics;
  const metric = async (name) => (await metrics()).find((m) => m.name === name).value;
  const task0 = await metric("TaskDuration"), script0 = await metric("ScriptDuration");
  const cpu0 = await rendererCpu(browserSession);
  await new Promise((done) => setTimeout(done, 10000));
  const task1 = await metric("TaskDuration"), script1 = await metric("ScriptDuration");
  const cpu1 = await rendererCpu(browserSession);
  console.log(`idle 10 s ${what}: main-thread tasks ${((task1 - task0) * 1000).toFixed(1)} ms, script ` +
              `${((script1 - script0) * 1000).toFixed(1)} ms, renderer CPU ${((cpu1 - cpu0) * 1000).toFixed(1)} ms` +
              (errors.length ? ` (errors: ${errors.join("; ")})` : ""));
  await page.close();
}

async function timeToPicker(browser, base) {
  const times = [];
  for (let i = 0; i < 7; ++i) {
    const { page } = await openPage(browser, base, "?samples=1");
    await page.waitForFunction("window.viewer && window.viewer.screens >= 1", { polling: "raf", timeout: 60000 });
    times.push(await page.evaluate(() => performance.now()));
    await page.close();
  }
  console.log(`opening the page to the picker shown: median ${median(times).toFixed(0)} ms ` +
              `(min ${Math.min(...times).toFixed(0)}, max ${Math.max(...times).toFixed(0)}, 7 loads)`);
}

function pageSize() {
  const size = (name) => statSync(join(Site, name)).size;
  const script = size("viewer.js"), module = size("viewer.wasm");
  const page = ["index.html", "page.js", "page.css"].reduce((sum, name) => sum + size(name), 0);
  const samples = readdirSync(join(Site, "samples")).reduce((sum, name) => sum + size(join("samples", name)), 0);
  console.log(`page files: script ${script} + module ${module} = ${script + module} bytes ` +
              `(${((script + module) / 1048576).toFixed(2)} MB); page ${page} bytes; samples ${samples} bytes`);
}

// The code records of a jitdump file (the header's size at byte 8; each record an id, its size and
// a time stamp; a code load, id 0, then pid, tid, three addresses and an index, the name and the
// code): the name and bytes of each.
function jitCodes(bytes) {
  const codes = [];
  for (let at = bytes.readUInt32LE(8); at + 16 <= bytes.length;) {
    const id = bytes.readUInt32LE(at), size = bytes.readUInt32LE(at + 4);
    if (size === 0) break;
    if (id === 0) {
      const codeSize = Number(bytes.readBigUInt64LE(at + 40));
      const nameEnd = bytes.indexOf(0, at + 56);
      codes.push({ name: bytes.toString("latin1", at + 56, nameEnd), code: bytes.subarray(nameEnd + 1, nameEnd + 1 + codeSize) });
    }
    at += size;
  }
  return codes;
}

// Chromium of its own for the code dump, started in a fresh folder where its renderer writes the
// jitdump files (puppeteer from the page tests' modules).
async function printCode(name, module) {
  const require = createRequire(join(Root, "tests/web/package.json"));
  const puppeteer = (await import(require.resolve("puppeteer-core"))).default;
  const folder = mkdtempSync(join(tmpdir(), "viewer-jit-"));
  const start = process.cwd();
  process.chdir(folder);
  const browser = await puppeteer.launch({
    executablePath: execFileSync("sh", ["-c", "command -v chromium"], { encoding: "utf8" }).trim(), headless: true,
    args: ["--headless", "--disable-gpu", "--no-sandbox", `--user-data-dir=${join(folder, "profile")}`,
           "--js-flags=--perf-prof --no-liftoff"], ignoreDefaultArgs: ["--headless=new"] });
  process.chdir(start);
  const { server, base } = await serveBenchmark(module);
  try {
    const page = await browser.newPage();
    await page.goto(base);
    await page.waitForFunction("window.ready === true", { timeout: 60000 });
    await page.evaluate(() => Module.callMain(["/pictures", "bphoto.gif:1920000"]));
  } finally {
    server.close();
    await browser.close();
  }
  for (const file of readdirSync(folder).filter((f) => f.startsWith("jit-") && f.endsWith(".dump"))) {
    for (const { name: found, code } of jitCodes(readFileSync(join(folder, file)))) {
      if (!found.includes(name)) continue;
      const bin = join(folder, "code.bin");
      writeFileSync(bin, code);
      console.log(`${found}: ${code.length} bytes`);
      console.log(execFileSync("objdump", ["-D", "-b", "binary", "-mi386:x86-64", "-M", "intel", bin], { encoding: "utf8" })
        .split("\n").slice(7).join("\n"));
    }
  }
  rmSync(folder, { recursive: true, force: true });
}

if (process.argv[2] === "code") {
  await printCode(process.argv[3], process.argv[4] || Module);
  process.exit(0);
}

const { browser, close } = await launchBrowser();
const { server, base } = await serveSite();
try {
  const only = process.argv[2];
  if (!only || only === "size") pageSize();
  if (!only || only === "picker") await timeToPicker(browser, base);
  if (!only || only === "idle") {
    await idleCpu(browser, base, "at the picker", "?samples=1", "(v) => v.screens >= 1");
    await idleCpu(browser, base, "in a slide-show delay", "?samples=1&args=-k%20-w3000%20photo640.gif%20draw640.gif",
                  "(v) => v.trace.some((line) => line.startsWith('mode'))");
  }
  if (!only || only === "decode") await decodeBenchmark(browser, Number(process.argv[3] || 3), process.argv[4]);
} finally {
  server.close();
  await close();
}
