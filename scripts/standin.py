#!/usr/bin/env python3
"""A stand-in for the ingest, profile and tracking-flag services, for the tests and the demo.

It is an HTTPS proxy on loopback that ends TLS itself, under whatever host name it is asked for, so
an unchanged library reaches it through `https_proxy` and `SSL_CERT_FILE`. It ends when its parent
or its folder is gone. Everything else goes through files in that folder:

  port            appears once it listens
  authority.pem   the certificate to trust
  requests.jsonl  a line for each request that arrived whole, written before it is answered
  bodies.bin      their bodies, unzipped; a request's line has the offset and the size
  events.jsonl    a line for each event that the ingest service accepted
  commands.jsonl  append a line {"<command>": {<arguments>}} to steer it; see `Services`. A command
                  holds for every request that is sent after it was written.

An answer is an object with any of "status", "headers" (a list of pairs), "body" and "fault":
"drop" closes the connection instead, "stall" waits for `release`, "cut" ends within the body.
"""

import argparse
import collections
import contextlib
import fcntl
import gzip
import http.server
import json
import os
import random
import re
import select
import shutil
import socketserver
import ssl
import subprocess
import threading
import time
import urllib.parse
import uuid
import zlib
from pathlib import Path

POLL_SECONDS = 0.02
INGEST_PATH = "/ingest"
BROKEN_TLS_RECORD = b"\x17\x03\x03\x00\x20" + bytes(0x20)


def make_certificate(stem, name, extensions, signer=None):
    """Writes `stem`.key and `stem`.pem. Without the stem of a signer, it signs itself."""
    # Elliptic-curve keys are quicker to make, but Wine turns down about one in a hundred of their
    # signatures on certificates.
    key = ["ec", "-pkeyopt", "ec_paramgen_curve:P-256"] if signer else ["rsa:2048"]
    command = ["openssl", "req", "-config", os.devnull, "-x509", "-days", "3650", "-nodes",
               "-newkey", *key, "-subj", f"/CN={name}",
               "-keyout", f"{stem}.key", "-out", f"{stem}.pem"]
    for extension in extensions:
        command += ["-addext", extension]
    if signer:
        command += ["-CA", f"{signer}.pem", "-CAkey", f"{signer}.key"]
    subprocess.run(command, check=True, stdin=subprocess.DEVNULL, capture_output=True)


def ensure_authority(folder):
    """The stem of the authority in `folder`, which several stand-ins may share."""
    folder.mkdir(mode=0o700, exist_ok=True)
    stem = folder / "root"
    with open(folder / "lock", "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        if not (folder / "complete").exists():
            make_certificate(stem, f"Velmora stand-in {uuid.uuid4()}",
                             ["basicConstraints=critical,CA:TRUE", "keyUsage=keyCertSign"])
            (folder / "complete").touch()
    return stem


class Certificates:
    """Makes each server certificate when it is first needed."""

    def __init__(self, folder, authority):
        self._folder = folder
        self._authority = authority
        self._lock = threading.Lock()
        self._contexts = {}

    def context(self, host, kind):
        with self._lock:
            if (host, kind) not in self._contexts:
                self._contexts[host, kind] = self._make_context(host, kind)
            return self._contexts[host, kind]

    def _make_context(self, host, kind):
        name = "impostor.invalid" if kind == "wrong-name" else host
        signer = self._authority
        if kind == "untrusted":
            signer = ensure_authority(self._folder / "stranger")
        stem = self._folder / f"server{len(self._contexts)}"
        make_certificate(stem, name[:64],
                         [f"subjectAltName=DNS:{name}", "extendedKeyUsage=serverAuth"], signer)
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(f"{stem}.pem", f"{stem}.key")
        return context


class Services:
    """What the services know and have seen. Only to be used within `steered`."""

    def __init__(self, folder):
        (folder / "commands.jsonl").touch()
        self._commands = open(folder / "commands.jsonl", "rb")
        self._requests = open(folder / "requests.jsonl", "wb", buffering=0)
        self._bodies = open(folder / "bodies.bin", "wb", buffering=0)
        self._events = open(folder / "events.jsonl", "wb", buffering=0)
        self._lock = threading.Lock()
        self._unread = b""
        self._scripts = collections.defaultdict(collections.deque)
        self._choices = []
        self._random = random.Random()
        self._users = {}
        self.certificate = "valid"
        self.releases = 0

    @contextlib.contextmanager
    def steered(self):
        """Locks the services and brings them up to date with the commands."""
        with self._lock:
            *lines, self._unread = (self._unread + self._commands.read()).split(b"\n")
            for line in lines:
                for name, arguments in json.loads(line).items():
                    getattr(self, f"command_{name}")(**arguments)
            yield self

    def command_script(self, path, answers):
        """Queues answers for the next requests to `path`."""
        self._scripts[path].extend(answers)

    def command_random(self, seed, answers):
        """Draws each unscripted answer of the ingest service from `answers`, if there are any."""
        self._random.seed(seed)
        self._choices = answers

    def command_release(self):
        """Lets the answers go that are stalled now."""
        self.releases += 1

    def command_certificate(self, kind):
        """Presents "valid", "untrusted" or "wrong-name" certificates."""
        self.certificate = kind

    def command_user(self, token, profile, tracking_flag):
        """Makes an access token known. Any other is answered with 401."""
        self._users[token] = {"/oka/profile": profile,
                              "/fetch_user_tracking_flag": {"tracking_flag": tracking_flag}}

    def decide(self, method, path, headers, body):
        """The answer to a request, and the events that giving it accepts."""
        status, content, events = self._serve(method, path, headers, body)
        steering = {}
        if self._scripts[path]:
            steering = self._scripts[path].popleft()
        elif path == INGEST_PATH and self._choices:
            steering = self._random.choice(self._choices)

        answer = {"status": status, "headers": [], "fault": None, **steering}
        if answer["fault"] == "drop":
            answer["status"] = 0
        answer.setdefault("body", json.dumps(content if answer["status"] == status else {}))
        return answer, events if 200 <= answer["status"] < 300 else []

    def _serve(self, method, path, headers, body):
        if (method, path) == ("POST", INGEST_PATH):
            if not headers.get("x-api-key"):
                return 403, {}, []
            try:
                events = list(json.loads(body.decode())["events"])
            except (ValueError, KeyError, TypeError, RecursionError):
                return 400, {}, []
            return 200, {"accepted": len(events)}, events

        if (method, path) == ("GET", "/oka/profile"):
            scheme, _, token = headers.get("authorization", "").partition(" ")
            user = self._users.get(token) if scheme == "Bearer" else None
        elif (method, path) == ("GET", "/fetch_user_tracking_flag"):
            user = self._users.get(headers.get("access-token"))
        else:
            return 404, {}, []
        return (200, user[path], []) if user else (401, {}, [])

    def record(self, request, body):
        line = json.dumps({**request, "offset": self._bodies.tell(), "size": len(body)})
        self._bodies.write(body)
        self._requests.write(f"{line}\n".encode())

    def accept(self, events):
        self._events.write("".join(f"{json.dumps(event)}\n" for event in events).encode())


class Connection(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    disable_nagle_algorithm = True
    # Of the tunnel, once there is one.
    origin = ""
    certificate = None

    def handle(self):
        # Clients are killed, and turn certificates down.
        with contextlib.suppress(OSError):
            super().handle()

    def finish(self):
        super().finish()
        self.connection.close()

    def log_message(self, *_):
        pass

    def do_CONNECT(self):
        target = re.fullmatch(r"(\w[\w.-]*):(\d+)", self.path, re.ASCII)
        if not target:
            self.send_error(400)
            return
        with self.server.services.steered() as services:
            self.certificate = services.certificate
        context = self.server.certificates.context(target[1], self.certificate)
        self.wfile.write(b"HTTP/1.1 200 Connection established\r\n\r\n")
        self.request = context.wrap_socket(self.connection, server_side=True)
        self.setup()
        self.origin = "https://" + self.path.removesuffix(":443")
        self.close_connection = False

    def exchange(self):
        if not self._answer():
            self.close_connection = True

    do_GET = do_HEAD = do_POST = do_PUT = do_PATCH = do_DELETE = do_OPTIONS = exchange

    def _answer(self):
        """False if the connection is to be closed."""
        headers = {name.lower(): value for name, value in self.headers.items()}
        body = self._read_body(headers)
        if body is None:
            return False
        url = self.origin + self.path if self.path.startswith("/") else self.path
        path = urllib.parse.urlsplit(url).path

        with self.server.services.steered() as services:
            # A connection that was kept open must not outlive its certificate.
            if self.certificate not in (None, services.certificate):
                return False
            answer, events = services.decide(self.command, path, headers, body)
            if answer["fault"] != "stall":
                services.accept(events)
            services.record({"method": self.command, "url": url, "path": path, "headers": headers,
                             "status": answer["status"]}, body)
            releases = services.releases

        if answer["fault"] == "drop":
            # Wine takes a mere close of a tunnel for a stale connection, and quietly asks again.
            if self.origin:
                os.write(self.connection.fileno(), BROKEN_TLS_RECORD)
            return False
        if answer["fault"] == "stall" and not self._stall(releases, events):
            return False
        self._write(answer)
        return answer["fault"] != "cut"

    def _read_body(self, headers):
        """None if the client went before it had sent all of it."""
        size = int(headers.get("content-length", 0))
        body = self.rfile.read(size)
        # The parser takes the end of the stream for the end of the headers.
        if len(body) < size or (self.command == "POST" and "content-length" not in headers):
            return None
        if headers.get("content-encoding") != "gzip":
            return body
        try:
            return gzip.decompress(body)
        except (OSError, EOFError, zlib.error):
            return b""

    def _stall(self, releases, events):
        """False if the client gave up; its events then do not count as accepted."""
        client = select.poll()
        client.register(self.connection, select.POLLIN)
        while not client.poll(POLL_SECONDS * 1000):
            with self.server.services.steered() as services:
                if services.releases > releases and not client.poll(0):
                    services.accept(events)
                    return True
        return False

    def _write(self, answer):
        has_body = self.command != "HEAD" and answer["status"] not in (204, 304)
        body = answer["body"].encode() if has_body else b""
        headers = [("Content-Length", len(body)), ("X-Request-Id", uuid.uuid4()),
                   *answer["headers"]]
        lines = [f"HTTP/1.1 {answer['status']} Stand-in", *(f"{n}: {v}" for n, v in headers)]
        if answer["fault"] == "cut":
            body = body[:len(body) // 2]
        self.wfile.write("\r\n".join([*lines, "", ""]).encode() + body)


class Server(socketserver.ThreadingTCPServer):
    daemon_threads = True
    request_queue_size = 256

    def __init__(self, services, certificates):
        super().__init__(("127.0.0.1", 0), Connection)
        self.services = services
        self.certificates = certificates


def is_running(pid):
    try:
        state = Path(f"/proc/{pid}/stat").read_bytes().rpartition(b")")[2].split()[0]
    except (OSError, IndexError):
        return False
    return state != b"Z"


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("folder", type=Path, help="an empty folder")
    parser.add_argument("--parent", type=int, default=os.getppid(),
                        help="the process to end with, if not the one that started it")
    parser.add_argument("--authority", type=Path,
                        help="a folder that keeps the authority from one run to the next")
    arguments = parser.parse_args()
    folder = arguments.folder

    authority = ensure_authority(arguments.authority or folder / "authority")
    shutil.copyfile(f"{authority}.pem", folder / "authority.pem")
    server = Server(Services(folder), Certificates(folder, authority))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    (folder / "port.new").write_text(str(server.server_address[1]))
    (folder / "port.new").rename(folder / "port")

    while is_running(arguments.parent) and (folder / "port").exists():
        time.sleep(POLL_SECONDS)


if __name__ == "__main__":
    main()
