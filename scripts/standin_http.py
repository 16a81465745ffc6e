"""What the local stand-in services (sms-gateway-standin.py, microblog-standin.py) share: one
line of output per event, a request handler that answers without logging, and serving on
127.0.0.1 (port 0: a free one), announced by the line "listening 127.0.0.1:PORT"."""

from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer


def say(line):
    print(line, flush=True)


class QuietHandler(BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def send(self, status, body, content_type="text/plain; charset=utf-8", headers=()):
        data = body.encode() if isinstance(body, str) else body
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(data)))
        for name, value in headers:
            self.send_header(name, value)
        self.end_headers()
        self.wfile.write(data)


def serve(handler, port):
    server = ThreadingHTTPServer(("127.0.0.1", port), handler)
    server.daemon_threads = True
    say("listening 127.0.0.1:%d" % server.server_address[1])
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0
