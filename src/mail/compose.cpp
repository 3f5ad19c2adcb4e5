/*
 * Implements the composing helpers that need no window: subject and quote text for replies and
 * forwards, line splitting, the sender-address rule, the From list file, signatures, attachments
 * and message assembly. textLines is the shared splitter used by readFromList, withSignature and
 * the callers that build bodies. The two message builders start from a cleared TmsMessage and fill
 * in only the fields they are given.
 */
#include "mail/compose.h"

#include "utilities/ziparchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QSaveFile>
#include <QTemporaryDir>

namespace vumo
{

QString replySubject(const QString& subject)
{
    // The prefix has five characters, so a 30-character record subject fits whole; a longer
    // subject is cut at the end.
    return (QStringLiteral("Re:  ") + subject).left(ReplySubjectMax);
}

QStringList replyQuote(const QString& address, const QStringList& body)
{
    QStringList out;
    out.reserve(body.size() + 1);
    // Example: an address and the body "hi" give two lines, the address followed by "  wrote:",
    // then "> hi".
    out << address + QStringLiteral("  wrote:");
    for (const QString& line : body)
        out << QStringLiteral("> ") + line;
    return out;
}

QString forwardSubject(const QString& subject)
{
    // Not cut, unlike the reply subject.
    return QStringLiteral("FWD:  ") + subject;
}

QStringList textLines(const QString& text)
{
    if (text.isEmpty())
        return {};
    QString t = text;
    // Windows line-break pairs are replaced first so that "\r\n" becomes one break, not two; after
    // that, a lone "\r" and the Unicode line and paragraph separators also count as breaks.
    // Example: "a\r\nb\rc" gives "a", "b" and "c"; a trailing break leaves an empty last line.
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    for (QChar c :
         {QChar(QChar::ParagraphSeparator), QChar(QChar::LineSeparator), QChar(QLatin1Char('\r'))})
        t.replace(c, QLatin1Char('\n'));
    return t.split(QLatin1Char('\n'));
}

QString sendingAddress(bool returnAddress, const QString& smtpUser, const QString& smtpServer,
                       const QString& yourAddress)
{
    if (!returnAddress)
        return yourAddress;
    // Most providers log in with the full address: it is then the address itself.
    if (smtpUser.contains(QLatin1Char('@')))
        return smtpUser;
    // Otherwise the login and the server are joined with '@'.
    return smtpUser + QLatin1Char('@') + smtpServer;
}

QStringList readFromList(const QString& path)
{
    QFile f(path);
    // An unreadable file is treated like a missing one and gives an empty list.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList out;
    for (const QString& line : textLines(QString::fromUtf8(f.readAll())))
        if (!line.trimmed().isEmpty())
            out << line;
    return out;
}

bool writeFromList(const QString& path, const QStringList& items, QString* error)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the old list in place.
    QSaveFile f(path);
    QByteArray out;
    for (const QString& item : items)
        out += item.toUtf8() + "\r\n";
    if (!f.open(QIODevice::WriteOnly) || f.write(out) != out.size() || !f.commit()) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return true;
}

QStringList signatureFiles(const QString& folder)
{
    QStringList out;
    const QDir dir(folder);
    const QFileInfoList files =
        dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& fi : files)
        out << fi.absoluteFilePath();
    return out;
}

QString withSignature(const QString& documentText, const QString& signatureText)
{
    QString sig = signatureText;
    // A file's closing line break is no line of its own.
    if (sig.endsWith(QLatin1Char('\n')))
        sig.chop(1);
    QStringList lines = textLines(documentText);
    // Example: the document "Hi" and the signature "Bye\n" give "Hi\n\nBye"; an empty document
    // gives "\nBye".
    lines << QString() << textLines(sig);
    return lines.join(QLatin1Char('\n'));
}

QString zipAttachmentName(const QString& typed)
{
    QString name = typed;
    // Both separator styles count, so a name typed with either kind of slash loses its folder;
    // with no separator the result is -1 and the name is kept whole.
    const int cut =
        int(qMax(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\'))));
    if (cut >= 0)
        name = name.mid(cut + 1);
    // A name that ends in a separator, or is "." or "..", leaves nothing usable.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return {};
    if (!name.endsWith(QLatin1String(".zip"), Qt::CaseInsensitive))
        name += QStringLiteral(".zip");
    return name;
}

std::optional<MailAttachment> readAttachment(const QString& path, QString* error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("Cannot read %1: %2")
                         .arg(QDir::toNativeSeparators(path), f.errorString());
        return std::nullopt;
    }
    MailAttachment a;
    a.data = f.readAll();
    // Also checked after reading, so a read that stops part way is an error rather than a short
    // attachment.
    if (f.error() != QFileDevice::NoError) {
        if (error)
            *error = QStringLiteral("Cannot read %1: %2")
                         .arg(QDir::toNativeSeparators(path), f.errorString());
        return std::nullopt;
    }
    a.fileName = QFileInfo(path).fileName();
    const QMimeType type = QMimeDatabase().mimeTypeForFileNameAndData(a.fileName, a.data);
    // An unknown type, or the database's default type, is sent as application/octet-stream.
    a.contentType = type.isValid() && !type.isDefault()
                        ? type.name()
                        : QStringLiteral("application/octet-stream");
    return a;
}

std::optional<MailAttachment> zipAttachments(const QStringList& paths, const QString& workFolder,
                                             const QString& name, const QString& password,
                                             QString* error)
{
    // Sets the error text when the caller asked for it, and returns the empty result.
    auto fail = [error](const QString& text) {
        if (error)
            *error = text;
        return std::nullopt;
    };
    // Rejects an empty name or one holding '/', which would be a path rather than a file name
    // inside the private folder.
    if (name.isEmpty() || name.contains(QLatin1Char('/')))
        return fail(QStringLiteral("Not a file name: %1").arg(name));
    // A folder of our own, so an archive of the same name the user keeps there is never
    // replaced or deleted.
    QTemporaryDir dir(QDir(workFolder).filePath(QStringLiteral(".mailzip-XXXXXX")));
    if (!dir.isValid())
        return fail(QStringLiteral("Cannot create a folder in %1: %2")
                        .arg(QDir::toNativeSeparators(workFolder), dir.errorString()));
    // QTemporaryDir removes the private folder when this function returns, on every path.
    const QString archivePath = dir.filePath(name);

    QStringList skipped;
    ZipCallbacks cb;
    // Log lines that begin with "..." are collected, without that prefix, to explain an archive
    // that came out short.
    cb.log = [&skipped](const QString& line) {
        if (line.startsWith(QLatin1String("...")))
            skipped << line.mid(3);
    };
    ZipArchive zip;
    zip.setCallbacks(cb);
    ZipAddOptions options;
    options.files = paths;
    options.password = password;
    options.action = ZipAddAction::Replace;
    const int added = zip.zipNew(archivePath, options);
    zip.close();
    // Every path must have gone into the archive. The message then adds the skipped lines if there
    // are any, else the archive's own error, else, when fewer files were added, a hint about two
    // files sharing one name.
    if (added != paths.size()) {
        QString text = QStringLiteral("Could not zip every attached file.");
        if (!skipped.isEmpty())
            text += QLatin1Char('\n') + skipped.join(QLatin1Char('\n'));
        else if (!zip.errorString().isEmpty())
            text += QLatin1Char('\n') + zip.errorString();
        else if (added < paths.size())
            text += QStringLiteral("\nTwo attached files may have the same name.");
        return fail(text);
    }
    QFile f(archivePath);
    if (!f.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("Cannot read %1: %2")
                        .arg(QDir::toNativeSeparators(archivePath), f.errorString()));
    MailAttachment a;
    a.fileName = name;
    a.contentType = QStringLiteral("application/zip");
    a.data = f.readAll();
    f.close();
    // The archive bytes are now in memory, so the file is removed before the folder itself goes.
    QFile::remove(archivePath);
    return a;
}

TmsMessage buildOutgoing(const OutgoingInput& in)
{
    TmsMessage m;
    // Starts from a cleared message so that only the fields set below carry values.
    m.clear();
    m.from.address = in.from;
    // An empty To adds no recipient, rather than an empty address.
    if (!in.to.isEmpty())
        m.to << MailAddress{QString(), in.to};
    for (const QString& c : in.copies)
        (in.copiesAsBcc ? m.bcc : m.cc) << MailAddress{QString(), c};
    m.subject = in.subject.left(SubjectMax);
    m.body = in.body;
    m.attachments = in.attachments;
    // No Date header is set for an invalid time.
    if (in.when.isValid())
        m.date = TmsMessage::formatDate(in.when);
    return m;
}

TmsMessage pastedMessage(const QString& from, const QString& yourAddress, const QString& subject,
                         const QStringList& lines, const QDateTime& when)
{
    TmsMessage m;
    m.clear();
    m.from.address = from;
    if (!yourAddress.isEmpty())
        m.to << MailAddress{QString(), yourAddress};
    // Unlike in buildOutgoing, the subject is not cut here.
    m.subject = subject;
    m.body = lines;
    if (when.isValid())
        m.date = TmsMessage::formatDate(when);
    return m;
}

} // namespace vumo
