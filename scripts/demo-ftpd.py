#!/usr/bin/python3
"""The demo's FTP server: one account over a root folder, on loopback.

    demo-ftpd.py ROOT PORT USER      (password in the FTP_PASSWORD environment variable)

PORT 0 takes a free port. Prints "listening 127.0.0.1:PORT" once it listens. A user's shared-file folder,
ShareFiles/<user>, is kept in lower case whatever case a client gives it, as the chat server's
publisher and records expect: user ids compare without regard to case.
"""
import os
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.filesystems import AbstractedFS
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer


class ShareFoldersFS(AbstractedFS):
    def ftp2fs(self, ftppath):
        parts = self.ftpnorm(ftppath).split("/")
        for i in range(len(parts) - 1):
            if parts[i] == "ShareFiles":
                parts[i + 1] = parts[i + 1].lower()
                break
        return super().ftp2fs("/".join(parts))


root, port, user = sys.argv[1], int(sys.argv[2]), sys.argv[3]
authorizer = DummyAuthorizer()
authorizer.add_user(user, os.environ.pop("FTP_PASSWORD"), root, perm="elradfmwMT")
FTPHandler.authorizer = authorizer
FTPHandler.abstracted_fs = ShareFoldersFS
server = FTPServer(("127.0.0.1", port), FTPHandler)
print("listening 127.0.0.1:%d" % server.socket.getsockname()[1], flush=True)
server.serve_forever()
