#!/usr/bin/python3
"""Serves a folder (the browser build, build/web) on localhost over HTTP
and prints its address: `serve.py [FOLDER] [PORT]` (port 0: any free one).
Any static web server will do as well; the page needs no special headers,
only .wasm served as application/wasm (else the browser compiles it more
slowly, from a copy)."""
import functools
import http.server
import sys


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = dict(http.server.SimpleHTTPRequestHandler.extensions_map,
                          **{".wasm": "application/wasm", ".js": "text/javascript",
                             ".data": "application/octet-stream"})

    def end_headers(self):
        # A rebuilt game is fetched again rather than taken from the cache.
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def log_message(self, format, *args):
        if "-v" in sys.argv:
            super().log_message(format, *args)


def main():
    args = [a for a in sys.argv[1:] if a != "-v"]
    folder = args[0] if args else "build/web"
    port = int(args[1]) if len(args) > 1 else 8026
    handler = functools.partial(Handler, directory=folder)
    with http.server.ThreadingHTTPServer(("127.0.0.1", port), handler) as server:
        print("ZUK is served at http://127.0.0.1:%d/ (Ctrl+C stops)" % server.server_address[1],
              flush=True)
        try:
            server.serve_forever()
        except KeyboardInterrupt:
            pass


if __name__ == "__main__":
    main()
