// Frames from the page's capture mode in headless Chromium: for each SCENE:SECONDS:FPS
// it opens ?capture=SECONDS&fps=FPS&scene=SCENE, waits for the frame the page hands
// out (#frame, a PNG data URL) and writes it to OUT/web-SCENE.png. Console errors
// fail the run. Prints how long each frame took to make (a report, not a limit).
//
//   node capture.js SITE_FOLDER OUT SCENE:SECONDS:FPS...
"use strict";

const fs = require("fs");
const path = require("path");
const { openBrowser } = require("./browser.js");

const [site, out, ...moments] = process.argv.slice(2);
if (!site || !fs.existsSync(path.join(site, "demo.wasm"))) {
  console.log(`no site in ${site} (scripts/build-web.sh --site makes it)`);
  process.exit(77);
}

(async () => {
  fs.mkdirSync(out, { recursive: true });
  const browser = await openBrowser(site);
  let failed = 0;
  try {
    for (const moment of moments) {
      const [scene, seconds, fps] = moment.split(":");
      const page = await browser.newPage();
      const started = Date.now();
      await page.go(`/?capture=${seconds}&fps=${fps}&scene=${scene}`);
      await page.waitFor("['captured', 'failed'].includes(document.body.dataset.state)", 240000);
      const url = await page.evaluate("document.getElementById('frame').src");
      const label = await page.evaluate("document.getElementById('frame').title");
      const problems = page.errors.slice();
      if (!url.startsWith("data:image/png;base64,")) problems.push(`no frame: ${await page.evaluate("document.body.dataset.state")}`);
      else fs.writeFileSync(path.join(out, `web-${scene}.png`), Buffer.from(url.split(",")[1], "base64"));
      console.log(`${problems.length ? "FAILED" : "ok"}: scene ${scene} at ${seconds} s (${fps} fps): ${label}, ` +
                  `${((Date.now() - started) / 1000).toFixed(1)} s in the browser`);
      for (const problem of problems) console.log(`  ${problem}`);
      if (problems.length) ++failed;
      await page.close();
    }
  } finally {
    await browser.close();
  }
  process.exit(failed ? 1 : 0);
})().catch((error) => {
  console.log(`FAILED: ${error.message}`);
  process.exit(1);
});
