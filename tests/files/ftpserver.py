#!/usr/bin/python3
"""An FTP server on loopback for the transfer tests.

    ftpserver.py ROOT MODE     (password in the FTP_PASSWORD environment variable, user "vornex")

Binds an ephemeral port and prints "port N" once it listens. MODE:
    normal     everything allowed
    nopassive  PASV and EPSV refused, so only active transfers work
    readonly   no writes
"""
import os
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer

root, mode = sys.argv[1], sys.argv[2]


class NoPassiveHandler(FTPHandler):
    def ftp_PASV(self, line):
        self.respond("502 Passive mode refused.")

    def ftp_EPSV(self, line):
        self.respond("502 Passive mode refused.")


authorizer = DummyAuthorizer()
authorizer.add_user("vornex", os.environ["FTP_PASSWORD"], root,
                    perm="elr" if mode == "readonly" else "elradfmwMT")
handler = NoPassiveHandler if mode == "nopassive" else FTPHandler
handler.authorizer = authorizer
server = FTPServer(("127.0.0.1", 0), handler)
print("port", server.socket.getsockname()[1], flush=True)
server.serve_forever()
