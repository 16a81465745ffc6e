#!/usr/bin/env bash
# Runs the whole system on this machine: the chat server on a demo database with its HTTP file
# publishing and the demo web site (demo/), a local FTP server, and the desktop client pointed at
# them. Everything lives in BUILD_DIR/run; stopping the client (or Ctrl-C) stops what this started.
#
#   scripts/run-demo.sh BUILD_DIR
#   VX_DEMO_PASSWORD=...  the demo accounts' password (default: generated once, kept in run/)
set -euo pipefail

BUILD=$(cd "${1:?usage: run-demo.sh BUILD_DIR}" && pwd)
DEMO=$(cd "$(dirname "${BASH_SOURCE[0]}")/../demo" && pwd)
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
secret() { # the value kept in run/$1, made once ($2 random bytes, default 9)
    [ -s "$RUN/$1" ] || "$PY" -c 'import secrets, sys; print(secrets.token_urlsafe(int(sys.argv[1])))' \
        "${2:-9}" > "$RUN/$1"
    cat "$RUN/$1"
}
if [ -n "${VX_DEMO_PASSWORD:-}" ]; then
    printf '%s\n' "$VX_DEMO_PASSWORD" > "$RUN/demo-password"
fi
DEMO_PASSWORD=$(secret demo-password)
# The FTP server's one fixed account is the back office's, for the experts' pages; every other
# user logs in with its own id and the token of its login answer, which the FTP server checks
# with the key it shares with the chat server.
FTP_USER=vornex
FTP_PASSWORD=$(secret ftp-password)
UPLOAD_KEY=$(secret upload-key 32)
# The stand-ins for the SMS gateway and the microblog service, and the keys they share with the
# chat server.
STANDINS=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
SMS_REPLY_TOKEN=$(secret sms-reply-token)
MICROBLOG_APP_KEY=$(secret microblog-app-key)
MICROBLOG_APP_SECRET=$(secret microblog-app-secret)
MICROBLOG_OFFICIAL_TOKEN=$(secret microblog-official-token)
MICROBLOG_OFFICIAL_SECRET=$(secret microblog-official-secret)
free_port() { "$PY" -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }
FTP_PORT=$(free_port)

# The demo web site: the firm's pages beside the shared files, the host's expert and information
# ports in folders of their own. Laid anew at every start; "@WEBSITE@" is written once the web
# server's address is known.
umask 022
cp -R "$DEMO/www/." "$RUN/ftproot/"
rm -rf "$RUN/site"
mkdir -p "$RUN/site"
cp -R "$DEMO/expertsite" "$RUN/site/expert"
cp -R "$DEMO/infosite" "$RUN/site/info"
for root in "$RUN/ftproot" "$RUN/site/expert" "$RUN/site/info"; do cp "$DEMO/site.css" "$root/"; done
umask 077

cat > "$RUN/vornex-chatd.ini" <<INI
[Database]
File=vornex.db
[Microblog]
Api=@MICROBLOG_API@
[Service]
SystemAppKey=$MICROBLOG_APP_KEY
SystemAppSecret=$MICROBLOG_APP_SECRET
SystemOauthToken=$MICROBLOG_OFFICIAL_TOKEN
SystemOauthTokenSecret=$MICROBLOG_OFFICIAL_SECRET
FtpHost=127.0.0.1
FtpPort=$FTP_PORT
FtpRootDir=/
UploadKey=$UPLOAD_KEY
[Sms]
Gateway=http://@SMS_GATEWAY@/send
DispatchInterval=2
[Http]
SmsReplyToken=$SMS_REPLY_TOKEN
Root=ftproot
Sites=site/expert@127.0.0.1:0;site/info@127.0.0.1:0
INI

PIDS=()
stop_all() {
    for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
}
trap stop_all EXIT
trap 'exit 130' INT TERM

# The FTP server's secrets go through the environment, not the command line that every user can
# read.
FTP_UPLOAD_KEY="$UPLOAD_KEY" FTP_STAFF_USER="$FTP_USER" FTP_STAFF_PASSWORD="$FTP_PASSWORD" \
    "$PY" "$(dirname "${BASH_SOURCE[0]}")/demo-ftpd.py" "$RUN/ftproot" "$FTP_PORT" \
    > "$RUN/ftp.log" 2>&1 &
PIDS+=($!)
# Each stand-in reports "listening ADDR" once it is up; ADDR is printed.
listening() {
    for _ in $(seq 100); do
        grep -q '^listening ' "$1" && { sed -n 's/^listening //p' "$1" | head -1; return; }
        kill -0 "${PIDS[-1]}" 2>/dev/null || break
        sleep 0.1
    done
    cat "$1" >&2; echo "run-demo: $2 did not start" >&2; exit 1
}
# Every phone answers a message after a moment; the answer goes to the chat server's reply
# address, which sms-reply holds once the server is up.
"$PY" "$STANDINS/sms-gateway-standin.py" --reply-file "$RUN/sms-reply" \
    --auto-reply "收到，谢谢！（演示手机自动回复）" --reply-delay 3 > "$RUN/sms-gateway.log" 2>&1 &
PIDS+=($!)
SMS_ADDR=$(listening "$RUN/sms-gateway.log" "the SMS gateway stand-in")
sed -i "s|@SMS_GATEWAY@|$SMS_ADDR|" "$RUN/vornex-chatd.ini"
MICROBLOG_APP_KEY="$MICROBLOG_APP_KEY" MICROBLOG_APP_SECRET="$MICROBLOG_APP_SECRET" \
    MICROBLOG_OFFICIAL_TOKEN="$MICROBLOG_OFFICIAL_TOKEN" \
    MICROBLOG_OFFICIAL_SECRET="$MICROBLOG_OFFICIAL_SECRET" \
    "$PY" "$STANDINS/microblog-standin.py" --state "$RUN/microblog-users.json" \
    > "$RUN/microblog.log" 2>&1 &
PIDS+=($!)
MICROBLOG_ADDR=$(listening "$RUN/microblog.log" "the microblog stand-in")
sed -i "s|@MICROBLOG_API@|http://$MICROBLOG_ADDR|" "$RUN/vornex-chatd.ini"

# The demo password goes by file, not by the command line.
"$BIN/vornex-chatd" --config "$RUN/vornex-chatd.ini" --init-db --demo \
    --demo-password-file "$RUN/demo-password" \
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
site_port() { sed -n "s|^site .*/site/$1 .*:||p" "$RUN/chatd.log" | head -1; }
EXPERT_PORT=$(site_port expert)
INFO_PORT=$(site_port info)
[ -n "$HTTP_ADDR" ] && [ -n "$EXPERT_PORT" ] && [ -n "$INFO_PORT" ] ||
    { echo "run-demo: the chat server did not report its web addresses" >&2; exit 1; }
sed -i "s|@WEBSITE@|http://$HTTP_ADDR|g" "$RUN"/ftproot/expert/zj0*.html "$RUN/site/expert/ExpList.aspx"

# The client's settings: these sections are ours, the rest of the file (the remembered user,
# trade-model settings) is kept.
# The back office's expert photos go to the demo FTP server; its password reset uses a password
# made once (build/run/reset-password). Both come through the environment.
FTP_PASSWORD="$FTP_PASSWORD" RESET_PASSWORD=$(secret reset-password) \
"$PY" - "$BIN/VXOption.ini" "${CHAT_ADDR##*:}" "$HTTP_ADDR" "$RUN/vornex.db" "$EXPERT_PORT" \
    "$INFO_PORT" "$FTP_PORT" "$FTP_USER" <<'PYTHON'
import os, sys, re
path, port, http, db, expert, info, ftp_port, ftp_user = sys.argv[1:]
ours = {
    "server": ["Host=127.0.0.1", "Port=" + port],
    "site": ["WebSite=http://" + http, "ExpertSitePort=" + expert, "InfoSitePort=" + info],
    "database": ["Driver=QSQLITE", "Database=" + db],
    "expertftp": ["Port=" + ftp_port, "User=" + ftp_user, "Password=" + os.environ["FTP_PASSWORD"]],
    "backoffice": ["ResetPassword=" + os.environ["RESET_PASSWORD"]],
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
for name, keys in (("Server", ours["server"]), ("Site", ours["site"]), ("Database", ours["database"]),
                   ("ExpertFtp", ours["expertftp"]), ("BackOffice", ours["backoffice"])):
    if keys:
        out += ["", "[" + name + "]"] + keys
# The trade model starts from sample settings; what the user saved is kept.
trade, section = {}, None
for line in out:
    m = re.match(r"\s*\[([^\]]*)\]", line)
    if m:
        section = m.group(1).strip().lower()
    elif section == "tradeparam" and "=" in line:
        trade[line.split("=", 1)[0].strip().lower()] = True
missing = [k + "=" + v for k, v in (("Captial", "100000"), ("Scale", "1"), ("Scale2", "2"),
                                    ("Time", "30")) if k.lower() not in trade]
headers = [i for i, line in enumerate(out) if re.match(r"\s*\[\s*tradeparam\s*\]", line, re.I)]
if missing and headers:
    out[headers[0] + 1:headers[0] + 1] = missing
elif missing:
    out += ["", "[TradeParam]"] + missing
open(path, "wb").write(("\r\n".join(out).strip("\r\n") + "\r\n").encode("gbk"))
PYTHON
printf 'http://%s/sms/reply\n%s\n' "$HTTP_ADDR" "$SMS_REPLY_TOKEN" > "$RUN/sms-reply"
# The chat server posts to the microblog: a client section of earlier demos goes.
"$PY" - "$BIN/VXOption.ini" <<'PYTHON'
import re, sys
path = sys.argv[1]
text = open(path, "rb").read().decode("gbk", "replace")
text = re.sub(r"(?ims)^\[Microblog\][^\[]*", "", text).strip("\r\n")
open(path, "wb").write((text + "\r\n").encode("gbk"))
PYTHON

cat <<TEXT
Vornex Tessary demo
  chat server   $CHAT_ADDR   (log: $RUN/chatd.log)
  web site      http://$HTTP_ADDR   (expert pages on port $EXPERT_PORT, information on $INFO_PORT)
  web client    http://$HTTP_ADDR/web/   (the rooms and conversations in a browser; TLS: demo/web/)
  FTP server    127.0.0.1:$FTP_PORT   (root: $RUN/ftproot; users by login token, staff: $FTP_USER)
  accounts      admin (超级管理员), kf01 (客服), gw01 (财富顾问), zj01 zj02 (专家),
                kh01 kh02 (客户; kh02 VIP, 关联下单), kh03 (客户, 限制登录), kh04 (客户, 尚无客户资料)
  password      $DEMO_PASSWORD   (all demo accounts)
  SMS gateway   $SMS_ADDR   (stand-in; what it sends and the phones' answers: $RUN/sms-gateway.log)
  microblog     http://$MICROBLOG_ADDR   (stand-in; posts and authorisations: $RUN/microblog.log)
Close the client to stop everything.
TEXT

export QTWEBENGINE_CHROMIUM_FLAGS="${QTWEBENGINE_CHROMIUM_FLAGS:---disable-gpu}"
# Qt wants a private runtime folder; a root shell often has none.
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
    export XDG_RUNTIME_DIR="$RUN/xdg-runtime"
    mkdir -p "$XDG_RUNTIME_DIR"
fi
if [ -z "${DISPLAY:-}" ]; then
    xvfb-run -a -s "-screen 0 1280x1024x24" "$BIN/vornex-tessary"
else
    "$BIN/vornex-tessary"
fi
