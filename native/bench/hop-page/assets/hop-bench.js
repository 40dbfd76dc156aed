// The page's end of the hop bench: times request/answer pairs between this
// world and the isolated one (hop-relay.js), each answered inside the
// request's dispatch, so one pair is CPU only, no native round trip. Reports
// one line per transport, the median over the rounds of microseconds per pair,
// then "DONE".
const report = (line) => window.webkit.messageHandlers.report.postMessage(line);
const message = JSON.stringify({ id: 1, cmd: "greet", args: { name: "bench" } });
const pairs = 50000;
const rounds = 5;
let answered = 0;
let nextTag = 1;

const channel = document.createTextNode("");
window.dispatchEvent(new MouseEvent("hop_channel", { relatedTarget: channel }));
const request = new CustomEvent("hop_request");
const count = (event) => {
  if (typeof event.detail === "string") answered++;
};
channel.addEventListener("hop_reply", count);
window.addEventListener("hop_window_reply", count);
window.addEventListener("hop_same_world_request", (event) => {
  const tag = event.detail.slice(0, event.detail.indexOf(":"));
  window.dispatchEvent(new CustomEvent("hop_same_world_reply", { detail: `${tag}:answer` }));
});
window.addEventListener("hop_same_world_reply", count);

const transports = {
  // The bridge's former transport: a fresh event on the window each way.
  window: () => window.dispatchEvent(new CustomEvent("hop_window_request", { detail: `t${nextTag++}:${message}` })),
  // The bridge's transport: one reused event each way on a private node.
  channel: () => {
    request.initCustomEvent("hop_request", false, false, `t${nextTag++}:${message}`);
    channel.dispatchEvent(request);
  },
  // Both ends in this world: what a DOM event pair costs without a second world.
  "same-world": () =>
    window.dispatchEvent(new CustomEvent("hop_same_world_request", { detail: `t${nextTag++}:${message}` })),
};

async function run() {
  await new Promise((r) => setTimeout(r, 200));
  const times = {};
  for (let round = 0; round < rounds; round++) {
    for (const [name, hop] of Object.entries(transports)) {
      answered = 0;
      const start = performance.now();
      for (let i = 0; i < pairs; i++) hop();
      const ms = performance.now() - start;
      if (answered !== pairs) await report(`FAIL ${name}: ${answered} of ${pairs} answered`);
      (times[name] ||= []).push((ms * 1000) / pairs);
      await new Promise((r) => setTimeout(r, 0));
    }
  }
  for (const [name, us] of Object.entries(times)) {
    us.sort((a, b) => a - b);
    await report(`hop ${name} pairs=${pairs} rounds=${rounds} median_us=${us[rounds >> 1].toFixed(2)} min_us=${us[0].toFixed(2)}`);
  }
  await report("DONE");
}

run().catch((e) => report(`FAIL ${e}`).then(() => report("DONE")));
