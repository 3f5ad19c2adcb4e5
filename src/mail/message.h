// One Internet mail message: what the mail store files, the viewer shows and the
// transfer clients send. Parsing and MIME encoding are GMime's; the header block is
// written in this program's own order and form.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace vumo
{

struct MailAddress {
    QString name;    // display name, decoded; may be empty
    QString address; // local@domain; empty for the "<>" a delivery report comes from
    bool operator==(const MailAddress&) const = default;
};

struct MailAttachment {
    QString fileName;    // as received (may hold a path or ".."; never trusted on disk)
    QString contentType; // "application/octet-stream" when unknown
    QByteArray data;     // decoded content
    bool operator==(const MailAttachment&) const = default;
};

class TmsMessage
{
public:
    enum class Priority { Normal, High, Low };
    enum class Encoding { Mime, UU };

    // Empties every message field; content type back to "text/plain". Tag is the
    // transfer flag, not message content: clearing and loading keep it.
    void clear();

    MailAddress from;
    QList<MailAddress> to, cc, bcc;
    QString subject; // decoded
    // The text of the Date header, as it stands. Written as the Date header: in the place
    // of the Date entry of extraHeaders, or before the other headers when it has none.
    QString date;
    bool returnReceipt = false;
    Priority priority = Priority::Normal;
    // Every other header, in order, name and decoded value, except those the encoder
    // writes itself (From, To, CC, BCC, Return-Receipt-To, X-Priority, Subject,
    // Mime-Version, Content-Type, X-Encoding, Content-Transfer-Encoding, Date is kept here).
    QList<QPair<QByteArray, QString>> extraHeaders;
    // The text body, one entry per line (split on CR LF or LF), decoded to Unicode. Of a
    // multipart/alternative the text/plain part; an HTML-only message gives its HTML.
    // Further inline text/plain parts are added below it.
    QStringList body;
    // Every other part, in message order; a nested message is one attachment holding its
    // text as it came, lines ending in CR LF ("message.eml" when the part names no file);
    // uuencoded blocks found in the text body are attachments too.
    QList<MailAttachment> attachments;
    // The type of the text body: "text/plain", or "text/html" for an HTML body. Anything
    // but a text type is written as text/plain.
    QString contentType = QStringLiteral("text/plain");
    // UU: the attachments follow the text as uuencoded blocks in one text/plain part, and
    // the header "X-Encoding: UU" marks the message; a message so marked, or one text
    // part holding such blocks, reads back as UU.
    Encoding encoding = Encoding::Mime;
    int Tag = 0; // 1 while "Get email" runs

    // Reads a whole message (RFC 822 text). Anything that is not mail still gives a
    // message holding what could be read; never throws.
    void loadFromBytes(const QByteArray& text);
    // False (and error set) only when the file cannot be read.
    bool loadFromFile(const QString& path, QString* error = nullptr);

    // The message text with our header block; withBcc false leaves out the BCC lines
    // (the text handed to an SMTP server).
    QByteArray toBytes(bool withBcc = true) const;
    // Writes the text to a temporary file beside path, syncs it and renames it into place.
    bool saveToFile(const QString& path, QString* error = nullptr) const;

    // Every header line of the last loaded text or the last stored form written (toBytes
    // with BCC, saveToFile), unfolded (a line break and the indentation after it become
    // one space), undecoded, raw 8-bit text read as UTF-8 when valid, else Latin-1
    // ("Show Full Headers").
    QStringList headerLines() const;
    // The Date header parsed; invalid when missing or unreadable.
    QDateTime dateTime() const;
    // A value for the Date header: RFC 5322 form of the given local time.
    static QString formatDate(const QDateTime& when);

private:
    // Filled by loading and by writing the stored form (toBytes with BCC, saveToFile).
    mutable QStringList m_headerLines;

    // A received From, To, CC or BCC header that the fields above cannot hold (a group,
    // an entry that does not read as an address, a second sender, a sender "<>" without
    // a name): its texts as they came, written again in place of the field's own lines
    // for as long as the field still holds what was read from them.
    struct KeptAddressHeader {
        QStringList texts; // one per header line, unfolded
        QList<MailAddress> read;
    };
    KeptAddressHeader m_keptFrom, m_keptTo, m_keptCc, m_keptBcc;
};

// "jm" + the number with at least six digits: 7 -> "jm000007", 1000000 -> "jm1000000".
QString mailFileName(qint64 recordNum);

} // namespace vumo
