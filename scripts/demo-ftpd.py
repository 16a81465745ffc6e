#!/usr/bin/python3
"""The demo's FTP server on loopback over a root folder.

    demo-ftpd.py ROOT PORT

Accounts, from the environment (never the command line):
    FTP_UPLOAD_KEY       the key the chat server makes upload tokens with ([Service] UploadKey).
                         A user logs in with its own id and the token of its login answer,
                         "<expiry>.<base64url HMAC-SHA256 of 'ftp\\n' + lower-case id + '\\n' +
                         expiry>", good until the expiry (Unix seconds).
    FTP_STAFF_USER, FTP_STAFF_PASSWORD
                         the back office's account for the experts' photos and pages.

A user stores pictures in images/, each named by the lower-case MD5 of its bytes and a picture
extension (a picture whose bytes do not match its name is discarded), and has full rights in
its own ShareFiles/<id>/. The staff account writes in expert/ only. Nobody writes anywhere
else, and a user sees nothing but its own folder. A user's shared-file folder is kept in lower
case whatever case a client gives it, as the chat server's publisher and records expect: user
ids compare without regard to case.

PORT 0 takes a free port. Prints "listening 127.0.0.1:PORT" once it listens.
"""
import base64
import errno
import hashlib
import hmac
import os
import re
import sys
import tempfile
import time

from pyftpdlib.authorizers import AuthenticationFailed
from pyftpdlib.filesystems import AbstractedFS
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer

EVERYTHING = "elradfmwMT"
PICTURE = re.compile(r"^([0-9a-f]{32})\.(?i:png|gif|jpg|jpeg|bmp|tif|tiff|ico|emf|wmf)$")


def usable_user_id(user):
    return (0 < len(user) <= 64 and user not in (".", "..")
            and not any(c in "/\\" or ord(c) < 0x20 for c in user))


def token_valid(key, subject, token, now):
    expiry, dot, mac = token.partition(".")
    if not key or not dot or not re.fullmatch(r"[0-9]{1,18}", expiry) or int(expiry) < now:
        return False
    text = b"ftp\n" + subject.encode("utf-8") + b"\n" + str(int(expiry)).encode("ascii")
    wanted = base64.urlsafe_b64encode(hmac.new(key, text, hashlib.sha256).digest()).rstrip(b"=")
    return hmac.compare_digest(wanted, mac.encode("utf-8"))


class UploadAuthorizer:
    """Users with upload tokens and the one staff account; rights follow from the path alone."""

    def __init__(self, root, key, staff_user, staff_password):
        self.root = os.path.realpath(root)
        self.images = os.path.join(self.root, "images")
        self.key = key.encode("utf-8")
        self.staff_user = staff_user
        self.staff_password = staff_password.encode("utf-8")

    def validate_authentication(self, username, password, handler):
        if self.staff_user and username == self.staff_user:
            ok = bool(self.staff_password) and hmac.compare_digest(
                password.encode("utf-8"), self.staff_password)
        else:
            ok = usable_user_id(username) and token_valid(
                self.key, username.lower(), password, int(time.time()))
        if not ok:
            raise AuthenticationFailed("Authentication failed.")

    def perms(self, username, path):
        real = os.path.realpath(path)
        if real == self.root:
            return "e"
        if not real.startswith(self.root + os.sep):
            return ""
        parts = real[len(self.root) + 1:].split(os.sep)
        if username == self.staff_user:
            if parts[0] != "expert":
                return ""
            return "elm" if len(parts) == 1 else EVERYTHING
        if parts == ["images"] or parts == ["ShareFiles"]:
            return "e"
        if parts[0] == "images" and len(parts) == 2 and PICTURE.match(parts[1]):
            return "w"
        if parts[0] == "ShareFiles" and parts[1:2] == [username.lower()]:
            return "elm" if len(parts) == 2 else EVERYTHING
        return ""

    def has_perm(self, username, perm, path=None):
        return path is not None and perm in self.perms(username, path)

    def get_perms(self, username):
        return "el"

    def get_home_dir(self, username):
        return self.root

    def get_msg_login(self, username):
        return "Login successful."

    def get_msg_quit(self, username):
        return "Goodbye."

    def impersonate_user(self, username, password):
        pass

    def terminate_impersonation(self, username):
        pass


class PictureUpload:
    """A picture arrives under a temporary name and takes its own name only once its bytes match
    it, so nobody replaces another user's picture (the same bytes again change nothing)."""

    def __init__(self, handler, folder, name):
        self._handler = handler
        handle, self._temp = tempfile.mkstemp(prefix=".upload-", suffix=".part", dir=folder)
        self._file = os.fdopen(handle, "wb")
        self._md5 = hashlib.md5()
        self._digest = PICTURE.match(name).group(1)
        self.name = os.path.join(folder, name)

    @property
    def closed(self):
        return self._file.closed

    def fileno(self):
        return self._file.fileno()

    def write(self, data):
        self._md5.update(data)
        return self._file.write(data)

    def close(self):
        if self._file.closed:
            return
        self._file.close()
        if self._md5.hexdigest() == self._digest:
            os.replace(self._temp, self.name)
        else:
            os.remove(self._temp)
            # The transfer's answer is given after this: make it say so.
            transfer = self._handler.data_channel
            if transfer is not None and transfer.file_obj is self and transfer._resp:
                transfer._resp = ("550 Discarded: the bytes do not match the name.",
                                  transfer._resp[1])


class UploadFS(AbstractedFS):
    def ftp2fs(self, ftppath):
        parts = self.ftpnorm(ftppath).split("/")
        for i in range(len(parts) - 1):
            if parts[i] == "ShareFiles":
                parts[i + 1] = parts[i + 1].lower()
                break
        return super().ftp2fs("/".join(parts))

    def open(self, filename, mode):
        folder, name = os.path.split(filename)
        if os.path.realpath(folder) != self.cmd_channel.authorizer.images:
            return super().open(filename, mode)
        if mode != "wb" or not PICTURE.match(name):  # no appending or resuming a picture
            raise OSError(errno.EACCES, "Not enough privileges")
        return PictureUpload(self.cmd_channel, folder, name)


class UploadHandler(FTPHandler):
    # A unique name is made before any right is checked.
    proto_cmds = {k: v for k, v in FTPHandler.proto_cmds.items() if k != "STOU"}
    abstracted_fs = UploadFS


root, port = sys.argv[1], int(sys.argv[2])
for folder in ("images", "ShareFiles"):
    os.makedirs(os.path.join(root, folder), exist_ok=True)
UploadHandler.authorizer = UploadAuthorizer(root, os.environ.pop("FTP_UPLOAD_KEY", ""),
                                            os.environ.pop("FTP_STAFF_USER", ""),
                                            os.environ.pop("FTP_STAFF_PASSWORD", ""))
server = FTPServer(("127.0.0.1", port), UploadHandler)
print("listening 127.0.0.1:%d" % server.socket.getsockname()[1], flush=True)
server.serve_forever()
