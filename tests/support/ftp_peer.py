"""An FTP server on 127.0.0.1 for the tests and the demo (pyftpdlib).

usage: ftp_peer.py --port PORT ROOT --writable USER:PASSWORD
                   [--readonly USER:PASSWORD] [--throttle BYTES_PER_SECOND]

Serves ROOT with one account that may write and one that may only read.
Prints "ready" on standard output once it listens; stop it by its pid.
"""
import argparse
import logging
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, ThrottledDTPHandler
from pyftpdlib.servers import FTPServer


def account(text):
    user, _, password = text.partition(":")
    if not user or not password:
        raise argparse.ArgumentTypeError("USER:PASSWORD expected")
    return user, password


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--port", type=int, required=True)
    p.add_argument("root")
    p.add_argument("--writable", type=account, required=True)
    p.add_argument("--readonly", type=account)
    p.add_argument("--throttle", type=int, default=0)
    a = p.parse_args()

    logging.basicConfig(level=logging.WARNING)
    auth = DummyAuthorizer()
    auth.add_user(a.writable[0], a.writable[1], a.root, perm="elradfmwMT")
    if a.readonly:
        auth.add_user(a.readonly[0], a.readonly[1], a.root, perm="elr")

    handler = FTPHandler
    handler.authorizer = auth
    handler.banner = "nubra test peer"
    if a.throttle > 0:
        dtp = ThrottledDTPHandler
        dtp.read_limit = a.throttle
        dtp.write_limit = a.throttle
        handler.dtp_handler = dtp

    server = FTPServer(("127.0.0.1", a.port), handler)
    print("ready", flush=True)
    sys.stdout.close()
    server.serve_forever(handle_exit=True)


if __name__ == "__main__":
    main()
