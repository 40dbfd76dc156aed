#!/usr/bin/python3
"""A loopback HTTP service for the window test.

/echo         answers {"origin": <the request's Origin header>} with CORS for that origin,
              as the Collections service does, and logs the Origin WebKit sent;
/flood.html   a page of another origin, framed by the desk's page, that floods the
              bridge with refused calls, reports here, and races navigations;
/report       prints what the flood page found;
/leak-download.bin  a file served as a download, which the desk must not save;
/top.html     a page the desk's top frame must never show.
Writes its port to the file named by argv[1]; prints its findings on stdout.
"""
import http.server
import json
import sys

FLOOD_PAGE = b"""<!doctype html><meta charset="utf-8"><title>flood</title><script>
// A page of another origin in a frame of the desk's page. Round 0 floods
// refused calls and reports what came back; every round then calls while it
// navigates the frame to the desk's origin (the desk's page sends it back).
const bridge = window.__ZUVO_INTERNALS__;
const round = Number(new URLSearchParams(location.search).get("race") || 0);
function race(next) {
  for (let i = 0; i < 300; i++) {
    bridge.invoke("greet", { name: `race-${next}-${i}` }).catch(() => {});
    bridge.invoke("plugin:opener|open_url", { url: "https://example.com/race" }).catch(() => {});
  }
  location.href = `zuvo://localhost/index.html?race=${next}&port=${location.port}`;
}
if (round === 0) {
  const commands = ["greet", "plugin:window|title", "plugin:opener|open_url"];
  const calls = [];
  let granted = 0;
  for (let i = 0; i < 20000; i++) {
    const cmd = commands[i % 3];
    calls.push(bridge.invoke(cmd, { name: "race-flood", url: "https://example.com/race" }).then(
      () => granted++,
      (e) => { if (e !== `Command ${cmd} not allowed by ACL`) granted++; }));
  }
  // A message that names the desk's origin in front of its own text, handed
  // straight to the relay: the origin stays this frame's, the text is malformed.
  const forged = new Promise((resolve) => {
    window.addEventListener("__zuvo_ipc_reply__", (event) => {
      if (typeof event.detail === "string" && event.detail.startsWith("forged:")) {
        resolve(JSON.parse(event.detail.slice("forged:".length)));
      }
    });
  });
  window.dispatchEvent(new CustomEvent("__zuvo_ipc_request__", {
    detail: `forged:zuvo://localhost\n${JSON.stringify({ id: 1, cmd: "greet", args: { name: "forged" } })}` }));
  Promise.all([Promise.all(calls), forged])
    .then(([, forgedAnswer]) => fetch("/report", { method: "POST",
      body: JSON.stringify({ answered: calls.length, granted, forged: forgedAnswer.ok ? "granted" : forgedAnswer.error }) }))
    .then(() => race(1));
} else {
  race(round);
}
</script>"""


class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def send(self, status, body, kind, origin=None):
        self.send_response(status)
        self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(len(body)))
        if origin:
            self.send_header("Access-Control-Allow-Origin", origin)
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        origin = self.headers.get("Origin")
        if self.path == "/echo":
            print(f"ORIGIN {origin}", flush=True)
            self.send(200, json.dumps({"origin": origin}).encode(), "application/json", origin)
        elif self.path.startswith("/flood.html"):
            self.send(200, FLOOD_PAGE, "text/html")
        elif self.path == "/leak-download.bin":
            self.send_response(200)
            self.send_header("Content-Type", "application/octet-stream")
            self.send_header("Content-Disposition", 'attachment; filename="leak-download.bin"')
            self.send_header("Content-Length", "4")
            self.end_headers()
            self.wfile.write(b"leak")
        elif self.path == "/top.html":
            self.send(200, b"<!doctype html><title>foreign top</title>", "text/html")
        else:
            self.send(404, b"not found", "text/plain")

    def do_POST(self):
        length = min(int(self.headers.get("Content-Length", "0")), 1 << 16)
        print(f"REMOTE {self.rfile.read(length).decode()}", flush=True)
        self.send(204, b"", "text/plain")


server = http.server.HTTPServer(("127.0.0.1", 0), Handler)
with open(sys.argv[1], "w") as out:
    out.write(str(server.server_address[1]))
server.timeout = 1
for _ in range(600):  # bounded: ten minutes at most
    server.handle_request()
