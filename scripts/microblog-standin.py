#!/usr/bin/python3
"""A local stand-in for the microblog service, for the demo and the tests.

It speaks what the chat server expects of the service (server/handlers/uMicroblogService.h): OAuth 1.0a
(RFC 5849) with HMAC-SHA1 signatures in the Authorization header, every one of them checked
(consumer key, token, timestamp within 10 minutes, nonce used once, signature over the method,
the address and the query, form and protocol parameters).

  POST /oauth/request_token    oauth_callback: http://127.0.0.1..., http://[::1]... or "oob"
  GET  /oauth/authorize        ?oauth_token=T: the page where a user allows the program
  POST /oauth/authorize        the page's form; sends the browser to the callback
  POST /oauth/access_token     oauth_verifier
  POST /statuses/update        form field status
  POST /statuses/upload        multipart fields status and pic
  GET  /posts                  what was posted, as JSON (for the tests)

The application and the firm's own account come from the environment: MICROBLOG_APP_KEY,
MICROBLOG_APP_SECRET, MICROBLOG_OFFICIAL_TOKEN, MICROBLOG_OFFICIAL_SECRET. Listens on 127.0.0.1
only; --port 0 (the default) picks a free port. The first line written is
"listening 127.0.0.1:PORT"; then one line per post and per refused request. Secrets and tokens
never go to the output; with --state FILE the users' access tokens are kept in that file (as a
service keeps them), so authorisations outlive a restart. With --delay SECONDS every post is
answered that much later (a slow service).

  microblog-standin.py [--port N] [--state FILE] [--delay SECONDS]
"""

import argparse
import base64
import email.parser
import email.policy
import hashlib
import hmac
import html
import json
import os
import secrets
import sys
import threading
import time
import urllib.parse

sys.dont_write_bytecode = True  # run from the source tree: no __pycache__ there
from standin_http import QuietHandler, say, serve  # noqa: E402

MAX_BODY = 8 * 1024 * 1024
OFFICIAL = "Vornex官方"


def enc(text):
    return urllib.parse.quote(text, safe="-._~")


class State:
    def __init__(self):
        self.lock = threading.Lock()
        self.app_key = os.environ.pop("MICROBLOG_APP_KEY", "")
        self.app_secret = os.environ.pop("MICROBLOG_APP_SECRET", "")
        token = os.environ.pop("MICROBLOG_OFFICIAL_TOKEN", "")
        secret = os.environ.pop("MICROBLOG_OFFICIAL_SECRET", "")
        self.temporary = {}  # token -> dict(secret, callback, verifier, account)
        self.access = {token: {"secret": secret, "account": OFFICIAL}} if token else {}
        self.nonces = set()
        self.posts = []
        self.state_file = None
        self.delay = 0.0

    def load(self, path):
        self.state_file = path
        try:
            with open(path, encoding="utf-8") as f:
                self.access.update(json.load(f))
        except (OSError, ValueError):
            pass

    def save(self):
        if not self.state_file:
            return
        users = {t: r for t, r in self.access.items() if r["account"] != OFFICIAL}
        with open(self.state_file, "w", encoding="utf-8") as f:
            json.dump(users, f, ensure_ascii=False)


STATE = State()


class Refused(Exception):
    def __init__(self, status, reason):
        super().__init__(reason)
        self.status = status


def oauth_header(value):
    if not value or not value.startswith("OAuth "):
        raise Refused(401, "no OAuth authorization")
    out = {}
    for item in value[6:].split(","):
        name, _, quoted = item.strip().partition("=")
        if not quoted.startswith('"') or not quoted.endswith('"'):
            raise Refused(401, "malformed authorization")
        out[urllib.parse.unquote(name)] = urllib.parse.unquote(quoted[1:-1])
    return out


def base_string(method, uri, params):
    pairs = sorted((enc(k), enc(v)) for k, v in params)
    normalised = "&".join(k + "=" + v for k, v in pairs)
    return "&".join([method.upper(), enc(uri), enc(normalised)])


class Service(QuietHandler):
    def read_body(self):
        length = int(self.headers.get("Content-Length") or 0)
        if length > MAX_BODY:
            raise Refused(413, "body too large")
        return self.rfile.read(length)

    def form(self, body):
        if self.headers.get_content_type() != "application/x-www-form-urlencoded":
            return []
        return urllib.parse.parse_qsl(body.decode("utf-8"), keep_blank_values=True)

    def verify(self, body, token_kind):
        """Checks the request's signature; returns (protocol parameters, token record)."""
        oauth = oauth_header(self.headers.get("Authorization"))
        if oauth.get("oauth_signature_method") != "HMAC-SHA1":
            raise Refused(401, "signature method is not HMAC-SHA1")
        if oauth.get("oauth_version", "1.0") != "1.0":
            raise Refused(401, "bad oauth_version")
        if not STATE.app_key or not hmac.compare_digest(oauth.get("oauth_consumer_key", ""),
                                                        STATE.app_key):
            raise Refused(401, "unknown consumer key")
        try:
            stamp = int(oauth.get("oauth_timestamp", ""))
        except ValueError:
            raise Refused(401, "bad timestamp")
        if abs(time.time() - stamp) > 600:
            raise Refused(401, "timestamp too far from now")
        nonce = oauth.get("oauth_nonce", "")
        record = None
        token = oauth.get("oauth_token", "")
        with STATE.lock:
            if not nonce or (stamp, nonce) in STATE.nonces:
                raise Refused(401, "nonce used before")
            STATE.nonces.add((stamp, nonce))
            if token_kind:
                record = getattr(STATE, token_kind).get(token)
                if record is None:
                    raise Refused(401, "unknown token")
        url = urllib.parse.urlsplit(self.path)
        host = (self.headers.get("Host") or "").lower()
        if host.endswith(":80"):
            host = host[:-3]
        params = urllib.parse.parse_qsl(url.query, keep_blank_values=True) + self.form(body)
        params += [(k, v) for k, v in oauth.items() if k not in ("oauth_signature", "realm")]
        key = enc(STATE.app_secret) + "&" + enc(record["secret"] if record else "")
        digest = hmac.new(key.encode(), base_string(self.command, "http://" + host + url.path,
                                                    params).encode(), hashlib.sha1).digest()
        if not hmac.compare_digest(base64.b64encode(digest).decode(),
                                   oauth.get("oauth_signature", "")):
            raise Refused(401, "bad signature")
        return oauth, record

    def handle_any(self, method):
        path = urllib.parse.urlsplit(self.path).path
        routes = {("POST", "/oauth/request_token"): self.request_token,
                  ("GET", "/oauth/authorize"): self.authorize_page,
                  ("POST", "/oauth/authorize"): self.authorize,
                  ("POST", "/oauth/access_token"): self.access_token,
                  ("POST", "/statuses/update"): self.update,
                  ("POST", "/statuses/upload"): self.upload,
                  ("GET", "/posts"): self.list_posts}
        route = routes.get((method, path))
        if not route:
            self.send(404, "not found")
            return
        try:
            route()
        except Refused as e:
            say(f"refused {method} {path}: {e}")
            self.send(e.status, str(e))

    def do_GET(self):
        self.handle_any("GET")

    def do_POST(self):
        self.handle_any("POST")

    def request_token(self):
        oauth, _ = self.verify(self.read_body(), None)
        callback = oauth.get("oauth_callback", "")
        target = urllib.parse.urlsplit(callback)
        if callback != "oob" and not (target.scheme == "http" and
                                      target.hostname in ("127.0.0.1", "::1")):
            raise Refused(400, "the callback must be oob or on this machine")
        token, secret = secrets.token_urlsafe(16), secrets.token_urlsafe(24)
        with STATE.lock:
            STATE.temporary[token] = {"secret": secret, "callback": callback, "verifier": None,
                                      "account": None}
        self.send(200, urllib.parse.urlencode({"oauth_token": token, "oauth_token_secret": secret,
                                               "oauth_callback_confirmed": "true"}),
                  "application/x-www-form-urlencoded")

    def authorize_page(self):
        query = dict(urllib.parse.parse_qsl(urllib.parse.urlsplit(self.path).query))
        token = query.get("oauth_token", "")
        with STATE.lock:
            known = token in STATE.temporary
        if not known:
            raise Refused(400, "unknown or used request token")
        page = f"""<!DOCTYPE html><html><head><meta charset="utf-8"><title>微博授权</title></head>
<body style="font-family:sans-serif;margin:40px">
<h2>授权 Vornex Tessary 访问你的微博</h2>
<p>授权后，该程序可以用你的账号发布微博。</p>
<form id="authorize" method="post" action="/oauth/authorize">
<input type="hidden" name="oauth_token" value="{html.escape(token)}">
<p><label>账号：<input id="account" name="account" value="演示用户"></label></p>
<p><button id="allow" name="allow" value="1">授权</button>
<button id="deny" name="allow" value="0">拒绝</button></p>
</form></body></html>"""
        self.send(200, page, "text/html; charset=utf-8")

    def authorize(self):
        form = dict(self.form(self.read_body()))
        token = form.get("oauth_token", "")
        account = form.get("account", "").strip()
        with STATE.lock:
            record = STATE.temporary.get(token)
            if record is None:
                raise Refused(400, "unknown or used request token")
            allowed = form.get("allow") == "1" and account
            if allowed:
                record["verifier"] = secrets.token_urlsafe(12)
                record["account"] = account
            else:
                del STATE.temporary[token]
        if not allowed:
            say("the user refused the authorisation")
        if record["callback"] == "oob":
            self.send(200, "verifier: " + (record["verifier"] or "none"))
            return
        answer = {"oauth_token": token}
        if allowed:
            answer["oauth_verifier"] = record["verifier"]
        else:
            answer["denied"] = token
        self.send(302, "", headers=[("Location", record["callback"] + "?" +
                                     urllib.parse.urlencode(answer))])

    def access_token(self):
        oauth, record = self.verify(self.read_body(), "temporary")
        with STATE.lock:
            if not record["verifier"] or not hmac.compare_digest(
                    oauth.get("oauth_verifier", ""), record["verifier"]):
                raise Refused(401, "bad verifier")
            del STATE.temporary[oauth["oauth_token"]]
            token, secret = secrets.token_urlsafe(16), secrets.token_urlsafe(24)
            STATE.access[token] = {"secret": secret, "account": record["account"]}
            STATE.save()
        say(f"authorised the program for {record['account']}")
        self.send(200, urllib.parse.urlencode({"oauth_token": token, "oauth_token_secret": secret}),
                  "application/x-www-form-urlencoded")

    def post(self, account, status, picture=b"", picture_type=""):
        if not status.strip():
            raise Refused(400, "status is empty")
        with STATE.lock:
            STATE.posts.append({"account": account, "status": status, "picture": len(picture),
                                "picture_type": picture_type})
            number = len(STATE.posts)
        extra = f" (picture, {len(picture)} bytes)" if picture else ""
        say(f"post {number} to {account}: {status}{extra}")
        time.sleep(STATE.delay)
        self.send(200, json.dumps({"id": number}), "application/json")

    def update(self):
        body = self.read_body()
        _, record = self.verify(body, "access")
        self.post(record["account"], dict(self.form(body)).get("status", ""))

    def upload(self):
        body = self.read_body()
        _, record = self.verify(body, "access")
        if self.headers.get_content_type() != "multipart/form-data":
            raise Refused(400, "multipart/form-data expected")
        message = email.parser.BytesParser(policy=email.policy.default).parsebytes(
            b"Content-Type: " + self.headers["Content-Type"].encode() + b"\r\n\r\n" + body)
        fields = {}
        for part in message.iter_parts():
            fields[part.get_param("name", header="content-disposition")] = part
        status, pic = fields.get("status"), fields.get("pic")
        if status is None or pic is None:
            raise Refused(400, "status and pic are required")
        self.post(record["account"], status.get_content(), pic.get_payload(decode=True),
                  pic.get_content_type())

    def list_posts(self):
        with STATE.lock:
            posts = list(STATE.posts)
        self.send(200, json.dumps(posts, ensure_ascii=False), "application/json; charset=utf-8")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--state", default="")
    parser.add_argument("--delay", type=float, default=0.0)
    options = parser.parse_args()
    STATE.delay = max(0.0, options.delay)
    if options.state:
        STATE.load(options.state)
    return serve(Service, options.port)


if __name__ == "__main__":
    sys.exit(main())
