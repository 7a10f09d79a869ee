#include "page/PageStyle.h"

// Every colour a mark of the timeline is drawn in stands at least 3:1
// against the plot and every band under it, in either scheme; text at least
// 4.5:1 against the page. The dark scheme is the screen's: paper is always
// the light one.
const char kPageStyle[] = R"css(
:root { color-scheme: light dark;
  --page: #ffffff; --ink: #1d232a; --muted: #4f5963; --rule: #d3d9df; --link: #1a4f9c;
  --pass: #176b36; --fail: #b3261e; --not-measured: #6f5300;
  --pass-banner: #e6f4ea; --fail-banner: #fdecea;
  --plot: #ffffff; --frame: #5d6874; --grid: #757e87; --axis-text: #39424b;
  --target-fill: #e9f5ec; --target-edge: #1d7a3c; --range-fill: #eef0f3; --range-edge: #5d6874;
  --momentary: #3f6fae; --momentary-fill: #e4edf8; --short-term: #1a3f7a; --short-term-fill: #d9e4f4;
  --integrated: #a85200; --limit: #8442ad; --peak: #c0262b; --join: #2b3138; --outside: #dfe3e8; }
@media screen and (prefers-color-scheme: dark) {
  :root { --page: #0f1216; --ink: #e3e8ed; --muted: #a9b3bd; --rule: #323a43; --link: #8cbcff;
    --pass: #5fd38d; --fail: #ff8a80; --not-measured: #e2c14a;
    --pass-banner: #12301d; --fail-banner: #3a1715;
    --plot: #15191e; --frame: #a2adb9; --grid: #7f8a96; --axis-text: #c9d1d9;
    --target-fill: #16301e; --target-edge: #4cc574; --range-fill: #22272e; --range-edge: #a2adb9;
    --momentary: #6aa6e8; --momentary-fill: #1b2838; --short-term: #c4dcff; --short-term-fill: #223450;
    --integrated: #f2a24c; --limit: #c79bf0; --peak: #ff6e6e; --join: #dde3e9; --outside: #2a3038; }
}
* { box-sizing: border-box; }
body { font: 15px/1.45 system-ui, "DejaVu Sans", sans-serif; color: var(--ink); background: var(--page);
       margin: 0 auto; max-width: 1100px; padding: 20px; }
a { color: var(--link); }
h1 { font-size: 24px; margin: 0 0 6px; overflow-wrap: anywhere; }
h2 { font-size: 18px; margin: 0 0 4px; overflow-wrap: anywhere; }
.kind, .target, .path, .about, .ordinal, .failing .kind { color: var(--muted); }
.ordinal { margin: 0; font-size: 13px; }
.path, .about { margin: 0 0 8px; overflow-wrap: anywhere; font-size: 13px; }
.note { margin: 0 0 8px; font-size: 13px; }
td .note { color: var(--muted); white-space: nowrap; }
.left-out { color: var(--not-measured); font-weight: 600; margin: 0 0 8px; }
.banner { margin: 10px 0; padding: 10px 14px; border-radius: 6px; border: 2px solid; font-size: 17px; }
.banner strong { font-size: 20px; margin-right: 8px; letter-spacing: 0.04em; }
.banner.pass { color: var(--pass); background: var(--pass-banner); }
.banner.fail { color: var(--fail); background: var(--fail-banner); }
.pass .outcome, .outcome.pass, li.pass .mark { color: var(--pass); font-weight: 600; }
.fail .outcome, .outcome.fail, li.fail .mark { color: var(--fail); font-weight: 600; }
.not-measured .outcome, .outcome.not-measured { color: var(--not-measured); font-weight: 600; }
.failing ol, .stale ol { margin: 4px 0 14px; padding-left: 1.6em; }
.failing li, .stale li { overflow-wrap: anywhere; margin: 2px 0; }
.failing .why, .stale .why { color: var(--muted); }
table { border-collapse: collapse; margin: 10px 0; }
th, td { padding: 3px 10px; text-align: left; border-bottom: 1px solid var(--rule); vertical-align: top; }
.listing { width: 100%; table-layout: fixed; }
.listing col.figure { width: 7.2em; }
.listing col.number { width: 3em; }
.summary col.verdict { width: 15em; }
.listing td.name { overflow-wrap: anywhere; word-break: break-all; }
.listing td[data-label], .overs td { text-align: right; white-space: nowrap; font-variant-numeric: tabular-nums; }
.listing th.figure { text-align: right; }
.summary td.verdict { overflow-wrap: anywhere; }
.members { font-size: 14px; }
.members td.left-out { font-weight: normal; }
section.file, section.set { border-top: 2px solid var(--rule); padding-top: 14px; margin-top: 22px; }
section.set { border-top: 4px double var(--rule); }
.verdict { margin: 4px 0; }
.criteria { list-style: none; padding: 0; margin: 4px 0 10px; }
.criteria li { margin: 2px 0; overflow-wrap: anywhere; }
.criteria .mark { display: inline-block; width: 1.4em; font-weight: 700; }
.criteria .label { font-weight: 600; }
.tags-title { font-size: 15px; margin: 10px 0 2px; }
li.unchecked .mark { color: var(--muted); }
.hidden { position: absolute; width: 1px; height: 1px; overflow: hidden; clip: rect(0 0 0 0); white-space: nowrap; }
figure { margin: 8px 0; }
dl { display: flex; flex-wrap: wrap; gap: 2px 22px; margin: 8px 0; font-size: 14px; }
dl div { display: flex; gap: 6px; min-width: 0; }
dt { color: var(--muted); flex: none; }
dd { margin: 0; font-variant-numeric: tabular-nums; min-width: 0; overflow-wrap: anywhere; }
.overs { font-size: 14px; }
.overs caption { text-align: left; color: var(--muted); padding-bottom: 2px; }
svg.timeline { width: 100%; height: auto; display: block; }
svg .plot { fill: var(--plot); }
svg .frame { fill: none; stroke: var(--frame); }
svg line, svg polyline, svg polygon, svg .frame { vector-effect: non-scaling-stroke; }
svg .level-tick, svg .time-tick { stroke: var(--grid); stroke-width: 0.6px; stroke-dasharray: 2 4; }
svg text { font: 13px system-ui, "DejaVu Sans", sans-serif; fill: var(--axis-text); }
svg .target-band { fill: var(--target-fill); }
svg .target-edge { stroke: var(--target-edge); stroke-width: 2px; shape-rendering: crispEdges; }
svg .range-band { fill: var(--range-fill); }
svg .range-edge { stroke: var(--range-edge); stroke-width: 1px; stroke-dasharray: 6 4; }
svg .momentary { fill: none; stroke: var(--momentary); stroke-width: 1px; }
svg .short-term { fill: none; stroke: var(--short-term); stroke-width: 1.8px; }
svg .momentary-band { fill: var(--momentary-fill); stroke: var(--momentary); stroke-width: 0.5px; }
svg .short-term-band { fill: var(--short-term-fill); stroke: var(--short-term); stroke-width: 0.5px; }
svg .integrated { stroke: var(--integrated); stroke-width: 1.8px; stroke-dasharray: 7 4; }
svg .short-term-limit { stroke: var(--limit); stroke-width: 1.5px; stroke-dasharray: 2 3; }
svg .peak-marks rect { fill: var(--peak); }
svg .join { stroke: var(--join); stroke-width: 1.5px; stroke-dasharray: 5 3; }
svg .outside { fill: var(--outside); }
svg .range-limit { stroke: var(--join); stroke-width: 2px; }
svg .timecode-label { fill: var(--muted); }
.legend { list-style: none; padding: 0; margin: 6px 0 0; font-size: 13px; color: var(--muted); }
.legend li { display: inline-block; margin-right: 16px; }
.legend i { display: inline-block; width: 18px; height: 10px; margin-right: 5px; vertical-align: middle; }
.legend .momentary { border-top: 2px solid var(--momentary); height: 0; }
.legend .short-term { border-top: 3px solid var(--short-term); height: 0; }
.legend .integrated { border-top: 2px dashed var(--integrated); height: 0; }
.legend .short-term-limit { border-top: 2px dotted var(--limit); height: 0; }
.legend .target { background: var(--target-fill); border: 2px solid var(--target-edge); border-width: 2px 0; }
.legend .range { background: var(--range-fill); border: 1px dashed var(--range-edge); border-width: 1px 0; }
.legend .peak-marks { background: var(--peak); height: 6px; }
.legend .join { border-left: 2px dashed var(--join); width: 0; height: 14px; margin-left: 8px; margin-right: 13px; }
.legend .outside { background: var(--outside); border-left: 2px solid var(--join); }
.note { color: var(--muted); margin: 2px 0; font-size: 14px; }
h2 .programme { color: var(--muted); font-weight: normal; }
.tracks { font-size: 13px; }
.tracks caption { text-align: left; color: var(--muted); padding-bottom: 2px; }
.tracks td { overflow-wrap: anywhere; }
.tracks tr.unmeasured { color: var(--muted); }
.overs td { white-space: normal; }
.overs .timecode { white-space: nowrap; color: var(--muted); }
footer { margin-top: 28px; color: var(--muted); font-size: 12px; border-top: 1px solid var(--rule); }
.provenance { padding-left: 1.2em; }
.provenance li { overflow-wrap: anywhere; }
@media (max-width: 900px) {
  svg text { font-size: 18px; }
}
@media (max-width: 600px) {
  body { padding: 12px; }
  svg text { font-size: 28px; }
  svg .minor, svg .axis-title { display: none; }
  .listing, .listing tbody { display: block; width: auto; }
  .listing thead, .listing colgroup { display: none; }
  .listing tr { display: flex; flex-wrap: wrap; column-gap: 1.4em; border: 1px solid var(--rule);
    border-radius: 6px; padding: 6px 10px; margin: 8px 0; }
  .listing td { display: block; border: 0; padding: 1px 0; text-align: left; }
  .listing td.name, .listing td.verdict { flex: 1 0 100%; min-width: 0; }
  .members td.number { flex: 0 0 1.6em; }
  .members td.name { flex: 1 0 calc(100% - 3.2em); }
  .members td.from, .members td.left-out { margin-left: 3em; }
  .listing td[data-label] { text-align: left; }
  .tracks, .tracks tbody { display: block; }
  .tracks thead { display: none; }
  .tracks tr { display: flex; flex-wrap: wrap; column-gap: 1em; padding: 4px 0; border-bottom: 1px solid var(--rule); }
  .tracks td { border: 0; padding: 0; }
  .tracks td[data-label]::before { content: attr(data-label) " "; color: var(--muted); }
  .tracks td:empty { display: none; }
  .tracks caption { display: block; }
  .listing td[data-label]::before { content: attr(data-label) " "; color: var(--muted); }
}
@media print {
  :root { color-scheme: light; }
  * { print-color-adjust: exact; -webkit-print-color-adjust: exact; }
  body { max-width: none; padding: 0; font-size: 11pt; }
  h1, h2, caption, .failing h2, .stale h2 { break-after: avoid; page-break-after: avoid; }
  section.file, section.set, section .head { break-inside: avoid; page-break-inside: avoid; }
  .listing tr, .criteria li, caption, .overs tr, .failing li, .stale li, .provenance li { break-inside: avoid; }
  thead { display: table-header-group; break-after: avoid; page-break-after: avoid; }
  a { color: inherit; text-decoration: none; }
  svg text { font-size: 13px; }
}
)css";
