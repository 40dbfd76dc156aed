// The floor's side of the bridge bench: each call posts one text straight to a
// bare script message handler with reply and takes the text it answers. The
// texts are as long as the bridge's message for `greet` and the desk's answer.
import { GREETING, NAME, measure } from "./round-trips.js";

const handlers = window.webkit.messageHandlers;
const message = JSON.stringify({ id: 1, cmd: "greet", args: { name: NAME } });
const answer = JSON.stringify({ ok: true, value: GREETING });
const report = (line) => handlers.report.postMessage(line);
const channel = handlers.round_trip;
const post = channel.postMessage.bind(channel);

handlers.setup
  .postMessage(answer)
  .then((settings) => measure(() => post(message), answer, JSON.parse(settings), report))
  .catch((e) => report(`FAIL ${e}`).then(() => report("DONE")));
