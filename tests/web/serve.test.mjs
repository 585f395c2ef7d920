// The browser view in a real browser: `cellbreak serve` driven through the
// system's Chromium by Playwright. It reads the page by its structure (elements,
// texts, attributes of the drawing), never by its pixels.
//
//   node serve.test.mjs CELLBREAK SCENES [SCREENSHOT.png]
//
// Exit 77 (skipped) when playwright-core or Chromium is missing.
import { spawn } from "node:child_process";
import { existsSync } from "node:fs";
import assert from "node:assert/strict";

const [program, scenes, screenshot] = process.argv.slice(2);
if (!program || !scenes) {
  console.error("usage: node serve.test.mjs CELLBREAK SCENES [SCREENSHOT.png]");
  process.exit(2);
}
let chromium;
try {
  ({ chromium } = await import("playwright-core"));
} catch {
  console.log("skipped: playwright-core is not installed (scripts/install-deps.sh --web)");
  process.exit(77);
}
const browserPath = ["/usr/bin/chromium", "/usr/bin/chromium-browser"].find(existsSync);
if (!browserPath) {
  console.log("skipped: no Chromium (scripts/install-deps.sh --web)");
  process.exit(77);
}

const server = spawn(program, ["serve", "--port", "0", "--scenes", scenes], { stdio: ["ignore", "pipe", "inherit"] });
const address = await new Promise((resolve, reject) => {
  let seen = "";
  server.stdout.on("data", (chunk) => {
    seen += chunk;
    const found = seen.match(/open (http:\/\/\S+)/);
    if (found) resolve(found[1]);
  });
  server.on("exit", (code) => reject(new Error(`cellbreak serve ended with ${code}: ${seen}`)));
  setTimeout(() => reject(new Error("cellbreak serve printed no address")), 10000);
});

const browser = await chromium.launch({ executablePath: browserPath, headless: true, args: ["--no-sandbox"] });
const timeout = 15000;
let failed = false;
try {
  const context = await browser.newContext({ viewport: { width: 1600, height: 1000 } });
  const tab = await context.newPage();
  await tab.goto(address);
  const scene = async (page, name) =>
    page.waitForSelector(`#view svg[data-scene="${name}"]`, { timeout });
  const pressButton = async (page, path) => {
    await page.click(`#view [data-press="${path}"] .ui-box`);
    await page.waitForSelector("#result[data-ok]", { timeout });
  };

  // The start screen and its PLAY button, pressable.
  await scene(tab, "Startkyn");
  const play = tab.locator('#view [data-press="/Canvas/PlayButton"]');
  assert.equal(await play.getAttribute("data-text"), "PLAY");
  assert.equal(await play.getAttribute("data-pressable"), "true");
  await pressButton(tab, "/Canvas/PlayButton");
  assert.equal(await tab.getAttribute("#result", "data-ok"), "true");
  await scene(tab, "Startkyn");

  // Running ten times faster, the day selector comes after 5 simulated seconds.
  await tab.click("#run10");
  await scene(tab, "cityselectionkyn");
  await tab.click("#pause");
  await tab.waitForSelector('body[data-speed="paused"]', { timeout });
  const loaded = (await tab.textContent("#trace")).match(/\[\s*([\d.]+)s\] scene cityselectionkyn/);
  assert.ok(loaded, "the trace shows the day selector's load");
  const time = Number(loaded[1]);
  assert.ok(time >= 5 && time < 5.1, `the day selector at ${time} s`);

  // On to the mode menu; a mode choice is written to the store, as the trace shows.
  await pressButton(tab, "/Canvas/NextButton");
  await tab.click("#run10");
  await scene(tab, "Main_Menukyn");
  await tab.click("#pause");
  await pressButton(tab, "/Canvas/ModeSelection/ModesButton");
  await tab.click("#runmax");
  await tab.waitForSelector('#view [data-press="/Canvas/LevelSelection/ModeButtons/Mode5"]', { timeout });
  await tab.click("#pause");
  await tab.waitForSelector('body[data-speed="paused"]', { timeout });
  await pressButton(tab, "/Canvas/LevelSelection/ModeButtons/Mode5");
  await tab.waitForFunction(() => document.querySelector("#trace").textContent.includes("store MyMode = 5"), null, {
    timeout,
  });
  await tab.waitForSelector('#view svg [data-key="MyMode"][data-value="5"]', { timeout });

  // Level 2 is covered by its shown lock: the drawing says so and pressing it is refused.
  const level2 = '#view [data-press="/Canvas/LevelSelection/PrisonLevels/Level02"]';
  await tab.waitForSelector('#view [data-object="/Canvas/LevelSelection/PrisonLevels/Level02/Lock"]', { timeout });
  assert.equal(await tab.getAttribute(level2, "data-pressable"), "false");
  await tab.evaluate(() => delete document.querySelector("#result").dataset.ok);
  await pressButton(tab, "/Canvas/LevelSelection/PrisonLevels/Level02");
  assert.equal(await tab.getAttribute("#result", "data-ok"), "false");
  const refusal = await tab.textContent("#result");
  assert.match(refusal, /^refused: \/Canvas\/LevelSelection\/PrisonLevels\/Level02: /);
  if (screenshot) await tab.screenshot({ path: screenshot });

  // A second tab plays a world of its own, from the start screen on a fresh store.
  const second = await context.newPage();
  await second.goto(address);
  await scene(second, "Startkyn");
  assert.notEqual(await second.getAttribute("body", "data-page"), await tab.getAttribute("body", "data-page"));
  assert.equal(await second.locator("#view svg [data-key]").count(), 0);
  await pressButton(second, "/Canvas/PlayButton");
  await second.click("#runmax");
  await scene(second, "cityselectionkyn");
  await second.click("#pause");
  // ... while the first stays where it was.
  await tab.click("#step");
  await scene(tab, "Main_Menukyn");
  assert.equal(await tab.locator('#view svg [data-key="MyMode"][data-value="5"]').count(), 1);
  console.log("web: the page plays, refuses, traces and keeps one world a tab");
} catch (error) {
  failed = true;
  console.error(error);
} finally {
  await browser.close();
  server.kill();
}
process.exit(failed ? 1 : 0);
