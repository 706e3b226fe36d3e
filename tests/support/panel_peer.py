#!/usr/bin/env python3
"""HTTP peer playing the group's web panel, on 127.0.0.1.

Every POST (and GET, with no fields) is appended to --log as one JSON line:
{"path", "fields": [[name, value], ...]} in the order sent; with
--hide-passwords (the demo's, whose log a person reads) the value of a field
whose name holds "pass" (passmail, pass_fweb...) is logged as "********". The reply of a
path comes from the JSON table --replies, read at each request: {"/path":
"TRUE"} or {"/path": {"body": "...", "status": 500, "stall": 30, "location":
"..."}}; a path not in the table gets "TRUE". "stall" waits that many seconds
before answering; "location" is sent as the Location header (a redirect).
With --tls-cert and --tls-key it speaks https.
"""
import argparse
import email.parser
import email.policy
import json
import os
import ssl
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

parser = argparse.ArgumentParser()
parser.add_argument("--port", type=int, required=True)
parser.add_argument("--log", required=True)
parser.add_argument("--replies")
parser.add_argument("--hide-passwords", action="store_true")
# Demo: a JSON table {"PATERNO MATERNO NOMBRE": "CURP"} that answers the CURP
# look-up by the names sent, "Curp no encontrado." for any other name.
parser.add_argument("--curps")
parser.add_argument("--tls-cert")
parser.add_argument("--tls-key")
args = parser.parse_args()
lock = threading.Lock()


def fields_of(content_type, body):
    msg = email.parser.BytesParser(policy=email.policy.HTTP).parsebytes(
        b"Content-Type: " + content_type.encode() + b"\r\n\r\n" + body)
    out = []
    if not msg.is_multipart():
        return out
    for part in msg.iter_parts():
        name = part.get_param("name", header="content-disposition")
        value = part.get_payload(decode=True).decode("utf-8")
        out.append([name, value])
    return out


class Handler(BaseHTTPRequestHandler):
    def log_message(self, *a):
        pass

    def do_GET(self):
        self.answer({"path": self.path, "fields": []})

    def do_POST(self):
        body = self.rfile.read(int(self.headers.get("Content-Length", "0")))
        self.answer({"path": self.path, "fields": fields_of(self.headers.get("Content-Type", ""), body)})

    def answer(self, entry):
        logged = entry
        if args.hide_passwords:
            logged = dict(entry, fields=[[k, "********" if k and "pass" in k.lower() else v]
                                         for k, v in entry["fields"]])
        with lock:
            with open(args.log, "a", encoding="utf-8") as f:
                f.write(json.dumps(logged, ensure_ascii=False) + "\n")
        table = {}
        if args.replies and os.path.exists(args.replies):
            with open(args.replies, encoding="utf-8") as f:
                table = json.load(f)
        reply = table.get(self.path, "TRUE")
        if args.curps and self.path == "/panel/generacurp.php" and self.path not in table:
            with open(args.curps, encoding="utf-8") as f:
                curps = json.load(f)
            sent = dict((k, v) for k, v in entry["fields"])
            key = " ".join(sent.get(k, "") for k in ("primerapellido", "segundoapellido", "nombre"))
            reply = curps.get(key, "Curp no encontrado.")
        if isinstance(reply, str):
            reply = {"body": reply}
        if reply.get("stall"):
            time.sleep(float(reply["stall"]))
        data = reply.get("body", "").encode("utf-8")
        self.send_response(int(reply.get("status", 200)))
        if reply.get("location"):
            self.send_header("Location", reply["location"])
        self.send_header("Content-Type", "text/plain; charset=utf-8")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)


ThreadingHTTPServer.daemon_threads = True
server = ThreadingHTTPServer(("127.0.0.1", args.port), Handler)
if args.tls_cert:
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(args.tls_cert, args.tls_key)
    server.socket = context.wrap_socket(server.socket, server_side=True)
print("ready", flush=True)   # this peer listens (a connection could reach another process)
sys.stdout.close()
server.serve_forever()
