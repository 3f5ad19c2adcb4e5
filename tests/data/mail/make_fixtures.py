#!/usr/bin/python3
"""Writes message fixtures made by another mail program (Python's email package).

Run with Debian's /usr/bin/python3 from this folder; the output files are committed and
tst_message checks what our reader makes of them. Boundaries, dates and ids are fixed so
the output is the same on every run.
"""
import binascii
import os
from email import policy
from email.headerregistry import Address
from email.message import EmailMessage, MIMEPart

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "python")

# Bytes that use every value, so a text conversion anywhere would show.
BINARY = bytes(range(256)) * 3


def write(name, msg, smtp=True):
    data = msg.as_bytes(policy=policy.SMTP if smtp else policy.default)
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(data)


def base(tag, subject=None, date=True):
    msg = EmailMessage()
    msg["From"] = Address("Jürgen Müller", addr_spec="juergen@example.de")
    msg["To"] = [
        Address("Doe, John", addr_spec="john@example.com"),
        Address("", addr_spec="plain@example.com"),
    ]
    msg["Cc"] = Address("Dr. Who: \"The\" Doctor", addr_spec="who@example.org")
    if subject is not None:
        msg["Subject"] = subject
    if date:
        msg["Date"] = "Sat, 12 Dec 2026 23:56:38 +0100"
    msg["Message-ID"] = "<fixture-%s@example.de>" % tag
    return msg


def simple():
    msg = base("utf8", "Grüße aus Köln – ein Test")
    msg.set_content("Hallo Welt,\nschöne Grüße.\n\n-- \nJürgen\n")
    write("utf8_plain.eml", msg)


def attachments():
    msg = base("mixed", "Attachments three")
    msg.set_content("See the files.\n")
    msg.add_attachment(BINARY, maintype="application", subtype="octet-stream",
                       filename="data.bin")
    msg.add_attachment("Zeile eins\nZeile zwei\n".encode("utf-8"), maintype="text",
                       subtype="plain", filename="Übersicht März.txt")
    msg.add_attachment(b"%PDF-1.4 fake\n", maintype="application", subtype="pdf",
                       filename="../report.pdf")
    msg.set_boundary("==fixture-mixed==")
    write("attachments.eml", msg)


def alternative():
    msg = base("alt", "Alternative parts")
    msg.set_content("Plain version.\nSecond line.\n")
    msg.add_alternative("<html><body><p>HTML version.</p></body></html>\n", subtype="html")
    msg.set_boundary("==fixture-alt==")
    write("alternative.eml", msg)


def html_only():
    msg = base("html", "Only HTML")
    msg.set_content("<p>Caf\u00e9 &amp; more</p>\n<p>Line two</p>\n", subtype="html",
                    charset="iso-8859-1", cte="quoted-printable")
    write("html_only.eml", msg)


def nested():
    inner = EmailMessage()
    inner["From"] = "inner@example.net"
    inner["To"] = "outer@example.com"
    inner["Subject"] = "Inner message"
    inner["Date"] = "Fri, 11 Dec 2026 10:00:00 +0000"
    inner.set_content("The forwarded text.\n")
    msg = base("fwd", "Forwarded message")
    msg.set_content("Forwarding this.\n")
    msg.add_attachment(inner)
    msg.set_boundary("==fixture-fwd==")
    write("rfc822.eml", msg)


def uuencoded():
    lines = []
    for i in range(0, len(BINARY), 45):
        lines.append(binascii.b2a_uu(BINARY[i:i + 45]).decode("ascii").rstrip("\n"))
    text = "Here is the file.\n\nbegin 644 data.bin\n" + "\n".join(lines) + "\n`\nend\n\nBye.\n"
    msg = base("uu", "Uuencoded")
    msg.set_content(text)
    write("uuencoded.eml", msg)


def no_date_subject_from():
    msg = EmailMessage()
    msg["To"] = "someone@example.com"
    msg["X-Mailer"] = "fixture"
    msg.set_content("No date, no subject, no sender.\n")
    write("bare.eml", msg)


def folded():
    msg = base("folded", "A subject long enough that the generator has to fold it over more "
               "than one line of the header block, with ümlauts near the end too")
    msg["References"] = " ".join("<ref-%02d@example.org>" % i for i in range(8))
    msg["X-Long-Comment"] = ("word " * 40).strip()
    msg.set_content("Folded headers.\n")
    write("folded.eml", msg, smtp=False)


def latin1():
    msg = base("latin1", "placeholder")
    del msg["Subject"]
    msg["Subject"] = "=?iso-8859-1?q?Caf=E9_cr=E8me?="
    msg.set_content("Café crème brûlée.\n", charset="iso-8859-1", cte="quoted-printable")
    write("latin1.eml", msg)


def main():
    os.makedirs(OUT, exist_ok=True)
    for make in (simple, attachments, alternative, html_only, nested, uuencoded,
                 no_date_subject_from, folded, latin1):
        make()


if __name__ == "__main__":
    main()
