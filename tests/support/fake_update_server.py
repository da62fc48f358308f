#!/usr/bin/env python3
"""A small fake of the launcher's update server, for tests.

Usage: fake_update_server.py CONFIG.json READY.json

CONFIG holds {"servers": [ {...}, ... ]}; each entry is one HTTP server on
127.0.0.1 and a free port:
  name        its name in READY.json ({"name": port, ...}, written once all listen)
  delay_ms    wait before answering
  status      HTTP status to answer (default 200)
  mode        "silent": accept and never answer;
              "nolength": answer `size` bytes of `fill` without a Content-Length
  size, fill  for "nolength"
  reply       the body for any query not answered below
  pv, lv      the answers to "pv=..." and "lv=..."
  result      the answer to "gv=...&sv=..." (e.g. "result" + "addr," + list text)
  results     answers to "gv=...&sv=..." by the exact query, before `result`
  redirect    the answer to the path "/gm01/cmp.php" ("gm01" + a new address)
  report      the answer to the reporting path "/Wenlo/marklog.php" (default "ok")
Every request line is appended to requests-<name>.log beside READY.json.
"""
import json
import os
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import urlsplit


def make_handler(conf, log_path):
    class Handler(BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *args):
            pass

        def do_GET(self):
            with open(log_path, "a") as log:
                log.write(self.path + "\n")
            delay = conf.get("delay_ms", 0)
            if delay:
                time.sleep(delay / 1000.0)
            mode = conf.get("mode")
            if mode == "silent":
                time.sleep(3600)
                return
            status = conf.get("status", 200)
            if mode == "nolength":
                self.protocol_version = "HTTP/1.0"
                self.send_response(status)
                self.send_header("Connection", "close")
                self.end_headers()
                fill = conf.get("fill", "x").encode()
                size = conf.get("size", 0)
                data = (fill * (size // max(len(fill), 1) + 1))[:size]
                for at in range(0, size, 4096):
                    try:
                        self.wfile.write(data[at : at + 4096])
                        self.wfile.flush()
                    except OSError:
                        return
                self.close_connection = True
                return
            parts = urlsplit(self.path)
            query = parts.query
            body = conf.get("reply", "")
            if parts.path == "/gm01/cmp.php" and "redirect" in conf:
                body = conf["redirect"]
            elif parts.path == "/Wenlo/marklog.php":
                body = conf.get("report", "ok")
            elif query in conf.get("results", {}):
                body = conf["results"][query]
            elif query.startswith("pv=") and "pv" in conf:
                body = conf["pv"]
            elif query.startswith("lv=") and "lv" in conf:
                body = conf["lv"]
            elif query.startswith("gv=") and "result" in conf:
                body = conf["result"]
            data = body.encode("latin-1") if isinstance(body, str) else bytes(body)
            self.send_response(status)
            self.send_header("Content-Type", "text/plain")
            self.send_header("Content-Length", str(len(data)))
            self.end_headers()
            self.wfile.write(data)

    return Handler


def main():
    config_path, ready_path = sys.argv[1], sys.argv[2]
    with open(config_path) as f:
        config = json.load(f)
    folder = os.path.dirname(os.path.abspath(ready_path))
    ports = {}
    for conf in config["servers"]:
        log_path = os.path.join(folder, "requests-%s.log" % conf["name"])
        server = ThreadingHTTPServer(("127.0.0.1", 0), make_handler(conf, log_path))
        server.daemon_threads = True
        ports[conf["name"]] = server.server_address[1]
        threading.Thread(target=server.serve_forever, daemon=True).start()
    tmp = ready_path + ".tmp"
    with open(tmp, "w") as f:
        json.dump(ports, f)
    os.rename(tmp, ready_path)
    while True:
        time.sleep(3600)


if __name__ == "__main__":
    main()
