// Times round trips of one call, the same way in the desk's bench page and in
// the floor's: `call()` sends one message and returns a promise that settles
// with its answer. Reports one line per run through `report`, then "DONE"; a
// failure is reported as "FAIL …".
//
// The clock: WebKit floors performance.now() to whole milliseconds unless the
// page is cross-origin isolated (then to 20 µs), and the desk's page cannot be
// (it is served with no extra headers). A round trip takes well under a
// millisecond, so each one is timed from a tick edge, and its end is read to
// the microsecond by counting the clock polls left until the next edge, at a
// poll cost measured over whole ticks before and after the run.
// https://github.com/WebKit/WebKit/blob/main/Source/WebCore/page/Performance.cpp

export const NAME = "bench";
export const GREETING = `Hello, ${NAME}! You've been greeted from the native side.`;

const defaults = { warmup: 2000, sequential: 20000, pipelined: 20000, inFlight: 64, calibrationTicks: 200 };

// Nearest-rank percentile of ascending samples.
function percentile(sorted, p) {
  return sorted[Math.max(0, Math.ceil(p * sorted.length) - 1)];
}

// Calls answered so far, for the watchdog: a run that stops getting answers
// ends with a FAIL line instead of waiting for the bench's outer time limit.
let answered = 0;
const stallSeconds = 10;

function watchdog() {
  let timer;
  const stalled = new Promise((_, reject) => {
    let seen = -1;
    timer = setInterval(() => {
      if (answered === seen) reject(new Error(`no answer for ${stallSeconds} s after ${answered} calls`));
      seen = answered;
    }, stallSeconds * 1000);
  });
  return { stalled, stop: () => clearInterval(timer) };
}

const us = (ms) => (ms * 1000).toFixed(1);
const perSecond = (count, ms) => Math.round((count * 1000) / ms);

// Spins until performance.now() moves past `from`; returns the new reading and
// how many polls it took.
function spinPast(from) {
  let polls = 0;
  let now;
  do {
    now = performance.now();
    polls++;
  } while (now === from);
  return { now, polls };
}

// The cost of one clock poll (ms) and the clock's step (ms), from the polls
// that fit in each of `ticks` whole ticks. A tick in which the page was
// preempted holds fewer polls, so the cost is taken from the fuller ticks
// (the 90th percentile of polls per tick), not from their average.
function calibrate(ticks) {
  const polls = [];
  let step = Infinity;
  let edge = spinPast(performance.now()).now;
  for (let i = 0; i < ticks; i++) {
    const next = spinPast(edge);
    polls.push(next.polls);
    step = Math.min(step, next.now - edge);
    edge = next.now;
  }
  polls.sort((a, b) => a - b);
  return { poll: step / percentile(polls, 0.9), step };
}

// One call after another, untimed: calls per second.
async function backToBack(call, count) {
  const start = performance.now();
  for (let i = 0; i < count; i++) {
    await call();
    answered++;
  }
  const total = performance.now() - start;
  return `calls=${count} total_ms=${total.toFixed(1)} per_s=${perSecond(count, total)}`;
}

// One call after another, each timed on its own. Each starts at a tick edge;
// its answer is dated at the next edge less the polls it took to reach it,
// and that edge starts the next call.
async function timed(call, count, pollMs) {
  const times = new Float64Array(count);
  let edge = spinPast(performance.now()).now;
  for (let i = 0; i < count; i++) {
    await call();
    answered++;
    const { now, polls } = spinPast(performance.now());
    times[i] = now - polls * pollMs - edge;
    edge = now;
  }
  times.sort();
  return times;
}

// `inFlight` lanes, each sending its next call when its last one is answered.
async function pipelined(call, count, inFlight) {
  let sent = 0;
  const lane = async () => {
    while (sent < count) {
      sent++;
      await call();
      answered++;
    }
  };
  const start = performance.now();
  await Promise.all(Array.from({ length: inFlight }, lane));
  const total = performance.now() - start;
  return `calls=${count} in_flight=${inFlight} total_ms=${total.toFixed(1)} per_s=${perSecond(count, total)}`;
}

// Checks that `call` answers `expected`, warms up, then reports each run.
export async function measure(call, expected, settings, report) {
  const log = document.getElementById("log");
  const say = async (line) => {
    log.textContent += "\n" + line;
    await report(line);
  };
  const guard = watchdog();
  const runs = async () => {
    const run = { ...defaults, ...settings };
    const first = await call();
    if (first !== expected) {
      throw new Error(`the call answered ${JSON.stringify(first)}, expected ${JSON.stringify(expected)}`);
    }
    await backToBack(call, run.warmup);
    await pipelined(call, Math.min(run.warmup, run.pipelined), run.inFlight);
    await timed(call, Math.min(run.warmup, run.sequential), calibrate(run.calibrationTicks).poll);

    const before = calibrate(run.calibrationTicks);
    const times = await timed(call, run.sequential, before.poll);
    const after = calibrate(run.calibrationTicks);
    await say(`latency calls=${run.sequential} p50_us=${us(percentile(times, 0.5))}` +
      ` p99_us=${us(percentile(times, 0.99))} max_us=${us(times[times.length - 1])}` +
      ` clock_step_us=${us(before.step)} poll_ns=${(before.poll * 1e6).toFixed(2)}` +
      ` poll_ns_after=${(after.poll * 1e6).toFixed(2)} isolated=${self.crossOriginIsolated === true}`);
    await say(`sequential ${await backToBack(call, run.sequential)}`);
    await say(`pipelined ${await pipelined(call, run.pipelined, run.inFlight)}`);
  };
  try {
    await Promise.race([runs(), guard.stalled]);
  } catch (e) {
    await say(`FAIL ${e && e.message ? e.message : e}`);
  }
  guard.stop();
  await report("DONE");
}
