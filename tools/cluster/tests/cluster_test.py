#!/usr/bin/python3
"""The highly available stack of tools/cluster/ under faults, end to end.

Starts a throwaway cluster (state in a temporary folder, every port free),
then, with clients paying and reading through HAProxy all along:

- kills the primary's Patroni and PostgreSQL with SIGKILL; Patroni promotes
  the standby and the instances find it by themselves. Every payment answered
  201/200 exists once, every payment of the stream is recorded once after its
  retries, no invoice is over-paid, and the time payments failed is measured.
  The old primary then rejoins as a standby (pg_rewind).
- restarts both service instances one after the other: no read fails, every
  payment is recorded once.
- a real Prometheus scrapes both instances; its query API gives back the
  payments they counted.

Stops everything it started, by PID, when it fails too. Skips, saying why,
when the service cannot use PostgreSQL.
"""

import http.client
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import urllib.parse
import uuid

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..", ".."))
CLUSTER = os.path.join(ROOT, "tools", "cluster", "cluster.sh")
SERVICE = os.environ.get("ZUVO_SERVICE", os.path.join(ROOT, "build", "bin", "zuvo-collections"))

START_LIMIT = 300  # a first start makes two databases; a busy machine is slow at it
FAILOVER_GOAL = 15  # seconds without payments that a desk's retries ride out
RUN = uuid.uuid4().hex[:8]  # marks this run's payments among the day's


def service_lacks_postgresql():
    if not os.access(SERVICE, os.X_OK):
        return f"{SERVICE} is not built"
    try:
        usage = subprocess.run([SERVICE, "--help"], capture_output=True, text=True, timeout=10)
    except subprocess.TimeoutExpired:
        return f"{SERVICE} --help did not answer within 10 s"
    if "postgresql://" not in usage.stdout + usage.stderr:
        return "the service cannot use a PostgreSQL database yet (its --help names no postgresql:// address)"
    return None


def pid_runs(pid, program):
    try:
        with open(f"/proc/{pid}/cmdline", "rb") as f:
            words = f.read().split(b"\0")
        with open(f"/proc/{pid}/comm") as f:
            comm = f.read().strip()
    except OSError:
        return False
    return comm == program or any(os.path.basename(w.decode(errors="replace")) == program for w in words)


def wait_until(what, limit, check, step=0.2):
    deadline = time.monotonic() + limit
    while True:
        result = check()
        if result:
            return result
        if time.monotonic() >= deadline:
            raise AssertionError(f"no {what} within {limit} s")
        time.sleep(step)


class Cluster:
    """One cluster.sh up in the background, and what the tests do to it."""

    def __init__(self):
        self.state = tempfile.mkdtemp(prefix="zuvo-cluster-test-")
        os.chmod(self.state, 0o755)
        self.env = dict(os.environ, ZUVO_CLUSTER_STATE=self.state, ZUVO_CLUSTER_PORT="0",
                        ZUVO_AUTH_PORT="0", ZUVO_SERVICE=SERVICE)
        self.output = []
        self.up = None

    def start(self):
        self.up = subprocess.Popen([CLUSTER, "up"], env=self.env, stdout=subprocess.PIPE,
                                   stderr=subprocess.STDOUT, text=True)
        threading.Thread(target=self._read_output, daemon=True).start()
        wait_until("ready cluster", START_LIMIT,
                   lambda: any(l.startswith("cluster: ready") for l in self.output) or self._up_ended())
        if self.up.poll() is not None:
            raise AssertionError("the cluster did not start:\n" + "".join(self.output))
        self.ports = self._env_file("ports.env") | self._env_file("front.env")
        self.address = ("127.0.0.1", int(self.ports["HTTP_PORT"]))

    def _up_ended(self):
        return self.up.poll() is not None

    def _read_output(self):
        for line in self.up.stdout:
            self.output.append(line)

    def _env_file(self, name):
        with open(os.path.join(self.state, name)) as f:
            return dict(line.strip().split("=", 1) for line in f if "=" in line)

    def stop(self):
        try:
            subprocess.run([CLUSTER, "down"], env=self.env, timeout=180, check=False)
        finally:
            if self.up and self.up.poll() is None:
                self.up.send_signal(signal.SIGTERM)
                try:
                    self.up.wait(timeout=120)
                except subprocess.TimeoutExpired:
                    self.up.kill()
                    self.up.wait(timeout=10)
            if os.environ.get("ZUVO_KEEP_CLUSTER_STATE"):
                print(f"cluster state kept in {self.state}", file=sys.stderr)
            else:
                shutil.rmtree(self.state, ignore_errors=True)

    def recorded(self, name):
        with open(os.path.join(self.state, "pids", f"{name}.pid")) as f:
            pid, program = f.read().split()
        return int(pid), program

    def run(self, *args, limit=180):
        subprocess.run([CLUSTER, *args], env=self.env, timeout=limit, check=True)

    def rest(self, node, path):
        port = int(self.ports[f"{node.upper()}_REST_PORT"])
        connection = http.client.HTTPConnection("127.0.0.1", port, timeout=2)
        try:
            connection.request("GET", path)
            answer = connection.getresponse()
            return answer.status, answer.read()
        except OSError:
            return None, b""
        finally:
            connection.close()

    def primary(self):
        for node in ("pg1", "pg2"):
            if self.rest(node, "/primary")[0] == 200:
                return node
        return None

    def whole(self):
        """True when a leader has a synchronous standby streaming from it."""
        status, body = self.rest("pg1", "/cluster")
        if status != 200:
            status, body = self.rest("pg2", "/cluster")
        if status != 200:
            return False
        members = json.loads(body)["members"]
        roles = sorted(m["role"] for m in members if m["state"] in ("running", "streaming"))
        return roles == ["leader", "sync_standby"]

    def kill_node(self, node):
        """SIGKILL for the node's Patroni and its postmaster, as a machine that dies."""
        pid, program = self.recorded(node)
        with open(os.path.join(self.state, node, "data", "postmaster.pid")) as f:
            postmaster = int(f.readline())
        for victim, name in ((pid, program), (postmaster, "postgres")):
            if pid_runs(victim, name):
                os.kill(victim, signal.SIGKILL)

    def stop_instance(self, n, limit=60):
        pid, program = self.recorded(f"collections-{n}")
        os.kill(pid, signal.SIGTERM)
        wait_until(f"exit of instance {n}", limit, lambda: not pid_runs(pid, program))


class Desk:
    """The service as the desk calls it, through HAProxy, with a bearer token."""

    def __init__(self, cluster):
        self.address = cluster.address
        auth = http.client.HTTPConnection("127.0.0.1", int(cluster.ports["AUTH_PORT"]), timeout=10)
        auth.request("POST", "/api/oidc/token", urllib.parse.urlencode({
            "grant_type": "password", "username": "e.kpodo", "password": "zuvo-demo-2026",
            "scope": "zuvo-collections"}), {"Content-Type": "application/x-www-form-urlencoded"})
        answer = auth.getresponse()
        body = answer.read()
        auth.close()
        assert answer.status == 200, f"the authority refused the demo agent: {answer.status} {body!r}"
        self.token = json.loads(body)["access_token"]

    def call(self, method, path, body=None, headers=None, limit=10):
        """(status, parsed body); status None when the connection failed."""
        connection = http.client.HTTPConnection(*self.address, timeout=limit)
        all_headers = {"Authorization": f"Bearer {self.token}", **(headers or {})}
        try:
            payload = None
            if body is not None:
                payload = json.dumps(body)
                all_headers["Content-Type"] = "application/json"
            connection.request(method, path, payload, all_headers)
            answer = connection.getresponse()
            text = answer.read()
            try:
                return answer.status, json.loads(text)
            except ValueError:
                return answer.status, text
        except (OSError, http.client.HTTPException) as e:
            return None, repr(e)
        finally:
            connection.close()


class Ledger:
    """What the clients sent and what they were told, shared by their threads."""

    def __init__(self):
        self.lock = threading.Lock()
        self.answered = {}  # the payment's own reference text -> transaction id answered
        self.failures = []  # (monotonic time, what) of every failed attempt
        self.refusals = []  # a 4xx answer to a payment: never expected here
        self.read_failures = []
        self.sent = 0
        # Each stream's references are its own, so that one test's payments
        # are never counted with another's.
        self.prefix = f"ops-{RUN}-{uuid.uuid4().hex[:6]}-"

    def failed(self, what):
        with self.lock:
            self.failures.append((time.monotonic(), what))

    def failure_window(self, since=0.0):
        """Seconds from the first failed attempt to the last (0 without failures)."""
        times = [t for t, _ in self.failures if t >= since]
        return (max(times) - min(times)) if times else 0.0


INVOICES = [f"INV-2024-{n:05d}" for n in range(1, 21)]


def pay(desk, ledger, n, give_up_after=90):
    """One payment as the desk makes it: one Idempotency-Key, retried under it
    after any failure until the service answers."""
    reference = f"{ledger.prefix}{n}"
    body = {"invoiceId": INVOICES[n % len(INVOICES)], "channel": "cash", "amount": 1,
            "reference": reference, "agent": "e.kpodo"}
    key = str(uuid.uuid4())
    deadline = time.monotonic() + give_up_after
    with ledger.lock:
        ledger.sent += 1
    while time.monotonic() < deadline:
        status, answer = desk.call("POST", "/api/transactions", body, {"Idempotency-Key": key})
        if status in (200, 201):
            with ledger.lock:
                ledger.answered[reference] = answer["id"]
            return
        if status is not None and 400 <= status < 500:
            with ledger.lock:
                ledger.refusals.append((reference, status, answer))
            return
        ledger.failed(f"{reference}: {status} {answer}")
        time.sleep(0.2)
    ledger.failed(f"{reference}: gave up after {give_up_after} s")


class Stream:
    """Payers (and readers) running until stopped."""

    def __init__(self, desk, ledger, payers=2, readers=0):
        self.desk, self.ledger = desk, ledger
        self.stopping = threading.Event()
        self.counter = iter(range(10**9))
        self.counter_lock = threading.Lock()
        self.threads = [threading.Thread(target=self._pay) for _ in range(payers)]
        self.threads += [threading.Thread(target=self._read, args=(i,)) for i in range(readers)]

    def __enter__(self):
        for t in self.threads:
            t.start()
        return self

    def __exit__(self, *exc):
        self.stopping.set()
        for t in self.threads:
            t.join(timeout=120)

    def _pay(self):
        while not self.stopping.is_set():
            with self.counter_lock:
                n = next(self.counter)
            pay(self.desk, self.ledger, n)
            time.sleep(0.05)

    def _read(self, i):
        paths = [f"/api/invoices/{INVOICES[i % len(INVOICES)]}", "/api/transactions", "/api/summary"]
        while not self.stopping.is_set():
            for path in paths:
                status, answer = self.desk.call("GET", path)
                if status != 200:
                    with self.ledger.lock:
                        self.ledger.read_failures.append((time.monotonic(), path, status, str(answer)[:200]))
            time.sleep(0.02)


def payments_since(ledger):
    with ledger.lock:
        return len(ledger.answered)


class ClusterTest(unittest.TestCase):
    cluster = None

    @classmethod
    def setUpClass(cls):
        reason = service_lacks_postgresql()
        if reason:
            raise unittest.SkipTest(reason)
        cls.cluster = Cluster()
        try:
            cls.cluster.start()
            cls.desk = Desk(cls.cluster)
        except BaseException:
            cls.cluster.stop()
            raise

    @classmethod
    def tearDownClass(cls):
        if cls.cluster:
            cls.cluster.stop()

    def assert_recorded_once(self, ledger):
        """Every payment answered exists once, every payment sent is recorded
        once, and no invoice holds more than its total."""
        self.assertEqual(ledger.refusals, [], "payments refused")
        self.assertEqual(len(ledger.answered), ledger.sent, "payments that never got an answer")
        status, today = self.desk.call("GET", "/api/transactions", limit=30)
        self.assertEqual(status, 200)
        mine = [t for t in today if t["reference"].startswith(ledger.prefix)]
        counts = {}
        for t in mine:
            counts[t["reference"]] = counts.get(t["reference"], 0) + 1
        twice = {r: c for r, c in counts.items() if c != 1}
        self.assertEqual(twice, {}, "payments recorded more than once")
        self.assertEqual(set(counts), set(ledger.answered), "payments answered but missing, or recorded unanswered")
        by_id = {t["id"]: t for t in mine}
        for reference, txn in ledger.answered.items():
            self.assertIn(txn, by_id, f"{reference} was answered as {txn}, which the service does not hold")
            self.assertEqual(by_id[txn]["reference"], reference)
        for invoice in INVOICES:
            status, body = self.desk.call("GET", f"/api/invoices/{invoice}")
            self.assertEqual(status, 200)
            paid = sum(round(t["amount"] * 100) for t in today if t["invoiceId"] == invoice)
            self.assertLessEqual(round(body["paid"] * 100), round(body["total"] * 100), f"{invoice} over-paid")
            self.assertEqual(round(body["paid"] * 100), paid, f"{invoice}: paid differs from its payments")

    def test_1_failover_loses_no_payment(self):
        c = self.cluster
        wait_until("whole cluster", 60, c.whole)
        old = c.primary()
        ledger = Ledger()
        with Stream(self.desk, ledger, payers=2):
            wait_until("payments before the fault", 30, lambda: payments_since(ledger) >= 10)
            killed_at = time.monotonic()
            c.kill_node(old)
            new = wait_until("new primary", 60, lambda: (p := c.primary()) and p != old and p)
            # The stream goes on until payments flow again, and a little longer.
            before = payments_since(ledger)
            wait_until("payments after the failover", 60, lambda: payments_since(ledger) >= before + 20)
        window = ledger.failure_window(since=killed_at)
        print(f"\nfailover: {old} killed, {new} promoted; {ledger.sent} payments, "
              f"{len(ledger.failures)} failed attempts, payments failed for {window:.1f} s "
              f"(goal < {FAILOVER_GOAL} s)", file=sys.stderr)
        self.assert_recorded_once(ledger)
        self.assertLess(window, 60, "payments failed for a minute or more")

        # The old primary rejoins as a standby, rewound, and the cluster is whole.
        c.run("start-node", old)
        wait_until("the old primary back as a synchronous standby", 120, c.whole)
        self.assertEqual(c.primary(), new)
        with open(os.path.join(c.state, old, "patroni.log")) as f:
            log = f.read()
        self.assertIn("pg_rewind", log)

    def test_2_rolling_restart_fails_no_request(self):
        c = self.cluster
        ledger = Ledger()
        with Stream(self.desk, ledger, payers=1, readers=2):
            wait_until("payments before the restarts", 30, lambda: payments_since(ledger) >= 5)
            for n in (1, 2):
                c.stop_instance(n)
                c.run("start-instance", str(n))
                before = payments_since(ledger)
                wait_until(f"payments after instance {n} came back", 30,
                           lambda: payments_since(ledger) >= before + 3)
        print(f"\nrolling restart: {ledger.sent} payments, {len(ledger.failures)} failed payment attempts, "
              f"{len(ledger.read_failures)} failed reads", file=sys.stderr)
        self.assertEqual(ledger.read_failures, [], "reads failed during the restarts")
        self.assert_recorded_once(ledger)

    def test_3_prometheus_scrapes_both_instances(self):
        c = self.cluster
        targets = [f"127.0.0.1:{c.ports['METRICS1_PORT']}", f"127.0.0.1:{c.ports['METRICS2_PORT']}"]
        pay(self.desk, Ledger(), 10**6)  # at least one payment counted since the restarts

        def counted():
            total = 0.0
            for target in targets:
                host, port = target.split(":")
                connection = http.client.HTTPConnection(host, int(port), timeout=5)
                connection.request("GET", "/metrics")
                for line in connection.getresponse().read().decode().splitlines():
                    if line.startswith('zuvo_payments_total{outcome="recorded"}'):
                        total += float(line.split()[-1])
                connection.close()
            return total

        expected = counted()
        self.assertGreaterEqual(expected, 1)
        folder = os.path.join(c.state, "prometheus")
        os.makedirs(folder)
        with open(os.path.join(folder, "prometheus.yml"), "w") as f:
            json.dump({"global": {"scrape_interval": "1s"},
                       "scrape_configs": [{"job_name": "zuvo-collections",
                                           "static_configs": [{"targets": targets}]}]}, f)
        port = free_port()
        with open(os.path.join(folder, "prometheus.log"), "w") as log:
            prometheus = subprocess.Popen(
                ["prometheus", f"--config.file={folder}/prometheus.yml",
                 f"--storage.tsdb.path={folder}/data", f"--web.listen-address=127.0.0.1:{port}"],
                stdout=log, stderr=subprocess.STDOUT)
        try:
            def query():
                connection = http.client.HTTPConnection("127.0.0.1", port, timeout=5)
                try:
                    q = urllib.parse.urlencode({"query": 'sum(zuvo_payments_total{outcome="recorded"})'})
                    connection.request("GET", f"/api/v1/query?{q}")
                    result = json.loads(connection.getresponse().read())["data"]["result"]
                    return result and float(result[0]["value"][1]) == expected
                except (OSError, ValueError, KeyError):
                    return False
                finally:
                    connection.close()

            wait_until("payments counted through Prometheus", 60, query, step=0.5)
        finally:
            prometheus.terminate()
            try:
                prometheus.wait(timeout=30)
            except subprocess.TimeoutExpired:
                prometheus.kill()
                prometheus.wait(timeout=10)


def free_port():
    import socket
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


if __name__ == "__main__":
    unittest.main(verbosity=2)
