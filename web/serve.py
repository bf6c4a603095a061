#!/usr/bin/env python3
"""Serves the web build on 127.0.0.1 only: serve.py SITE_DIR [PORT] [--mount /PATH/=DIR ...]
(PORT 0 or none: a free port; a mount serves DIR's files under /PATH/, as tests need their inputs).

Prints "serving http://127.0.0.1:PORT/" once it listens. Sends the gzip copy of a file to a
browser that takes gzip, as a compressing web server would.
"""
import functools
import http.server
import os
import sys

TYPES = {".wasm": "application/wasm", ".js": "text/javascript", ".data": "application/octet-stream",
         ".webmanifest": "application/manifest+json", ".json": "application/json", ".input": "text/plain"}


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, **TYPES}
    mounts = {}

    def translate_path(self, path):
        for prefix, directory in self.mounts.items():
            if path.startswith(prefix):
                name = path[len(prefix):].split("?", 1)[0].split("#", 1)[0]
                if "/" in name or name.startswith(".") or not name:
                    return os.path.join(directory, ".missing")  # one level, no walking out
                return os.path.join(directory, name)
        return super().translate_path(path)

    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            path = os.path.join(path, "index.html")
        gz = path + ".gz"
        if "gzip" in self.headers.get("Accept-Encoding", "") and os.path.isfile(gz) and os.path.isfile(path):
            try:
                f = open(gz, "rb")
            except OSError:
                return super().send_head()
            self.send_response(200)
            self.send_header("Content-Type", self.guess_type(path))
            self.send_header("Content-Encoding", "gzip")
            self.send_header("Vary", "Accept-Encoding")
            self.send_header("Content-Length", str(os.fstat(f.fileno()).st_size))
            self.end_headers()
            return f
        return super().send_head()

    def end_headers(self):
        # Kept by the browser, asked again each time: a new build is seen at once.
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def copyfile(self, source, outputfile):
        # THISTLEDOWN_SERVE_LOG=bytes: one "sent PATH BYTES" line a file, for measuring a visit.
        if os.environ.get("THISTLEDOWN_SERVE_LOG") != "bytes":
            return super().copyfile(source, outputfile)
        start = source.tell()
        super().copyfile(source, outputfile)
        print(f"sent {self.path} {source.tell() - start}", file=sys.stderr, flush=True)

    def log_message(self, fmt, *args):
        if os.environ.get("THISTLEDOWN_SERVE_LOG") == "requests":
            super().log_message(fmt, *args)


def main() -> int:
    if len(sys.argv) < 2 or not os.path.isdir(sys.argv[1]):
        print(__doc__, file=sys.stderr)
        return 2
    rest = sys.argv[2:]
    port = 0
    if rest and rest[0].isdigit():
        port = int(rest.pop(0))
    while rest:
        if rest[0] != "--mount" or len(rest) < 2 or "=" not in rest[1]:
            print(__doc__, file=sys.stderr)
            return 2
        prefix, directory = rest[1].split("=", 1)
        Handler.mounts["/" + prefix.strip("/") + "/"] = os.path.abspath(directory)
        rest = rest[2:]
    handler = functools.partial(Handler, directory=sys.argv[1])
    with http.server.ThreadingHTTPServer(("127.0.0.1", port), handler) as server:
        print(f"serving http://127.0.0.1:{server.server_address[1]}/", flush=True)
        try:
            server.serve_forever()
        except KeyboardInterrupt:
            pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
