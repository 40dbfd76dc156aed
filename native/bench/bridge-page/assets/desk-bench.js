// The desk's side of the bridge bench: `greet` through the page's own bridge,
// exactly as a page of the desk calls a native command.
import { GREETING, NAME, measure } from "./round-trips.js";

const { invoke } = window.__ZUVO_INTERNALS__;
const report = (line) => invoke("__bench_report", { line });

invoke("__bench_config")
  .then((settings) => measure(() => invoke("greet", { name: NAME }), GREETING, settings, report))
  .catch((e) => report(`FAIL ${e}`).then(() => report("DONE")));
