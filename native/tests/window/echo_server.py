#!/usr/bin/python3
"""A loopback HTTP service for the window test.

/echo         answers {"origin": <the request's Origin header>} with CORS for that origin,
              as the Collections service does, and logs the Origin WebKit sent;
/remote.html  a page of another origin that tries the bridge and reports here;
/report       prints what the remote page found.
Writes its port to the file named by argv[1]; prints its findings on stdout.
"""
import http.server
import json
import sys

REMOTE_PAGE = b"""<!doctype html><meta charset="utf-8"><title>remote</title><script>
const bridge = window.__ZUVO_INTERNALS__;
const answer = (p) => p.then((v) => ({ ok: true, value: v }), (e) => ({ ok: false, value: e }));
Promise.all([answer(bridge.invoke("greet", { name: "x" })),
             answer(bridge.invoke("plugin:window|title"))])
  .then((found) => fetch("/report", { method: "POST", body: JSON.stringify(found) }));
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
        elif self.path == "/remote.html":
            self.send(200, REMOTE_PAGE, "text/html")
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
