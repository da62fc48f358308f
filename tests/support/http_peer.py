#!/usr/bin/python3
# The HTTP peer of the network tests: serves on 127.0.0.1 and a free port,
# written to "port.txt" in the current folder once it listens.
#   /text/<t>        200, the text with a Content-Length
#   /nolength/<t>    200, the text without a Content-Length (ends by closing)
#   /empty           200, empty body
#   /status/<code>   that status, a short body
#   /silent          never answers
#   /file/<name>     200, the file <name> of the current folder (404 when missing);
#                    the query is kept in "<name>.query"
import http.server
import os
import socketserver
import sys
import threading
import time
import urllib.parse


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"

    def log_message(self, *args):
        pass

    def reply(self, code, body, length=True):
        self.send_response(code)
        self.send_header("Content-Type", "text/plain")
        if length:
            self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        url = urllib.parse.urlsplit(self.path)
        parts = url.path.split("/", 2)[1:]
        kind = parts[0] if parts else ""
        arg = urllib.parse.unquote(parts[1]) if len(parts) > 1 else ""
        if kind == "text":
            self.reply(200, arg.encode())
        elif kind == "nolength":
            self.reply(200, arg.encode(), length=False)
        elif kind == "empty":
            self.reply(200, b"")
        elif kind == "status":
            self.reply(int(arg), b"status")
        elif kind == "silent":
            time.sleep(3600)
        elif kind == "file":
            name = os.path.basename(arg)
            with open(name + ".query", "w") as q:
                q.write(url.query)
            try:
                with open(name, "rb") as f:
                    self.reply(200, f.read())
            except OSError:
                self.reply(404, b"missing")
        else:
            self.reply(404, b"unknown")


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True


server = Server(("127.0.0.1", 0), Handler)
with open("port.txt.tmp", "w") as f:
    f.write(str(server.server_address[1]))
os.rename("port.txt.tmp", "port.txt")
server.serve_forever()
