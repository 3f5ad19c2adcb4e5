// Composing without windows: reply subjects and quotes, the zip name rule, the sender
// address rule and its list file, signatures, attachments read and zipped, the outgoing
// message and the message made from pasted text.
#include "mail/compose.h"
#include "utilities/ziparchive.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace vumo;

namespace
{

// Returns success instead of failing the test, so callers wrap it in QVERIFY; a missing parent
// folder makes open fail.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Keeps only the address part of each MailAddress, so recipient lists compare as plain strings.
QStringList addresses(const QList<MailAddress>& list)
{
    QStringList out;
    for (const MailAddress& a : list)
        out << a.address;
    return out;
}

} // namespace

class TstCompose : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void replySubject_data();
    void replySubject();
    void replyQuote_data();
    void replyQuote();
    void zipName_data();
    void zipName();
    void fromRule_data();
    void fromRule();
    void fromListFile();
    void fromListUnwritable();
    void signature_data();
    void signature();
    void signatureFilesInNameOrder();
    void outgoingRecipients_data();
    void outgoingRecipients();
    void attachmentReadByPath();
    void zipKeepsEveryFileAndLeavesNothing();
    void zipRefusesWhatItCannotTake_data();
    void zipRefusesWhatItCannotTake();
    void pastedMessage_data();
    void pastedMessage();
};

// The prefix is Re: followed by two blanks. It is added even to an empty subject or to one already
// starting with a reply prefix. The stored subject is cut to its first 30 characters, so a
// 40-character subject gives the prefix plus characters 1 to 30.
void TstCompose::replySubject_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << "Lunch"
                           << "Re:  Lunch";
    QTest::newRow("empty") << ""
                           << "Re:  ";
    QTest::newRow("already a reply") << "Re:  Lunch"
                                     << "Re:  Re:  Lunch";
    QTest::newRow("other prefix kept") << "RE: Lunch"
                                       << "Re:  RE: Lunch";
    const QString thirty = QStringLiteral("123456789012345678901234567890");
    QTest::newRow("field width") << thirty << QStringLiteral("Re:  ") + thirty;
    QTest::newRow("longer than the field")
        << thirty + QStringLiteral("abcdefghij") << QStringLiteral("Re:  ") + thirty;
}

void TstCompose::replySubject()
{
    QFETCH(QString, stored);
    QFETCH(QString, expected);
    const QString subject = vumo::replySubject(stored);
    QCOMPARE(subject, expected);
    // Five prefix characters plus at most 30 stored ones keep every reply subject within 35.
    QVERIFY(subject.size() <= 35);
}

// The header is the address, two blanks and wrote:. Every body line, including empty and
// already-quoted ones, gets "> ", so an empty line becomes "> " and "> earlier" becomes "> >
// earlier".
void TstCompose::replyQuote_data()
{
    QTest::addColumn<QStringList>("body");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("lines") << QStringList{"Hi Ann,", "", "> earlier", "\tindented"}
                           << QStringList{"ann@example.org  wrote:", "> Hi Ann,", "> ",
                                          "> > earlier", "> \tindented"};
    // With no body, only the header line is returned.
    QTest::newRow("no body") << QStringList{} << QStringList{"ann@example.org  wrote:"};
}

void TstCompose::replyQuote()
{
    QFETCH(QStringList, body);
    QFETCH(QStringList, expected);
    QCOMPARE(vumo::replyQuote(QStringLiteral("ann@example.org"), body), expected);
}

// A name ending in .zip in any letter case is kept as typed; any other name gets .zip appended,
// even after another extension. Only the last path part survives, split at forward slashes or
// backslashes, and a name that leaves nothing (a folder, .., or empty) gives an empty name.
void TstCompose::zipName_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no extension") << "report"
                                  << "report.zip";
    QTest::newRow("upper case kept") << "REPORT.ZIP"
                                     << "REPORT.ZIP";
    QTest::newRow("mixed case kept") << "report.Zip"
                                     << "report.Zip";
    QTest::newRow("other extension kept") << "report.txt"
                                          << "report.txt.zip";
    QTest::newRow("folders dropped") << "../../etc/cron.d/x"
                                     << "x.zip";
    QTest::newRow("absolute dropped") << "/tmp/a.zip"
                                      << "a.zip";
    QTest::newRow("backslash folders dropped") << "..\\..\\b"
                                               << "b.zip";
    QTest::newRow("only a folder") << "docs/"
                                   << "";
    QTest::newRow("dot dot") << ".."
                             << "";
    QTest::newRow("empty") << ""
                           << "";
}

void TstCompose::zipName()
{
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    QCOMPARE(zipAttachmentName(typed), expected);
}

// With the flag set, the login is used, with @ and the server appended only when it holds no @.
// With the flag off, the setup address is used whatever the login holds.
void TstCompose::fromRule_data()
{
    QTest::addColumn<bool>("useLogin");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("expected");
    QTest::newRow("login as address") << true << "joe"
                                      << "joe@smtp.example.org";
    QTest::newRow("address from setup") << false << "joe"
                                        << "joe.public@example.org";
    // A login that is already an address is the address; no server is appended.
    QTest::newRow("login is an address") << true << "ann.lee@example.org"
                                         << "ann.lee@example.org";
    QTest::newRow("login is an address, flag off") << false << "ann.lee@example.org"
                                                   << "joe.public@example.org";
}

void TstCompose::fromRule()
{
    QFETCH(bool, useLogin);
    QFETCH(QString, user);
    QFETCH(QString, expected);
    QCOMPARE(sendingAddress(useLogin, user, QStringLiteral("smtp.example.org"),
                            QStringLiteral("joe.public@example.org")),
             expected);
}

// A missing list file reads as an empty list. Reading splits at CRLF, drops the blank line and
// keeps a last line that has no line end. Writing then reading gives back the same items, the
// accented address included.
void TstCompose::fromListFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("from.txt"));
    QVERIFY(readFromList(path).isEmpty());
    // Written by hand: Windows line ends, a blank line, no final line end.
    QVERIFY(writeFile(path, "a@example.org\r\n\r\nb@example.org\r\nc@example.org"));
    QCOMPARE(readFromList(path), (QStringList{"a@example.org", "b@example.org", "c@example.org"}));
    const QStringList items{"x@example.org", QString::fromUtf8("jos\xc3\xa9@example.org")};
    QString error;
    QVERIFY2(writeFromList(path, items, &error), qPrintable(error));
    QCOMPARE(readFromList(path), items);
}

// The folder under the temporary folder does not exist, so the write must return false and leave a
// message in error.
void TstCompose::fromListUnwritable()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("missing/from.txt"));
    QString error;
    QVERIFY(!writeFromList(path, {QStringLiteral("a@example.org")}, &error));
    QVERIFY(!error.isEmpty());
}

// The signature follows the document after one blank line. A trailing line end on the signature is
// dropped, an empty document still gets the separating line end, and a document already ending
// with the same signature gets it again.
void TstCompose::signature_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("signature");
    QTest::addColumn<QString>("expected");
    QTest::newRow("text") << "Dear Ann,\nthanks."
                          << "Joe\nACME"
                          << "Dear Ann,\nthanks.\n\nJoe\nACME";
    QTest::newRow("file line end") << "Hi"
                                   << "Joe\n"
                                   << "Hi\n\nJoe";
    QTest::newRow("empty document") << ""
                                    << "Joe"
                                    << "\nJoe";
    QTest::newRow("signed before") << "Hi\n\nJoe"
                                   << "Joe"
                                   << "Hi\n\nJoe\n\nJoe";
}

void TstCompose::signature()
{
    QFETCH(QString, document);
    QFETCH(QString, signature);
    QFETCH(QString, expected);
    QCOMPARE(withSignature(document, signature), expected);
}

// Returns full paths of the folder's files sorted by name, whatever their extension, leaving out
// subfolders. A folder that does not exist gives an empty list.
void TstCompose::signatureFilesInNameOrder()
{
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath("work.sig"), "Joe\n"));
    QVERIFY(writeFile(dir.filePath("home.txt"), "Joey\n"));
    QVERIFY(QDir(dir.path()).mkdir("sub"));
    QCOMPARE(signatureFiles(dir.path()),
             (QStringList{dir.filePath("home.txt"), dir.filePath("work.sig")}));
    QVERIFY(signatureFiles(dir.filePath("none")).isEmpty());
}

void TstCompose::outgoingRecipients_data()
{
    QTest::addColumn<bool>("bcc");
    QTest::newRow("copies as CC") << false;
    QTest::newRow("copies as BCC") << true;
}

// Both rows build the same input; only copiesAsBcc decides whether the copies land in bcc or cc,
// and the other list must stay empty.
void TstCompose::outgoingRecipients()
{
    QFETCH(bool, bcc);
    OutgoingInput in;
    in.from = QStringLiteral("joe@example.org");
    in.to = QStringLiteral("Ann <ann@example.org>");
    in.copies = {QStringLiteral("b@example.org"), QStringLiteral("c@example.org")};
    in.copiesAsBcc = bcc;
    // 300 characters, so that buildOutgoing has to cut the subject to 255.
    in.subject = QString(300, QLatin1Char('s'));
    in.body = {QStringLiteral("line 1"), QString(), QStringLiteral("line 3")};
    in.attachments << MailAttachment{QStringLiteral("a.txt"), QStringLiteral("text/plain"), "A"};
    in.when = QDateTime(QDate(2024, 3, 5), QTime(14, 30));
    const TmsMessage m = buildOutgoing(in);

    QCOMPARE(m.from.address, in.from);
    // The whole To text is the address: no display name is split off.
    QCOMPARE(addresses(m.to), QStringList{in.to});
    QVERIFY(m.to.first().name.isEmpty());
    QCOMPARE(addresses(bcc ? m.bcc : m.cc), in.copies);
    QVERIFY((bcc ? m.cc : m.bcc).isEmpty());
    QCOMPARE(m.subject.size(), 255);
    QCOMPARE(m.body, in.body);
    QCOMPARE(m.attachments, in.attachments);
    // The date text is derived from in.when; only its presence is checked.
    QVERIFY(!m.date.isEmpty());
}

// The result tests as true and carries the bare file name, the raw bytes and some content type.
// For a missing file it tests false, and the error names the file.
void TstCompose::attachmentReadByPath()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("notes.txt");
    QVERIFY(writeFile(path, "plain text\n"));
    QString error;
    const auto a = readAttachment(path, &error);
    QVERIFY2(a, qPrintable(error));
    QCOMPARE(a->fileName, QStringLiteral("notes.txt"));
    QCOMPARE(a->data, QByteArray("plain text\n"));
    QVERIFY(!a->contentType.isEmpty());

    QVERIFY(!readAttachment(dir.filePath("gone.txt"), &error));
    QVERIFY(error.contains(QStringLiteral("gone.txt")));
}

// The documents folder already holds report.zip. After zipping, it must hold only that file with
// its old bytes, so the archive is neither left nor replaced there.
void TstCompose::zipKeepsEveryFileAndLeavesNothing()
{
    QTemporaryDir src, docs;
    QVERIFY(writeFile(src.filePath("a.txt"), QByteArray(5000, 'a')));
    QVERIFY(writeFile(src.filePath("b.doc"), "bbb"));
    // The user's own archive of the same name stays as it was.
    QVERIFY(writeFile(docs.filePath("report.zip"), "mine"));

    QString error;
    const auto a = zipAttachments({src.filePath("a.txt"), src.filePath("b.doc")}, docs.path(),
                                  QStringLiteral("report.zip"), QStringLiteral("pw"), &error);
    QVERIFY2(a, qPrintable(error));
    QCOMPARE(a->fileName, QStringLiteral("report.zip"));
    QCOMPARE(a->contentType, QStringLiteral("application/zip"));
    QCOMPARE(QDir(docs.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"report.zip"});
    QFile mine(docs.filePath("report.zip"));
    QVERIFY(mine.open(QIODevice::ReadOnly));
    QCOMPARE(mine.readAll(), QByteArray("mine"));

    // The attached bytes are an archive of both files, encrypted with the password.
    QTemporaryDir check;
    QVERIFY(writeFile(check.filePath("got.zip"), a->data));
    // The returned bytes are written out only so ZipArchive can open them. Both entries keep their
    // bare names and are encrypted, and test() returns empty for the right password but a message
    // for a wrong one.
    ZipArchive zip;
    QCOMPARE(zip.open(check.filePath("got.zip")), ZipArchive::OpenStatus::Ok);
    QCOMPARE(zip.entries().size(), 2);
    QStringList names;
    for (const ZipEntry& e : zip.entries()) {
        names << e.fullName;
        QVERIFY(e.encrypted);
    }
    names.sort();
    QCOMPARE(names, (QStringList{"a.txt", "b.doc"}));
    QVERIFY(zip.test(QStringLiteral("pw")).isEmpty());
    QVERIFY(!zip.test(QStringLiteral("wrong")).isEmpty());
}

void TstCompose::zipRefusesWhatItCannotTake_data()
{
    QTest::addColumn<QString>("second");
    QTest::newRow("missing file") << "gone/none.txt";
    QTest::newRow("same name twice") << "sub/a.txt";
}

void TstCompose::zipRefusesWhatItCannotTake()
{
    QFETCH(QString, second);
    QTemporaryDir src, docs;
    QVERIFY(QDir(src.path()).mkdir("sub"));
    QVERIFY(writeFile(src.filePath("a.txt"), "one"));
    QVERIFY(writeFile(src.filePath("sub/a.txt"), "two"));
    QString error;
    QVERIFY(!zipAttachments({src.filePath("a.txt"), src.filePath(second)}, docs.path(),
                            QStringLiteral("x.zip"), QString(), &error));
    QVERIFY(!error.isEmpty());
    // A refused zip sets an error and leaves the target folder empty, here with an empty password.
    QVERIFY(QDir(docs.path())
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                .isEmpty());
}

// With no own address, the pasted message gets no To recipient; otherwise the own address is the
// only one.
void TstCompose::pastedMessage_data()
{
    QTest::addColumn<QString>("yours");
    QTest::addColumn<QStringList>("to");
    QTest::newRow("own address set") << "me@example.org" << QStringList{"me@example.org"};
    QTest::newRow("no own address") << "" << QStringList{};
}

void TstCompose::pastedMessage()
{
    QFETCH(QString, yours);
    QFETCH(QStringList, to);
    // textLines splits at CRLF, at the Unicode paragraph separator and at LF. The final line end
    // leaves an empty last line, which the message body keeps.
    const QStringList lines =
        textLines(QStringLiteral("first\r\nsecond") + QChar(QChar::ParagraphSeparator) +
                  QStringLiteral("third\n"));
    QCOMPARE(lines, (QStringList{"first", "second", "third", ""}));
    // An empty QDateTime is passed; the checks cover only sender, recipients, subject and body.
    const TmsMessage m = vumo::pastedMessage(QStringLiteral("ann@example.org"), yours,
                                             QStringLiteral("Notes"), lines, QDateTime());
    QCOMPARE(m.from.address, QStringLiteral("ann@example.org"));
    QCOMPARE(addresses(m.to), to);
    QCOMPARE(m.subject, QStringLiteral("Notes"));
    QCOMPARE(m.body, lines);
}

QTEST_GUILESS_MAIN(TstCompose)
#include "tst_compose.moc"
