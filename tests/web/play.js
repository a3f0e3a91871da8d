// The page in headless Chromium as a user meets it: the start-up dialog with its
// keys and buttons, the show started by Run in fullscreen with its sound on Web
// Audio (or silent without it), the title line, Escape ending it, and a console
// free of errors throughout. The longest case plays 10 s; it reports (asserting
// nothing about speed) the site's download size, the time from Run to the loading
// picture and to the first frame, and the frame rate here.
//
//   node play.js SITE_FOLDER      exit 0 when every case holds, 77 when there is no site
"use strict";

const fs = require("fs");
const path = require("path");
const { openBrowser } = require("./browser.js");

const site = process.argv[2];
if (!site || !fs.existsSync(path.join(site, "demo.wasm"))) {
  console.log(`no site in ${site} (scripts/build-web.sh --site makes it)`);
  process.exit(77);
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const state = (page) => page.evaluate("document.body.dataset.state");

// How each case answers the dialog, what it expects, and how long it plays.
const cases = [
  { name: "Enter runs at 640x480 with music, 10 s, Escape ends", answer: ["key", "Enter"], seconds: 10,
    canvas: [640, 480], music: true, report: true },
  { name: "Run clicked with 800x600 and music off", before: ["#dialog-item-1002", "#dialog-item-1007"],
    answer: ["click", "#dialog-item-1"], seconds: 3, canvas: [800, 600], music: false },
  { name: "without Web Audio the show plays in silence on the page's clock", noAudio: true,
    answer: ["click", "#dialog-item-1"], seconds: 3, canvas: [640, 480], music: false, silent: true },
  { name: "a browser without WebGL 2 is told so", noWebGL2: true },
  { name: "Escape in the dialog quits", answer: ["key", "Escape"], quits: true },
  { name: "Quit clicked", answer: ["click", "#dialog-item-2"], quits: true },
];

function siteSize() {
  let bytes = 0;
  for (const name of fs.readdirSync(site)) bytes += fs.statSync(path.join(site, name)).size;
  return bytes;
}

async function runCase(browser, c) {
  const problems = [];
  const expect = (ok, what) => { if (!ok) problems.push(what); };
  const page = await browser.newPage();
  if (c.noAudio)
    await page.call("Page.addScriptToEvaluateOnNewDocument",
                    { source: "delete window.AudioContext; delete window.webkitAudioContext;" });
  if (c.noWebGL2)
    await page.call("Page.addScriptToEvaluateOnNewDocument", { source:
      "const get = HTMLCanvasElement.prototype.getContext; HTMLCanvasElement.prototype.getContext = " +
      "function (kind, ...rest) { return kind == 'webgl2' ? null : get.call(this, kind, ...rest); };" });
  await page.go("/");
  await page.waitFor("['dialog', 'failed'].includes(document.body.dataset.state)", 60000);
  if (c.noWebGL2) {
    expect(await state(page) === "failed", `the page went on to ${await state(page)}`);
    const message = await page.evaluate("document.getElementById('message').hidden ? '' : " +
                                        "document.getElementById('message').textContent");
    expect(/WebGL 2/.test(message), `no word of WebGL 2 on the page: "${message}"`);
    expect(await page.evaluate("typeof Module.calledRun") === "undefined", "the program was loaded all the same");
    await page.close();
    return problems.concat(page.errors.map((e) => `console: ${e}`));
  }
  expect(await state(page) === "dialog", "the dialog did not open");
  const progress = await page.evaluate("[document.getElementById('progress').value, " +
                                       "document.getElementById('progress').max]");
  expect(progress[1] > 1e6 && progress[0] === progress[1],
         `the progress bar did not follow the data pack to its end: ${progress.join(" of ")}`);
  expect(await page.evaluate("document.getElementById('dialog-item-1003').checked && " +
                             "document.getElementById('dialog-item-1006').checked"),
         "the dialog does not start at 640x480 with music on");
  for (const selector of c.before || []) await page.click(selector);
  if (c.answer[0] === "key") await page.key(c.answer[1]);
  else await page.click(c.answer[1]);

  if (c.quits) {
    await page.waitFor("['ended', 'failed'].includes(document.body.dataset.state)", 10000);
    expect(await page.evaluate("showStats.exitStatus") === 0, "Quit did not end with status 0");
    expect(await page.evaluate("document.getElementById('dialog').hidden"), "the dialog stays up after Quit");
    expect(await page.evaluate("showStats.presented") === 0, "a frame was drawn after Quit");
  } else {
    await page.waitFor("document.body.dataset.state != 'loading'", 60000);
    expect(await state(page) === "playing", `the show did not start: ${await state(page)}`);
    const startedAt = Date.now();
    await sleep(c.seconds * 1000);
    const seen = await page.evaluate(`({
      state: document.body.dataset.state, title: document.getElementById("title").textContent,
      canvas: [document.getElementById("canvas").width, document.getElementById("canvas").height],
      fullscreen: document.fullscreenElement ? document.fullscreenElement.id : null,
      audio: Module.audio ? Module.audio.state : null, decoded: !!Module.audioSource,
      soundtrack: Module.audioBuffer ? Module.audioBuffer.duration : 0,
      looping: Module.audioSource ? Module.audioSource.loop : false, stats: showStats })`);
    const played = (Date.now() - startedAt) / 1000;
    expect(seen.state === "playing", `the show stopped: ${seen.state}`);
    expect(seen.canvas.join("x") === c.canvas.join("x"), `the canvas is ${seen.canvas.join("x")}`);
    expect(seen.fullscreen === "canvas", "the canvas is not fullscreen");
    const time = /Time:(\S+)/.exec(seen.title);
    expect(time && Number(time[1]) > played / 2 && Number(time[1]) < played + 2,
           `the title's time does not follow the clock: "${seen.title.trim()}" after ${played} s`);
    expect(seen.decoded === c.music, c.music ? "the soundtrack is not playing" : "a soundtrack plays");
    if (c.music) {
      // Decoded whole (it covers the show's 314 s) and played once.
      expect(seen.soundtrack >= 314, `the decoded soundtrack lasts ${seen.soundtrack} s`);
      expect(!seen.looping, "the soundtrack loops");
    }
    const saidSilent = page.warnings.some((w) => /plays silently/.test(w));
    expect(saidSilent === !!c.silent, c.silent ? "the silent fallback was not said" : "the sound output fell silent");
    if (c.report) {
      const s = seen.stats;
      const frames = s.presented - 2;
      console.log(`report: site ${(siteSize() / 1048576).toFixed(2)} MB to download`);
      console.log(`report: from Run to the loading picture ${(s.loadingPictureAt - s.runAt).toFixed(0)} ms, ` +
                  `to the first frame of the show ${(s.firstFrameAt - s.runAt).toFixed(0)} ms ` +
                  `(page opened to dialog ${(s.runtimeReady - s.pageStart).toFixed(0)} ms); longest animation ` +
                  `frame while loading ${s.longestLoadingFrame.toFixed(0)} ms; the decoded soundtrack joined ` +
                  `its clock ${s.soundJoinedAfter === null ? "never" : (1000 * s.soundJoinedAfter).toFixed(0) + " ms"} after play began`);
      console.log(`report: ${(frames / ((s.lastPresentAt - s.firstFrameAt) / 1000)).toFixed(1)} frames a second ` +
                  `over ${((s.lastPresentAt - s.firstFrameAt) / 1000).toFixed(1)} s at ${c.canvas.join("x")} ` +
                  `(the title says "${seen.title.trim()}")`);
    }
    await page.key("Escape");
    await page.waitFor("['ended', 'failed'].includes(document.body.dataset.state)", 10000);
    expect(await page.evaluate("showStats.exitStatus") === 0, "Escape did not end the show with status 0");
    expect(await page.evaluate("!Module.audioSource"), "the sound plays on after the end");
  }
  for (const error of page.errors) problems.push(`console: ${error}`);
  await page.close();
  return problems;
}

(async () => {
  const browser = await openBrowser(site);
  let failed = 0;
  try {
    for (const c of cases) {
      const problems = await runCase(browser, c);
      console.log(`${problems.length ? "FAILED" : "ok"}: ${c.name}`);
      for (const problem of problems) console.log(`  ${problem}`);
      if (problems.length) ++failed;
    }
  } finally {
    await browser.close();
  }
  process.exit(failed ? 1 : 0);
})().catch((error) => {
  console.log(`FAILED: ${error.message}`);
  process.exit(1);
});
