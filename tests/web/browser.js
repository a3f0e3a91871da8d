// Headless Chromium driven through its DevTools protocol over a pipe
// (--remote-debugging-pipe: NUL-separated JSON on file descriptors 3 and 4), and a
// static server for the site on the loopback address. Node's own modules only.
//
//   const { openBrowser } = require("./browser.js");
//   const browser = await openBrowser(siteFolder);
//   const page = await browser.newPage();      // console errors collected in page.errors
//   await page.go("/?capture=1&scene=0");
//   await page.waitFor("document.body.dataset.state == 'captured'", 60000);
//   await page.evaluate("...");  await page.key("Enter");  await page.click("#dialog-item-1");
//   await browser.close();
//
// CHROMIUM names the browser (else chromium, then chromium-browser, on the PATH).
// As root, Chromium runs only without its sandbox; anyone else keeps it.
"use strict";

const childProcess = require("child_process");
const fs = require("fs");
const http = require("http");
const os = require("os");
const path = require("path");

const kTypes = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm",
                 ".data": "application/octet-stream" };

function serve(folder) {
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, "http://x").pathname);
    const file = path.join(folder, name === "/" ? "index.html" : name);
    if (!file.startsWith(folder) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404);
      response.end();
      return;
    }
    response.writeHead(200, { "Content-Type": kTypes[path.extname(file)] || "application/octet-stream",
                              "Content-Length": fs.statSync(file).size });
    fs.createReadStream(file).pipe(response);
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}

function findChromium() {
  const names = process.env.CHROMIUM ? [process.env.CHROMIUM] : ["chromium", "chromium-browser"];
  for (const name of names) {
    if (name.includes("/")) { if (fs.existsSync(name)) return name; continue; }
    for (const dir of (process.env.PATH || "").split(":")) {
      const candidate = path.join(dir, name);
      if (fs.existsSync(candidate)) return candidate;
    }
  }
  return null;
}

async function openBrowser(siteFolder, options = {}) {
  const chromium = findChromium();
  if (!chromium) throw new Error("no chromium on the PATH (set CHROMIUM to its path)");
  const server = await serve(path.resolve(siteFolder));
  const origin = `http://127.0.0.1:${server.address().port}`;
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "show-chromium-"));
  const args = ["--headless=new", "--remote-debugging-pipe", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
                "--no-first-run", "--disable-background-networking", "--disable-component-update", "--disable-sync",
                "--mute-audio", `--user-data-dir=${profile}`, `--window-size=${options.width || 1024},${options.height || 768}`];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  args.push("about:blank");
  // A process group of its own, so that its helper processes go with it.
  const child = childProcess.spawn(chromium, args, { stdio: ["ignore", "ignore", "pipe", "pipe", "pipe"], detached: true });
  let stderr = "";
  child.stdio[2].on("data", (chunk) => { stderr = (stderr + chunk).slice(-4000); });
  const toBrowser = child.stdio[3];
  const fromBrowser = child.stdio[4];

  let nextId = 1;
  const waiting = new Map();
  const listeners = [];
  let buffered = "";
  fromBrowser.on("data", (chunk) => {
    buffered += chunk.toString("utf8");
    let end;
    while ((end = buffered.indexOf("\0")) >= 0) {
      const message = JSON.parse(buffered.slice(0, end));
      buffered = buffered.slice(end + 1);
      if (message.id && waiting.has(message.id)) {
        const { resolve, reject } = waiting.get(message.id);
        waiting.delete(message.id);
        if (message.error) reject(new Error(`${message.error.message} (${message.error.code})`));
        else resolve(message.result);
      } else if (message.method) {
        for (const listener of listeners) listener(message);
      }
    }
  });
  const exited = new Promise((resolve) => child.on("exit", resolve));
  exited.then(() => {
    for (const { reject } of waiting.values()) reject(new Error(`chromium exited: ${stderr.trim()}`));
    waiting.clear();
  });

  function send(method, params = {}, sessionId) {
    const id = nextId++;
    const message = { id, method, params };
    if (sessionId) message.sessionId = sessionId;
    return new Promise((resolve, reject) => {
      waiting.set(id, { resolve, reject });
      toBrowser.write(JSON.stringify(message) + "\0");
    });
  }

  async function newPage() {
    const { targetId } = await send("Target.createTarget", { url: "about:blank" });
    const { sessionId } = await send("Target.attachToTarget", { targetId, flatten: true });
    const page = { errors: [], warnings: [], sessionId };
    const call = (method, params) => send(method, params, sessionId);
    listeners.push((message) => {
      if (message.sessionId !== sessionId) return;
      const p = message.params;
      if (message.method === "Runtime.consoleAPICalled") {
        const text = p.args.map((a) => (a.value !== undefined ? String(a.value) : a.description || "")).join(" ");
        if (p.type === "error" || p.type === "assert") page.errors.push(`console.${p.type}: ${text}`);
        else if (p.type === "warning") page.warnings.push(text);
      } else if (message.method === "Runtime.exceptionThrown") {
        const d = p.exceptionDetails;
        page.errors.push(`exception: ${(d.exception && d.exception.description) || d.text}`);
      } else if (message.method === "Log.entryAdded") {
        if (p.entry.level === "error") page.errors.push(`${p.entry.source}: ${p.entry.text}`);
        else if (p.entry.level === "warning") page.warnings.push(`${p.entry.source}: ${p.entry.text}`);
      }
    });
    await call("Runtime.enable");
    await call("Log.enable");
    await call("Page.enable");
    page.call = call;
    page.close = () => send("Target.closeTarget", { targetId });
    page.go = (where) => call("Page.navigate", { url: origin + where });
    page.evaluate = async (expression) => {
      const result = await call("Runtime.evaluate", { expression, returnByValue: true, awaitPromise: true });
      if (result.exceptionDetails) throw new Error(`${expression}: ${result.exceptionDetails.text}`);
      return result.result.value;
    };
    page.waitFor = async (expression, timeoutMs) => {
      const until = Date.now() + timeoutMs;
      for (;;) {
        let value = false;
        try { value = await page.evaluate(expression); } catch (e) { /* the page is between documents */ }
        if (value) return value;
        if (Date.now() > until) throw new Error(`timed out after ${timeoutMs / 1000} s waiting for ${expression}`);
        await new Promise((resolve) => setTimeout(resolve, 100));
      }
    };
    // A key as a user presses it: down (with its text for Enter) and up.
    page.key = async (key) => {
      const codes = { Enter: 13, Escape: 27 };
      const base = { key, code: key, windowsVirtualKeyCode: codes[key], nativeVirtualKeyCode: codes[key] };
      await call("Input.dispatchKeyEvent", { type: "keyDown", ...base, ...(key === "Enter" ? { text: "\r" } : {}) });
      await call("Input.dispatchKeyEvent", { type: "keyUp", ...base });
    };
    // A click as a user makes it, at the middle of the element.
    page.click = async (selector) => {
      const box = await page.evaluate(`(() => { const r = document.querySelector(${JSON.stringify(selector)})` +
                                      `.getBoundingClientRect(); return [r.x + r.width / 2, r.y + r.height / 2]; })()`);
      for (const type of ["mousePressed", "mouseReleased"])
        await call("Input.dispatchMouseEvent", { type, x: box[0], y: box[1], button: "left", clickCount: 1 });
    };
    // The page as it shows now, as PNG bytes.
    page.screenshot = async () => Buffer.from((await call("Page.captureScreenshot", { format: "png" })).data, "base64");
    return page;
  }

  async function close() {
    try { await Promise.race([send("Browser.close"), new Promise((r) => setTimeout(r, 3000))]); } catch (e) { /* gone */ }
    if (child.exitCode === null) child.kill();
    await exited;
    server.close();
    // Helpers still writing their caches would fill the profile again behind its removal.
    try { process.kill(-child.pid, "SIGKILL"); } catch (e) { /* none left */ }
    await new Promise((resolve) => setTimeout(resolve, 200));
    try { fs.rmSync(profile, { recursive: true, force: true, maxRetries: 20, retryDelay: 100 }); } catch (e) { /* left in tmp */ }
  }

  return { newPage, close, origin };
}

module.exports = { openBrowser };
