#!/usr/bin/python3
"""A test SMTP server on loopback (aiosmtpd) that files every message it takes into a Maildir.

Prints "PORT <n>" and then "READY" on stdout once it listens. Each accepted message is written
into <maildir>/new exactly as received (dot-stuffing undone) and its envelope is appended as one
JSON line to the envelope log: mail_from, rcpt_tos, mail_options, helo, tls, login, mechanism,
file. The server ends on SIGTERM, or with --watch-stdin when its standard input closes (the test
program went away).

The password of the test login comes from the environment variable VUMO_SMTPD_PASSWORD, so it
never shows on a command line.
"""

import argparse
import asyncio
import json
import os
import signal
import socket
import ssl
import sys
import threading
import time

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword


def parse_args():
    p = argparse.ArgumentParser()
    p.add_argument("--maildir", required=True, help="Maildir to deliver into (made if missing)")
    p.add_argument("--envelopes", required=True, help="JSON lines file of the envelopes")
    p.add_argument("--port", type=int, default=0, help="0: any free port")
    p.add_argument("--security", choices=["plain", "starttls", "tls"], default="plain")
    p.add_argument("--cert", help="server certificate (PEM) for starttls and tls")
    p.add_argument("--key", help="server private key (PEM)")
    p.add_argument("--auth-user", help="accept this login (password from VUMO_SMTPD_PASSWORD)")
    p.add_argument("--auth-required", action="store_true", help="refuse mail without login")
    p.add_argument("--auth-mechanisms", default="", help="offer only these, e.g. LOGIN")
    p.add_argument("--uid", type=int, default=-1, help="owner of the Maildir files")
    p.add_argument("--gid", type=int, default=-1, help="group of the Maildir files")
    p.add_argument("--watch-stdin", action="store_true", help="end when standard input closes")
    return p.parse_args()


class MaildirHandler:
    def __init__(self, maildir, envelopes, uid, gid):
        self.maildir = maildir
        self.envelopes = envelopes
        self.uid = uid
        self.gid = gid
        self.counter = 0
        self.host = socket.gethostname().replace("/", "_").replace(":", "_") or "localhost"
        for sub in ("", "cur", "new", "tmp"):
            path = os.path.join(maildir, sub)
            os.makedirs(path, mode=0o700, exist_ok=True)
            self.own(path)

    def own(self, path):
        if self.uid >= 0 or self.gid >= 0:
            os.chown(path, self.uid, self.gid)

    def deliver(self, content):
        self.counter += 1
        now = time.time()
        name = "%d.M%dP%dQ%d.%s" % (int(now), int((now % 1) * 1e6), os.getpid(), self.counter,
                                    self.host)
        tmp = os.path.join(self.maildir, "tmp", name)
        with open(tmp, "wb") as f:
            f.write(content)
            f.flush()
            os.fsync(f.fileno())
        os.chmod(tmp, 0o600)
        self.own(tmp)
        final = os.path.join(self.maildir, "new", name)
        os.rename(tmp, final)
        return final

    async def handle_DATA(self, server, session, envelope):
        content = envelope.original_content
        if content is None:
            content = envelope.content
        if isinstance(content, str):
            content = content.encode("utf-8", "surrogateescape")
        path = self.deliver(content)
        login = None
        if isinstance(session.auth_data, LoginPassword):
            login = session.auth_data.login.decode("utf-8", "replace")
        record = {
            "mail_from": envelope.mail_from,
            "rcpt_tos": list(envelope.rcpt_tos),
            "mail_options": list(envelope.mail_options),
            "helo": session.host_name,
            "tls": server.transport.get_extra_info("ssl_object") is not None,
            "login": login,
            "mechanism": getattr(session, "vumo_mechanism", None),
            "file": path,
        }
        with open(self.envelopes, "a", encoding="utf-8") as f:
            f.write(json.dumps(record) + "\n")
            f.flush()
            os.fsync(f.fileno())
        return "250 2.0.0 Message accepted for delivery"


def make_authenticator(user, password):
    def authenticator(server, session, envelope, mechanism, auth_data):
        ok = (isinstance(auth_data, LoginPassword)
              and auth_data.login == user.encode("utf-8")
              and auth_data.password == password.encode("utf-8"))
        if ok:
            session.vumo_mechanism = mechanism
        return AuthResult(success=ok, handled=False, auth_data=auth_data if ok else None)
    return authenticator


async def main():
    args = parse_args()
    os.makedirs(os.path.dirname(os.path.abspath(args.envelopes)), exist_ok=True)
    open(args.envelopes, "a").close()
    handler = MaildirHandler(args.maildir, args.envelopes, args.uid, args.gid)

    context = None
    if args.security != "plain":
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(args.cert, args.key)

    kwargs = {"hostname": "smtpd.test", "ident": "Vumo test SMTP", "enable_SMTPUTF8": True}
    if args.security == "starttls":
        kwargs.update(tls_context=context, require_starttls=True)
    if not args.auth_user:
        # aiosmtpd offers its built-in logins anyway: without a test user offer none.
        kwargs["auth_exclude_mechanism"] = ["PLAIN", "LOGIN"]
    else:
        password = os.environ.get("VUMO_SMTPD_PASSWORD", "")
        kwargs["authenticator"] = make_authenticator(args.auth_user, password)
        kwargs["auth_required"] = args.auth_required
        # Over implicit TLS the whole connection is encrypted; aiosmtpd only knows STARTTLS.
        kwargs["auth_require_tls"] = args.security != "tls"
        if args.auth_mechanisms:
            offered = set(args.auth_mechanisms.upper().split(","))
            kwargs["auth_exclude_mechanism"] = [m for m in ("PLAIN", "LOGIN") if m not in offered]

    loop = asyncio.get_running_loop()
    server = await loop.create_server(lambda: SMTP(handler, **kwargs), host="127.0.0.1",
                                      port=args.port,
                                      ssl=context if args.security == "tls" else None)
    port = server.sockets[0].getsockname()[1]
    print("PORT %d" % port, flush=True)
    print("READY", flush=True)

    stop = loop.create_future()
    loop.add_signal_handler(signal.SIGTERM, lambda: stop.done() or stop.set_result(None))
    loop.add_signal_handler(signal.SIGINT, lambda: stop.done() or stop.set_result(None))

    if args.watch_stdin:
        def watch():
            while sys.stdin.buffer.read1(4096):
                pass
            loop.call_soon_threadsafe(lambda: stop.done() or stop.set_result(None))
        threading.Thread(target=watch, daemon=True).start()

    await stop
    server.close()
    await server.wait_closed()


if __name__ == "__main__":
    asyncio.run(main())
