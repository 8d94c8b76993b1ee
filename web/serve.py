#!/usr/bin/env python3
"""Serves the browser build the way a real host does: gzip when the browser asks for it, the
types browsers insist on (application/wasm for streaming compilation, application/manifest+json),
and validators so a revisit or the service worker's check costs a 304 and not the download.

    python3 web/serve.py DIR [--port N] [--bind ADDR]

Port 0 takes a free port; the first line printed names the address either way."""
import argparse
import gzip
import hashlib
import http.server
import os
import sys
import threading
import urllib.parse

TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".wasm": "application/wasm",
    ".data": "application/octet-stream",
    ".webmanifest": "application/manifest+json",
    ".json": "application/json",
    ".png": "image/png",
    ".txt": "text/plain; charset=utf-8",
}
# PNGs are compressed already; gzip would only cost time.
COMPRESSED = {".html", ".js", ".wasm", ".data", ".webmanifest", ".json", ".txt"}


class Gzipped:
    """Compressed bodies, made once per file version."""

    def __init__(self):
        self.lock = threading.Lock()
        self.bodies = {}

    def get(self, path, stamp):
        with self.lock:
            hit = self.bodies.get(path)
            if hit and hit[0] == stamp:
                return hit[1]
        with open(path, "rb") as f:
            body = gzip.compress(f.read(), compresslevel=9, mtime=0)
        with self.lock:
            self.bodies[path] = (stamp, body)
        return body


def accepts_gzip(header):
    for part in (header or "").split(","):
        name, _, params = part.strip().partition(";")
        if name.strip().lower() in ("gzip", "*"):
            q = params.strip()
            return not (q.startswith("q=") and float(q[2:] or 0) == 0)
    return False


def make_handler(root, gzipped):
    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, fmt, *args):
            sys.stderr.write("serve.py: %s %s\n" % (self.address_string(), fmt % args))

        def do_HEAD(self):
            self.answer(send_body=False)

        def do_GET(self):
            self.answer(send_body=True)

        def answer(self, send_body):
            rel = urllib.parse.unquote(urllib.parse.urlsplit(self.path).path).lstrip("/")
            path = os.path.realpath(os.path.join(root, rel))
            if os.path.isdir(path):
                path = os.path.join(path, "index.html")
            if not (path == root or path.startswith(root + os.sep)) or not os.path.isfile(path):
                return self.plain(404, "not found\n", send_body)
            ext = os.path.splitext(path)[1].lower()
            st = os.stat(path)
            stamp = (st.st_mtime_ns, st.st_size)
            use_gzip = ext in COMPRESSED and accepts_gzip(self.headers.get("Accept-Encoding"))
            tag = '"%s%s"' % (hashlib.sha1(repr(stamp).encode()).hexdigest()[:16],
                              "-gz" if use_gzip else "")
            self.send_response_only(304 if self.headers.get("If-None-Match") == tag else 200)
            self.send_header("Content-Type", TYPES.get(ext, "application/octet-stream"))
            self.send_header("ETag", tag)
            # Every file is checked on each use; an unchanged one costs a 304.
            self.send_header("Cache-Control", "no-cache")
            self.send_header("Vary", "Accept-Encoding")
            self.send_header("Date", self.date_time_string())
            if self.headers.get("If-None-Match") == tag:
                self.send_header("Content-Length", "0")
                self.end_headers()
                return
            if use_gzip:
                body = gzipped.get(path, stamp)
                self.send_header("Content-Encoding", "gzip")
            else:
                with open(path, "rb") as f:
                    body = f.read()
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            if send_body:
                self.wfile.write(body)

        def plain(self, code, text, send_body):
            body = text.encode()
            self.send_response_only(code)
            self.send_header("Content-Type", "text/plain; charset=utf-8")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            if send_body:
                self.wfile.write(body)

    return Handler


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("dir")
    ap.add_argument("--port", type=int, default=8123)
    ap.add_argument("--bind", default="127.0.0.1")
    args = ap.parse_args()
    root = os.path.realpath(args.dir)
    server = http.server.ThreadingHTTPServer((args.bind, args.port),
                                             make_handler(root, Gzipped()))
    host, port = server.server_address[:2]
    print("serve.py: serving %s on http://%s:%d/index.html" % (root, host, port), flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
