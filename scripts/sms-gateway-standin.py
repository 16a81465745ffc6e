#!/usr/bin/python3
"""A local stand-in for the SMS gateway of vornex-chatd, for the demo and the tests.

It takes what the chat server hands to an HTTP gateway ([Sms] Gateway=http://127.0.0.1:PORT/send):
POST form fields id, from, phone and content, answered 200 when "sent". Every message is written
to standard output as one line. With --auto-reply, the phone answers each message after a moment:
the reply goes to the chat server's phone-reply endpoint (POST /sms/reply, fields to, phone and
content, with "Authorization: Bearer <token>"), whose address and token are read, when a reply is
due, from the two lines of --reply-file. So the file may be written after this program started.

  sms-gateway-standin.py [--port N] [--reply-file FILE] [--auto-reply TEXT] [--reply-delay S]

Listens on 127.0.0.1 only; port 0 (the default) picks a free one. The first line written is
"listening 127.0.0.1:PORT".
"""

import argparse
import sys
import threading
import urllib.error
import urllib.parse
import urllib.request

sys.dont_write_bytecode = True  # run from the source tree: no __pycache__ there
from standin_http import QuietHandler, say, serve  # noqa: E402

MAX_BODY = 64 * 1024


def read_reply_target(path):
    try:
        with open(path, encoding="utf-8") as f:
            lines = [line.strip() for line in f]
    except OSError:
        return None, None
    if len(lines) < 2 or not lines[0] or not lines[1]:
        return None, None
    return lines[0], lines[1]


def post_reply(options, to, phone, text):
    url, token = read_reply_target(options.reply_file)
    if not url:
        say(f"reply to {to} from {phone} not sent: no reply address in {options.reply_file}")
        return
    body = urllib.parse.urlencode({"to": to, "phone": phone, "content": text}).encode()
    request = urllib.request.Request(url, data=body, method="POST", headers={
        "Authorization": "Bearer " + token,
        "Content-Type": "application/x-www-form-urlencoded"})
    opener = urllib.request.build_opener(urllib.request.ProxyHandler({}))
    try:
        with opener.open(request, timeout=10) as answer:
            status = answer.status
    except urllib.error.HTTPError as e:
        status = e.code
    except OSError as e:
        status = str(e)
    say(f"reply to {to} from {phone}: {text} (status {status})")


class Gateway(QuietHandler):
    options = None

    def do_POST(self):
        length = int(self.headers.get("Content-Length") or 0)
        if self.path != "/send" or length > MAX_BODY:
            self.send(404 if self.path != "/send" else 413, "no")
            return
        form = urllib.parse.parse_qs(self.rfile.read(length).decode("utf-8", "replace"),
                                     keep_blank_values=True)
        field = lambda name: form.get(name, [""])[0]
        phone, sender, text = field("phone"), field("from"), field("content")
        if not phone or not text:
            self.send(400, "phone and content are required")
            return
        say(f"sms {field('id')} from {sender} to {phone}: {text}")
        self.send(200, "ok")
        if self.options.auto_reply and sender:
            threading.Timer(self.options.reply_delay, post_reply,
                            (self.options, sender, phone, self.options.auto_reply)).start()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--reply-file", default="")
    parser.add_argument("--auto-reply", default="")
    parser.add_argument("--reply-delay", type=float, default=1.0)
    Gateway.options = parser.parse_args()
    return serve(Gateway, Gateway.options.port)


if __name__ == "__main__":
    sys.exit(main())
