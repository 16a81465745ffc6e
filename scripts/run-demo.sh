#!/usr/bin/env bash
# Runs the whole system on this machine: the chat server on a demo database with its HTTP file
# publishing, a local FTP server, and the desktop client pointed at both. Everything lives in
# BUILD_DIR/run; stopping the client (or Ctrl-C) stops what this started.
#
#   scripts/run-demo.sh BUILD_DIR
#   VX_DEMO_PASSWORD=...  the demo accounts' password (default: generated once, kept in run/)
set -euo pipefail

BUILD=$(cd "${1:?usage: run-demo.sh BUILD_DIR}" && pwd)
BIN="$BUILD/bin"
RUN="$BUILD/run"
PY=/usr/bin/python3 # Debian's, which has pyftpdlib
for program in "$BIN/vornex-chatd" "$BIN/vornex-tessary"; do
    [ -x "$program" ] || { echo "run-demo: $program is missing; build first (./vx build)" >&2; exit 1; }
done
if [ -z "${DISPLAY:-}" ]; then
    cat >&2 <<'TEXT'
run-demo: no display, so the client runs on a virtual screen (Xvfb). To see it, run ./vx run from
a desktop session (or with DISPLAY set, e.g. ssh -X); to look at the virtual screen, point a VNC
viewer at it (x11vnc -display :N) or take a screenshot (xwd -root -display :N).
TEXT
fi

mkdir -p "$RUN/ftproot/vornex" "$RUN/ftproot/images" "$RUN/ftproot/ShareFiles"
umask 077
secret() { # the value kept in run/$1, made once
    [ -s "$RUN/$1" ] || "$PY" -c 'import secrets; print(secrets.token_urlsafe(9))' > "$RUN/$1"
    cat "$RUN/$1"
}
if [ -n "${VX_DEMO_PASSWORD:-}" ]; then
    printf '%s\n' "$VX_DEMO_PASSWORD" > "$RUN/demo-password"
fi
DEMO_PASSWORD=$(secret demo-password)
FTP_USER=vornex
FTP_PASSWORD=$(secret ftp-password)
free_port() { "$PY" -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }
FTP_PORT=$(free_port)

# Pages of the firm's web site that the demo publishes beside the shared files.
page() { [ -f "$RUN/ftproot/vornex/$1" ] || printf '<html><head><meta charset="utf-8"></head><body style="font-family:sans-serif"><h3>%s</h3><p>%s</p></body></html>\n' "$2" "$3" > "$RUN/ftproot/vornex/$1"; }
page guide.htm "服务指南" "欢迎使用 Vornex Tessary 演示环境。"
page account.htm "账户管理" "演示环境没有账户页面。"
page notice.htm "系统公告" "演示服务器运行中。"

cat > "$RUN/vornex-chatd.ini" <<INI
[Database]
File=vornex.db
[Service]
FtpHost=127.0.0.1
FtpPort=$FTP_PORT
FtpUser=$FTP_USER
FtpPassword=$FTP_PASSWORD
FtpRootDir=/
[Http]
Root=ftproot
INI

PIDS=()
stop_all() {
    for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
}
trap stop_all EXIT
trap 'exit 130' INT TERM

# The FTP password goes through the environment, not the command line that every user can read.
FTP_PASSWORD="$FTP_PASSWORD" "$PY" - "$RUN/ftproot" "$FTP_PORT" "$FTP_USER" > "$RUN/ftp.log" 2>&1 <<'PYTHON' &
import os, sys
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer
root, port, user = sys.argv[1], int(sys.argv[2]), sys.argv[3]
authorizer = DummyAuthorizer()
authorizer.add_user(user, os.environ.pop("FTP_PASSWORD"), root, perm="elradfmwMT")
FTPHandler.authorizer = authorizer
FTPServer(("127.0.0.1", port), FTPHandler).serve_forever()
PYTHON
PIDS+=($!)

"$BIN/vornex-chatd" --config "$RUN/vornex-chatd.ini" --init-db --demo --demo-password "$DEMO_PASSWORD" \
    --listen 127.0.0.1:0 --http 127.0.0.1:0 > "$RUN/chatd.log" 2>&1 &
PIDS+=($!)
for _ in $(seq 100); do
    grep -q '^listening ' "$RUN/chatd.log" && break
    kill -0 "${PIDS[-1]}" 2>/dev/null || { cat "$RUN/chatd.log" >&2; echo "run-demo: the chat server did not start" >&2; exit 1; }
    sleep 0.1
done
CHAT_ADDR=$(sed -n 's/^listening //p' "$RUN/chatd.log" | head -1)
[ -n "$CHAT_ADDR" ] || { echo "run-demo: the chat server did not report its address" >&2; exit 1; }
HTTP_ADDR=$(sed -n 's/^http //p' "$RUN/chatd.log" | head -1)

# The client's settings: these sections are ours, the rest of the file (the remembered user,
# trade-model settings) is kept.
"$PY" - "$BIN/VXOption.ini" "${CHAT_ADDR##*:}" "$HTTP_ADDR" "$RUN/vornex.db" <<'PYTHON'
import sys, re
path, port, http, db = sys.argv[1:]
ours = {
    "server": ["Host=127.0.0.1", "Port=" + port],
    "site": ["WebSite=http://" + http] if http else [],
    "database": ["Driver=QSQLITE", "Database=" + db],
}
try:
    text = open(path, "rb").read().decode("gbk", "replace")
except FileNotFoundError:
    text = ""
out, skip = [], False
for line in text.splitlines():
    m = re.match(r"\s*\[([^\]]*)\]", line)
    if m:
        skip = m.group(1).strip().lower() in ours
    if not skip:
        out.append(line)
for name, keys in (("Server", ours["server"]), ("Site", ours["site"]), ("Database", ours["database"])):
    if keys:
        out += ["", "[" + name + "]"] + keys
open(path, "wb").write(("\r\n".join(out).strip("\r\n") + "\r\n").encode("gbk"))
PYTHON

cat <<TEXT
Vornex Tessary demo
  chat server   $CHAT_ADDR   (log: $RUN/chatd.log)
  web server    ${HTTP_ADDR:-none}
  FTP server    127.0.0.1:$FTP_PORT   user $FTP_USER   (root: $RUN/ftproot)
  accounts      admin (超级管理员), kf01 (客服), gw01 (财富顾问), zj01 zj02 (专家),
                kh01 kh02 (客户; kh02 VIP), kh03 (客户, 限制登录), kh04 (客户, 尚无客户资料)
  password      $DEMO_PASSWORD   (all demo accounts)
Close the client to stop everything.
TEXT

export QTWEBENGINE_CHROMIUM_FLAGS="${QTWEBENGINE_CHROMIUM_FLAGS:---disable-gpu}"
if [ -z "${DISPLAY:-}" ]; then
    xvfb-run -a -s "-screen 0 1280x1024x24" "$BIN/vornex-tessary"
else
    "$BIN/vornex-tessary"
fi
