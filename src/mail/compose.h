// Composing mail without windows: the reply subject and quote, the forward subject, the
// sender address rule and its address list file, signatures, attachments (one by one or
// zipped into one archive), the outgoing message and the message made from pasted text.
#pragma once

#include "mail/message.h"

#include <optional>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace vumo
{

// What the last reply left for every later "Send Email" in document mode: the address and
// subject that pre-fill To and Subject. Both empty until the first reply.
struct ReplyState {
    QString address;
    QString subject;
};

// The email record's subject holds 30 characters, so a reply subject holds at most 35.
constexpr int ReplySubjectMax = 35;
// The longest subject an outgoing message keeps.
constexpr int SubjectMax = 255;

// "Re:  " + subject, added even when the subject already starts with it, cut to 35.
QString replySubject(const QString& subject);
// The quoted reply: address + "  wrote:", then every body line after "> ".
QStringList replyQuote(const QString& address, const QStringList& body);
// "FWD:  " + subject.
QString forwardSubject(const QString& subject);

// The lines of a text as an editor shows them: split at line and paragraph breaks; an
// empty text has no lines.
QStringList textLines(const QString& text);

// The sender address of the chosen account: when the account uses its login as return
// address, the login itself if it is an address, else SmtpUserName@SmtpServer; otherwise the
// address entered in Setup.
QString sendingAddress(bool returnAddress, const QString& smtpUser, const QString& smtpServer,
                       const QString& yourAddress);

// The From list file: one address a line; empty lines are no address. A missing file is an
// empty list.
QStringList readFromList(const QString& path);
// Written whole or not at all; false with error set when it cannot be written.
bool writeFromList(const QString& path, const QStringList& items, QString* error = nullptr);

// The signature files: the full path of every file in the folder, in name order.
QStringList signatureFiles(const QString& folder);
// The document text followed by an empty line and the signature's text.
QString withSignature(const QString& documentText, const QString& signatureText);

// The archive name typed for zipped attachments: only its last path component is used
// (the archive is written below a folder of ours), and ".zip" is added unless the name
// already ends in ".zip" in any letter case. Empty when nothing usable was typed.
QString zipAttachmentName(const QString& typed);

// A file chosen by path, attached under its own file name. Nothing (error set) when the
// file cannot be read.
std::optional<MailAttachment> readAttachment(const QString& path, QString* error = nullptr);
// All files zipped into one archive named name (see zipAttachmentName) with the password
// (none when empty), in a private folder below workFolder that is removed afterwards.
// Nothing (error set) unless every file went into the archive.
std::optional<MailAttachment> zipAttachments(const QStringList& paths, const QString& workFolder,
                                             const QString& name, const QString& password,
                                             QString* error = nullptr);

// What the send dialog holds when a message is built from it.
struct OutgoingInput {
    QString from;
    QString to; // one address, the whole text, no display name
    QStringList copies;
    bool copiesAsBcc = false;
    QString subject;
    QStringList body;
    QList<MailAttachment> attachments;
    QDateTime when; // the Date header
};
TmsMessage buildOutgoing(const OutgoingInput& input);

// A message made from pasted text, filed as if received: from the chosen address, to the
// user's own address (none when empty), the text's lines as body.
TmsMessage pastedMessage(const QString& from, const QString& yourAddress, const QString& subject,
                         const QStringList& lines, const QDateTime& when);

} // namespace vumo
