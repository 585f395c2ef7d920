/*
 * Holds the browser view as one HTML text with its style and script, and hands it out by
 * reference. On loading, the script opens a page on the server, fills the scene list, subscribes
 * to the trace stream and draws the first state; the page id it received is part of each later
 * page address. Commands, steps and changes of speed are POST requests, each followed by a refresh
 * of the drawing, state, tree and store. While the game runs, a timer repeats the refresh every
 * 250 ms. Leaving the page sends a beacon that closes the game.
 */
#include "runner/WebPage.h"

namespace cb {

namespace {

// Every request carries the token the address gave (a header; the event stream,
// which cannot set one, in its query). Texts from the game are set as text, never
// as markup; the drawing is the server's own SVG, whose texts it escapes.
constexpr const char* kPage = R"HTML(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<title>cellbreak</title>
<style>
body { font-family: sans-serif; margin: 0; background: #e9ecef; color: #222; }
header { display: flex; flex-wrap: wrap; gap: 6px; align-items: center; padding: 8px 12px; background: #263238; color: #fff; }
header h1 { font-size: 18px; margin: 0 12px 0 0; }
button, select, input { font-size: 13px; padding: 4px 8px; }
#status { margin-left: auto; font-size: 13px; }
main { display: flex; gap: 10px; padding: 10px; align-items: flex-start; }
#view { background: #fff; border: 1px solid #aaa; flex: 1 1 auto; min-width: 600px; }
#view svg { display: block; width: 100%; height: auto; }
aside { flex: 0 0 360px; display: flex; flex-direction: column; gap: 8px; min-width: 0; }
section { background: #fff; border: 1px solid #aaa; padding: 6px; }
section h2 { font-size: 13px; margin: 0 0 4px 0; }
pre { margin: 0; font-size: 11px; max-height: 220px; overflow: auto; white-space: pre-wrap; }
#trace { max-height: 320px; }
#result.refused { color: #b71c1c; }
#result.ok { color: #2e7d32; }
#console { display: flex; gap: 6px; padding: 0 10px 10px 10px; }
#line { flex: 1; font-family: monospace; }
</style>
</head>
<body>
<header>
  <h1>cellbreak</h1>
  <button id="run1" title="run in real time">Run ×1</button>
  <button id="run10" title="run ten times faster">Run ×10</button>
  <button id="runmax" title="run as fast as possible">Run max</button>
  <button id="pause">Pause</button>
  <button id="step" title="one frame">Step</button>
  <select id="scenes" aria-label="scene"></select>
  <button id="load">Load scene</button>
  <span id="status">connecting</span>
</header>
<form id="console">
  <input id="line" autocomplete="off" placeholder="a console command: press /Canvas/PlayButton, expect scene Startkyn, help">
  <button type="submit">Send</button>
</form>
<main>
  <div id="view"></div>
  <aside>
    <section><h2>Result</h2><pre id="result"></pre></section>
    <section><h2>Trace</h2><pre id="trace"></pre></section>
    <section><h2>Object <small>(click a thing on the map)</small></h2><pre id="show"></pre></section>
    <section><h2>Scene tree</h2><pre id="tree"></pre></section>
    <section><h2>Store</h2><pre id="store"></pre></section>
  </aside>
</main>
<script>
"use strict";
const token = new URLSearchParams(location.search).get("token") || "";
let page = null;
let speed = "paused";

async function api(method, path, body) {
  const response = await fetch(path, {
    method, body, headers: { "X-Cellbreak-Token": token, "Content-Type": "text/plain" } });
  if (!response.ok) throw new Error(response.status + " " + (await response.text()));
  return response;
}
const quote = (arg) => /^[^\s"#\\]+$/.test(arg) ? arg : '"' + arg.replace(/[\\"]/g, (c) => "\\" + c) + '"';

function showResult(r) {
  const el = document.getElementById("result");
  el.textContent = r.ok ? "ok" : r.message;
  el.className = r.ok ? "ok" : "refused";
  el.dataset.ok = r.ok ? "true" : "false";
}

async function command(line, quiet) {
  const r = await (await api("POST", `/api/pages/${page}/command`, line)).json();
  if (!quiet) showResult(r);
  await refresh();
  return r;
}

async function inspect(line, target) {
  const r = await (await api("POST", `/api/pages/${page}/command`, line)).json();
  document.getElementById(target).textContent = r.ok ? r.output.join("\n") : r.message;
}

async function refresh() {
  const svg = await (await api("GET", `/api/pages/${page}/view`)).text();
  document.getElementById("view").innerHTML = svg;
  const state = await (await api("GET", `/api/pages/${page}/state`)).json();
  speed = state.speed;
  document.getElementById("status").textContent =
    `${state.scene} · ${state.time.toFixed(2)} s · frame ${state.frame} · ${speed === "paused" ? "paused" : "running ×" + speed}`;
  document.body.dataset.scene = state.scene;
  document.body.dataset.speed = speed;
  await inspect("tree", "tree");
  await inspect("store", "store");
}

async function setSpeed(to) {
  await api("POST", `/api/pages/${page}/speed?to=${to}`);
  await refresh();
}

document.getElementById("view").addEventListener("click", (event) => {
  const press = event.target.closest("[data-press]");
  if (press) { command("press " + quote(press.dataset.press)); return; }
  const thing = event.target.closest("[data-object]");
  if (thing) inspect("show " + quote(thing.dataset.object), "show");
});
document.getElementById("run1").onclick = () => setSpeed("1");
document.getElementById("run10").onclick = () => setSpeed("10");
document.getElementById("runmax").onclick = () => setSpeed("max");
document.getElementById("pause").onclick = () => setSpeed("pause");
document.getElementById("step").onclick = async () => {
  showResult(await (await api("POST", `/api/pages/${page}/step`)).json());
  await refresh();
};
document.getElementById("load").onclick = () => command("scene " + quote(document.getElementById("scenes").value));
document.getElementById("console").addEventListener("submit", async (event) => {
  event.preventDefault();
  const input = document.getElementById("line");
  const r = await command(input.value);
  if (r.output.length) document.getElementById("result").textContent += "\n" + r.output.join("\n");
  input.value = "";
});

async function start() {
  page = (await (await api("POST", "/api/pages")).json()).page;
  document.body.dataset.page = page;
  const scenes = (await (await api("GET", "/api/scenes")).json()).scenes;
  const select = document.getElementById("scenes");
  for (const name of scenes) select.add(new Option(name, name));
  const trace = document.getElementById("trace");
  const events = new EventSource(`/api/pages/${page}/events?token=${encodeURIComponent(token)}`);
  events.onmessage = (event) => {
    trace.textContent += event.data + "\n";
    if (trace.textContent.length > 200000) trace.textContent = trace.textContent.slice(-100000);
    trace.scrollTop = trace.scrollHeight;
  };
  window.addEventListener("pagehide", () =>
    navigator.sendBeacon(`/api/pages/${page}/close?token=${encodeURIComponent(token)}`));
  await refresh();
  setInterval(() => { if (speed !== "paused") refresh().catch(() => {}); }, 250);
}
start().catch((error) => { document.getElementById("status").textContent = "error: " + error.message; });
</script>
</body>
</html>
)HTML";

}  // namespace

// The script and the server's routes must change together, since the script reads the JSON answers
// by field name. The speed names differ by direction: a request asks for "pause", while the state
// reports "paused", the word the timer compares with. Arguments from the drawing are quoted before
// they enter a command line, so /Canvas/Play Button travels inside quotes and stays one argument,
// while /Canvas/PlayButton goes bare. The trace box is cut to its last 100000 characters once it
// passes 200000, which bounds what a long run keeps in the browser.
const std::string& WebPageHtml() {
  // Built on the first call and kept until the program ends, so callers may hold the reference.
  // C++ makes this construction happen once even when several request threads arrive together, and
  // afterwards the text is only read. The raw literal lets the page use quotes and backslashes as
  // they are, but it ends at the first closing bracket followed by HTML and a quote, so the page
  // must not contain that sequence.
  static const std::string page = kPage;
  return page;
}

}  // namespace cb
