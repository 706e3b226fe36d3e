#!/usr/bin/env python3
"""SMTP peer for tests and the demo, on 127.0.0.1.

Each message is saved in --dir as N.eml (raw data) and N.json (envelope),
the .json written last. Options: --tls-cert/--tls-key offer STARTTLS and
require it; --user/--password (or NUBRA_PEER_PASSWORD) accept one login
and require it; --silent accepts connections and never answers.
"""
import argparse
import asyncio
import json
import os
import socket
import ssl
import sys
import threading
import time

parser = argparse.ArgumentParser()
parser.add_argument("--port", type=int, required=True)
parser.add_argument("--dir", required=True)
parser.add_argument("--tls-cert")
parser.add_argument("--tls-key")
parser.add_argument("--user")
parser.add_argument("--password", default=os.environ.get("NUBRA_PEER_PASSWORD"))
parser.add_argument("--silent", action="store_true")
args = parser.parse_args()
os.makedirs(args.dir, exist_ok=True)


def ready():
    # Told once this peer itself listens: a connection alone could reach
    # another process that took the port first.
    print("ready", flush=True)
    sys.stdout.close()


if args.silent:
    srv = socket.socket()
    srv.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    srv.bind(("127.0.0.1", args.port))
    srv.listen(16)
    ready()
    held = []
    while True:
        conn, _ = srv.accept()
        held.append(conn)

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword  # noqa: E402

counter = [0]
lock = threading.Lock()


class Saver:
    async def handle_DATA(self, server, session, envelope):
        with lock:
            counter[0] += 1
            n = counter[0]
        base = os.path.join(args.dir, "%06d" % n)
        with open(base + ".eml.tmp", "wb") as f:
            f.write(envelope.original_content or envelope.content)
        os.rename(base + ".eml.tmp", base + ".eml")
        with open(base + ".json.tmp", "w") as f:
            json.dump({"from": envelope.mail_from, "to": list(envelope.rcpt_tos)}, f)
        os.rename(base + ".json.tmp", base + ".json")
        return "250 OK"


def authenticator(server, session, envelope, mechanism, auth_data):
    ok = (isinstance(auth_data, LoginPassword)
          and auth_data.login.decode() == args.user
          and auth_data.password.decode() == args.password)
    return AuthResult(success=ok, handled=False)


kwargs = {}
if args.tls_cert:
    ctx = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    ctx.load_cert_chain(args.tls_cert, args.tls_key)
    kwargs.update(tls_context=ctx, require_starttls=True)
if args.user:
    kwargs.update(authenticator=authenticator, auth_required=True,
                  auth_require_tls=bool(args.tls_cert))


def factory():
    return SMTP(Saver(), hostname="nubra-test", **kwargs)


loop = asyncio.new_event_loop()
asyncio.set_event_loop(loop)
server = loop.run_until_complete(loop.create_server(factory, host="127.0.0.1", port=args.port))
ready()
loop.run_forever()
