"""An FTP server on 127.0.0.1 for the tests and the demo (pyftpdlib).

usage: ftp_peer.py --port PORT ROOT --writable USER[:PASSWORD]
                   [--readonly USER:PASSWORD] [--throttle BYTES_PER_SECOND]
                   [--stall-after BYTES] [--commands FILE]

Serves ROOT with one account that may write and one that may only read.
A writable USER given alone takes its password from NUBRA_PEER_PASSWORD, so
that a real one stays out of the process list every account can read.
With --stall-after, every download sends that many bytes and then nothing
more, keeping its connection open, as a stalled server does. With --commands,
the name of every command received is appended to FILE, one a line.
Prints "ready" on standard output once it listens; stop it by its pid.
"""
import argparse
import logging
import os
import sys
import time

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, ThrottledDTPHandler
from pyftpdlib.servers import FTPServer


def account(text, password_from_env=False):
    user, colon, password = text.partition(":")
    if not colon and password_from_env:
        password = os.environ.get("NUBRA_PEER_PASSWORD", "")
    if not user or not password:
        raise argparse.ArgumentTypeError("USER:PASSWORD expected" +
                                         (" (or USER with NUBRA_PEER_PASSWORD)" if password_from_env else ""))
    return user, password


class PacedDTPHandler(ThrottledDTPHandler):
    """Holds every transfer to its limit from its first byte on: pyftpdlib's own
    throttle lets the first second's worth through at full speed, so a small
    file was never paced at all."""

    def __init__(self, sock, cmd_channel):
        super().__init__(sock, cmd_channel)
        self._start = time.monotonic()

    def _throttle_bandwidth(self, len_chunk, max_speed):
        self._datacount += len_chunk
        ahead = self._datacount / max_speed - (time.monotonic() - self._start)
        if ahead <= 0:
            return

        def resume():
            self.add_channel(events=self.ioloop.READ if self.receive else self.ioloop.WRITE)

        self.del_channel()
        self._cancel_throttler()
        self._throttler = self.ioloop.call_later(ahead, resume, _errback=self.handle_error)


class StallingDTPHandler(ThrottledDTPHandler):
    stall_after = 0

    def __init__(self, sock, cmd_channel):
        super().__init__(sock, cmd_channel)
        self._sent = 0

    def send(self, data):
        left = self.stall_after - self._sent
        if left <= 0:
            self.del_channel()  # no more writes: the transfer hangs, still open
            return 0
        n = super().send(data[:left])
        self._sent += n
        return n


class RecordingHandler(FTPHandler):
    """Appends the name of each command received (never its argument)."""
    commands = None

    def pre_process_command(self, line, cmd, arg):
        with open(self.commands, "a", encoding="ascii") as f:
            f.write(cmd + "\n")
        super().pre_process_command(line, cmd, arg)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--port", type=int, required=True)
    p.add_argument("root")
    p.add_argument("--writable", type=lambda text: account(text, True), required=True)
    p.add_argument("--readonly", type=account)
    p.add_argument("--throttle", type=int, default=0)
    p.add_argument("--stall-after", type=int, default=0)
    p.add_argument("--commands")
    a = p.parse_args()

    logging.basicConfig(level=logging.WARNING)
    auth = DummyAuthorizer()
    auth.add_user(a.writable[0], a.writable[1], a.root, perm="elradfmwMT")
    if a.readonly:
        auth.add_user(a.readonly[0], a.readonly[1], a.root, perm="elr")

    handler = FTPHandler
    if a.commands:
        RecordingHandler.commands = a.commands
        handler = RecordingHandler
    handler.authorizer = auth
    handler.banner = "nubra test peer"
    if a.throttle > 0:
        dtp = PacedDTPHandler
        dtp.read_limit = a.throttle
        dtp.write_limit = a.throttle
        handler.dtp_handler = dtp
    if a.stall_after > 0:
        StallingDTPHandler.stall_after = a.stall_after
        handler.dtp_handler = StallingDTPHandler

    server = FTPServer(("127.0.0.1", a.port), handler)
    print("ready", flush=True)
    sys.stdout.close()
    server.serve_forever(handle_exit=True)


if __name__ == "__main__":
    main()
