"""HTTPS file server for the update journey: serves a folder over TLS with a test certificate
and prints its port. "latest.json" is served from "latest-1.json" until "pkg-bad" has been
asked for, then from "latest-2.json", so one run offers a tampered update first and a good one next.
Usage: serve_https.py FOLDER CERT KEY"""
import http.server
import os
import ssl
import sys

folder, cert, key = sys.argv[1:4]
state = {"bad_served": False}


class Handler(http.server.SimpleHTTPRequestHandler):
    def __init__(self, *args, **kwargs):
        super().__init__(*args, directory=folder, **kwargs)

    def do_GET(self):
        if self.path == "/pkg-bad":
            state["bad_served"] = True
        if self.path == "/latest.json":
            self.path = "/latest-2.json" if state["bad_served"] else "/latest-1.json"
        super().do_GET()

    def log_message(self, *args):
        pass


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)
server.socket = context.wrap_socket(server.socket, server_side=True)
print(server.server_address[1], flush=True)
server.serve_forever()
