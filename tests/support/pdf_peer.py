#!/usr/bin/env python3
"""Stand-in for the invoicing web server on 127.0.0.1: GET /fe/crea_pdf.php
answers a PDF file; every request's path and query is appended to a log file.
Prints the port it listens on as its first line."""
import argparse
import http.server
import sys


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--port", type=int, default=0)
    ap.add_argument("--pdf", required=True)
    ap.add_argument("--log", default="")
    a = ap.parse_args()
    with open(a.pdf, "rb") as f:
        pdf = f.read()

    class Handler(http.server.BaseHTTPRequestHandler):
        def do_GET(self):
            if a.log:
                with open(a.log, "a", encoding="utf-8") as log:
                    log.write(self.path + "\n")
            if self.path.split("?", 1)[0] != "/fe/crea_pdf.php":
                self.send_error(404)
                return
            self.send_response(200)
            self.send_header("Content-Type", "application/pdf")
            self.send_header("Content-Length", str(len(pdf)))
            self.end_headers()
            self.wfile.write(pdf)

        def log_message(self, *args):
            pass

    server = http.server.HTTPServer(("127.0.0.1", a.port), Handler)
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
